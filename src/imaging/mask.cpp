/*
 * Builds a 1-bit mask by comparing each pixel's value with the transparent one, reading 1-, 4-, 8-
 * and 24-bit rows directly and any other depth through GetDibPixel.
 */
#include "imaging/mask.h"

#include <cstdint>

#include "imaging/dib.h"
#include "imaging/palette.h"
#include "platform/guards.h"

HGLOBAL CreateTransparencyMask(const BITMAPINFOHEADER* picture, long transparent)
{
    const int width = picture->biWidth, height = picture->biHeight;
    if (width <= 0 || height <= 0)
        return nullptr;
    uint8_t mono[PALETTE_BYTES];
    GetDefaultPalette(mono, nullptr, PALETTE_MONO);
    GlobalBlockGuard maskMem(CreateDib(width, height, mono, 1));
    GlobalLockGuard<BITMAPINFOHEADER> mask(maskMem.get());
    if (!mask)
        return nullptr;
    const unsigned bits = picture->biBitCount;
    const uint64_t sourceStride = DibStride(width, bits);
    const uint64_t maskStride = DibStride(width, 1);
    const uint8_t* sourceRows = DibPixels(picture);
    uint8_t* maskRows = DibPixels(mask.get());
    // Rows are stored in the same order in both: row by row, byte by byte.
    for (int row = 0; row < height; ++row) {
        const uint8_t* in = sourceRows + static_cast<uint64_t>(row) * sourceStride;
        uint8_t* out = maskRows + static_cast<uint64_t>(row) * maskStride;
        for (int x = 0; x < width; ++x) {
            long value;
            switch (bits) {
            // Stored blue, green, red is reversed into a COLORREF: red in the low byte, blue in
            // bits 16 to 23.
            case 24: value = in[3 * x + 2] | in[3 * x + 1] << 8 | static_cast<long>(in[3 * x]) << 16; break;
            case 8: value = in[x]; break;
            // A byte's even pixel is its high nibble: x = 3 reads the low nibble of byte 1.
            case 4: value = (in[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF; break;
            case 1: value = (in[x / 8] >> (7 - x % 8)) & 1; break;
            // GetDibPixel counts rows from the top, and stored row `row` is that many up from the
            // bottom.
            default: value = GetDibPixel(picture, x, height - 1 - row); break;
            }
            // Bits go most significant first: x = 9 sets 0x40 of byte 1. Matching pixels are left
            // untouched.
            if (value != transparent)
                out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return maskMem.release();
}
