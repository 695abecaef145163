// The drawing built-ins through the Windows host, on a real window under
// wine64: pixels where the language fixes them, bounding boxes and colours
// where the shapes are the drawing system's own; and every GDI object the
// built-ins create is gone when the applet ends.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "applet/applet.h"
#include "applet/host.h"
#include "applet/host_gdi.h"
#include "imaging/dib.h"
#include "imaging/display_gdi.h"
#include "platform/guards.h"
#include "show/blockstore.h"
#include "show/objects.h"

namespace {

// The window is 320 by 240 pixels at the screen's top left; every pixel a test reads lies inside
// it, and anything drawn below row 239 or right of column 319 is cut off.
constexpr int WIDTH = 320, HEIGHT = 240;
// Background of every test: SetUp paints the window with it, and Run passes it to APPLETInitApplet
// as the saver colour, so both untouched pixels and clearscreen() without a colour read back as
// this value.
constexpr COLORREF GREY = RGB(40, 40, 40);

// Every object the built-ins make through the host, so that a test can see
// that each of them was deleted.
std::set<HGDIOBJ> made;

// Each Count wrapper forwards to the real Windows host and records the handle it got back. SetUp
// installs them in place of the host's creators, so every font, brush, pen, copy and captured
// bitmap the built-ins make ends up in made for TearDown to check.
HFONT CountFont(int h, int e, int w, int i, int u, const char* face)
{
    HFONT f = windowsAppletHost.createFont(h, e, w, i, u, face);
    made.insert(f);
    return f;
}
HBRUSH CountBrush(COLORREF c)
{
    HBRUSH b = windowsAppletHost.createBrush(c);
    made.insert(b);
    return b;
}
HPEN CountPen(int s, int w, COLORREF c)
{
    HPEN p = windowsAppletHost.createPen(s, w, c);
    made.insert(p);
    return p;
}
HGDIOBJ CountCopy(HGDIOBJ o)
{
    HGDIOBJ c = windowsAppletHost.copyObject(o);
    made.insert(c);
    return c;
}
// A failed capture returns a null bitmap, which is not recorded because there is no object to
// check.
HBITMAP CountCapture(HWND w, RECT r)
{
    HBITMAP b = windowsAppletHost.captureArea(w, r);
    if (b)
        made.insert(b);
    return b;
}

// Runs scripts on a real window through a copy of the Windows host whose object creators are the
// counting wrappers above.
class GdiDrawing : public testing::Test {
protected:
    // The host copy must be complete and installed as appletHost before any script runs. made is
    // emptied so that each test checks only its own objects, and liveBefore is read once the block
    // exists as the baseline TearDown compares against.
    void SetUp() override
    {
        devicebits = GetDisplayBits();
        host = windowsAppletHost;
        host.createFont = CountFont;
        host.createBrush = CountBrush;
        host.createPen = CountPen;
        host.copyObject = CountCopy;
        host.captureArea = CountCapture;
        appletHost = &host;
        made.clear();
        // The window is topmost and visible so that nothing covers the pixels GetPixel reads back
        // through its DC.
        window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "applet", WS_POPUP | WS_VISIBLE, 0, 0, WIDTH, HEIGHT, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        Fill(GREY);
        CreateBlock(nullptr, nullptr, &block, TAG_APPL, nullptr, 0);
        liveBefore = LiveMovableBlocks();
    }

    // The applet is freed first because freeing it releases the GDI objects it holds;
    // GetObjectType gives 0 for a handle that no longer names an object. appletHost goes back to
    // the null host last, because host is a member of this fixture and ends with it.
    void TearDown() override
    {
        APPLETFreeApplet(&applet);
        for (HGDIOBJ object : made)
            EXPECT_EQ(GetObjectType(object), 0u) << "an object the applet made is still there";
        DestroyBlock(&block);
        EXPECT_EQ(LiveMovableBlocks(), liveBefore) << "movable blocks left behind";
        DestroyWindow(window);
        appletHost = &nullAppletHost;
    }

