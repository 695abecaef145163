/*
 * Reads a JPEG's orientation and taken date by walking its markers itself and stopping at the
 * first Exif APP1 segment. Each marker's length is checked against the buffer before it is used.
 * The segment's TIFF bytes then go to Tiff, whose reads give 0 or empty text past the segment's
 * end, so a damaged directory ends in the default fields.
 */
#include "exif.h"

#include <cstring>

namespace {

// Bounds-checked reads of the TIFF structure inside the APP1 segment.
class Tiff {
public:
    // "II" first means little-endian; anything else, including an empty segment, is read
    // big-endian.
    Tiff(const uint8_t* data, size_t size) : data_(data), size_(size), little_(size >= 2 && data[0] == 'I') {}

    // Written as bytes <= size_-at, so at+bytes cannot overflow.
    bool Has(size_t at, size_t bytes) const { return at <= size_ && bytes <= size_ - at; }
    uint32_t U16(size_t at) const
    {
        if (!Has(at, 2))
            return 0;
        return little_ ? data_[at] | data_[at + 1] << 8 : data_[at] << 8 | data_[at + 1];
    }
    uint32_t U32(size_t at) const
    {
        if (!Has(at, 4))
            return 0;
        const uint32_t a = U16(at), b = U16(at + 2);
        return little_ ? a | b << 16 : a << 16 | b;
    }
    std::string Ascii(size_t at, size_t count) const
    {
        if (!Has(at, count))
            return {};
        const char* text = reinterpret_cast<const char*>(data_ + at);
        return std::string(text, strnlen(text, count));
    }

    // The entry of `tag` in the IFD at `ifd`: its place, or 0.
    size_t Find(size_t ifd, uint32_t tag) const
    {
        const uint32_t count = U16(ifd);
        // At most 1024 entries are looked at, whatever the count says.
        for (uint32_t i = 0; i < count && i < 1024; ++i) {
            const size_t entry = ifd + 2 + static_cast<size_t>(i) * 12;
            if (!Has(entry, 12))
                return 0;
            if (U16(entry) == tag)
                return entry;
        }
        return 0;
    }
    // An ASCII value: inline up to 4 bytes, else at its offset.
    std::string Text(size_t entry) const
    {
        // The count of the value, NUL included. Values of 4 bytes or less sit in the entry's own
        // value field.
        const uint32_t count = U32(entry + 4);
        return Ascii(count <= 4 ? entry + 8 : U32(entry + 8), count);
    }

private:
    const uint8_t* data_;
    size_t size_;
    bool little_;
};

}  // namespace

EXIFFIELDS ReadJpegExif(const uint8_t* bytes, size_t size)
{
    EXIFFIELDS fields;
    // The file must begin with the start-of-image marker FF D8.
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return fields;
    // The markers up to the first scan; APP1 "Exif\0\0" holds the TIFF data.
    for (size_t at = 2; at + 4 <= size;) {
        if (bytes[at] != 0xFF)
            return fields;
        const uint8_t marker = bytes[at + 1];
        // Fill bytes (FF FF) are skipped one at a time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return fields;
        // The big-endian length counts its own two bytes: FF E1 00 10 leaves 14 bytes of body, and
        // the next marker sits at at+2+16.
        const size_t length = static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || length > size - at - 2)
            return fields;
        if (marker == 0xE1 && length >= 8 + 8 && std::memcmp(bytes + at + 4, "Exif\0\0", 6) == 0) {
            // The TIFF data starts 10 bytes in (marker 2, length 2, "Exif\0\0" 6) and runs
            // length-8 bytes. All its offsets count from here.
            const Tiff tiff(bytes + at + 10, length - 8);
            const size_t ifd0 = tiff.U32(4);
            if (const size_t entry = tiff.Find(ifd0, 0x0112)) {
                const uint32_t value = tiff.U16(entry + 8);
                if (value >= 1 && value <= 8)
                    fields.orientation = static_cast<int>(value);
            }
            // 0x8769 points to the Exif IFD, where 0x9003 is DateTimeOriginal. 0x0132 is IFD0's
            // DateTime, used when the first is absent or empty.
            if (const size_t pointer = tiff.Find(ifd0, 0x8769))
                if (const size_t entry = tiff.Find(tiff.U32(pointer + 8), 0x9003))
                    fields.taken = tiff.Text(entry);
            if (fields.taken.empty())
                if (const size_t entry = tiff.Find(ifd0, 0x0132))
                    fields.taken = tiff.Text(entry);
            // Only the first Exif APP1 segment is read.
            return fields;
        }
        at += 2 + length;
    }
    return fields;
}
