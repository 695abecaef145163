// JPEG streams for the tests under Windows, made by the Windows Imaging
// Component's own encoder from a packed 24-bit DIB, and the grainy picture
// the tests encode.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel.h"

// The DIB as a baseline JPEG stream at `quality` (0 to 1); empty when WIC
// cannot make one.
std::vector<uint8_t> EncodeJpegWithWic(HGLOBAL dib, float quality);

// A 24-bit picture of smooth gradients with grain and a sharp-edged
// square, as photographs and drawings have.
HGLOBAL GrainyPicture(int width, int height);
