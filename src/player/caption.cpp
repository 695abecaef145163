#include "player/caption.h"

#include <algorithm>
#include <cstring>

#include "imaging/dib.h"
#include "platform/gdi_guards.h"
#include "platform/guards.h"
#include "platform/memory.h"

int CaptionHeight(int screenHeight) { return std::max(12, screenHeight / 27); }

HGLOBAL DrawCaption(HGLOBAL picture, const char* text, int screenHeight)
{
    if (picture == nullptr || text == nullptr || text[0] == '\0')
        return nullptr;
    GlobalBlockGuard copy(DuplicateObject(picture));
    GlobalLockGuard<BITMAPINFOHEADER> dib(copy.get());
    if (!dib || !DibIsValid(dib.get(), GlobalSize(copy.get())))
        return nullptr;
    const int width = dib->biWidth, height = dib->biHeight;
    uint8_t* rows = DibPixels(dib.get());
    const size_t bytes = static_cast<size_t>(DibStride(width, dib->biBitCount)) * static_cast<size_t>(height);
    // A DIB section of the picture's own depth and colours to draw on.
    void* bits = nullptr;
    MemoryDcGuard dc(nullptr);
    GdiObjectGuard<HBITMAP> section(
        CreateDIBSection(dc.get(), reinterpret_cast<const BITMAPINFO*>(dib.get()), DIB_RGB_COLORS, &bits, nullptr, 0));
    SelectGuard selected(dc.get(), section.get());
    if (!selected || bits == nullptr)
        return nullptr;
    std::memcpy(bits, rows, bytes);

    const int letters = CaptionHeight(screenHeight);
    const int margin = letters / 2, outline = std::max(1, letters / 14);
    // Pictures on a palette keep to its colours: no smoothing.
    GdiObjectGuard<HFONT> font(CreateFontA(-letters, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                           dib->biBitCount <= 8 ? NONANTIALIASED_QUALITY : ANTIALIASED_QUALITY,
                                           DEFAULT_PITCH, "Arial"));
    SelectGuard usingFont(dc.get(), font.get());
    SetBkMode(dc.get(), TRANSPARENT);
    const UINT format = DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
    const RECT line{margin, 0, width - margin, height - margin};
    // The outline: the text in black all around, then in white on top.
    SetTextColor(dc.get(), RGB(0, 0, 0));
    for (int dy = -outline; dy <= outline; ++dy)
        for (int dx = -outline; dx <= outline; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            RECT r = line;
            OffsetRect(&r, dx, dy);
            DrawTextA(dc.get(), text, -1, &r, format);
        }
    RECT r = line;
    SetTextColor(dc.get(), RGB(255, 255, 255));
    DrawTextA(dc.get(), text, -1, &r, format);
    GdiFlush();
    std::memcpy(rows, bits, bytes);
    return copy.release();
}