    // Uses GDI directly rather than the host, so its brush never goes into made.
    void Fill(COLORREF colour)
    {
        HDC dc = GetDC(window);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, WIDTH, HEIGHT};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
    }

    // Outside the window's area GetPixel gives CLR_INVALID rather than a colour.
    COLORREF Pixel(int x, int y)
    {
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return c;
    }

    // True when every pixel of the rectangle has the colour.
    bool AreaIs(RECT r, COLORREF colour)
    {
        // Right and bottom are exclusive: {10, 10, 29, 19} checks x 10 to 28 and y 10 to 18.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (Pixel(x, y) != colour)
                    return false;
        return true;
    }

    // Runs the script to its end on this window; its final result.
    int Run(const std::string& script)
    {
        // Frees any earlier applet and payload first, so one test can call Run several times on
        // the same block and window.
        APPLETFreeApplet(&applet);
        if (block.payload)
            MovableFree(block.payload);
        // The extra zeroed byte gives the copied script a terminating zero.
        block.payload = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, script.size() + 1);
        std::memcpy(GlobalLockGuard<char>(block.payload).get(), script.data(), script.size());
        // A failed start gives -1000 minus the error code, a value that no run of lines returns.
        if (!APPLETInitApplet(&applet, window, &block, nullptr, 0, GREY, 0, block.pictures, block.pictureCount,
                              nullptr, 0))
            return -1000 - applet.errorcode;
        // Lines run while APPLETProcessLine gives 0; -1 is a normal end and a positive number is
        // an error code. A script still running after 10000 lines stops with 0, which is how the
        // endless goto loop of NothingOutlivesTheApplet ends.
        int result = 0;
        for (int i = 0; i < 10000 && (result = APPLETProcessLine(&applet, window)) == 0; ++i) {
        }
        return result;
    }

    // A value copy of windowsAppletHost with the counting creators; appletHost points at it for
    // the length of each test.
    APPLETHOST host{};
    HWND window = nullptr;
    BLOCK block{};
    APPLET applet{};
    long liveBefore = 0;
};

// In COLORREF, 255 is pure red and 65280 pure green. fillrect(10,10,30,20) covers x 10 to 29 and y
// 10 to 19, so column 30 and row 20 stay grey; framerect(40,10,60,20) with a 1-wide pen draws only
// columns 40 and 59 and rows 10 and 19.
TEST_F(GdiDrawing, FillAndFrameRectangles)
{
    ASSERT_EQ(Run("setbrushcolor(255)\nfillrect(10,10,30,20)\nsetpencolor(65280,1)\nframerect(40,10,60,20)\n"), -1);
    EXPECT_EQ(Pixel(10, 10), RGB(255, 0, 0));
    EXPECT_TRUE(AreaIs({10, 10, 29, 19}, RGB(255, 0, 0))) << "filled with the brush, no outline";
    EXPECT_EQ(Pixel(9, 10), GREY);
    EXPECT_EQ(Pixel(10, 9), GREY);
    EXPECT_EQ(Pixel(30, 15), GREY) << "nothing past the right edge";
    EXPECT_EQ(Pixel(20, 20), GREY) << "nothing past the bottom edge";
    EXPECT_EQ(Pixel(40, 10), RGB(0, 255, 0)) << "framed with the pen";
    EXPECT_EQ(Pixel(59, 19), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(50, 15), GREY) << "a null brush inside";
    EXPECT_EQ(Pixel(60, 15), GREY);
}

