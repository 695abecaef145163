// Selecting a palette into a device context around one drawing operation.
#pragma once

#include <cstdint>

#include "imaging/palette.h"
#include "platform/kernel.h"

// The palette selection of one drawing operation, restored afterwards.
struct PALSTATE {
    HPALETTE palette;
    HPALETTE previousPalette;
    LOGPALETTE* logPalette;
};

// A LOGPALETTE of `count` entries from red, green, blue triples, on the
// ordinary heap (HeapRelease frees it); none when memory runs out.
LOGPALETTE* CreateLogPalette(const uint8_t* palette, int count);
// Selects and realises a palette of `count` colours (above 256: none, for
// full-colour pictures); 0 when memory runs out.
int RealizeWindowPalette(HDC dc, PALSTATE* state, const uint8_t* palette, int count);
void UnrealizeWindowPalette(HDC dc, PALSTATE* state);

// A palette realised for the life of a scope.
class PaletteRealization {
public:
    PaletteRealization(HDC dc, const uint8_t* palette, int count) : dc_(dc)
    {
        RealizeWindowPalette(dc, &state_, palette, count);
    }
    ~PaletteRealization() { UnrealizeWindowPalette(dc_, &state_); }
    PaletteRealization(const PaletteRealization&) = delete;
    PaletteRealization& operator=(const PaletteRealization&) = delete;

private:
    HDC dc_;
    PALSTATE state_{};
};
