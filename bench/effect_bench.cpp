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

// One timed slide through the phase machine, each tick stamped with the
// real clock as the player's cell timer stamps it: how long its appear and
// its leave took, in ticks and in seconds, and the mean and longest tick.
struct TimedRun {
    int ticks[2] = {};
    double seconds[2] = {}, mean[2] = {}, worst[2] = {};
    bool complete = false;
};

TimedRun RunTimed(HDC dc, HGLOBAL picture, HBRUSH brush, int number, int32_t transitionMs, int speed)
{
    STATUS status{};
    InitImageStatus(&status, picture, number, number, speed, 0, brush);
    const double period = (81 - speed) / 1000.0;
    status.transitionMs = transitionMs;
    TimedRun run;
    double busy[2] = {}, begun[2] = {};
    const double start = Now();
    while (Now() - start < 4.0 * transitionMs / 1000 + 2) {
        const int16_t before = status.phase;
        const int which = before == PHASE_APPEAR ? 0 : before == PHASE_DISAPPEAR ? 1 : -1;
        const double tick = Now();
        status.tickTime = static_cast<DWORD>(1000 * tick);
        HandleOnceCell(nullptr, dc, &status);
        GdiFlush();
        const double ms = 1000.0 * (Now() - tick);
        if (which >= 0) {
            if (run.ticks[which]++ == 0)
                begun[which] = tick;
            busy[which] += ms;
            run.worst[which] = std::max(run.worst[which], ms);
            if (status.phase != before)
                run.seconds[which] = Now() - begun[which];
        }
        if (before == PHASE_DISAPPEAR && status.phase == PHASE_SETUP) {
            run.complete = true;
            break;
        }
        // The cell timer comes again a period after this tick came, or at
        // once when the tick took longer.
        while (Now() < tick + period)
            Sleep(1);
    }
    for (int i = 0; i < 2; ++i)
        run.mean[i] = run.ticks[i] ? busy[i] / run.ticks[i] : 0;
    EndStatusCycle(&status);
    DestroyStatus(&status);
    return run;
}

}  // namespace

// effect_bench [timed]: both tables, or the timed one only.
int main(int argc, char** argv)
{
    const bool timedOnly = argc > 1 && std::strcmp(argv[1], "timed") == 0;
    const int sizes[][2] = {{800, 600}, {1920, 1080}, {3840, 2160}};
    // The shortest cell period: speed 80 gives a tick every millisecond.
    const double shortestPeriod = 1.0;
    if (!timedOnly)
        std::printf("%-20s %-10s %8s %8s %10s %8s %7s %10s %8s %7s %9s  %s\n", "effect", "size", "setup 1", "setup 2",
                "appear ms", "worst", "ticks", "leave ms", "worst", "ticks", "BitBlt ms", "note");
    for (const auto& size : sizes) {
        if (timedOnly)
            break;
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
    if (!timedOnly)
        std::printf("(ticks with + were stopped after 1.5 s; setup 1 converts the picture, setup 2 is a later cycle of "
                "the same block)\n\n");

    // Timed slides: each effect in and out with a transition of 1.5 s.
    // At the builder's speed of 60: a cell tick every 21 ms.
    constexpr int32_t TRANSITION_MS = 1500;
    constexpr int SPEED = 60;
    std::printf("timed, %d ms a transition, a tick every %d ms\n%-20s %-10s %9s %7s %9s %9s %9s %7s %9s %9s %9s\n", TRANSITION_MS, 81 - SPEED,
                "effect", "size", "appear s", "ticks", "mean ms", "worst ms", "leave s", "ticks", "mean ms",
                "worst ms", "BitBlt ms");
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        if (w < 1920)
            continue;
        HGLOBAL picture = Picture(w, h);
        TestCanvas target(w, h, RGB(0, 0, 0));
        HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
        double blit;
        {
            GlobalLockGuard<BITMAPINFOHEADER> dib(picture);
            blit = PerCall([&] {
                SetDIBitsToDevice(target.dc, 0, 0, w, h, 0, 0, 0, h, DibPixels(dib.get()),
                                  reinterpret_cast<BITMAPINFO*>(dib.get()), DIB_RGB_COLORS);
            });
        }
        for (int number = 0; number < EFFECT_COUNT; ++number) {
            if (number == EFFECT_RANDOM)
                continue;
            const TimedRun run = RunTimed(target.dc, picture, brush, number, TRANSITION_MS, SPEED);
            std::printf("%-20s %4dx%-5d %9.2f %7d %9.2f %9.2f %9.2f %7d %9.2f %9.2f %9.3f  %s\n", effect[number].name, w,
                        h, run.seconds[0], run.ticks[0], run.mean[0], run.worst[0], run.seconds[1], run.ticks[1],
                        run.mean[1], run.worst[1], blit, run.complete ? "" : "did not complete");
        }
        DeleteObject(brush);
        MovableFree(picture);
    }
    std::printf("(BitBlt ms here: the whole picture put on the target once, the least a tick that shows it does)\n");
    return 0;
}
