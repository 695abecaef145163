// What the drawing built-ins share: coordinates with the drawing offset
// added (in 64 bits, so that no sum overflows; what lies beyond 32 bits is
// off every screen), the text style of the graphics state, and the palette
// paths of displays of 256 colours or fewer.
#pragma once

#include <cstdint>

#include "applet/applet.h"
#include "applet/host.h"
#include "imaging/display.h"

constexpr int32_t Coordinate(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

inline int32_t OffsetX(const APPLET* applet, int64_t x) { return Coordinate(x + applet->xoffset); }
inline int32_t OffsetY(const APPLET* applet, int64_t y) { return Coordinate(y + applet->yoffset); }

// left, top, right, bottom with the offset added.
inline RECT AppletRect(const APPLET* applet, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    return RECT{OffsetX(applet, left), OffsetY(applet, top), OffsetX(applet, right), OffsetY(applet, bottom)};
}

inline APPLETTEXTSTYLE TextStyle(const APPLET* applet)
{
    return APPLETTEXTSTYLE{applet->font, applet->textforecolour, applet->textbackcolour, applet->textmode};
}

// True on displays whose colours go through the standard palette.
inline bool PaletteDisplay() { return devicebits <= 8; }
