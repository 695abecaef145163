// Pictures scaled to the screen they play on, with the quality photographs
// want: each axis shrinks by averaging the source pixels an output pixel
// covers (area averaging) and grows by bilinear interpolation between pixel
// centres; never by picking the nearest pixel.
#pragma once

#include "platform/kernel.h"

// The size a picture of width x height takes on a screen of screenWidth x
// screenHeight: as large as fits inside it (fill: as small as covers it),
// keeping its shape, at least 1 x 1.
void FittedSize(int width, int height, int screenWidth, int screenHeight, bool fill, int* fittedWidth,
                int* fittedHeight);

// A new packed DIB of the picture scaled to width x height, of 24 bits a
// pixel (or 32: outBits); pictures of 1, 4 and 8 bits are read through their
// colour table. None for other depths, for a size below 1 x 1, for a result
// larger than the inflate limit, or when memory runs out.
HGLOBAL ResampleDib(HGLOBAL dib, int width, int height, int outBits = 24);
