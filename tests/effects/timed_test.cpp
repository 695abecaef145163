// Timed slides, tick by tick through the phase machine on a memory canvas:
// every pair of effects ends its appear and its disappear on the very
// pixels the untimed slide ends on, in a number of ticks the duration
// bounds; at 1920 x 1080 and 3840 x 2160 every effect completes within its
// duration, the appear on the exact picture and the disappear on the
// background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/bands.h"
#include "effects/canvas.h"
#include "effects/effect.h"
#include "effects/families.h"
#include "imaging/dib.h"
#include "platform/guards.h"
#include "player/slide.h"
#include "support/test_canvas.h"

namespace {

constexpr COLORREF BACKGROUND = RGB(1, 2, 3);
constexpr DWORD TICK_MS = 41;

COLORREF Coded(int x, int y) { return RGB((10 + x) & 255, (20 + y) & 255, (x >> 8) * 16 + (y >> 8) + 100); }

// A picture whose every pixel tells its place, made row by row.
HGLOBAL CodedPicture(int w, int h)
{
    HGLOBAL dib = CreateDib(w, h, nullptr, 24);
    GlobalLockGuard<BITMAPINFOHEADER> header(dib);
    const size_t stride = static_cast<size_t>(DibStride(w, 24));
    for (int y = 0; y < h; ++y) {
        uint8_t* row = DibPixels(header.get()) + stride * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const COLORREF c = Coded(x, y);
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    return dib;
}

struct RUN {
    std::vector<uint32_t> afterAppear, afterDisappear;
    int appearTicks = 0, disappearTicks = 0;
    bool completed = false;
};

// One cycle of a slide: setup, appear, a wait of no seconds, disappear; the
// canvas when the appear and the disappear are done, and their ticks.
class Slide {
public:
    Slide(TestCanvas& canvas, int ox, int oy, int w, int h) : canvas_(canvas), brush_(CreateSolidBrush(BACKGROUND))
    {
        picture_ = CodedPicture(w, h);
        InitImageStatus(&status_, picture_, 0, 0, 40, 0, brush_);
        status_.x = ox;
        status_.y = oy;
    }
    ~Slide()
    {
        DestroyStatus(&status_);
        MovableFree(picture_);
        DeleteObject(brush_);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    RUN Run(int in, int out, int32_t transitionMs, int limit, DWORD tickMs = TICK_MS)
    {
        status_.effectIn = in;
        status_.effectOut = out;
        status_.transitionMs = transitionMs;
        RUN run;
        DWORD now = 1000;
        for (int tick = 0; tick < limit; ++tick) {
            status_.tickTime = now;
            now += tickMs;
            const int16_t before = status_.phase;
            HandleOnceCell(nullptr, canvas_.dc, &status_);
            if (before == PHASE_APPEAR)
                ++run.appearTicks;
            if (before == PHASE_DISAPPEAR)
                ++run.disappearTicks;
            if (before == PHASE_APPEAR && status_.phase == PHASE_WAIT)
                run.afterAppear = Pixels();
            if (before == PHASE_DISAPPEAR && status_.phase == PHASE_SETUP) {
                run.afterDisappear = Pixels();
                run.completed = true;
                break;
            }
            if (status_.activeEffect == EFFECT_IDLE && tick > 0)
                break;   // aborted
        }
        EndStatusCycle(&status_);
        status_.activeEffect = EFFECT_IDLE;
        status_.phase = PHASE_SETUP;
        return run;
    }

private:
    std::vector<uint32_t> Pixels() const
    {
        GdiFlush();
        return std::vector<uint32_t>(canvas_.bits, canvas_.bits + static_cast<size_t>(canvas_.width) * canvas_.height);
    }

    TestCanvas& canvas_;
    HBRUSH brush_;
    HGLOBAL picture_ = nullptr;
    STATUS status_{};
};

// Every effect in, every effect out, at sizes that are and are not
// multiples of the effects' steps: the timed slide ends each phase on the
// untimed slide's pixels, within the duration and a tick.
TEST(TimedSlides, EndOnTheUntimedPixels)
{
    const struct {
        int w, h;
    } sizes[] = {{40, 30}, {37, 23}, {97, 17}};
    constexpr int32_t DURATION = 400;
    for (const auto& size : sizes)
        for (int in = 0; in < MAXEFFECT; ++in)
            for (int out = 0; out < MAXEFFECT; ++out) {
                if (in == EFFECT_RANDOM || out == EFFECT_RANDOM)
                    continue;
                SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " " << EFFECT_NAMES[in] << " / "
                                                << EFFECT_NAMES[out]);
                TestCanvas untimedCanvas(160, 60, BACKGROUND), timedCanvas(160, 60, BACKGROUND);
                // The same random orders for both.
                std::srand(7);
                const RUN untimed = Slide(untimedCanvas, 9, 5, size.w, size.h).Run(in, out, 0, 20000);
                std::srand(7);
                const RUN timed = Slide(timedCanvas, 9, 5, size.w, size.h).Run(in, out, DURATION, 20000);
                if (!untimed.completed) {
                    // Chaos and Order refuses pictures too small for it; so
                    // must the timed slide.
                    EXPECT_FALSE(timed.completed);
                    continue;
                }
                ASSERT_TRUE(timed.completed);
                EXPECT_TRUE(timed.afterAppear == untimed.afterAppear) << "the appear ends elsewhere";
                EXPECT_TRUE(timed.afterDisappear == untimed.afterDisappear) << "the disappear ends elsewhere";
                const int bound = static_cast<int>(DURATION / TICK_MS) + 2;
                EXPECT_LE(timed.appearTicks, bound);
                EXPECT_LE(timed.disappearTicks, bound);
            }
}

// Ticks that come far more often than the calls need (a short cell period)
// do not hurry the effect: an effect of n calls spends at least (n - 1) / n
// of the duration on its appear.
TEST(TimedSlides, FrequentTicksDoNotHurryThem)
{
    constexpr int32_t DURATION = 400;
    constexpr DWORD TICK = 2;
    for (int number = 0; number < MAXEFFECT; ++number) {
        if (number == EFFECT_RANDOM)
            continue;
        SCOPED_TRACE(EFFECT_NAMES[number]);
        TestCanvas untimedCanvas(160, 60, BACKGROUND), timedCanvas(160, 60, BACKGROUND);
        std::srand(7);
        const RUN untimed = Slide(untimedCanvas, 9, 5, 97, 17).Run(number, number, 0, 20000);
        std::srand(7);
        const RUN timed = Slide(timedCanvas, 9, 5, 97, 17).Run(number, number, DURATION, 20000, TICK);
        ASSERT_EQ(timed.completed, untimed.completed);
        const int calls = untimed.appearTicks;
        if (calls < 4)
            continue;
        // Chaos and Order's passes depend on its random order: it is paced
        // by their expected number, which a small picture may miss by some.
        const int64_t least = number == EFFECT_SCRAMBLE ? DURATION * 3 / 4 : int64_t{DURATION} * (calls - 1) / calls;
        EXPECT_GE(static_cast<int64_t>(timed.appearTicks) * TICK, least)
            << "an appear of " << calls << " calls ended after " << timed.appearTicks << " ticks";
        EXPECT_LE(static_cast<int64_t>(timed.appearTicks) * TICK, DURATION + TICK);
    }
}

// A tick puts on the screen only what its map changed; a place whose map
// goes back to the screen as the phase began shows that again: rows
// shifted down a row by one tick and back up by the next show what they
// showed before, all but the last, which keeps the row above it.
TEST(TimedCanvas, PlacesBackToTheScreenAsItWas)
{
    constexpr int W = 40, H = 30;
    TestCanvas screen(W, H, BACKGROUND);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            screen.bits[static_cast<size_t>(y) * W + static_cast<size_t>(x)] = 0x010000u * static_cast<uint32_t>(y) + 7;
    const std::vector<uint32_t> before(screen.bits, screen.bits + W * H);
    HBRUSH brush = CreateSolidBrush(BACKGROUND);
    STATUS status{};
    status.dc = screen.dc;
    status.width = W;
    status.height = H;
    status.backgroundBrush = brush;
    ASSERT_TRUE(BeginCanvas(&status, PACE_BANDS_DOWN));
    {
        CanvasTick tick(&status);
        ASSERT_TRUE(CanvasBands(&status)->Copy(0, 0, W, H - 1, 0, 1));
    }
    GdiFlush();
    EXPECT_EQ(screen.bits[5 * W], before[4 * W]) << "shifted down";
    {
        CanvasTick tick(&status);
        ASSERT_TRUE(CanvasBands(&status)->Copy(0, 1, W, H - 1, 0, 0));
    }
    GdiFlush();
    for (int y = 0; y < H; ++y)
        EXPECT_EQ(screen.bits[static_cast<size_t>(y) * W + 3], before[static_cast<size_t>(y == H - 1 ? H - 2 : y) * W])
            << "row " << y;
    EndCanvas(&status);
    DeleteObject(brush);
}

bool ShowsPicture(const TestCanvas& canvas, int ox, int oy, int w, int h, int* wrongRows)
{
    *wrongRows = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = canvas.bits + static_cast<size_t>(oy + y) * canvas.width + ox;
        for (int x = 0; x < w; ++x) {
            const COLORREF c = Coded(x, y);
            const uint32_t want = (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            if ((row[x] & 0xFFFFFF) != want) {
                ++*wrongRows;
                break;
            }
        }
    }
    return *wrongRows == 0;
}

bool ShowsBackground(const TestCanvas& canvas, int ox, int oy, int w, int h)
{
    const uint32_t want = (1u << 16) | (2u << 8) | 3u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((canvas.bits[static_cast<size_t>(oy + y) * canvas.width + ox + x] & 0xFFFFFF) != want)
                return false;
    return true;
}

class LargeTimedSlides : public testing::TestWithParam<std::pair<int, int>> {};

// Today's screens: every effect completes within its duration, a tick or
// two past it at most, and ends where it must: the whole picture after the
// appear (Plummet's strips as its own rule leaves them: at most their last
// row apart), the background after the disappear.
TEST_P(LargeTimedSlides, CompleteWithinTheirDuration)
{
    const auto [w, h] = GetParam();
    constexpr int32_t DURATION = 1500;
    TestCanvas canvas(w, h, BACKGROUND);
    Slide slide(canvas, 0, 0, w, h);
    for (int number = 0; number < MAXEFFECT; ++number) {
        if (number == EFFECT_RANDOM || number == EFFECT_NCLEAR)
            continue;
        SCOPED_TRACE(EFFECT_NAMES[number]);
        canvas.Fill(BACKGROUND);
        const RUN run = slide.Run(number, number, DURATION, 1000);
        ASSERT_TRUE(run.completed);
        const int bound = static_cast<int>(DURATION / TICK_MS) + 2;
        EXPECT_LE(run.appearTicks, bound);
        EXPECT_LE(run.disappearTicks, bound);
        // Plummet's strips end where its own rule leaves them (the small
        // sizes compare them with the untimed slide's).
        if (number == EFFECT_PLUMMET)
            continue;
        std::memcpy(canvas.bits, run.afterAppear.data(), run.afterAppear.size() * sizeof(uint32_t));
        int wrongRows = 0;
        EXPECT_TRUE(ShowsPicture(canvas, 0, 0, w, h, &wrongRows)) << wrongRows << " rows differ";
        std::memcpy(canvas.bits, run.afterDisappear.data(), run.afterDisappear.size() * sizeof(uint32_t));
        EXPECT_TRUE(ShowsBackground(canvas, 0, 0, w, h));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LargeTimedSlides, testing::Values(std::pair{1920, 1080}, std::pair{3840, 2160}),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace

namespace {

// The frame a crossfade ends on: the background, the coded picture at
// (ox, oy).
std::vector<uint32_t> SlideFrame(int W, int H, int ox, int oy, int w, int h)
{
    std::vector<uint32_t> frame(static_cast<size_t>(W) * static_cast<size_t>(H), (1u << 16) | (2u << 8) | 3u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = Coded(x, y);
            frame[static_cast<size_t>(oy + y) * static_cast<size_t>(W) + static_cast<size_t>(ox + x)] =
                (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    return frame;
}

// The whole screen a crossfade begins on: a pattern of its own.
void FillBefore(TestCanvas& canvas)
{
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            canvas.bits[static_cast<size_t>(y) * canvas.width + x] =
                (static_cast<uint32_t>((x * 5) & 255) << 16) | (static_cast<uint32_t>((y * 3) & 255) << 8) | 200u;
}

int MostChannelApart(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
    return most;
}

}  // namespace

// The crossfade blends the whole screen, linear in time: at half its
// duration every pixel is the average of what the screen showed and the
// slide's frame, within one; its last tick shows the frame exactly.
TEST(Crossfade, HalfWayIsTheAverageAndTheEndIsTheFrame)
{
    constexpr int W = 160, H = 60, OX = 9, OY = 5, PW = 97, PH = 17;
    constexpr int32_t DURATION = 400;
    TestCanvas canvas(W, H, BACKGROUND);
    FillBefore(canvas);
    GdiFlush();
    const std::vector<uint32_t> before(canvas.bits, canvas.bits + W * H);
    const std::vector<uint32_t> frame = SlideFrame(W, H, OX, OY, PW, PH);
    HBRUSH brush = CreateSolidBrush(BACKGROUND);
    HGLOBAL picture = CodedPicture(PW, PH);
    STATUS status{};
    InitImageStatus(&status, picture, EFFECT_CROSSFADE, EFFECT_NCLEAR, 40, 0, brush);
    status.x = OX;
    status.y = OY;
    status.transitionMs = DURATION;
    // Setup, then the appear's first tick, which begins its time.
    status.tickTime = 1000;
    HandleOnceCell(nullptr, canvas.dc, &status);
    ASSERT_EQ(status.phase, PHASE_APPEAR);
    HandleOnceCell(nullptr, canvas.dc, &status);
    status.tickTime = 1000 + DURATION / 2;
    HandleOnceCell(nullptr, canvas.dc, &status);
    ASSERT_EQ(status.phase, PHASE_APPEAR);
    GdiFlush();
    int worst = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const uint32_t a = before[i], b = frame[i];
        uint32_t mean = 0;
        for (int shift = 0; shift < 24; shift += 8)
            mean |= ((((a >> shift) & 255) + ((b >> shift) & 255)) / 2) << shift;
        worst = std::max(worst, MostChannelApart(canvas.bits[i], mean));
    }
    EXPECT_LE(worst, 1) << "half way, a pixel is not the average of the two frames";
    status.tickTime = 1000 + DURATION;
    HandleOnceCell(nullptr, canvas.dc, &status);
    EXPECT_EQ(status.phase, PHASE_WAIT) << "the appear ends when its time is up";
    GdiFlush();
    size_t differ = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        differ += (canvas.bits[i] & 0xFFFFFF) != frame[i];
    EXPECT_EQ(differ, 0u) << "pixels other than the slide's frame at the end";
    DestroyStatus(&status);
    MovableFree(picture);
    DeleteObject(brush);
}

// At three sizes, in ticks of the cell timer: the crossfade's appear ends
// on the slide's frame and its leave on the background, each within its
// duration and a tick; untimed, it dissolves to the same frame.
TEST(Crossfade, EndsWithinItsDurationAtEverySize)
{
    const struct {
        int W, H, ox, oy, w, h;
    } sizes[] = {{160, 60, 9, 5, 97, 17}, {1920, 1080, 240, 0, 1440, 1080}, {3840, 2160, 0, 0, 3840, 2160}};
    constexpr int32_t DURATION = 1500;
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.W << "x" << s.H);
        TestCanvas canvas(s.W, s.H, BACKGROUND);
        FillBefore(canvas);
        Slide slide(canvas, s.ox, s.oy, s.w, s.h);
        const RUN run = slide.Run(EFFECT_CROSSFADE, EFFECT_CROSSFADE, DURATION, 1000);
        ASSERT_TRUE(run.completed);
        const int bound = static_cast<int>(DURATION / TICK_MS) + 2;
        EXPECT_LE(run.appearTicks, bound);
        EXPECT_LE(run.disappearTicks, bound);
        EXPECT_TRUE(run.afterAppear == SlideFrame(s.W, s.H, s.ox, s.oy, s.w, s.h)) << "the appear ends elsewhere";
        std::memcpy(canvas.bits, run.afterDisappear.data(), run.afterDisappear.size() * sizeof(uint32_t));
        EXPECT_TRUE(ShowsBackground(canvas, 0, 0, s.W, s.H)) << "the leave ends elsewhere";
    }
    TestCanvas canvas(160, 60, BACKGROUND);
    FillBefore(canvas);
    Slide slide(canvas, 9, 5, 97, 17);
    const RUN untimed = slide.Run(EFFECT_CROSSFADE, EFFECT_NCLEAR, 0, 20000);
    ASSERT_TRUE(untimed.completed);
    EXPECT_TRUE(untimed.afterAppear == SlideFrame(160, 60, 9, 5, 97, 17)) << "the untimed dissolve ends elsewhere";
}
