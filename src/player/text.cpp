/*
 * Turns a slide's stored text into a drawable copy, measures it, places it on the screen and draws
 * it one tick at a time. InitTextStatus must run first: it leaves the copy in status->text, sets
 * textRect (the text's own size) and boxRect (the area it owns) by mode, and gives a scrolling
 * line its starting scrollPos. HandleOnceTextCell fills the covered area once (status->cleared),
 * then draws a static mode once (status->drawn) or moves a scrolling line each tick.
 * TimedScrollSkip keeps a timed pass on schedule through callsPlanned, callsMade and phaseStart.
 * When a pass ends, STEP_SLIDEDONE is posted to the window.
 */
#include "player/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "imaging/display.h"
#include "imaging/palette_gdi.h"
#include "platform/gdi_guards.h"
#include "platform/guards.h"
#include "player/letters.h"
#include "player/messages.h"
#include "player/placement.h"
#include "player/slide.h"

namespace {

// DT_NOPREFIX makes an '&' in the show text draw as itself instead of underlining the next
// character.
constexpr UINT LINE_CENTRED = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXTERNALLEADING | DT_NOPREFIX;
constexpr UINT LINE_LEFT = DT_VCENTER | DT_SINGLELINE | DT_EXTERNALLEADING | DT_NOPREFIX;
constexpr UINT WRAPPED = DT_WORDBREAK | DT_EXTERNALLEADING | DT_NOPREFIX | DT_VCENTER;
static_assert(LINE_CENTRED == 0xA25 && LINE_LEFT == 0xA24 && WRAPPED == 0xA14);

// Box and column keep their line breaks and are drawn word-wrapped; every other mode is one line.
bool Wrapped(unsigned long mode) { return mode == TEXT_BOX || mode == TEXT_COLUMN; }
// A scrolling mode gets two spaces after its text and moves TEXT_SCROLL_STEP pixels a tick.
bool Scrolling(unsigned long mode) { return mode == TEXT_SCROLL || mode == TEXT_SCROLL_ACROSS; }
// An across mode owns the full screen width, and its horizontal origin is forced to 0.
bool Across(unsigned long mode) { return mode == TEXT_LINE_ACROSS || mode == TEXT_SCROLL_ACROSS; }

// DrawText's alignment flag; other values are no alignment of theirs.
UINT AlignmentFlag(int32_t alignment)
{
    switch (alignment) {
    case 1: return DT_CENTER;
    case 2: return DT_RIGHT;
    default: return DT_LEFT;
    }
}

// The LOGBRUSH starts zeroed, so any field GetObjectA does not write reads as 0.
COLORREF BrushColour(HBRUSH brush)
{
    LOGBRUSH log{};
    GetObjectA(brush, sizeof log, &log);
    return log.lbColor;
}

}  // namespace

namespace {

// The slide's text as it is drawn: the stored characters, line breaks kept
// in a box or column, else each carriage return a space and the other
// controls left out; a scrolling line gets two spaces to part its passes.
// Measures it and writes the copy into `copy`, `n` characters and a zero.
template <typename CHAR>
size_t CopyText(const CHAR* source, size_t length, unsigned long mode, CHAR* copy)
{
    // The caller's buffer must hold length + 3 characters: the kept characters, the two scroll
    // spaces and the terminator.
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        // Going through the unsigned type keeps bytes of 0x80 and above, such as UTF-8 bytes, at
        // 32 or more; a signed char of -61 becomes 195, so it is kept instead of dropped as a
        // control.
        const auto c = static_cast<uint32_t>(static_cast<std::make_unsigned_t<CHAR>>(source[i]));
        if (Wrapped(mode))
            copy[n++] = source[i];
        else if (c == '\r')
            copy[n++] = ' ';
        else if (c >= 32)
            copy[n++] = source[i];
    }
    // For example, "AB\r\nC" in a one-line mode becomes "AB C" (n = 4); the same text scrolling
    // becomes "AB C" followed by two spaces (n = 6).
    if (Scrolling(mode)) {
        copy[n++] = ' ';
        copy[n++] = ' ';
    }
    copy[n] = 0;
    return n;
}

// These overloads pick the A or W call by character type, so one template call site serves both
// storage forms.
BOOL TextExtent(HDC dc, const char* text, int n, SIZE* extent) { return GetTextExtentPoint32A(dc, text, n, extent); }
BOOL TextExtent(HDC dc, const wchar_t* text, int n, SIZE* extent) { return GetTextExtentPoint32W(dc, text, n, extent); }
int DrawLine(HDC dc, const char* text, int n, RECT* r, UINT format) { return DrawTextA(dc, text, n, r, format); }
int DrawLine(HDC dc, const wchar_t* text, int n, RECT* r, UINT format) { return DrawTextW(dc, text, n, r, format); }

}  // namespace

