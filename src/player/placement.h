// Where slides go on the screen. Offsets come from the show file, so every
// position is computed in 64 bits and kept within SCREEN_COORDINATE_LIMIT
// before it becomes a coordinate.
#pragma once

#include <cstdint>

#include "platform/kernel.h"
#include "platform/limits.h"

// The corner that a position code names (1 top-left, 2 top-right, 3 bottom-
// left, 4 bottom-right) or the centre (any other code), for an item of w x h
// with `margin` pixels around it, moved by the offsets, on a screen of
// sw x sh. The margin counts at the corners only.
void PlaceOnScreen(int32_t position, int64_t offsetX, int64_t offsetY, int64_t w, int64_t h, int64_t margin,
                   int64_t sw, int64_t sh, int64_t* x, int64_t* y);
// A rectangle whose corners are kept within the limit.
RECT ScreenRect(int64_t left, int64_t top, int64_t right, int64_t bottom);