// The offset is added to every coordinate. The rectangle's corner (0, 0) lands at (100, 50), the
// pixel (20, 20) at (120, 70), and the line at x 30 falls on column 130 from row 50 to 58, so (5,
// 5) stays grey. 16711680 is pure blue.
TEST_F(GdiDrawing, OffsetOnEveryCoordinate)
{
    ASSERT_EQ(Run("setdrawingoffset(100,50)\nsetbrushcolor(16711680)\nfillrect(0,0,10,10)\nsetpixel(20,20,255)\n"
                  "setpencolor(65280,1)\nline(30,0,30,9)\n"),
              -1);
    EXPECT_EQ(Pixel(100, 50), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(5, 5), GREY);
    EXPECT_EQ(Pixel(120, 70), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(130, 55), RGB(0, 255, 0));
}

// getpixel(-5,6) reads outside the window, and GDI's CLR_INVALID comes back as the script's int.
// The variables are found by comparing with the name APPLETMakeVariableName builds.
TEST_F(GdiDrawing, SetAndGetPixel)
{
    ASSERT_EQ(Run("setpixel(5,6,1193046)\ndeclareint(@c)\n@c=getpixel(5,6)\ndeclareint(@off)\n@off=getpixel(-5,6)\n"),
              -1);
    EXPECT_EQ(Pixel(5, 6), static_cast<COLORREF>(1193046));
    const VALUE* c = nullptr;
    const VALUE* off = nullptr;
    for (int i = 0; i < applet.variablecount; ++i) {
        if (applet.variables[i].name == APPLETMakeVariableName("c"))
            c = &applet.variables[i];
        if (applet.variables[i].name == APPLETMakeVariableName("off"))
            off = &applet.variables[i];
    }
    ASSERT_TRUE(c && off);
    EXPECT_EQ(APPLETGetIntFromValue(c), 1193046);
    EXPECT_EQ(static_cast<COLORREF>(APPLETGetIntFromValue(off)), CLR_INVALID);
}

// Two prints in a row draw what one print of both draws: the second starts
// where the first ended.
TEST_F(GdiDrawing, PrintMovesTheCurrentPosition)
{
    // The reference draws "Word" in one call, in a memory DC with a 16-high, weight-400 Arial and
    // the same white on black. Zero differing pixels over its extent means the applet's two prints
    // together matched it, so xpos must have moved by the whole extent.
    ASSERT_EQ(Run("settextforecolor(16777215)\nsettextbackcolor(0)\nsetposition(10,10)\nprint(\"Wo\")\nprint(\"rd\")\n"),
              -1);
    HDC dc = GetDC(window);
    HDC reference = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, WIDTH, HEIGHT);
    HGDIOBJ oldBitmap = SelectObject(reference, bitmap);
    HFONT font = CreateFontA(16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "ARIAL");
    HGDIOBJ oldFont = SelectObject(reference, font);
    SetTextColor(reference, RGB(255, 255, 255));
    SetBkColor(reference, RGB(0, 0, 0));
    TextOutA(reference, 10, 10, "Word", 4);
    SIZE size;
    GetTextExtentPoint32A(reference, "Word", 4, &size);
    int differing = 0;
    for (int y = 10; y < 10 + size.cy; ++y)
        for (int x = 10; x < 10 + size.cx; ++x)
            differing += GetPixel(reference, x, y) != GetPixel(dc, x, y);
    // The old font and bitmap are selected back into the DC before their replacements are deleted,
    // as GDI requires for objects still selected.
    SelectObject(reference, oldFont);
    DeleteObject(font);
    SelectObject(reference, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(reference);
    ReleaseDC(window, dc);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(applet.xpos, 10 + size.cx);
}

