#include "player/caption.h"

#include <algorithm>
#include <cstring>

#include "effects/surface.h"
#include "imaging/dib.h"
#include "platform/gdi_guards.h"
#include "platform/guards.h"
#include "platform/memory.h"
#include "player/letters.h"

int CaptionHeight(int screenHeight) { return std::max(12, screenHeight / 27); }

namespace {

// The caption's line at the bottom of an area of width x height: black all
// around, then white on top.
void DrawCaptionLine(HDC dc, const CAPTIONTEXT& caption, int width, int height, int screenHeight, bool smooth)
{
    const int letters = CaptionHeight(screenHeight);
    const int margin = letters / 2, outline = std::max(1, letters / 14);
    const std::wstring text = WideShowText(caption.bytes, std::strlen(caption.bytes), caption.utf8);
    LOGFONTW wanted{};
    wanted.lfHeight = -letters;
    wanted.lfWeight = FW_SEMIBOLD;
    wanted.lfCharSet = DEFAULT_CHARSET;
    wanted.lfQuality = smooth ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY;
    lstrcpynW(wanted.lfFaceName, L"Arial", LF_FACESIZE);
    GdiObjectGuard<HFONT> font(CreateFontWithLetters(dc, wanted, text));
    SelectGuard usingFont(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    const UINT format = DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
    const RECT line{margin, 0, width - margin, height - margin};
    SetTextColor(dc, RGB(0, 0, 0));
    for (int dy = -outline; dy <= outline; ++dy)
        for (int dx = -outline; dx <= outline; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            RECT r = line;
            OffsetRect(&r, dx, dy);
            DrawTextW(dc, text.c_str(), -1, &r, format);
        }
    RECT r = line;
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, text.c_str(), -1, &r, format);
}

}  // namespace

HGLOBAL DrawCaption(HGLOBAL picture, const CAPTIONTEXT& text, int screenHeight)
{
    if (picture == nullptr || text.bytes == nullptr || text.bytes[0] == '\0')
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
    // Pictures on a palette keep to its colours: no smoothing.
    DrawCaptionLine(dc.get(), text, width, height, screenHeight, dib->biBitCount > 8);
    GdiFlush();
    std::memcpy(rows, bits, bytes);
    return copy.release();
}

uint32_t* MakeCaptionOverlay(const CAPTIONTEXT& text, int width, int height, RECT* where)
{
    if (text.bytes == nullptr || text.bytes[0] == '\0' || width <= 0 || height <= 0)
        return nullptr;
    // The band at the bottom the line takes, its outline and descenders with it.
    const int letters = CaptionHeight(height);
    const int band = std::min(height, 2 * letters + letters / 2);
    // The line drawn over black and over white: where they differ the
    // picture shows through, by as much as they differ.
    SURFACE black(nullptr, width, band), white(nullptr, width, band);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(band);
    auto* overlay = static_cast<uint32_t*>(HeapAllocZeroed(count * sizeof(uint32_t)));
    if (!black.Made() || !white.Made() || overlay == nullptr) {
        HeapRelease(overlay);
        return nullptr;
    }
    uint32_t* overBlack = black.bits;
    uint32_t* overWhite = white.bits;
    std::memset(overWhite, 0xFF, count * sizeof(uint32_t));
    for (HDC dc : {black.dc.get(), white.dc.get()}) {
        // Drawn as over the whole screen, seen through the band.
        SetViewportOrgEx(dc, 0, band - height, nullptr);
        DrawCaptionLine(dc, text, width, height, height, true);
    }
    GdiFlush();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t k = overBlack[i] & 0x00FFFFFF, w = overWhite[i] & 0x00FFFFFF;
        const uint32_t through = std::min<uint32_t>(255, ((w >> 8) & 255) - std::min((w >> 8) & 255, (k >> 8) & 255));
        overlay[i] = (255 - through) << 24 | k;
    }
    *where = RECT{0, height - band, width, height};
    return overlay;
}
