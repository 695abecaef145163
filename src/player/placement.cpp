/*
 * Computes slide positions in 64 bits and narrows rectangles to screen coordinates through
 * ScreenCoordinate.
 */
#include "player/placement.h"

#include <algorithm>

#include "platform/limits.h"
#include "show/format.h"

void PlaceOnScreen(int32_t position, int64_t offsetX, int64_t offsetY, int64_t w, int64_t h, int64_t margin,
                   int64_t sw, int64_t sh, int64_t* x, int64_t* y)
{
    const int64_t left = offsetX + margin;
    const int64_t top = offsetY + margin;
    // Corners take the margin, and right or bottom take two pixels more. With sw 800, w 100,
    // margin 10 and no offset, x is 800 - 110 - 2 = 688. The centre ignores the margin.
    const int64_t right = sw - (w + margin) + offsetX - 2;
    const int64_t bottom = sh - (h + margin) + offsetY - 2;
    switch (position) {
    case POSITION_TOP_LEFT:
        *x = left;
        *y = top;
        break;
    case POSITION_TOP_RIGHT:
        *x = right;
        *y = top;
        break;
    case POSITION_BOTTOM_LEFT:
        *x = left;
        *y = bottom;
        break;
    case POSITION_BOTTOM_RIGHT:
        *x = right;
        *y = bottom;
        break;
    default:
        *x = sw / 2 - w / 2 + offsetX;
        *y = sh / 2 - h / 2 + offsetY;
        break;
    }
}

RECT ScreenRect(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    return RECT{ScreenCoordinate(left), ScreenCoordinate(top), ScreenCoordinate(right), ScreenCoordinate(bottom)};
}
