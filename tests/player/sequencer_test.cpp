// The show sequencer and the slide phases, driven message by message: the
// window's timers are stood in for, so every cell, second and advance tick
// is sent by the test, and the posted steps are pumped in queue order.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "effects/effect.h"
#include "effects/families.h"
#include "imaging/dib.h"
#include "imaging/palette.h"
#include "platform/guards.h"
#include "platform/limits.h"
#include "player/saver_fixture.h"
#include "player/sequencer.h"
#include "player/slide.h"
#include "shell/messages.h"
#include "shell/saverwindow.h"
#include "show/blockstore.h"

namespace {

using namespace saver_fixture;

struct PlacementCase {
    const char* name;
    int position, x, y;
    int expectedX, expectedY;
};

// On an 800 x 600 screen, for a 100 x 50 picture.
const PlacementCase placements[] = {
    {"top_left", 1, 10, 20, 10, 20},
    {"top_right", 2, 0, 0, 698, 0},
    {"bottom_left", 3, 5, -5, 5, 543},
    {"bottom_right", 4, 0, 0, 698, 548},
    {"centred", 0, 0, 0, 350, 275},
    {"centred_other_code", 9, 3, 4, 353, 279},
    {"clamped_to_zero", 1, -20, -1, 0, 0},
    {"centred_clamped", 0, -500, -400, 0, 0},
    {"past_the_right_edge_unclamped", 1, 790, 0, 790, 0},
};

TEST(ImageOrigin, Placement)
{
    if (!Is800x600())
        GTEST_SKIP() << "needs an 800 x 600 screen";
    BLOCK block;
    CreateBlock(nullptr, nullptr, &block, TAG_IMAG, Picture(100, 50), 0);
    // Each row reuses the same 100 x 50 block. The table's numbers follow one rule. On the right,
    // 800 - 100 - 2 + x gives 698. At the bottom, 600 - 50 - 2 + y gives 543 for y = -5. Centring
    // adds the offsets too, so code 9 gives (800 - 100) / 2 + 3 = 353. Negative results are
    // clamped to 0, but results past the right edge are not.
    for (const PlacementCase& c : placements) {
        block.imag.position = c.position;
        block.imag.x = c.x;
        block.imag.y = c.y;
        // Seeded with -1 so that a call that leaves either output unwritten fails the expectations
        // below.
        int x = -1, y = -1;
        // A result of 1 means an origin was computed for a picture block; the text block at the
        // end gets 0.
        EXPECT_EQ(GetImageOrigin(&x, &y, &block, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), 1)
            << c.name;
        EXPECT_EQ(x, c.expectedX) << c.name;
        EXPECT_EQ(y, c.expectedY) << c.name;
    }
    // Offsets from a hostile show: far off the screen, never wrapped.
    for (int position : {1, 4}) {
        block.imag.position = position;
        // INT32_MAX offsets for top-left (1) and bottom-right (4). Adding them to the screen size
        // must not overflow into a negative coordinate; both outputs must stop at
        // SCREEN_COORDINATE_LIMIT.
        block.imag.x = block.imag.y = INT32_MAX;
        int x, y;
        GetImageOrigin(&x, &y, &block, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        EXPECT_EQ(x, SCREEN_COORDINATE_LIMIT) << position;
        EXPECT_EQ(y, SCREEN_COORDINATE_LIMIT) << position;
    }
    // The picture block is released before the text block is built in its own variable.
    DestroyBlock(&block);
    int x, y;

    BLOCK text;
    CreateBlock(nullptr, nullptr, &text, TAG_TEXT, nullptr, 0);
    // Seeded with 7 to show that a non-picture block also zeroes both outputs, besides returning
    // 0.
    x = y = 7;
    EXPECT_EQ(GetImageOrigin(&x, &y, &text, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(Sequencer, StartPaintsTheBackgroundAndTakesTheFirstBlock)
{
    AddPicture(Picture(100, 50), EFFECT_NONE, EFFECT_NONE, 1);
    Start();
    EXPECT_EQ(Current(), 1);
    // Two opposite corners stand for the whole background fill done by Start.
    EXPECT_EQ(Pixel(5, 5), BACKGROUND);
    EXPECT_EQ(Pixel(width - 1, height - 1), BACKGROUND);
    // The three timers of the picture slide.
    EXPECT_EQ(timers.at(TIMER_CELL), 41u);
    EXPECT_EQ(timers.at(TIMER_SECOND), 1000u);
    EXPECT_EQ(timers.count(TIMER_ADVANCE), 0u);
}

// The parameter is the first picture's display time. 0 repeats the cycle, 1 moves on after one
// cycle, and 5 sets a 5000 ms advance timer.
class NoneCycle : public Sequencer, public testing::WithParamInterface<int> {};

TEST_P(NoneCycle, TakesFourTicksWithNoHoldTime)
{
    const int displayTime = GetParam();
    AddPicture(Picture(100, 50, RGB(255, 0, 0)), EFFECT_NONE, EFFECT_NONE, displayTime);
    AddPicture(Picture(10, 10, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NONE, 0);
    Start();
    int x = 0, y = 0;
    {
        // A copy of the playing block, so GetImageOrigin gives the same place the slide drew at.
        BLOCK block = Play()->block;
        GetImageOrigin(&x, &y, &block, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    }
    if (displayTime == 5) {
        ASSERT_EQ(timers.count(TIMER_ADVANCE), 1u);
        EXPECT_EQ(timers.at(TIMER_ADVANCE), 5000u);
    } else {
        EXPECT_EQ(timers.count(TIMER_ADVANCE), 0u);
    }

    // Four cell ticks make one cycle with EFFECT_NONE: setup, appear, wait and disappear.
    Tick(TIMER_CELL);  // setup: nothing drawn yet
    EXPECT_EQ(Pixel(x + 50, y + 25), BACKGROUND);
    EXPECT_EQ(Status().phase, PHASE_APPEAR);
    Tick(TIMER_CELL);  // appear: the whole picture at once
    EXPECT_EQ(Pixel(x, y), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(x + 99, y + 49), RGB(255, 0, 0));
    // One past the bottom-right corner shows the picture draws exactly 100 x 50 pixels.
    EXPECT_EQ(Pixel(x + 100, y + 50), BACKGROUND);
    Tick(TIMER_CELL);  // wait: no hold time, done at once
    EXPECT_EQ(Status().phase, PHASE_DISAPPEAR);
    // The wait ending does not post STEP_SLIDEDONE; only the disappear tick does.
    EXPECT_EQ(Posted(STEP_SLIDEDONE), 0);
    Tick(TIMER_CELL);  // disappear and close
    EXPECT_EQ(Posted(STEP_SLIDEDONE), 1);
    EXPECT_EQ(Pixel(x + 50, y + 25), BACKGROUND);
    EXPECT_EQ(Pixel(x + 99, y + 49), BACKGROUND);

    if (displayTime == 1) {
        EXPECT_EQ(Current(), 2) << "moves on right then";
        return;
    }
    EXPECT_EQ(Current(), 1);
    // With display time 0 or 5 the slide stays and goes idle; the next cell tick starts setup
    // again.
    EXPECT_EQ(Status().activeEffect, EFFECT_IDLE);
    // The cycle starts again from its setup.
    Tick(TIMER_CELL);
    Tick(TIMER_CELL);
    EXPECT_EQ(Pixel(x, y), RGB(255, 0, 0));
    if (displayTime == 5) {
        // The display time ends the slide in the middle of its cycle.
        Tick(TIMER_ADVANCE);
        EXPECT_EQ(Current(), 2);
        EXPECT_EQ(Pixel(x, y), BACKGROUND);
    }
}

INSTANTIATE_TEST_SUITE_P(DisplayTimes, NoneCycle, testing::Values(0, 1, 5));

TEST_F(Sequencer, WaitLastsHoldTimeSeconds)
{
    // The sixth argument is a hold time of 2 seconds for the wait phase.
    AddPicture(Picture(20, 20), EFFECT_NONE, EFFECT_NONE, 0, 2);
    Start();
    Tick(TIMER_CELL);
    Tick(TIMER_SECOND);  // not in the wait yet: no count
    Tick(TIMER_CELL);
    EXPECT_EQ(Status().phase, PHASE_WAIT);
    // holdLeft is loaded from the hold time when the wait begins, not at Start.
    EXPECT_EQ(Status().holdLeft, 2);
    Tick(TIMER_CELL);
    EXPECT_EQ(Status().phase, PHASE_WAIT);
    Tick(TIMER_SECOND);
    Tick(TIMER_CELL);
    EXPECT_EQ(Status().phase, PHASE_WAIT);
    Tick(TIMER_SECOND);
    // The second and third second ticks bring holdLeft to 0. The wait ends only on the next cell
    // tick, not on the second tick itself.
    Tick(TIMER_SECOND);
    EXPECT_EQ(Status().holdLeft, 0);
    Tick(TIMER_CELL);
    EXPECT_EQ(Status().phase, PHASE_DISAPPEAR);
}

TEST_F(Sequencer, NoClearLeavesThePictureAndTheNextDrawsOverIt)
{
    // EFFECT_NCLEAR as the disappear effect leaves the red picture on the screen after its slide
    // ends.
    AddPicture(Picture(100, 100, RGB(255, 0, 0)), EFFECT_NONE, EFFECT_NCLEAR, 1);
    AddPicture(Picture(50, 50, RGB(0, 0, 255)), EFFECT_NONE, EFFECT_NONE, 0);
    Start();
    // Both pictures are centred. The point (cx - 40, cy - 40) lies inside the 100 x 100 red one
    // but outside the 50 x 50 blue one.
    const int cx = width / 2, cy = height / 2;
    for (int i = 0; i < 4; ++i)
        Tick(TIMER_CELL);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(Pixel(cx - 40, cy - 40), RGB(255, 0, 0)) << "No Clear leaves the picture";
    Tick(TIMER_CELL);
    Tick(TIMER_CELL);
    EXPECT_EQ(Pixel(cx, cy), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(cx - 40, cy - 40), RGB(255, 0, 0));
}

// The parameter is the position code for both pictures: 0 centres them, and 1 puts both at (0, 0).
class SavedArea : public Sequencer, public testing::WithParamInterface<int> {};

// A "No Clear" picture stays behind; the next, smaller picture at the same
// place saves what it covers and puts it back, its one-pixel border
// included, also where the screen's edge cuts the saved area (position 1
// puts both at (0, 0)).
TEST_P(SavedArea, ComesBackWhenTheSlideEnds)
{
    const int position = GetParam();
    const COLORREF under = RGB(0, 200, 100);
    AddPicture(Picture(100, 80, under), EFFECT_NONE, EFFECT_NCLEAR, 1, 0, position);
    AddPicture(Picture(60, 40, RGB(255, 255, 0)), EFFECT_NONE, EFFECT_NONE, 1, 0, position);
    Start();
    for (int i = 0; i < 4; ++i)
        Tick(TIMER_CELL);
    // Four ticks ran the first slide's cycle; its display time of 1 moved the show to the second
    // block.
    ASSERT_EQ(Current(), 2);
    int x, y;
    {
        BLOCK block = Play()->block;
        GetImageOrigin(&x, &y, &block, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    }
    Tick(TIMER_CELL);
    Tick(TIMER_CELL);
    EXPECT_EQ(Pixel(x + 30, y + 20), RGB(255, 255, 0));
    Tick(TIMER_CELL);
    Tick(TIMER_CELL);  // the disappear fills the picture's area, then the slide ends
    EXPECT_EQ(Current(), 0 + 1) << "wrapped to HEAD and on to the first block";
    // The saved area is the 60 x 40 picture plus a one-pixel border. At position 1, x - 1 is -1,
    // so its left and top are clamped to the screen's edge.
    const RECT area{std::max(0, x - 1), std::max(0, y - 1), x + 61, y + 41};
    EXPECT_TRUE(AreaIs(area, under));
    // (x + 60, y + 40) is the border pixel just past the picture's corner, restored with the rest.
    EXPECT_EQ(Pixel(x + 60, y + 40), under);
}

INSTANTIATE_TEST_SUITE_P(Positions, SavedArea, testing::Values(0, 1));

TEST_F(Sequencer, TheShowWrapsToHead)
{
    AddPicture(Picture(10, 10), EFFECT_NONE, EFFECT_NONE, 1);
    AddPicture(Picture(10, 10), EFFECT_NONE, EFFECT_NONE, 1);
    Start();
    EXPECT_EQ(Current(), 1);
    for (int i = 0; i < 4; ++i)
        Tick(TIMER_CELL);
    // The first slide's single cycle ends and the second block starts.
    EXPECT_EQ(Current(), 2);
    // The last block ends: HEAD (index 0) posts the next step at once.
    for (int i = 0; i < 4; ++i)
        Tick(TIMER_CELL);
    // Index 0 is HEAD; it passes control on at once, so the first picture plays again.
    EXPECT_EQ(Current(), 1);
    ASSERT_GE(steps.size(), 2u);
}

TEST_F(Sequencer, ShowThatNeverHoldsPausesBetweenPasses)
{
    // Two sound blocks with no hold: no block in the pass keeps the show waiting.
    AddSound();
    AddSound();
    Start();
    // Without the pause, this pump would never end.
    EXPECT_EQ(Current(), 0);
    // After a pass that held nothing, the idle timer runs for IDLE_PAUSE_MS before the next pass.
    ASSERT_EQ(timers.count(TIMER_IDLE), 1u);
    EXPECT_EQ(timers.at(TIMER_IDLE), IDLE_PAUSE_MS);
    Tick(TIMER_IDLE);
    // The pass after the pause also held nothing, so the show rests on HEAD again.
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(Posted(STEP_NEXTBLOCK), 3);
}

TEST_F(Sequencer, LargePictureIsCroppedToItsMiddle)
{
    if (!Is800x600())
        GTEST_SKIP() << "needs an 800 x 600 screen";
    // 1000 x 800 is larger than the 800 x 600 screen in both directions.
    AddPicture(Picture(1000, 800), EFFECT_NONE, EFFECT_NONE, 0);
    Start();
    STATUS status = Status();
    // The prepared picture is cut to the screen's size.
    EXPECT_EQ(status.width, 800);
    EXPECT_EQ(status.height, 600);
    {
        GlobalLockGuard<BITMAPINFOHEADER> dib(status.picture);
        // Cropping to the middle drops (1000 - 800) / 2 = 100 columns and (800 - 600) / 2 = 100
        // rows. So (0, 0) holds source pixel (100, 100), and (799, 599) holds source pixel (899,
        // 699).
        EXPECT_EQ(GetDibPixel(dib.get(), 0, 0), static_cast<long>(RGB(100, 100, 0)));
        EXPECT_EQ(GetDibPixel(dib.get(), 799, 599), static_cast<long>(RGB(899 & 255, 699 & 255, 3 | (2 << 4))));
    }
    // Placed from the top-left corner.
    Tick(TIMER_CELL);
    Tick(TIMER_CELL);
    // A cropped picture fills the screen, so its first pixel lands at (0, 0).
    EXPECT_EQ(Pixel(0, 0), RGB(100, 100, 0));
}

TEST_F(Sequencer, BlockThatCannotStartIsSkipped)
{
    AddPicture(Picture(20, 20, RGB(255, 0, 0)), EFFECT_NONE, EFFECT_NONE, 1);
    // A picture block without a payload cannot be copied.
    AddPicture(nullptr, EFFECT_NONE, EFFECT_NONE, 1);
    AddPicture(Picture(20, 20, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NONE, 1);
    Start();
    EXPECT_EQ(Current(), 1);
    // The step is sent by the test, so the failing second block is tried now.
    Tick(STEP_NEXTBLOCK);
    EXPECT_TRUE(PostedFailure(steps));
    EXPECT_EQ(Current(), 3) << "the show went on with the next block";
    // Exactly two timers: nothing is left from the failed block.
    EXPECT_EQ(timers.size(), 2u) << "the cell and second timers of the picture after it";
    Tick(TIMER_CELL);
    Tick(TIMER_CELL);
    EXPECT_EQ(Pixel(width / 2, height / 2), RGB(0, 255, 0));
}

TEST_F(Sequencer, ShowWhoseEveryBlockFailsPausesForInput)
{
    AddPicture(Picture(20, 20, RGB(255, 0, 0)), EFFECT_NONE, EFFECT_NONE, 1);
    // The picture's private copy is the first allocation of the show.
    FailAllocation(0);
    Start();
    FailAllocation(-1);
    EXPECT_TRUE(PostedFailure(steps));
    EXPECT_EQ(Current(), 0) << "back at the HEAD block";
    // The only picture failed, so the pass held nothing and only the idle timer is set.
    ASSERT_EQ(timers.count(TIMER_IDLE), 1u) << "the pass held nothing: the idle pause runs";
    EXPECT_EQ(timers.size(), 1u);
    Tick(TIMER_IDLE);
    EXPECT_EQ(Current(), 1) << "after the pause the picture is tried again";
    EXPECT_EQ(timers.count(TIMER_CELL), 1u) << "and this time it starts";
}

// Offsets at the ends of 32 bits: the slide runs its whole cycle off the
// screen, its saved area stays within the coordinate limit, and the show
// moves on.
TEST_F(Sequencer, PicturesAtExtremeOffsetsStayOffTheScreen)
{
    const struct {
        int position, x, y;
    } cases[] = {{1, INT32_MAX, INT32_MAX}, {4, INT32_MAX, INT32_MAX}, {0, INT32_MAX, 0}, {3, 0, INT32_MAX}};
    for (const auto& c : cases)
        AddPicture(Picture(40, 30, RGB(255, 0, 0)), EFFECT_WRIGHT, EFFECT_HSPLIT, 1, 0, c.position, c.x, c.y);
    Start();
    // Each case's slide is checked in turn while it plays.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Current(), static_cast<int>(i) + 1);
        const RECT saved = Play()->savedRect;
        for (LONG v : {saved.left, saved.top, saved.right, saved.bottom}) {
            EXPECT_LE(v, SCREEN_COORDINATE_LIMIT);
            EXPECT_GE(v, -SCREEN_COORDINATE_LIMIT);
        }
        // At most 200 ticks, so a slide that never ends fails the expectations instead of hanging
        // the test.
        for (int tick = 0; tick < 200 && Current() == static_cast<int>(i) + 1; ++tick)
            Tick(TIMER_CELL);
        // The whole screen is still background: each slide drew nowhere visible.
        EXPECT_TRUE(AreaIs(RECT{0, 0, width, height}, BACKGROUND));
    }
    EXPECT_EQ(Current(), 1) << "every slide ended and the show went round again";
}

TEST_F(Sequencer, EffectNumbersOutsideTheTableDoNothing)
{
    // EFFECT_COUNT is one past the table's end and -1 is one below its start; each picture gets
    // one out-of-range effect.
    AddPicture(Picture(20, 20, RGB(255, 0, 0)), EFFECT_COUNT, EFFECT_NONE, 1);
    AddPicture(Picture(20, 20, RGB(255, 0, 0)), EFFECT_NONE, -1, 1);
    Start();
    for (int i = 0; i < 6; ++i)
        Tick(TIMER_CELL);
    EXPECT_EQ(Pixel(width / 2, height / 2), BACKGROUND);
    // After six ticks the first block is still playing; its slide did not end on its own, so the
    // test sends the step.
    EXPECT_EQ(Current(), 1);
    Tick(STEP_NEXTBLOCK);
    for (int i = 0; i < 6; ++i)
        Tick(TIMER_CELL);
    // The second block, with its out-of-range disappear effect, is now the one playing.
    EXPECT_EQ(Current(), 2);
}

TEST(RandomEffect, PicksFollowTheFlagsAndNeverRepeat)
{
    // A zeroed status with no picture, so the random effect's setup and wait only choose effects.
    STATUS status{};
    // No picture: every operation it delegates to fails at once.
    int previous = GetRandomPick(&status);
    for (int i = 0; i < 500; ++i) {
        // Each setup picks an in effect different from the last out pick.
        SetupRandom(&status);
        const int in = GetRandomPick(&status);
        EXPECT_NE(in, previous);
        EXPECT_TRUE(effect[in].randomIn) << in;
        status.holdLeft = 1;
        // With holdLeft 1 the wait is not over, and the pick stays the in effect.
        WaitRandom(&status);
        EXPECT_EQ(GetRandomPick(&status), in) << "a wait that is not over keeps the pick";
        status.holdLeft = 0;
        // With holdLeft 0 the wait returns EFFECT_DONE and switches the pick to an out effect
        // different from the in one.
        EXPECT_EQ(WaitRandom(&status), EFFECT_DONE);
        const int out = GetRandomPick(&status);
        EXPECT_NE(out, in);
        EXPECT_TRUE(effect[out].randomOut) << out;
        // The out pick is never EFFECT_SCRAMBLE or EFFECT_FOURWAY, even though it only has to
        // carry randomOut.
        EXPECT_NE(out, EFFECT_SCRAMBLE);
        EXPECT_NE(out, EFFECT_FOURWAY);
        previous = out;
    }
}

TEST(EffectTable, NamesAndFlags)
{
    // One row per table entry in index order: its name and whether it may be picked as an in or an
    // out effect.
    const struct {
        const char* name;
        int in, out;
    } rows[MAXEFFECT] = {
        {"None", 0, 0},           {"Chaos and Order", 1, 0}, {"Horizontal Split", 1, 1},   {"No Clear", 0, 0},
        {"Plummet", 1, 1},        {"Quadrants", 1, 0},       {"Random Effect", 0, 0},      {"Sandstorm", 1, 1},
        {"Tile", 1, 1},           {"Vertical Split", 1, 1},  {"Wipe in from Left", 1, 1}, {"Wipe in from Right", 1, 1},
    };
    for (int i = 0; i < MAXEFFECT; ++i) {
        EXPECT_STREQ(effect[i].name, rows[i].name);
        EXPECT_EQ(effect[i].randomIn, rows[i].in) << i;
        EXPECT_EQ(effect[i].randomOut, rows[i].out) << i;
        // Each entry has a setup and a close function, whatever its flags.
        EXPECT_NE(effect[i].setup, nullptr);
        EXPECT_NE(effect[i].close, nullptr);
    }
}

TEST(SlidePhases, ChangePhaseAndTheIdleStart)
{
    STATUS status{};
    status.holdTime = 7;
    // From a zeroed phase, ChangePhase steps appear, wait, disappear, then back to setup.
    const int16_t expected[] = {PHASE_APPEAR, PHASE_WAIT, PHASE_DISAPPEAR, PHASE_SETUP};
    for (int16_t next : expected) {
        ChangePhase(&status);
        EXPECT_EQ(status.phase, next);
    }
    // The round through wait loaded holdLeft from holdTime.
    EXPECT_EQ(status.holdLeft, 7);
    // An unknown phase value falls back to setup.
    status.phase = 42;
    ChangePhase(&status);
    EXPECT_EQ(status.phase, PHASE_SETUP);

    // Without a picture a tick only moves the phase on.
    STATUS empty{};
    empty.activeEffect = EFFECT_IDLE;
    // Null window and device context: with no picture the tick only moves the phase.
    HandleOnceCell(nullptr, nullptr, &empty);
    EXPECT_EQ(empty.phase, PHASE_APPEAR);
    EXPECT_EQ(empty.activeEffect, EFFECT_IDLE);
}

}  // namespace
