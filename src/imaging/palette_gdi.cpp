/*
 * Turns colour triples into a GDI logical palette and selects and realises it in a device context.
 * PALSTATE records what UnrealizeWindowPalette must put back and free.
 */
#include "imaging/palette_gdi.h"

#include "platform/memory.h"

LOGPALETTE* CreateLogPalette(const uint8_t* palette, int count)
{
    auto* log = static_cast<LOGPALETTE*>(
        HeapAllocZeroed(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(count)));
    if (log == nullptr)
        return nullptr;
    // 0x300 is the version GDI expects in a LOGPALETTE.
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(count);
    for (int i = 0; i < count; ++i) {
        log->palPalEntry[i].peRed = palette[3 * i];
        log->palPalEntry[i].peGreen = palette[3 * i + 1];
        log->palPalEntry[i].peBlue = palette[3 * i + 2];
        log->palPalEntry[i].peFlags = 0;
    }
    return log;
}

int RealizeWindowPalette(HDC dc, PALSTATE* state, const uint8_t* palette, int count)
{
    // Cleared first, so after an early return UnrealizeWindowPalette finds nothing to undo.
    state->palette = nullptr;
    state->previousPalette = nullptr;
    state->logPalette = nullptr;
    // Above 256 colours the picture has no palette.
    if (count > 256)
        return 1;
    // Two colours stay two (one-bit pictures); 3 to 16 take a 16-entry
    // palette, 17 to 255 a full one.
    if (count > 16 && count < 256)
        count = 256;
    else if (count > 2 && count < 16)
        count = 16;
    LOGPALETTE* log = CreateLogPalette(palette, count);
    if (log == nullptr)
        return 0;
    state->logPalette = log;
    state->palette = CreatePalette(log);
    // If CreatePalette fails, nothing is selected, yet 1 is still returned and logPalette is kept
    // for release.
    if (state->palette) {
        state->previousPalette = SelectPalette(dc, state->palette, FALSE);
        RealizePalette(dc);
    }
    return 1;
}

void UnrealizeWindowPalette(HDC dc, PALSTATE* state)
{
    // The previous palette goes back in before ours is deleted, so ours is no longer selected when
    // it is freed.
    if (dc && state->previousPalette)
        SelectPalette(dc, state->previousPalette, FALSE);
    if (state->palette)
        DeleteObject(state->palette);
    HeapRelease(state->logPalette);
    state->palette = nullptr;
    state->previousPalette = nullptr;
    state->logPalette = nullptr;
}
