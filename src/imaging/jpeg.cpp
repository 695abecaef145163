/*
 * Reads a JPEG's frame size from its segments and decodes it into a new 24-bit DIB through the
 * pluggable jpegDecoder. By default jpegDecoder points at noJpegDecoder, whose decode always
 * fails, so decoding yields no picture until another decoder is installed. DecodeJpegPicture takes
 * the size, checks it against inflateLimit, allocates the DIB and a one-row buffer, lets the
 * decoder fill the rows top-down, then reverses them.
 */
#include "imaging/jpeg.h"

#include <cstring>

#include "imaging/dib.h"
#include "platform/guards.h"
#include "platform/limits.h"

namespace {

bool NoDecode(const uint8_t*, size_t, int, int, uint8_t*, size_t) { return false; }

// Start of frame markers: 0xC0 to 0xCF but for DHT (C4), JPG (C8) and DAC
// (CC).
bool IsFrameMarker(uint8_t marker) { return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC; }

}  // namespace

const JPEGDECODER noJpegDecoder = {NoDecode};
const JPEGDECODER* jpegDecoder = &noJpegDecoder;

bool GetJpegFrameSize(const uint8_t* jpeg, size_t bytes, int* width, int* height)
{
    bool found = false;
    WalkJpegSegments(BYTEREADER(jpeg, bytes), [&](uint8_t marker, BYTEREADER body) {
        if (!IsFrameMarker(marker))
            return false;
        // Precision, then height and width, 16 bits each.
        const int h = body.BigU16(1), w = body.BigU16(3);
        // Reads past the segment's end mark the reader as failed; only a complete read stores the
        // size.
        if ((found = !body.failed())) {
            *height = h;
            *width = w;
        }
        return true;
    });
    return found;
}

HGLOBAL DecodeJpegPicture(const uint8_t* jpeg, size_t bytes)
{
    int width = 0, height = 0;
    // JPEG allows a frame height of 0, which leaves no size to allocate, so it is refused here
    // along with a width of 0.
    if (!GetJpegFrameSize(jpeg, bytes, &width, &height) || width <= 0 || height <= 0)
        return nullptr;
    const uint64_t stride = DibStride(width, 24);
    // Checked in 64 bits before any allocation, so an oversized header cannot make a huge block.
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
        // The stride tells the decoder about row padding. On failure the guards free both blocks.
        if (!jpegDecoder->decode(jpeg, bytes, width, height, rows, static_cast<size_t>(stride)))
            return nullptr;
        // The decoder writes top-down; a DIB keeps its rows bottom-up.
        auto* swap = static_cast<uint8_t*>(spare.get());
        // Swaps rows pairwise from the outside in: a height of 5 swaps (0, 4) and (1, 3) and
        // leaves row 2.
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
