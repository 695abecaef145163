// The cost of pictures that move, at 1920 x 1080 and 3840 x 2160: a slide
// whose photograph moves, played through the phase machine tick by tick on
// the real clock at the builder's speed (a tick every 21 ms), the picture
// before it moving too while it crossfades in over 1.5 s, then staying 3 s:
// the mean and the longest tick of the crossfade and of the stay, beside
// one full-screen put of a picture of the screen's size in the same run.
// Runs under wine64; draws into a memory DC of the screen's size.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "effects/effect.h"
#include "imaging/dib.h"
#include "imaging/motion.h"
#include "platform/guards.h"
#include "player/moving_picture.h"
#include "player/payloads.h"
#include "player/slide.h"
#include "show/order.h"
#include "show/payload.h"
#include "support/test_canvas.h"
#include "wall_clock.h"

namespace {

// A photograph-like picture of 4:3: smooth colour with fine detail.
HGLOBAL Photograph(int width, int height, int seed)
{
    return PaintDib(width, height, nullptr, 24, [seed](int x, int y) {
        return RGB((x / 7 + y / 5 + seed * 40) & 255, ((x ^ y) + seed * 17) & 255, ((x * y) / 97 + seed) & 255);
    });
}

// A moving picture as the player makes it ready for a screen of w x h.
MOVINGPICTURE* Moving(int w, int h, int seed)
{
    HGLOBAL ready = PreparePayload(Photograph(4000, 3000, seed), PAYLOAD_PICTURE | PAYLOAD_MOTION, w, h);
    MOVINGTIMES times{1500, 3000, 1500};
    MOVINGPICTURE* moving = StartMovingPicture(ready, CAPTIONTEXT{nullptr, false}, w, h, RGB(0, 0, 0), times, PlayerRandom);
    if (moving == nullptr)
        MovableFree(ready);
    return moving;
}

struct Ticks {
    int count = 0;
    double busy = 0, worst = 0;
    double Mean() const { return count ? busy / count : 0; }
};

}  // namespace

int main()
{
    constexpr int SPEED = 60;
    constexpr double PERIOD = (81 - SPEED) / 1000.0;
    std::printf("moving pictures, a tick every %d ms: a crossfade of 1.5 s (both pictures moving), then a stay "
                "of 3 s\n%-10s %10s %10s %7s %10s %10s %7s %10s %8s %8s\n",
                81 - SPEED, "size", "fade mean", "worst", "ticks", "stay mean", "worst", "ticks", "put ms", "mean x",
                "worst x");
    for (const auto& size : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        const int w = size.first, h = size.second;
        TestCanvas target(w, h, RGB(0, 0, 0));
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
        // The reference: a picture of the screen's size put on it once.
        double put = 0;
        {
            GlobalBlockGuard still(Photograph(w, h, 3));
            GlobalLockGuard<BITMAPINFOHEADER> dib(still.get());
            put = PerCall([&] {
                SetDIBitsToDevice(target.dc, 0, 0, w, h, 0, 0, 0, h, DibPixels(dib.get()),
                                  reinterpret_cast<BITMAPINFO*>(dib.get()), DIB_RGB_COLORS);
            });
        }
        MOVINGPICTURE* before = Moving(w, h, 1);
        MOVINGPICTURE* coming = Moving(w, h, 2);
        if (before == nullptr || coming == nullptr) {
            std::printf("%4dx%-5d could not make the pictures\n", w, h);
            return 1;
        }
        STATUS status{};
        InitImageStatus(&status, MovingFirstFrame(coming), EFFECT_CROSSFADE, EFFECT_NCLEAR, SPEED, 3, brush);
        status.transitionMs = 1500;
        status.motion = &coming->motion;
        status.before = &before->motion;
        // The picture before has been moving for a while.
        before->motion.start = static_cast<DWORD>(1000 * Now()) - 4000;
        before->motion.started = 1;
        Ticks fade, stay;
        double secondAt = 0;
        const double start = Now();
        while (Now() - start < 8) {
            const int16_t phase = status.phase;
            const double tick = Now();
            status.tickTime = static_cast<DWORD>(1000 * tick);
            HandleOnceCell(nullptr, target.dc, &status);
            GdiFlush();
            const double ms = 1000.0 * (Now() - tick);
            Ticks* counted = phase == PHASE_APPEAR ? &fade : phase == PHASE_WAIT ? &stay : nullptr;
            if (counted) {
                ++counted->count;
                counted->busy += ms;
                counted->worst = std::max(counted->worst, ms);
            }
            // The second timer of the stay.
            if (status.phase == PHASE_WAIT) {
                if (secondAt == 0)
                    secondAt = tick;
                if (tick - secondAt >= 1 && status.holdLeft > 0) {
                    --status.holdLeft;
                    secondAt = tick;
                }
            }
            if (phase == PHASE_WAIT && status.phase != PHASE_WAIT)
                break;
            while (Now() < tick + PERIOD)
                Sleep(1);
        }
        std::printf("%4dx%-5d %10.2f %10.2f %7d %10.2f %10.2f %7d %10.2f %8.2f %8.2f\n", w, h, fade.Mean(), fade.worst,
                    fade.count, stay.Mean(), stay.worst, stay.count, put, stay.Mean() / put, stay.worst / put);
        EndStatusCycle(&status);
        DestroyStatus(&status);
        MovableFree(status.picture);
        EndMovingPicture(before);
        EndMovingPicture(coming);
        DeleteObject(brush);
    }
    std::printf("(put ms: a picture of the screen's size put on it once; mean x and worst x: a tick of the stay "
                "over it)\n");
    return 0;
}