TEST_F(GdiDrawing, ParagraphBoxAndMargin)
{
    // The box is grown by its margin of 5 and filled with the back colour 255 (red), so the filled
    // area starts at (15, 25). Because the result includes both margins, the fill's last row is 25
    // + height - 1, which is 30 + height - 6; with a result of 26, rows 25 to 50 are red and row
    // 51 is grey.
    ASSERT_EQ(Run("settextbackcolor(255)\nsettextforecolor(16777215)\ndeclareint(@h)\n"
                  "@h=paragraphtext(\"Vistrel draws words in a box\",20,30,100,0,5)\n"),
              -1);
    const int height = APPLETGetIntFromValue(&returnvalue);
    ASSERT_GT(height, 10);
    // The box from (20, 30), as tall as the text (the layout keeps its top
    // and left and may narrow it), grown by 5 on every side.
    EXPECT_EQ(Pixel(15, 25), RGB(255, 0, 0)) << "the margin's corner";
    EXPECT_EQ(Pixel(14, 25), GREY);
    EXPECT_EQ(Pixel(15, 24), GREY);
    EXPECT_EQ(Pixel(15, 30 + height - 5 - 1), RGB(255, 0, 0)) << "the result includes both margins";
    EXPECT_EQ(Pixel(15, 30 + height - 5), GREY);
}

TEST_F(GdiDrawing, ClearScreen)
{
    // 65535 reads back as RGB(255, 255, 0). Run frees the first applet before starting the second,
    // and clearscreen() with no colour falls back to GREY, the saver colour Run passes.
    ASSERT_EQ(Run("clearscreen(65535)\n"), -1);
    EXPECT_TRUE(AreaIs({0, 0, WIDTH, HEIGHT}, RGB(255, 255, 0)));
    ASSERT_EQ(Run("clearscreen()\n"), -1);
    EXPECT_EQ(Pixel(WIDTH - 1, HEIGHT - 1), GREY) << "the saver's colour by default";
}

TEST_F(GdiDrawing, GradientBands)
{
    // Black to red down rows 0 to 255 in 256 one-pixel bands, so row k is red k - 1 from row 1 on,
    // and row 0 is 0. Only rows below 240 are inside the window, and the sampled rows are 2, 39,
    // 76 and so on. Column 10 is the right edge and stays grey.
    ASSERT_EQ(Run("drawgradient(0,255,0,0,10,256,1)\n"), -1);
    EXPECT_EQ(Pixel(5, 0), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(5, 1), RGB(0, 0, 0)) << "the second band repeats 0";
    for (int k = 2; k < 240; k += 37)
        EXPECT_EQ(Pixel(5, k), RGB(k - 1, 0, 0)) << k;
    EXPECT_EQ(Pixel(10, 100), GREY);
}

TEST_F(GdiDrawing, PieFromItsRadialPoints)
{
    // From 0 to 90 degrees counter-clockwise: the upper right quarter.
    ASSERT_EQ(Run("setbrushcolor(255)\nfillpie(0,0,100,100,0,90)\n"), -1);
    // Each check samples the centre of one quarter of the 100 by 100 box; only the upper right
    // quarter, at (75, 25), is filled.
    EXPECT_EQ(Pixel(75, 25), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(25, 25), GREY);
    EXPECT_EQ(Pixel(25, 75), GREY);
    EXPECT_EQ(Pixel(75, 75), GREY);
}

TEST_F(GdiDrawing, PicturesWithAndWithoutTheirTransparentColour)
{
    // Picture 1 is an 8 by 8, 24-bit DIB whose left four columns are magenta and whose right four
    // are blue 255 - y. So (14, 13) is x 4, y 3 of the copy at (10, 10), blue 252, and (37, 17) is
    // x 7, y 7 of the copy at (30, 10), blue 248. The second draw passes 16711935, magenta, as its
    // transparent colour.
    APPLETOBJECT object{};
    object.tag = TAG_PICT;
    object.number = 1;
    object.data = PaintDib(8, 8, nullptr, 24, [](int x, int y) { return x < 4 ? RGB(255, 0, 255) : RGB(0, 0, 255 - y); });
    AddAppletObject(&block.pictures, &block.pictureCount, &object);
    ASSERT_EQ(Run("drawpicture(1,10,10)\ndrawpicture(1,30,10,0,16711935)\ndrawpicture(32516,60,10)\n"), -1);
    EXPECT_EQ(Pixel(10, 10), RGB(255, 0, 255)) << "whole";
    EXPECT_EQ(Pixel(14, 13), RGB(0, 0, 252));
    EXPECT_EQ(Pixel(30, 10), GREY) << "magenta left out";
    EXPECT_EQ(Pixel(34, 13), RGB(0, 0, 252));
    EXPECT_EQ(Pixel(37, 17), RGB(0, 0, 248));
    EXPECT_EQ(Pixel(38, 10), GREY) << "nothing past the picture";
    // No picture has the number 32516, so it is drawn from the system's icons; the test only
    // requires some non-grey pixel in the 32 by 32 square at (60, 10).
    bool icon = false;
    for (int y = 10; y < 42 && !icon; ++y)
        for (int x = 60; x < 92 && !icon; ++x)
            icon = Pixel(x, y) != GREY;
    EXPECT_TRUE(icon) << "the system's information icon";
}

