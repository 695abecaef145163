#include "decode/exif.h"

#include <cstring>

#include "imaging/jpeg.h"
#include "platform/bytereader.h"

namespace {

// The TIFF structure inside the APP1 segment, in the byte order it names
// ("II" little-endian, anything else big).
class Tiff {
public:
    explicit Tiff(BYTEREADER data) : data_(data), big_(!data.Is(0, "I")) {}

    uint32_t U16(uint64_t at) { return data_.U16(at, big_); }
    uint32_t U32(uint64_t at) { return data_.U32(at, big_); }

    // The entry of `tag` in the IFD at `ifd`: its place, or 0.
    uint64_t Find(uint64_t ifd, uint32_t tag)
    {
        const uint32_t count = U16(ifd);
        for (uint32_t i = 0; i < count && i < 1024; ++i) {
            const uint64_t entry = ifd + 2 + uint64_t{i} * 12;
            if (!data_.Holds(entry, 12))
                return 0;
            if (U16(entry) == tag)
                return entry;
        }
        return 0;
    }
    // An ASCII value: inline up to 4 bytes, else at its offset.
    std::string Text(uint64_t entry)
    {
        const uint32_t count = U32(entry + 4);
        const auto* text = reinterpret_cast<const char*>(data_.Span(count <= 4 ? entry + 8 : U32(entry + 8), count));
        return text ? std::string(text, strnlen(text, count)) : std::string();
    }

private:
    BYTEREADER data_;
    bool big_;
};

}  // namespace

EXIFFIELDS ReadJpegExif(const uint8_t* bytes, size_t size)
{
    EXIFFIELDS fields;
    // The first APP1 segment that says "Exif\0\0" holds the TIFF data.
    WalkJpegSegments(BYTEREADER(bytes, size), [&fields](uint8_t marker, BYTEREADER body) {
        if (marker != 0xE1 || body.size() < 6 + 8 || !body.Is(0, "Exif\0\0"))
            return false;
        Tiff tiff(body.Part(6, body.size() - 6));
        const uint64_t ifd0 = tiff.U32(4);
        if (const uint64_t entry = tiff.Find(ifd0, 0x0112)) {
            const uint32_t value = tiff.U16(entry + 8);
            if (value >= 1 && value <= 8)
                fields.orientation = static_cast<int>(value);
        }
        if (const uint64_t pointer = tiff.Find(ifd0, 0x8769))
            if (const uint64_t entry = tiff.Find(tiff.U32(pointer + 8), 0x9003))
                fields.taken = tiff.Text(entry);
        if (fields.taken.empty())
            if (const uint64_t entry = tiff.Find(ifd0, 0x0132))
                fields.taken = tiff.Text(entry);
        return true;
    });
    return fields;
}