int16_t InitTextStatus(STATUS* status, HFONT font, HBRUSH brush, HGLOBAL text, HWND window, unsigned long mode,
                       unsigned long alignment, unsigned long boxWidth, unsigned long boxHeight, unsigned long margin,
                       bool utf8)
{
    // Zeroing starts cleared, drawn, scrollPos, callsPlanned and the origin at 0. On a failed
    // return, status->text stays null.
    std::memset(status, 0, sizeof *status);
    status->font = font;
    status->backgroundBrush = brush;
    // Text slides always use the standard default palette.
    int bits = 8;
    GetDefaultPalette(status->palette, &bits, PALETTE_STANDARD);
    status->colourBits = bits;

    GlobalLockGuard<const char> source(text);
    if (!source)
        return 0;
    // The text ends at its NUL, or where its block ends.
    const size_t length = strnlen(source.get(), GlobalSize(text));
    // A UTF-8 text is kept in wide characters, drawn through the wide API.
    const std::wstring wide = utf8 ? WideShowText(source.get(), length, true) : std::wstring();
    const size_t characters = utf8 ? wide.size() : length;
    const size_t unit = utf8 ? sizeof(wchar_t) : 1;
    // The copy needs at most characters + 3 units; the allocation is far larger. For example, a
    // 10-character UTF-8 text takes (10 + 1024) * sizeof(wchar_t) bytes. The guard frees it on
    // every early return.
    GlobalBlockGuard copyMem(MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (characters + 1024) * unit));
    if (!copyMem)
        return 0;
    GlobalLockGuard<char> copy(copyMem.get());
    if (!copy)
        return 0;
    const size_t n = utf8 ? CopyText(wide.data(), wide.size(), mode, reinterpret_cast<wchar_t*>(copy.get()))
                          : CopyText(source.get(), length, mode, copy.get());

    {
        // The font is selected so all measurements are in the slide's font. Guards unwind in
        // reverse order, so the font is deselected before the DC is released.
        WindowDcGuard dc(window);
        SelectGuard select(dc.get(), font);
        // MM_TEXT makes extents and DT_CALCRECT results device pixels; the old mode is put back at
        // the end of the block.
        const int previousMode = SetMapMode(dc.get(), MM_TEXT);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc.get(), &metrics);
        SIZE extent{};
        // The extent is of the whole copy as one line, including any scroll spaces; box and column
        // ignore it.
        if (utf8)
            TextExtent(dc.get(), reinterpret_cast<const wchar_t*>(copy.get()), static_cast<int>(n), &extent);
        else
            TextExtent(dc.get(), copy.get(), static_cast<int>(n), &extent);
        status->alignment = static_cast<int32_t>(alignment);
        // The box and the margin come from the show file.
        status->margin = ScreenCoordinate(static_cast<int32_t>(margin));
        // Casting to int32_t first turns a value with its top bit set into a negative, which the
        // max turns into 0: 0xFFFFFFF6 becomes -10, then 0.
        boxWidth = static_cast<unsigned long>(ScreenCoordinate(std::max<int64_t>(static_cast<int32_t>(boxWidth), 0)));
        boxHeight = static_cast<unsigned long>(ScreenCoordinate(std::max<int64_t>(static_cast<int32_t>(boxHeight), 0)));
        RECT screen{};
        GetClientRect(window, &screen);
        const LONG screenWidth = screen.right - screen.left;
        const RECT line{0, 0, extent.cx, extent.cy};
        switch (mode) {
        // The box spans the client width at the text's height. Starting scrollPos at that width
        // puts the first drawn pass at the right edge: on a 1024-pixel screen the text is first
        // drawn 1024 pixels right of the origin.
        case TEXT_LINE_ACROSS:
        case TEXT_SCROLL_ACROSS:
            status->textRect = line;
            status->boxRect = RECT{0, 0, screenWidth, extent.cy};
            status->scrollPos = screenWidth;
            break;
        case TEXT_BOX:
            status->textRect = status->boxRect =
                RECT{0, 0, static_cast<LONG>(boxWidth), static_cast<LONG>(boxHeight)};
            break;
        case TEXT_COLUMN: {
            // The column's width is fixed and its height starts at one line. DT_CALCRECT only
            // measures, growing bottom to the wrapped text's full height.
            RECT r{0, 0, static_cast<LONG>(boxWidth), metrics.tmHeight + metrics.tmExternalLeading};
            if (utf8)
                DrawLine(dc.get(), reinterpret_cast<const wchar_t*>(copy.get()), static_cast<int>(n), &r,
                         DT_CALCRECT | WRAPPED);
            else
                DrawLine(dc.get(), copy.get(), static_cast<int>(n), &r, DT_CALCRECT | WRAPPED);
            status->textRect = status->boxRect = r;
            break;
        }
        default:
            // Modes 0 and 2, and any other: one line in its own extent; the
            // first pass of a scrolling line starts at the text's height.
            status->textRect = status->boxRect = line;
            status->scrollPos = extent.cy;
            break;
        }
        SetMapMode(dc.get(), previousMode);
    }
    // Ownership of the copy moves to status->text, which EndStatusCycle frees.
    status->text = copyMem.release();
    return 1;
}

