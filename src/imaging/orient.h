// A photograph turned upright as its camera's EXIF orientation says: the
// player keeps such a JPEG as it was taken and turns it after decoding.
#pragma once

#include <cstddef>

#include "platform/kernel.h"

// The EXIF orientations, 1 to 8: 1 upright, 2 mirrored left to right, 3
// turned half round, 4 mirrored top to bottom, 5 mirrored about the
// top-left to bottom-right diagonal, 6 to be turned a quarter round
// clockwise, 7 mirrored about the other diagonal, 8 to be turned a quarter
// round anticlockwise.
constexpr int ORIENTATION_UPRIGHT = 1;
constexpr int ORIENTATION_LAST = 8;

// The pixel of a stored picture of w x h that shows at (x, y) as seen with
// `orientation`, both counted from the top left.
inline void OrientedSource(int orientation, size_t x, size_t y, size_t w, size_t h, size_t* sx, size_t* sy)
{
    *sx = x;
    *sy = y;
    switch (orientation) {
    case 2: *sx = w - 1 - x; break;
    case 3: *sx = w - 1 - x; *sy = h - 1 - y; break;
    case 4: *sy = h - 1 - y; break;
    case 5: *sx = y; *sy = x; break;
    case 6: *sx = y; *sy = h - 1 - x; break;
    case 7: *sx = w - 1 - y; *sy = h - 1 - x; break;
    case 8: *sx = w - 1 - y; *sy = x; break;
    default: break;
    }
}

// A new packed DIB of the 24- or 32-bit picture `dib` as it is seen with
// `orientation`; none for another depth, an orientation outside 2 to 8, a
// damaged picture or no memory.
HGLOBAL OrientDib(HGLOBAL dib, int orientation);
