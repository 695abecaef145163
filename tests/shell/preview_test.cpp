// The preview window inside a stand-in for the settings page's window of
// 152 x 112, painted on demand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imaging/dib.h"
#include "platform/guards.h"
#include "player/letters.h"
#include "shell/preview.h"
#include "show/blockstore.h"

namespace {

constexpr COLORREF BACKGROUND = RGB(0, 40, 80);

// Each pixel encodes its own place in the picture: red is x, green is y and blue is always 77. A
// pixel read back from the window therefore tells which source pixel landed there; for example,
// source pixel (10, 20) reads as RGB(10, 20, 77).
HGLOBAL CodedPicture(int width, int height)
{
    return PaintDib(width, height, nullptr, 24, [](int x, int y) { return RGB(x, y, 77); });
}

// Each test gets a fresh window class bound to PreviewProc with a black class brush, a visible 152
// x 112 popup as the parent, and an empty HEAD block whose background is BACKGROUND. Open then
// puts the preview child over the parent.
class Preview : public testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PreviewProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "VistrelPreviewTest";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "STATIC", "settings", WS_POPUP | WS_VISIBLE, 10, 10, 152, 112, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        // The HEAD block has no payload here; tests fill in its title, flags or picture before
        // they call Open.
        CreateBlock(nullptr, nullptr, &block, TAG_HEAD, nullptr, 0);
        block.head.backgroundColour = BACKGROUND;
    }
    void TearDown() override
    {
        if (window)
            DestroyWindow(window);
        DestroyWindow(parent);
        // Paints are dispatched because a WM_PAINT stays in the queue until its window is
        // validated, so without dispatching this loop would never end. Every other message is
        // dropped so it cannot reach a later test.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_PAINT)
                DispatchMessageA(&msg);
        DestroyBlock(&block);
        UnregisterClassA("VistrelPreviewTest", GetModuleHandleA(nullptr));
    }

    void Open(const BLOCK* shown)
    {
        // The BLOCK pointer travels as the creation parameter, and nullptr opens a preview that
        // has no HEAD. The const_cast is needed only because CreateWindowExA takes a non-const
        // pointer.
        window = CreateWindowExA(0, "VistrelPreviewTest", "preview", WS_CHILD | WS_VISIBLE, 0, 0, 152, 112, parent,
                                 nullptr, GetModuleHandleA(nullptr), const_cast<BLOCK*>(shown));
        ASSERT_NE(window, nullptr);
        // UpdateWindow paints at once, so the first frame is already on screen when Open returns.
        UpdateWindow(window);
    }

    void Repaint()
    {
        // Invalidating the whole client area without erasing and then updating makes exactly one
        // paint, which is one step of the scrolling title.
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }

    COLORREF Pixel(int x, int y)
    {
        // The pixel comes from the window's screen DC, so the window has to be visible and
        // uncovered for the value to mean anything.
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return c;
    }

    bool Pending()
    {
        RECT r;
        // A non-empty update region means the window asked to be painted, for example from its
        // timer, and that paint has not run yet.
        return GetUpdateRect(window, &r, FALSE) != 0;
    }

    // The width of the title as the window draws it, with its six blanks.
    int TitleWidth(const char* text)
    {
        HDC dc = GetDC(window);
        // The height of 112 is the full client height and 700 is a bold weight. The measured width
        // is right only if the preview uses this same font.
        HFONT font = CreateFontA(112, 0, 0, 0, 700, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "Times New Roman");
        HGDIOBJ old = SelectObject(dc, font);
        const std::string full = std::string(text) + "      ";
        SIZE size{};
        GetTextExtentPointA(dc, full.c_str(), static_cast<int>(full.size()), &size);
        SelectObject(dc, old);
        DeleteObject(font);
        ReleaseDC(window, dc);
        return size.cx;
    }

    // The index of the colour in which the title's opening pixels are drawn
    // at x, as TextOutA draws them; -1 when they are not there in any of the
    // preview's colours.
    int TitleDrawnAt(int x, const char* text)
    {
        // Tries the seven PREVIEW_COLOURS in order and returns the first one whose reference
        // drawing matches the window.
        for (int colour = 0; colour < 7; ++colour)
            if (TitleDrawnAt(x, text, PREVIEW_COLOURS[colour]))
                return colour;
        return -1;
    }

    bool TitleDrawnAt(int x, const char* text, COLORREF colour)
    {
        HDC dc = GetDC(window);
        // The reference is drawn off screen in a memory DC with a bitmap made compatible with the
        // window's DC, so GetPixel returns values in the same format on both sides.
        HDC reference = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 152, 112);
        HGDIOBJ oldBitmap = SelectObject(reference, bitmap);
        HFONT font = CreateFontA(112, 0, 0, 0, 700, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "Times New Roman");
        HGDIOBJ oldFont = SelectObject(reference, font);
        SetTextColor(reference, colour);
        // TextOutA uses the default opaque mode, so the cell behind the text is filled with
        // BACKGROUND, as the preview's own drawing is expected to be.
        SetBkColor(reference, BACKGROUND);
        const std::string full = std::string(text) + "      ";
        TextOutA(reference, x, 0, full.c_str(), static_cast<int>(full.size()));
        SIZE size;
        GetTextExtentPointA(reference, full.c_str(), static_cast<int>(full.size()), &size);
        bool same = true;
        // Every second pixel in each direction is compared, inside the text's box clipped to the
        // client area. Columns start at max(x, 0), so a title scrolled to x = -4 is compared only
        // from column 0 up to size.cx - 4.
        for (int py = 0; py < size.cy && py < 112 && same; py += 2)
            for (int px = x > 0 ? x : 0; px < 152 && px < x + size.cx && same; px += 2)
                same = GetPixel(reference, px, py) == GetPixel(dc, px, py);
        SelectObject(reference, oldFont);
        DeleteObject(font);
        SelectObject(reference, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(reference);
        ReleaseDC(window, dc);
        return same;
    }

    // Whether the window shows `text` at 0 in one of the preview's colours,
    // drawn wide in a font like Times New Roman that has its letters.
    bool WideTitleDrawn(const std::wstring& text)
    {
        HDC dc = GetDC(window);
        HDC reference = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 152, 112);
        HGDIOBJ oldBitmap = SelectObject(reference, bitmap);
        LOGFONTW wanted{};
        wanted.lfHeight = 112;
        wanted.lfWeight = 700;
        lstrcpynW(wanted.lfFaceName, L"Times New Roman", LF_FACESIZE);
        const std::wstring full = text + L"      ";
        // The request is for bold, 112 pixels high, with the named face, and CreateFontWithLetters
        // may pick another face that has every letter of full.
        HFONT font = CreateFontWithLetters(reference, wanted, full);
        HGDIOBJ oldFont = SelectObject(reference, font);
        bool found = false;
        // Unlike the ANSI check, the whole 152 x 112 client area is compared for each colour, and
        // the search stops at the first colour that matches.
        for (int colour = 0; colour < 7 && !found; ++colour) {
            SetTextColor(reference, PREVIEW_COLOURS[colour]);
            SetBkColor(reference, BACKGROUND);
            TextOutW(reference, 0, 0, full.c_str(), static_cast<int>(full.size()));
            bool same = true;
            for (int py = 0; py < 112 && same; py += 2)
                for (int px = 0; px < 152 && same; px += 2)
                    same = GetPixel(reference, px, py) == GetPixel(dc, px, py);
            found = same;
        }
        SelectObject(reference, oldFont);
        DeleteObject(font);
        SelectObject(reference, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(reference);
        ReleaseDC(window, dc);
        return found;
    }

    HWND parent = nullptr;
    HWND window = nullptr;
    BLOCK block;
};