int GetTextOrigin(int* x, int* y, const BLOCK* block, const STATUS* status, int32_t screenWidth,
                  int32_t screenHeight)
{
    *x = *y = 0;
    if (block->tag != TAG_TEXT)
        return 0;
    const SCRTEXT& text = block->text;
    // Placement uses the text's own size, not the box, so an across mode is placed by the text
    // height alone.
    const int64_t tw = status->textRect.right - status->textRect.left;
    const int64_t th = status->textRect.bottom - status->textRect.top;
    const int64_t sw = screenWidth;
    const int64_t sh = screenHeight;
    int64_t px, py;
    PlaceOnScreen(text.position, text.x, text.y, tw, th, text.margin, sw, sh, &px, &py);
    if (Across(static_cast<uint32_t>(text.mode)))
        px = 0;
    // The right and bottom clamps run after the clamp at 0 and win over it. On an 800-pixel
    // screen, a 1000-pixel text gets px = -200.
    px = std::max<int64_t>(px, 0);
    py = std::max<int64_t>(py, 0);
    // Kept on the screen; a text wider than the screen goes left of it.
    px = std::min(px, sw - tw);
    py = std::min(py, sh - th);
    *x = ScreenCoordinate(px);
    *y = ScreenCoordinate(py);
    return 1;
}

// For example, box (0,0,200,50) at x 10, y 20 with margin 5 gives (5,15,215,75). It uses boxRect,
// so an across mode covers the whole screen width.
RECT TextArea(const STATUS& status, int64_t x, int64_t y, int64_t mx, int64_t my)
{
    const RECT& box = status.boxRect;
    return ScreenRect(box.left + x - mx, box.top + y - my, box.right + x + mx, box.bottom + y + my);
}

namespace {

// The steps of a timed scrolling pass this tick skips (it draws one more):
// the pass of (scrollPos + width) / step steps spread over transitionMs, at
// least one step a tick, never past the pass's last place.
int TimedScrollSkip(STATUS* status, int width)
{
    // Untimed, nothing is skipped: one step a tick.
    if (status->transitionMs <= 0)
        return 0;
    // These are the steps left before the pass ends (scrollPos below -width). With scrollPos 100,
    // width 60 and step 4, that is 40.
    const int64_t left = std::max<int64_t>(0, (static_cast<int64_t>(status->scrollPos) + width) / TEXT_SCROLL_STEP);
    if (status->callsPlanned == 0) {
        status->phaseStart = status->tickTime;
        status->callsPlanned = static_cast<uint32_t>(std::min<int64_t>(left + 1, UINT32_MAX));
        status->callsMade = 0;
    }
    // The difference is taken modulo 2^32, so a tick counter that has wrapped still gives the time
    // since the pass began.
    const uint64_t elapsed = static_cast<DWORD>(status->tickTime - status->phaseStart);
    const uint64_t duration = static_cast<uint64_t>(status->transitionMs);
    const uint64_t made = status->callsMade;
    // For example, with 41 planned steps over 4100 ms, at 1000 ms the target is 10; with 3 made, 6
    // are skipped and callsMade becomes 10. Once time is up, only left caps the skip.
    const uint64_t target =
        std::max<uint64_t>(made + 1, elapsed >= duration ? UINT64_MAX : status->callsPlanned * elapsed / duration);
    const int64_t skip = static_cast<int64_t>(std::min<uint64_t>(target - made - 1, static_cast<uint64_t>(left)));
    status->callsMade += static_cast<uint32_t>(skip + 1);
    return static_cast<int>(skip);
}

}  // namespace

