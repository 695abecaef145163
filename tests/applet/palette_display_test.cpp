// The palette paths of the drawing built-ins on a display of 256 colours
// (an 8-bit virtual display under wine64): fills take the nearest colour
// that the standard palette shows, and pictures are drawn as copies reduced
// to it, by nearest colour or by dithering.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "applet/applet.h"
#include "applet/host_gdi.h"
#include "imaging/dib.h"
#include "imaging/display_gdi.h"
#include "imaging/palette.h"
#include "imaging/palette_gdi.h"
#include "platform/guards.h"
#include "show/blockstore.h"
#include "show/objects.h"

namespace {

// The window is WIDTH by HEIGHT pixels, so (WIDTH - 1, HEIGHT - 1) is its last pixel. The
// clear-screen test reads that corner to show the fill reaches the far edge.
constexpr int WIDTH = 200, HEIGHT = 150;

class PaletteDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        // Every test here is skipped when the display has more than 8 bits a pixel, because on
        // such a display there is no palette reduction to observe.
        devicebits = GetDisplayBits();
        if (devicebits > 8)
            GTEST_SKIP() << "needs a display of 256 colours or fewer";
        // Drawing built-ins go through appletHost, so pointing it at the Windows host makes them
        // draw with GDI into the window. TearDown puts back nullAppletHost.
        appletHost = &windowsAppletHost;
        window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "applet", WS_POPUP | WS_VISIBLE, 0, 0, WIDTH, HEIGHT,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        CreateBlock(nullptr, nullptr, &block, TAG_APPL, nullptr, 0);
    }

    void TearDown() override
    {
        // The applet is freed before the block because it was initialised from the block's payload
        // and pictures. devicebits is set back to 24 so tests that follow see a true-colour
        // display again.
        APPLETFreeApplet(&applet);
        DestroyBlock(&block);
        if (window)
            DestroyWindow(window);
        appletHost = &nullAppletHost;
        devicebits = 24;
    }

    int Run(const std::string& script)
    {
        // Any earlier applet and payload are released first, so Run may be called more than once
        // in a test.
        APPLETFreeApplet(&applet);
        if (block.payload)
            MovableFree(block.payload);
        // The extra zero-initialised byte leaves a terminating zero after the copied script.
        block.payload = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, script.size() + 1);
        std::memcpy(GlobalLockGuard<char>(block.payload).get(), script.data(), script.size());
        if (!APPLETInitApplet(&applet, window, &block, nullptr, 0, 0, 0, block.pictures, block.pictureCount, nullptr,
                              0))
            return -1000;
        int result = 0;
        // Lines are stepped until one returns nonzero, at most 1000 times, so a script that never
        // ends returns 0 instead of hanging. The tests expect -1 at the script's end.
        for (int i = 0; i < 1000 && (result = APPLETProcessLine(&applet, window)) == 0; ++i) {
        }
        return result;
    }

    COLORREF Pixel(int x, int y)
    {
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return c;
    }

    // The colour the standard palette shows for `colour`, as GDI picks it.
    COLORREF Nearest(COLORREF colour)
    {
        HDC dc = GetDC(window);
        uint8_t palette[PALETTE_BYTES];
        const int count = GetDefaultPalette(palette, nullptr, PALETTE_STANDARD);
        COLORREF nearest;
        {
            // The standard palette is realised only inside this scope, so it is undone before
            // ReleaseDC. GetNearestColor therefore answers as the display would while that palette
            // is selected.
            PaletteRealization realised(dc, palette, count);
            nearest = GetNearestColor(dc, colour);
        }
        ReleaseDC(window, dc);
        return nearest;
    }

    HWND window = nullptr;
    BLOCK block{};
    APPLET applet{};
};

constexpr COLORREF ODD = RGB(100, 150, 200);

TEST_F(PaletteDisplay, ClearScreenTakesTheNearestColour)
{
    ASSERT_NE(Nearest(ODD), ODD) << "a colour the palette does not hold";
    // The colour is passed as its COLORREF integer: RGB(100, 150, 200) is 100 + 150·256 +
    // 200·65536, which is 13145700.
    ASSERT_EQ(Run("clearscreen(" + std::to_string(ODD) + ")\n"), -1);
    EXPECT_EQ(Pixel(10, 10), Nearest(ODD));
    EXPECT_EQ(Pixel(WIDTH - 1, HEIGHT - 1), Nearest(ODD));
}

TEST_F(PaletteDisplay, ParagraphFillTakesTheNearestColour)
{
    ASSERT_EQ(Run("clearscreen(0)\nsettextbackcolor(" + std::to_string(ODD) + ")\nparagraphtext(\"x\",20,20,80,0,6)\n"),
              -1);
    // (15, 15) lies before the paragraph's position of (20, 20). Only the back-colour fill can
    // turn it from the clearscreen(0) black to the nearest colour.
    EXPECT_EQ(Pixel(15, 15), Nearest(ODD)) << "the margin";
}

TEST_F(PaletteDisplay, PicturesAreReducedByRemappingOrDithering)
{
    APPLETOBJECT object{};
    object.tag = TAG_PICT;
    object.number = 1;
    // The picture is 24 by 24 pixels at 24 bits, every pixel RGB(100, 100, 100). It is registered
    // as picture 1, and Run passes block.pictures to APPLETInitApplet.
    object.data = PaintDib(24, 24, nullptr, 24, [](int, int) { return RGB(100, 100, 100); });
    AddAppletObject(&block.pictures, &block.pictureCount, &object);
    // The copy at (10, 10) is drawn with a fourth argument of 1 and the copy at (50, 10) without
    // one. The sets below expect the first to be remapped and the second dithered.
    ASSERT_EQ(Run("clearscreen(0)\ndrawpicture(1,10,10,1)\ndrawpicture(1,50,10)\n"), -1);
    // By nearest colour: the standard palette's entry for (100, 100, 100) by
    // truncation, levels 108, 108 and 85, everywhere, as the display shows
    // that entry.
    std::set<COLORREF> remapped, dithered;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            remapped.insert(Pixel(10 + x, 10 + y));
            dithered.insert(Pixel(50 + x, 10 + y));
        }
    EXPECT_EQ(remapped, (std::set<COLORREF>{Nearest(RGB(108, 108, 85))}));
    EXPECT_GT(dithered.size(), 1u) << "dithering mixes palette colours";
    // Column 74 is 50 + 24, the first column right of the dithered copy, so it must still show the
    // cleared black.
    EXPECT_EQ(Pixel(74, 10), RGB(0, 0, 0)) << "nothing past the picture";
}

}  // namespace
