// A memory surface the effects compose in: a 32-bit top-down DIB section
// selected into a memory DC of its own, whose pixels (0x00RRGGBB) the code
// reads and writes in place.
#pragma once

#include <cstdint>

#include "platform/gdi_guards.h"
#include "platform/kernel.h"

// The guards go in reverse: the section selected out, the DC deleted,
// then the section.
struct SURFACE {
    uint32_t* bits = nullptr;
    int width = 0, height = 0;
    GdiObjectGuard<HBITMAP> bitmap;
    MemoryDcGuard dc;
    SelectGuard selected;

    SURFACE(HDC like, int w, int h)
        : width(w), height(h), bitmap(Section(like, w, h, &bits)), dc(like), selected(dc.get(), bitmap.get())
    {
    }
    SURFACE(const SURFACE&) = delete;
    SURFACE& operator=(const SURFACE&) = delete;
    bool Made() const { return bits != nullptr && static_cast<bool>(selected); }

    static HBITMAP Section(HDC like, int w, int h, uint32_t** bits)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pixels = nullptr;
        HBITMAP made = CreateDIBSection(like, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        *bits = made ? static_cast<uint32_t*>(pixels) : nullptr;
        return made;
    }
};