TEST_F(Preview, PictureIsCentred)
{
    const struct {
        int width, height, x, y;
    } cases[] = {{100, 80, 26, 16}, {200, 150, -24, -19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        block.head.hasPreview = 1;
        // Each case frees the previous case's picture before it puts in a new one.
        if (block.payload)
            MovableFree(block.payload);
        block.payload = CodedPicture(c.width, c.height);
        Open(&block);
        // Checks two corners and the centre. The source position is sx = px - c.x; for example, in
        // the first case (76, 56) maps to source (50, 40) and must read RGB(50, 40, 77), while (0,
        // 0) maps to (-26, -16), outside the picture, where the class brush's black must show.
        for (auto [px, py] : {std::pair{0, 0}, {151, 111}, {76, 56}}) {
            const int sx = px - c.x, sy = py - c.y;
            const bool inside = sx >= 0 && sy >= 0 && sx < c.width && sy < c.height;
            EXPECT_EQ(Pixel(px, py), inside ? RGB(sx, sy, 77) : RGB(0, 0, 0)) << px << "," << py;
        }
        // A picture is painted only when the system asks for it.
        SendMessageA(window, WM_TIMER, PREVIEW_TIMER, 0);
        EXPECT_FALSE(Pending());
        // The window is cleared so that the next case's Open, or TearDown, does not touch a
        // destroyed handle.
        DestroyWindow(window);
        window = nullptr;
    }
}

TEST_F(Preview, TitleScrollsFourPixelsAPaint)
{
    std::strcpy(block.head.title, "Vistrel");
    Open(&block);
    const int colour = TitleDrawnAt(0, "Vistrel");
    ASSERT_NE(colour, -1) << "the first paint draws the title at x = 0";
    // The timer by itself paints nothing; it only invalidates, which Pending then sees.
    SendMessageA(window, WM_TIMER, PREVIEW_TIMER, 0);
    EXPECT_TRUE(Pending()) << "the timer asks for the next paint";
    UpdateWindow(window);
    EXPECT_TRUE(TitleDrawnAt(-4, "Vistrel", PREVIEW_COLOURS[colour])) << "in the same colour";
}

TEST_F(Preview, TitleStartsOverAtTheRightInANewColour)
{
    std::strcpy(block.head.title, "V");
    Open(&block);
    // The first paint drew at 0; each paint moves 4 pixels, and the pass
    // ends at the paint that reaches the title's width.
    const int paints = (TitleWidth("V") + 3) / 4;
    for (int i = 1; i < paints; ++i)
        Repaint();
    EXPECT_NE(TitleDrawnAt(4 - 4 * paints, "V"), -1);
    Repaint();
    EXPECT_NE(TitleDrawnAt(148, "V"), -1) << "the next pass starts 4 pixels inside the right edge";
}

TEST_F(Preview, AUtf8TitleIsDrawnInItsOwnLetters)
{
    // "写真" in UTF-8, the HEAD marked so.
    std::strcpy(block.head.title, "\xE5\x86\x99\xE7\x9C\x9F");
    // HEAD_UTF8 is what tells the preview to decode the title bytes as UTF-8 rather than draw them
    // in the ANSI code page.
    block.head.flags |= HEAD_UTF8;
    {
        // The test is skipped when CreateFontWithLetters cannot find any face whose glyphs
        // FontHasLetters accepts for the two letters.
        HDC dc = GetDC(parent);
        LOGFONTW times{};
        lstrcpynW(times.lfFaceName, L"Times New Roman", LF_FACESIZE);
        HFONT any = CreateFontWithLetters(dc, times, L"\x5199\x771F");
        HGDIOBJ old = SelectObject(dc, any);
        const bool installed = FontHasLetters(dc, L"\x5199\x771F");
        SelectObject(dc, old);
        DeleteObject(any);
        ReleaseDC(parent, dc);
        if (!installed)
            GTEST_SKIP() << "no installed font has Chinese letters";
    }
    Open(&block);
    EXPECT_TRUE(WideTitleDrawn(L"\x5199\x771F")) << "the title in its own letters";
    EXPECT_FALSE(TitleDrawnAt(0, "\xE5\x86\x99\xE7\x9C\x9F") != -1) << "not its bytes in the code page";
}

TEST_F(Preview, WithoutHeadBlockNothingIsPainted)
{
    // Without a HEAD block the client area keeps the class brush's black, and the timer does not
    // ask for a paint.
    Open(nullptr);
    EXPECT_EQ(Pixel(70, 50), RGB(0, 0, 0));
    SendMessageA(window, WM_TIMER, PREVIEW_TIMER, 0);
    EXPECT_FALSE(Pending());
}

}  // namespace
