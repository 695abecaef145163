// A photograph turned upright as its camera's EXIF orientation says: the
// player keeps such a JPEG as it was taken and turns it after decoding.
#pragma once

#include "platform/kernel.h"

// The EXIF orientations, 1 to 8: 1 upright, 2 mirrored left to right, 3
// turned half round, 4 mirrored top to bottom, 5 mirrored about the
// top-left to bottom-right diagonal, 6 to be turned a quarter round
// clockwise, 7 mirrored about the other diagonal, 8 to be turned a quarter
// round anticlockwise.
constexpr int ORIENTATION_UPRIGHT = 1;
constexpr int ORIENTATION_LAST = 8;

// A new packed DIB of the 24- or 32-bit picture `dib` as it is seen with
// `orientation`; none for another depth, an orientation outside 2 to 8, a
// damaged picture or no memory.
HGLOBAL OrientDib(HGLOBAL dib, int orientation);
