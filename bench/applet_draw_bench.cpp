// The drawing built-ins under wine64: each family's cost through the
// interpreter (a line run by APPLETProcessLine on the saver's host) beside
// the bare GDI calls the built-in makes, in the same run, and the cost of a
// line that draws nothing.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "applet/applet.h"
#include "applet/host_gdi.h"
#include "imaging/composite_gdi.h"
#include "imaging/dib.h"
#include "imaging/display_gdi.h"
#include "platform/gdi_guards.h"
#include "platform/guards.h"
#include "show/blockstore.h"
#include "show/objects.h"
#include "wall_clock.h"

namespace {

// Microseconds per call of `op`, over about 0.3 s.
double Microseconds(const std::function<void()>& op) { return 1000.0 * PerCall(op, 0.3, 100000); }

// One window, block and applet are reused for every built-in: Start swaps in a script and Line
// reruns only its last line. The window is the first member, so Bench bench{window} sets just
// that.
struct Bench {
    HWND window;
    BLOCK block{};
    APPLET applet{};

    // Starts `script` and runs its lines but the last; Line() runs the last.
    bool Start(const std::string& script)
    {
        // The previous applet and payload are freed first, so Start can be called again for each
        // built-in.
        APPLETFreeApplet(&applet);
        if (block.payload)
            MovableFree(block.payload);
        // One byte more than the script, zero-filled, leaves a terminating zero after the copied
        // text; for example, "abs(1)\n" is 7 bytes in a block of 8.
        block.payload = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, script.size() + 1);
        std::memcpy(GlobalLockGuard<char>(block.payload).get(), script.data(), script.size());
        // The block's pictures are passed in so that drawpicture can find pictures 1 and 2, which
        // main added.
        if (!APPLETInitApplet(&applet, window, &block, nullptr, 0, 0, 0, block.pictures, block.pictureCount, nullptr,
                              0))
            return false;
        // Runs the setup lines before the last one once, for example setbrushcolor ahead of
        // fillrect, so that Line times only the drawing line under the state they leave.
        while (applet.nextline < applet.linecount - 1)
            if (APPLETProcessLine(&applet, window) != 0)
                return false;
        return true;
    }
    void Line()
    {
        // nextline is set back before every call, so the same last line runs each time; its result
        // is not checked.
        applet.nextline = applet.linecount - 1;
        APPLETProcessLine(&applet, window);
    }
};

// Columns: the applet's time, the bare time, applet / bare, and applet / (bare + line), which also
// charges the cost of a line that draws nothing. For example, 30, 20 and 5 us give 1.50 and 1.20.
void Report(const char* what, double applet, double bare, double line)
{
    std::printf("%-32s %9.1f us %9.1f us %8.2f  %8.2f\n", what, applet, bare, applet / bare, applet / (bare + line));
}

}  // namespace

