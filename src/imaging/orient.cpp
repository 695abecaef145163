/*
 * Makes a new 24- or 32-bit DIB turned as an EXIF orientation says. Each seen pixel is filled from
 * the stored pixel that OrientedSource maps it to, with both pictures stored bottom up.
 */
#include "imaging/orient.h"

#include <cstring>

#include "imaging/dib.h"
#include "platform/guards.h"

HGLOBAL OrientDib(HGLOBAL dib, int orientation)
{
    // Upright (1) is refused as well, since there is nothing to turn.
    if (orientation <= ORIENTATION_UPRIGHT || orientation > ORIENTATION_LAST)
        return nullptr;
    GlobalLockGuard<const BITMAPINFOHEADER> from(dib);
    if (!from || !DibIsValid(from.get(), GlobalSize(dib)))
        return nullptr;
    const unsigned bits = from->biBitCount;
    if (bits != 24 && bits != 32)
        return nullptr;
    const int w = from->biWidth, h = from->biHeight;
    if (w <= 0 || h <= 0)
        return nullptr;
    // Orientations 5 to 8 swap the sides.
    const bool across = orientation >= 5;
    const int tw = across ? h : w, th = across ? w : h;
    GlobalBlockGuard turned(bits == 32 ? CreateDib32(tw, th) : CreateDib(tw, th, nullptr, 24));
    GlobalLockGuard<BITMAPINFOHEADER> to(turned.get());
    if (!to)
        return nullptr;
    const size_t pixel = bits / 8;
    const uint64_t fromStride = DibStride(w, bits), toStride = DibStride(tw, bits);
    const uint8_t* source = DibPixels(from.get());
    uint8_t* target = DibPixels(to.get());
    // Rows are stored bottom up; (x, y) count from the top left as seen.
    for (int y = 0; y < th; ++y) {
        // Seen row y is stored row th - 1 - y. With orientation 6, w = 4 and h = 3, seen (0, 0)
        // maps to stored (0, 2), the bottom-left pixel, as a quarter turn clockwise needs.
        uint8_t* out = target + static_cast<uint64_t>(th - 1 - y) * toStride;
        for (int x = 0; x < tw; ++x) {
            size_t sx = 0, sy = 0;
            OrientedSource(orientation, static_cast<size_t>(x), static_cast<size_t>(y), static_cast<size_t>(w),
                           static_cast<size_t>(h), &sx, &sy);
            std::memcpy(out + static_cast<size_t>(x) * pixel,
                        source + (static_cast<uint64_t>(h) - 1 - sy) * fromStride + sx * pixel, pixel);
        }
    }
    return turned.release();
}
