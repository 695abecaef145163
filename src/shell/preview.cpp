/*
 * Paints the preview window. PreviewProc takes the show's HEAD block from the creation parameter
 * and starts an 8 ms timer. Each paint either centres the block's preview picture or draws its
 * title shifted left by previewScroll. The timer invalidates the window only for a title, so the
 * title moves 4 pixels per paint, while a picture is repainted only when the system asks. The
 * three namespace variables hold the one window's state and are reset on WM_CREATE.
 */
#include "shell/preview.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/composite_gdi.h"
#include "imaging/dib.h"
#include "platform/gdi_guards.h"
#include "player/letters.h"

namespace {

// The one preview window's state.
const BLOCK* previewBlock;
// How far the title has moved to the left, in pixels.
int previewScroll;
// The title colour's index; -1 picks a new one at the next paint.
int previewColour = -1;

// Centres the bitmap: in a 640-pixel-wide client, a 200-pixel-wide bitmap is drawn from x = 220. A
// bitmap larger than the client gets a negative offset and is clipped on both sides. Nothing is
// drawn when there is no payload or its size cannot be read.
void PaintPicture(HDC dc, const RECT& client)
{
    int w = 0, h = 0;
    if (previewBlock->payload && GetBitmapDimensions(previewBlock->payload, &w, &h, nullptr, nullptr))
        DrawBitmap(dc, (client.right - w) / 2, (client.bottom - h) / 2, previewBlock->payload, SRCCOPY);
}

void PaintTitle(HDC dc, const RECT& client)
{
    const SCRHEAD& head = previewBlock->head;
    // The title field need not end in a zero byte, so strnlen bounds it by the field's size. Six
    // spaces are added so that a gap follows the text before the next pass.
    const std::string title = std::string(head.title, strnlen(head.title, sizeof head.title)) + "      ";
    const bool utf8 = (head.flags & HEAD_UTF8) != 0;
    // A UTF-8 title is converted to UTF-16 and drawn through the wide calls with a font
    // CreateFontWithLetters builds from `wanted` and that text. Any other title goes out byte for
    // byte through the ANSI calls.
    const std::wstring wide = utf8 ? WideShowText(title.data(), title.size(), true) : std::wstring();
    LOGFONTW wanted{};
    wanted.lfHeight = 112;
    wanted.lfWeight = 700;
    lstrcpynW(wanted.lfFaceName, L"Times New Roman", LF_FACESIZE);
    GdiObjectGuard<HFONT> font(utf8 ? CreateFontWithLetters(dc, wanted, wide)
                                    : CreateFontA(112, 0, 0, 0, 700, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0,
                                                  "Times New Roman"));
    if (previewColour == -1)
        previewColour = std::rand() % 7;
    SelectGuard select(dc, font.get());
    SetTextColor(dc, PREVIEW_COLOURS[previewColour]);
    SetBkColor(dc, head.backgroundColour);
    SIZE size{};
    if (utf8) {
        const int length = static_cast<int>(wide.size());
        TextOutW(dc, -previewScroll, 0, wide.c_str(), length);
        GetTextExtentPoint32W(dc, wide.c_str(), length, &size);
    } else {
        const int length = static_cast<int>(title.size());
        TextOutA(dc, -previewScroll, 0, title.c_str(), length);
        GetTextExtentPointA(dc, title.c_str(), length, &size);
    }
    previewScroll += 4;
    // The next pass starts with the text's first pixels 4 pixels inside the
    // right edge, in a new colour.
    if (previewScroll >= size.cx) {
        // With a text 300 pixels wide in a 200-pixel client, previewScroll climbs by 4 until it
        // reaches 300. It then becomes 4 - 200 = -196, so the next pass draws the text from x =
        // 196.
        previewScroll = 4 - client.right;
        previewColour = -1;
    }
}

}  // namespace

LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // The block stays the caller's and must outlive the window. A null parameter leaves
        // previewBlock null, and every paint then draws nothing.
        previewBlock = static_cast<const BLOCK*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetTimer(window, PREVIEW_TIMER, 8, nullptr);
        previewScroll = 0;
        previewColour = -1;
        break;
    case WM_TIMER:
        // A picture is painted only when the system asks; the title moves.
        if (wParam == PREVIEW_TIMER && previewBlock && previewBlock->head.hasPreview == 0)
            InvalidateRect(window, nullptr, FALSE);
        break;
    case WM_PAINT: {
        RECT client;
        GetClientRect(window, &client);
        PaintDcGuard dc(window);
        if (previewBlock) {
            if (previewBlock->head.hasPreview)
                PaintPicture(dc.get(), client);
            else
                PaintTitle(dc.get(), client);
        }
        return 0;
    }
    case WM_DESTROY:
        KillTimer(window, PREVIEW_TIMER);
        // This ends the message loop RunPreview runs for this window.
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