int main()
{
    devicebits = GetDisplayBits();
    appletHost = &windowsAppletHost;
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "bench", WS_POPUP | WS_VISIBLE, 0, 0, W, H, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    Bench bench{window};
    CreateBlock(nullptr, nullptr, &bench.block, TAG_APPL, nullptr, 0);
    // Picture 1 is 256 x 256 and picture 2 is the size of the screen; RGB truncates each channel
    // to a byte, so the pattern repeats every 256 pixels.
    for (auto [number, w, h] : {std::tuple{1, 256, 256}, std::tuple{2, W, H}}) {
        APPLETOBJECT object{};
        object.tag = TAG_PICT;
        object.number = number;
        object.data = PaintDib(w, h, nullptr, 24, [](int x, int y) { return RGB(x, y, x ^ y); });
        AddAppletObject(&bench.block.pictures, &bench.block.pictureCount, &object);
    }
    // Both the applet and the bare reference draw these same stored DIBs.
    APPLETOBJECT small{}, large{};
    FindNumberedAppletObject(&small, bench.block.pictures, bench.block.pictureCount, 1);
    FindNumberedAppletObject(&large, bench.block.pictures, bench.block.pictureCount, 2);

    bench.Start("abs(1)\n");
    // The time of this draw-nothing line feeds the last column of every Report.
    const double line = Microseconds([&] { bench.Line(); });
    std::printf("display %d x %d, %d bits; a line that draws nothing (abs(1)): %.1f us\n\n", W, H, devicebits, line);
    std::printf("%-32s %12s %12s %8s  %8s\n", "built-in", "applet", "bare GDI", "ratio", "/(bare+line)");

    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HFONT arial = CreateFontA(16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "ARIAL");
    const char* paragraph = "A paragraph of words that the applet lays out and wraps in a box two hundred pixels wide.";

    bench.Start("setbrushcolor(255)\nfillrect(10,10,110,110)\n");
    // The bare side selects a red brush with NULL_PEN, so Rectangle fills 10..110 and draws no
    // outline.
    Report("fillrect 100 x 100", Microseconds([&] { bench.Line(); }), Microseconds([&] {
        WindowDcGuard dc(window);
        SetMapMode(dc.get(), MM_TEXT);
        SelectGuard brush(dc.get(), red);
        SelectGuard pen(dc.get(), GetStockObject(NULL_PEN));
        Rectangle(dc.get(), 10, 10, 110, 110);
    }), line);

    bench.Start("setposition(10,10)\nprint(\"word\")\n");
    Report("print of a word", Microseconds([&] {
        // xpos is set back to 10 before every line, so each print starts at the same x.
        bench.applet.xpos = 10;
        bench.Line();
    }), Microseconds([&] {
        WindowDcGuard dc(window);
        SetMapMode(dc.get(), MM_TEXT);
        SelectGuard font(dc.get(), arial);
        SetTextColor(dc.get(), RGB(255, 255, 255));
        SetBkColor(dc.get(), 0);
        SetBkMode(dc.get(), OPAQUE);
        // With TA_UPDATECP, TextOutA ignores its 0, 0, draws at the position that MoveToEx set,
        // and moves that position on; GetCurrentPositionEx then reads it back.
        SetTextAlign(dc.get(), TA_UPDATECP);
        MoveToEx(dc.get(), 10, 10, nullptr);
        TextOutA(dc.get(), 0, 0, "word", 4);
        POINT p;
        GetCurrentPositionEx(dc.get(), &p);
    }), line);

    bench.Start(std::string("paragraphtext(\"") + paragraph + "\",10,200,200,0,4)\n");
    Report("paragraphtext of a paragraph", Microseconds([&] { bench.Line(); }), Microseconds([&] {
        WindowDcGuard dc(window);
        SetMapMode(dc.get(), MM_TEXT);
        SelectGuard font(dc.get(), arial);
        RECT box{10, 200, 210, 210};
        // DT_CALCRECT only measures the wrapped text into box; the box, grown by 4 on each side,
        // is filled black and then the text is drawn into it.
        DrawTextA(dc.get(), paragraph, -1, &box, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        RECT fill = box;
        InflateRect(&fill, 4, 4);
        HBRUSH back = CreateSolidBrush(0);
        FillRect(dc.get(), &fill, back);
        DeleteObject(back);
        DrawTextA(dc.get(), paragraph, -1, &box, DT_WORDBREAK | DT_NOPREFIX);
    }), line);

    // A device bitmap is built from the DIB on every call, so the bare time includes that
    // conversion as well as the BitBlt.
    auto bareDib = [&](HGLOBAL dib) {
        WindowDcGuard dc(window);
        SetMapMode(dc.get(), MM_TEXT);
        GlobalLockGuard<BITMAPINFOHEADER> header(dib);
        GdiObjectGuard<HBITMAP> bitmap(CreateDeviceBitmap(dc.get(), header.get()));
        MemoryDcGuard memory(dc.get());
        SelectGuard select(memory.get(), bitmap.get());
        BitBlt(dc.get(), 0, 0, header->biWidth, header->biHeight, memory.get(), 0, 0, SRCCOPY);
    };
    bench.Start("drawpicture(1,0,0)\n");
    Report("drawpicture 256 x 256", Microseconds([&] { bench.Line(); }), Microseconds([&] { bareDib(small.data); }), line);
    bench.Start("drawpicture(2,0,0)\n");
    Report("drawpicture full screen", Microseconds([&] { bench.Line(); }), Microseconds([&] { bareDib(large.data); }), line);

    bench.Start("drawgradient(0,16711680,0,0," + std::to_string(W) + "," + std::to_string(H) + ",1)\n");
    Report("drawgradient of the screen", Microseconds([&] { bench.Line(); }), Microseconds([&] {
        WindowDcGuard dc(window);
        SetMapMode(dc.get(), MM_TEXT);
        for (int k = 0; k < 256; ++k) {
            // The + 1 overlaps each band with the next, so integer rounding leaves no gap; with H
            // 1080, band 0 covers 0 to 5 and band 1 starts at 4.
            RECT band{0, k * H / 256, W, (k + 1) * H / 256 + 1};
            HBRUSH brush = CreateSolidBrush(RGB(0, 0, k));
            FillRect(dc.get(), &band, brush);
            DeleteObject(brush);
        }
    }), line);

    bench.Start("setpixel(5,5,255)\n");
    Report("setpixel", Microseconds([&] { bench.Line(); }), Microseconds([&] {
        WindowDcGuard dc(window);
        SetMapMode(dc.get(), MM_TEXT);
        SetPixel(dc.get(), 5, 5, RGB(255, 0, 0));
    }), line);

    // The brush and font are deleted after their last use, and the applet is freed before the
    // block that holds its script and pictures.
    DeleteObject(red);
    DeleteObject(arial);
    APPLETFreeApplet(&bench.applet);
    DestroyBlock(&bench.block);
    DestroyWindow(window);
    return 0;
}
