// The time of one cell tick of each effect phase at 800 x 600, 1920 x 1080
// and 3840 x 2160, next to one plain BitBlt of the same picture in the same
// run. Runs under wine64; draws into a memory DC of the picture's size.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effects/effect.h"
#include "imaging/dib.h"
#include "platform/guards.h"
#include "player/slide.h"
#include "support/test_canvas.h"
#include "wall_clock.h"

namespace {

HGLOBAL Picture(int width, int height)
{
    HGLOBAL mem = CreateDib(width, height, nullptr, 24);
    GlobalLockGuard<BITMAPINFOHEADER> dib(mem);
    uint8_t* rows = DibPixels(dib.get());
    const size_t bytes = static_cast<size_t>(DibStride(width, 24)) * static_cast<size_t>(height);
    for (size_t i = 0; i < bytes; ++i)
        rows[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    return mem;
}


struct Phase {
    int ticks = 0;
    double ms = 0;      // per tick
    bool complete = false;
    double worst = 0;   // ms of the longest tick
};

// Ticks of one phase until it reports done, or until about 1.5 s have gone.
Phase RunPhase(EFFECTOPERATION op, STATUS* status)
{
    Phase phase;
    const double start = Now();
    for (;;) {
        const double tick = Now();
        const int16_t result = op(status);
        ++phase.ticks;
        GdiFlush();
        phase.worst = std::max(phase.worst, 1000.0 * (Now() - tick));
        if (result != 0) {
            phase.complete = (result & EFFECT_DONE) != 0;
            break;
        }
        if (Now() - start > 1.5)
            break;
    }
    phase.ms = 1000.0 * (Now() - start) / phase.ticks;
    return phase;
}

std::string Ticks(const Phase& p) { return std::to_string(p.ticks) + (p.complete ? "" : "+"); }

}  // namespace

int main()
{
    const int sizes[][2] = {{800, 600}, {1920, 1080}, {3840, 2160}};
    // The shortest cell period: speed 80 gives a tick every millisecond.
    const double shortestPeriod = 1.0;
    std::printf("%-20s %-10s %8s %8s %10s %8s %7s %10s %8s %7s %9s  %s\n", "effect", "size", "setup 1", "setup 2",
                "appear ms", "worst", "ticks", "leave ms", "worst", "ticks", "BitBlt ms", "note");
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        HGLOBAL picture = Picture(w, h);
        // A target of the screen's format: a 32-bit DIB section.
        TestCanvas target(w, h, RGB(0, 0, 0));
        HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));

        // The reference: one BitBlt of the picture as a device bitmap.
        double blit;
        {
            GlobalLockGuard<BITMAPINFOHEADER> dib(picture);
            HBITMAP device = CreateDIBitmap(target.dc, dib.get(), CBM_INIT, DibPixels(dib.get()),
                                            reinterpret_cast<BITMAPINFO*>(dib.get()), DIB_RGB_COLORS);
            HDC source = CreateCompatibleDC(target.dc);
            HGDIOBJ old = SelectObject(source, device);
            blit = PerCall([&] { BitBlt(target.dc, 0, 0, w, h, source, 0, 0, SRCCOPY); });
            SelectObject(source, old);
            DeleteDC(source);
            DeleteObject(device);
        }

        for (int number = 0; number < MAXEFFECT; ++number) {
            STATUS status{};
            status.dc = target.dc;
            status.picture = picture;
            status.backgroundBrush = brush;
            const EFFECT& e = effect[number];
            // The first cycle's setup converts the picture; the block's
            // next cycle finds it converted.
            double start = Now();
            e.setup(&status);
            const double setup = 1000.0 * (Now() - start);
            const Phase appear = RunPhase(e.appear, &status);
            e.wait(&status);
            const Phase leave = RunPhase(e.disappear, &status);
            e.close(&status);
            start = Now();
            e.setup(&status);
            const double again = 1000.0 * (Now() - start);
            e.close(&status);
            DestroyStatus(&status);
            const double worst = std::max(appear.worst, leave.worst);
            const char* note = worst > 10.0                                                  ? "a tick over 10 ms"
                               : w == 1920 && (appear.ms > shortestPeriod || leave.ms > shortestPeriod)
                                   ? "tick longer than the 1 ms cell period at speed 80"
                                   : "";
            std::printf("%-20s %4dx%-5d %8.2f %8.2f %10.3f %8.3f %7s %10.3f %8.3f %7s %9.3f  %s\n", e.name, w, h, setup,
                        again, appear.ms, appear.worst, Ticks(appear).c_str(), leave.ms, leave.worst,
                        Ticks(leave).c_str(), blit, note);
        }
        DeleteObject(brush);
        MovableFree(picture);
    }
    std::printf("(ticks with + were stopped after 1.5 s; setup 1 converts the picture, setup 2 is a later cycle of "
                "the same block)\n");
    return 0;
}