TEST_F(GdiDrawing, ScreenAreasComeBackInReverseOrder)
{
    // The red square covers 0 to 9 and the green one 20 to 29; each is saved as an inclusive 10 by
    // 10 area before clearscreen(0) turns everything black. Under the offset (100, 100), the first
    // restore puts the green area at (100, 100) and the second puts the red one at (120, 100).
    // copyscreenarea's source (0, 0, 9, 9) moves with the offset and reads green, while its
    // destination (-5, 200) does not move.
    ASSERT_EQ(Run("setbrushcolor(255)\nfillrect(0,0,10,10)\nsetbrushcolor(65280)\nfillrect(20,0,30,10)\n"
                  "savescreenarea(0,0,9,9)\nsavescreenarea(20,0,29,9)\nclearscreen(0)\nsetdrawingoffset(100,100)\n"
                  "restorescreenarea(0,0)\nrestorescreenarea(20,0)\ncopyscreenarea(-5,200,0,0,9,9)\n"),
              -1);
    EXPECT_TRUE(AreaIs({100, 100, 109, 109}, RGB(0, 255, 0))) << "the area saved last comes back first";
    EXPECT_TRUE(AreaIs({120, 100, 129, 109}, RGB(255, 0, 0)));
    EXPECT_EQ(Pixel(110, 105), RGB(0, 0, 0));
    EXPECT_TRUE(AreaIs({0, 200, 9, 209}, RGB(0, 255, 0)))
        << "copied from the offset area to plain window pixels, x raised to 0";
}

// By its end, by an error, or because its window goes: every object the
// built-ins made is deleted (TearDown checks each handle).
TEST_F(GdiDrawing, NothingOutlivesTheApplet)
{
    // The work makes fonts, pens and brushes, and leaves saved states and areas still held when
    // the script stops. The three runs end by end() (-1), by an unknown built-in (error 8) and by
    // Run's 10000-line cap (0). Each Run frees the previous applet, so TearDown's check covers all
    // three, and a count above 10 shows that the wrappers really saw the objects.
    const std::string work =
        "setfont(\"Arial\",20,1,0,0)\nsetpencolor(255,3)\nsetbrushcolor(65280)\nsavegraphicstate()\n"
        "setfont(\"Times New Roman\",12,0,1,0,30)\nsavegraphicstate()\nsavescreenarea(0,0,50,50)\n"
        "savescreenarea(10,10,20,20)\nrestorescreenarea(0,0)\ndrawgradient(0,255,0,0,50,50,0)\n"
        "paragraphtext(\"text\",0,0,50,1,2)\nclearscreen(5)\ncopyscreenarea(0,0,0,0,10,10)\n";
    EXPECT_EQ(Run(work + "end()\n"), -1);
    EXPECT_EQ(Run(work + "nosuchthing()\n"), 8);
    EXPECT_EQ(Run(work + ":top\ngoto(:top)\n"), 0);
    APPLETFreeApplet(&applet);
    EXPECT_GT(made.size(), 10u);
}

}  // namespace