void HandleOnceTextCell(HWND window, HDC dc, STATUS* status, const SCRTEXT* header, HGLOBAL)
{
    PaletteRealization palette(dc, status->palette, PaletteColours(status->colourBits));
    // A transparent slide is filled with the show's background brush instead of its own back
    // colour.
    const bool transparent = header->flags & TEXT_TRANSPARENT;

    const RECT area = TextArea(*status, status->x, status->y, status->margin, status->margin);
    // The area is filled only on the first tick after InitTextStatus, so later ticks never erase
    // what earlier ones drew.
    if (!status->cleared) {
        if (transparent) {
            FillRect(dc, &area, status->backgroundBrush);
        } else {
            // On a device of 8 bits or fewer, the back colour is matched to the realised palette.
            const COLORREF colour = devicebits <= 8 ? GetNearestColor(dc, header->backColour) : header->backColour;
            GdiObjectGuard<HBRUSH> brush(CreateSolidBrush(colour));
            FillRect(dc, &area, brush.get());
        }
        status->cleared = 1;
    }

    RECT r = status->textRect;
    OffsetRect(&r, status->x, status->y);
    // Static modes set drawn and draw once; scrolling modes never set it, so they draw every tick.
    if (!status->drawn) {
        SelectGuard selectFont(dc, status->font);
        GlobalLockGuard<const char> text(status->text);
        const bool wide = (header->flags & TEXT_UTF8) != 0;
        // The text in the characters InitTextStatus kept it in.
        auto draw = [&](RECT* at, UINT format) {
            if (wide)
                DrawLine(dc, reinterpret_cast<const wchar_t*>(text.get()), -1, at, format);
            else
                DrawLine(dc, text.get(), -1, at, format);
        };
        if (text) {
            SetTextColor(dc, header->textColour);
            // The background colour set here is also read back to clear the strip a skipped scroll
            // passes over.
            SetBkColor(dc, transparent ? BrushColour(status->backgroundBrush) : header->backColour);
            // Clipping to the covered area keeps a line that starts off to the right, or runs past
            // the left, inside its box. SelectClipRgn copies the region, so the guard may delete
            // it.
            GdiObjectGuard<HRGN> clip(CreateRectRgnIndirect(&area));
            SelectClipRgn(dc, clip.get());
            const int width = status->textRect.right - status->textRect.left;
            switch (header->mode) {
            case TEXT_LINE:
                draw(&r, LINE_CENTRED);
                status->drawn = 1;
                break;
            case TEXT_LINE_ACROSS: {
                const int spare = (status->boxRect.right - status->boxRect.left) - (r.right - r.left);
                if (status->alignment == 1)
                    OffsetRect(&r, spare / 2, 0);
                else if (status->alignment == 2)
                    OffsetRect(&r, spare, 0);
                draw(&r, LINE_CENTRED);
                status->drawn = 1;
                break;
            }
            case TEXT_SCROLL:
            case TEXT_SCROLL_ACROSS: {
                // A timed pass goes on by as many steps as its time calls
                // for, drawn once at the last of them; what the skipped
                // steps would have left behind is cleared.
                const int skipped = TimedScrollSkip(status, width);
                status->scrollPos -= skipped * TEXT_SCROLL_STEP;
                // Drawn where the pass was before this step.
                OffsetRect(&r, status->scrollPos, 0);
                // The strip is skipped * TEXT_SCROLL_STEP pixels wide, right of the new position:
                // 6 skipped steps clear 24 pixels.
                if (skipped > 0) {
                    const RECT left{r.right, r.top, r.right + skipped * TEXT_SCROLL_STEP, r.bottom};
                    const COLORREF colour = GetBkColor(dc);
                    GdiObjectGuard<HBRUSH> brush(CreateSolidBrush(colour));
                    FillRect(dc, &left, brush.get());
                }
                status->scrollPos -= TEXT_SCROLL_STEP;
                // The pass ends once the text is wholly left of its start. Its last place is still
                // drawn this tick, and the next pass restarts at the text width, or for across at
                // the larger of that and status->width.
                if (status->scrollPos < -width) {
                    status->callsPlanned = 0;
                    status->scrollPos = header->mode == TEXT_SCROLL ? width : std::max(width, status->width);
                    status->activeEffect = EFFECT_IDLE;
                    PostMessageA(window, WM_TIMER, STEP_SLIDEDONE, static_cast<LPARAM>(status->stepMark));
                }
                draw(&r, header->mode == TEXT_SCROLL ? LINE_CENTRED : LINE_LEFT);
                break;
            }
            case TEXT_BOX:
            case TEXT_COLUMN:
                draw(&r, AlignmentFlag(status->alignment) | WRAPPED);
                status->drawn = 1;
                break;
            // An unknown mode draws nothing and is not marked drawn, so each tick tries again.
            default:
                break;
            }
            // The clip is removed before the region guard deletes the region.
            SelectClipRgn(dc, nullptr);
        }
    }
}
