// Cropping packed DIBs.
#pragma once

#include "platform/kernel.h"

// A new picture holding `rect` (picture coordinates) of `picture`, at the
// same depth and palette; pixels outside the source stay 0.
HGLOBAL CropImage(HGLOBAL picture, RECT rect);
