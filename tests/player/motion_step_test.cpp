// Pictures that move, played by the saver window tick by tick on the test
// clock: what the screen shows after a tick of the wait is the picture's
// path at that tick's time, drawn by the motion's own code; a panorama
// starts at its left end and ends at its right; a crossfade blends the
// picture before, still moving, into the one coming, moving too; on a
// palette display the picture stands still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imaging/blend.h"
#include "imaging/display.h"
#include "imaging/motion.h"
#include "player/loaded_show.h"
#include "player/moving_picture.h"
#include "support/test_canvas.h"

namespace {

using namespace saver_fixture;

// 0x00RRGGBB, as frames hold it, of a COLORREF the screen gives.
uint32_t FramePixel(COLORREF c) { return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); }

int Farthest(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
    return most;
}

class Motion : public LoadedShow {
protected:
    void SetUp() override
    {
        LoadedShow::SetUp();
        if (GetSystemMetrics(SM_CXSCREEN) != 800 || GetSystemMetrics(SM_CYSCREEN) != 600)
            GTEST_SKIP() << "needs an 800 x 600 screen";
    }

    static SCRIMAG Moving(int effectIn, int effectOut, int32_t holdTime, int32_t transitionMs = 0)
    {
        SCRIMAG header = ImageHeader(effectIn, effectOut);
        header.flags |= IMAG_MOTION | (transitionMs > 0 ? IMAG_TIMED : 0);
        header.holdTime = holdTime;
        header.transitionMs = transitionMs;
        header.speed = 60;
        return header;
    }

    // Ticks until the current slide is in `phase` (and has started).
    void UntilPhase(int16_t phase)
    {
        for (int guard = 0; guard < 2000; ++guard) {
            const PLAYSTATE* play = Play();
            if (play->block.tag == TAG_IMAG && play->status.activeEffect != EFFECT_IDLE && play->status.phase == phase)
                return;
            Tick(TIMER_CELL);
        }
        FAIL() << "the slide never reached phase " << phase;
    }

    // A frame of the screen's size as the motion draws it.
    static std::vector<uint32_t> Frame(const MOTION& motion, uint32_t elapsed)
    {
        std::vector<uint32_t> frame(static_cast<size_t>(motion.frameWidth) * motion.frameHeight);
        DrawMotion(motion, elapsed, frame.data(), motion.frameWidth, motion.frameHeight);
        return frame;
    }

    // The points of a grid over the screen where `expected` (a pixel of a
    // frame by its place) and the screen differ by more than `tolerance`.
    template <typename Expected>
    int Differing(Expected expected, int tolerance)
    {
        int differing = 0;
        for (int y = 3; y < 600; y += 37)
            for (int x = 5; x < 800; x += 41)
                differing += Farthest(FramePixel(Pixel(x, y)), expected(x, y)) > tolerance;
        return differing;
    }
};

// While it stays, each tick shows the path at the tick's time, and the
// picture moves from tick to tick.
TEST_F(Motion, EachTickOfTheStayShowsThePathAtItsTime)
{
    ShowWriteImage(&writer, Moving(EFFECT_NONE, EFFECT_NONE, 5), Bytes(Picture(1000, 700)), true);
    Load();
    clockStep = 40;
    Start();
    UntilPhase(PHASE_WAIT);
    const PLAYSTATE* play = Play();
    ASSERT_NE(play->moving, nullptr);
    ASSERT_EQ(play->status.motion, &play->moving->motion);
    EXPECT_EQ(play->moving->motion.path.kind, MOTION_FILLS);
    std::vector<uint32_t> first;
    for (int tick = 0; tick < 6; ++tick) {
        clockStep = 400;
        Tick(TIMER_CELL);
        const MOTION& motion = play->moving->motion;
        const uint32_t elapsed = play->status.tickTime - motion.start;
        const std::vector<uint32_t> frame = Frame(motion, elapsed);
        EXPECT_EQ(Differing([&](int x, int y) { return frame[static_cast<size_t>(y) * 800 + x]; }, 0), 0)
            << "tick " << tick << " at " << elapsed << " ms";
        if (tick == 0)
            first = frame;
    }
    EXPECT_GT(Differing([&](int x, int y) { return first[static_cast<size_t>(y) * 800 + x]; }, 2), 20)
        << "the picture did not move over two seconds";
}

// A panorama, three times wider than the screen's shape, at the screen's
// height: its left end on the screen when its stay begins, its right end
// when it is over.
TEST_F(Motion, APanoramaTravelsFromItsLeftEndToItsRight)
{
    ShowWriteImage(&writer, Moving(EFFECT_NONE, EFFECT_NONE, 4), Bytes(Picture(2400, 600)), true);
    Load();
    clockStep = 10;
    Start();
    UntilPhase(PHASE_WAIT);
    const PLAYSTATE* play = Play();
    ASSERT_NE(play->moving, nullptr);
    EXPECT_EQ(play->moving->motion.path.kind, MOTION_PANORAMA);
    Tick(TIMER_CELL);
    // Pixel (x, y) of the picture tells x and y.
    const auto column = [](int x) { return FramePixel(RGB(x & 255, 10, x >> 8 | 0)); };
    EXPECT_LE(Farthest(FramePixel(Pixel(0, 10)), column(0)), 1);
    EXPECT_LE(Farthest(FramePixel(Pixel(799, 10)), column(799)), 2);
    clockStep = 4000;
    Tick(TIMER_CELL);
    EXPECT_LE(Farthest(FramePixel(Pixel(0, 10)), column(1600)), 1);
    EXPECT_LE(Farthest(FramePixel(Pixel(799, 10)), column(2399)), 1);
}

