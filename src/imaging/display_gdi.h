// Reading the display's colour depth.
#pragma once

#include "imaging/display.h"

// PLANES times BITSPIXEL of the screen when below 9, otherwise 24.
int GetDisplayBits();
