#include "imaging/jpeg.h"

#include <cstring>

#include "imaging/dib.h"
#include "platform/guards.h"
#include "show/compress.h"

namespace {

bool NoDecode(const uint8_t*, size_t, int, int, uint8_t*, size_t) { return false; }

uint32_t Big16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

// Start of frame markers: 0xC0 to 0xCF but for DHT (C4), JPG (C8) and DAC
// (CC).
bool IsFrameMarker(uint8_t marker) { return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC; }

}  // namespace

const JPEGDECODER noJpegDecoder = {NoDecode};
const JPEGDECODER* jpegDecoder = &noJpegDecoder;

bool GetJpegFrameSize(const uint8_t* jpeg, size_t bytes, int* width, int* height)
{
    if (jpeg == nullptr || bytes < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= bytes) {
        if (jpeg[at] != 0xFF)
            return false;
        const uint8_t marker = jpeg[at + 1];
        // Fill bytes before a marker.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // Markers without a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return false;
        const uint32_t length = Big16(jpeg + at + 2);
        if (length < 2 || length > bytes - at - 2)
            return false;
        if (IsFrameMarker(marker)) {
            // Precision, then height and width, 16 bits each.
            if (length < 7)
                return false;
            *height = static_cast<int>(Big16(jpeg + at + 5));
            *width = static_cast<int>(Big16(jpeg + at + 7));
            return true;
        }
        at += 2 + length;
    }
    return false;
}

HGLOBAL DecodeJpegPicture(const uint8_t* jpeg, size_t bytes)
{
    int width = 0, height = 0;
    if (!GetJpegFrameSize(jpeg, bytes, &width, &height) || width <= 0 || height <= 0)
        return nullptr;
    const uint64_t stride = DibStride(width, 24);
    if (sizeof(BITMAPINFOHEADER) + stride * static_cast<uint64_t>(height) > inflateLimit)
        return nullptr;
    GlobalBlockGuard dib(CreateDib(width, height, nullptr, 24));
    HeapGuard spare(HeapAllocZeroed(static_cast<size_t>(stride)));
    if (!dib || spare.get() == nullptr)
        return nullptr;
    {
        GlobalLockGuard<BITMAPINFOHEADER> header(dib.get());
        if (!header)
            return nullptr;
        uint8_t* rows = DibPixels(header.get());
        if (!jpegDecoder->decode(jpeg, bytes, width, height, rows, static_cast<size_t>(stride)))
            return nullptr;
        // The decoder writes top-down; a DIB keeps its rows bottom-up.
        auto* swap = static_cast<uint8_t*>(spare.get());
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = rows + static_cast<size_t>(top) * stride;
            uint8_t* b = rows + static_cast<size_t>(bottom) * stride;
            std::memcpy(swap, a, static_cast<size_t>(stride));
            std::memcpy(a, b, static_cast<size_t>(stride));
            std::memcpy(b, swap, static_cast<size_t>(stride));
        }
    }
    return dib.release();
}