// Two moving pictures that crossfade: while the second comes, the screen is
// the first picture's path now blended into the second's, by the share of
// the transition gone.
TEST_F(Motion, BothPicturesOfACrossfadeMove)
{
    for (int i = 0; i < 2; ++i)
        ShowWriteImage(&writer, Moving(EFFECT_CROSSFADE, EFFECT_NCLEAR, 1, 1000),
                       Bytes(Picture(900 + 100 * i, 700, i ? RGB(0, 0, 0) : CLR_INVALID)), true);
    Load();
    clockStep = 30;
    Start();
    const PLAYSTATE* play = Play();
    UntilPhase(PHASE_WAIT);
    const int first = play->current;
    for (int guard = 0; guard < 2000 && !(play->current != first && play->status.phase == PHASE_APPEAR &&
                                            play->status.activeEffect != EFFECT_IDLE);
         ++guard) {
        if (play->status.phase == PHASE_WAIT)
            Tick(TIMER_SECOND);
        Tick(TIMER_CELL);
    }
    ASSERT_NE(play->current, first);
    ASSERT_NE(play->status.before, nullptr) << "the picture before is not moving under the crossfade";
    ASSERT_NE(play->movedBefore, nullptr);
    clockStep = 20;
    Tick(TIMER_CELL);   // the crossfade's first tick marks its start
    clockStep = 350;
    Tick(TIMER_CELL);
    const STATUS& status = play->status;
    const uint32_t weight = static_cast<uint32_t>(status.tickTime - status.phaseStart) * BLEND_WHOLE / 1000;
    ASSERT_GT(weight, 0u);
    ASSERT_LT(weight, BLEND_WHOLE);
    const std::vector<uint32_t> before = Frame(*status.before, status.tickTime - status.before->start);
    const std::vector<uint32_t> coming = Frame(*status.motion, status.tickTime - status.motion->start);
    EXPECT_EQ(Differing(
                  [&](int x, int y) {
                      const size_t at = static_cast<size_t>(y) * 800 + x;
                      uint32_t out = 0;
                      BlendPixels(&before[at], &coming[at], &out, 1, weight);
                      return out;
                  },
                  1),
              0);
    // The picture before moved on since its own slide ended.
    EXPECT_GT(status.tickTime - status.before->start, 1000u);
}

// A caption stays where it is while the picture moves under it: the very
// same white letters at the bottom of the screen tick after tick.
TEST_F(Motion, TheCaptionStaysWhileThePictureMoves)
{
    ShowWriteImage(&writer, Moving(EFFECT_NONE, EFFECT_NONE, 5), Bytes(Picture(1000, 700)), true, "Harbour at dawn");
    Load();
    clockStep = 40;
    Start();
    UntilPhase(PHASE_WAIT);
    ASSERT_NE(Play()->moving, nullptr);
    ASSERT_NE(Play()->moving->motion.overlay, nullptr);
    // The white of the letters in the band at the bottom, as the screen
    // shows it.
    const auto letters = [&] {
        TestCanvas copy(800, 80, RGB(0, 0, 0));
        HDC dc = GetDC(window);
        BitBlt(copy.dc, 0, 0, 800, 80, dc, 0, 520, SRCCOPY);
        ReleaseDC(window, dc);
        GdiFlush();
        std::vector<bool> white(800 * 80);
        for (size_t i = 0; i < white.size(); ++i)
            white[i] = (copy.bits[i] & 0x00FFFFFF) == 0x00FFFFFF;
        return white;
    };
    clockStep = 300;
    Tick(TIMER_CELL);
    const std::vector<bool> first = letters();
    const std::vector<uint32_t> before = Frame(Play()->moving->motion, Play()->status.tickTime - Play()->moving->motion.start);
    for (int tick = 0; tick < 4; ++tick)
        Tick(TIMER_CELL);
    EXPECT_GT(std::count(first.begin(), first.end(), true), 200) << "no caption over the moving picture";
    EXPECT_EQ(letters(), first) << "the caption moved with the picture";
    EXPECT_GT(Differing([&](int x, int y) { return before[static_cast<size_t>(y) * 800 + x]; }, 2), 20)
        << "the picture did not move under the caption";
}

// On a display of 256 colours the picture stands still.
TEST_F(Motion, APaletteDisplayShowsThePictureStill)
{
    devicebits = 8;
    ShowWriteImage(&writer, Moving(EFFECT_NONE, EFFECT_NONE, 2), Bytes(Picture(1000, 700)), true);
    Load();
    Start();
    UntilPhase(PHASE_WAIT);
    EXPECT_EQ(Play()->moving, nullptr);
    EXPECT_EQ(Play()->status.motion, nullptr);
}

}  // namespace
