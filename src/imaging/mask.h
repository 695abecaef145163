// Transparency masks: which pixels of a picture are drawn.
#pragma once

#include "platform/kernel.h"

// A new 1-bit DIB of the picture's size on the black-and-white palette:
// 1 where the picture's pixel (as GetDibPixel reads it: an index at 8 bits
// or less, a COLORREF at 24) differs from `transparent`, 0 where it equals
// it. 0 when the picture is not a usable DIB or memory runs out.
HGLOBAL CreateTransparencyMask(const BITMAPINFOHEADER* picture, long transparent);
