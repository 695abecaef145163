// Animation blocks in the show: the half-second pause, the stop masks when a
// slide clears, when an applet clears the screen and when the show starts
// over, a block met again while its animation runs, and the animations'
// own message pass between applet lines.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "animation/animation.h"
#include "player/saver_fixture.h"
#include "show/writer.h"

namespace {

using namespace saver_fixture;

std::map<std::pair<HWND, UINT_PTR>, UINT> frameTimers;

UINT_PTR FakeSetFrameTimer(HWND window, UINT_PTR id, UINT milliseconds)
{
    frameTimers[{window, id}] = milliseconds;
    return id;
}

BOOL FakeKillFrameTimer(HWND window, UINT_PTR id) { return frameTimers.erase({window, id}) ? TRUE : FALSE; }

class AnimationStep : public Sequencer {
protected:
    void SetUp() override
    {
        realFrameTimers = animationTimers;
        animationTimers = {FakeSetFrameTimer, FakeKillFrameTimer};
        frameTimers.clear();
        InitializeAnimation();
        Sequencer::SetUp();
    }

    void TearDown() override
    {
        Sequencer::TearDown();
        EXPECT_EQ(RunningAnimations(), 0) << "the saver window took its animations along";
        EXPECT_TRUE(frameTimers.empty());
        DeinitializeAnimation();
        animationTimers = realFrameTimers;
    }

    // An animation block of one red 10 x 10 frame at the screen's top left.
    void AddAnimation(int16_t number, uint32_t flags)
    {
        SHOWFRAME frame{};
        frame.record.delay = 20;
        frame.dib = ShowPaintDib(10, 10, nullptr, 24, [](int, int) { return RGB(255, 0, 0); });
        const ShowBytes payload = ShowAnimationPayload(10, 10, 0, {frame});
        BLOCK block;
        CreateBlock(nullptr, nullptr, &block, TAG_ANIM, MovableAlloc(GMEM_MOVEABLE, payload.size()), 0);
        std::memcpy(GlobalLockGuard<uint8_t>(block.payload).get(), payload.data(), payload.size());
        block.number = number;
        block.anim.flags = BLOCK_VALID | flags;
        block.anim.position = POSITION_TOP_LEFT;
        AppendBlock(list, Set(), &block);
        Unlock();
    }

    HWND Animation(int16_t number) { return GetDlgItem(window, AnimationChildId(number)); }

    ANIMATIONTIMERS realFrameTimers{};
};

TEST_F(AnimationStep, TheShowWaitsHalfASecondThenGoesOn)
{
    AddAnimation(0, 0);
    AddPicture(Picture(20, 20, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NONE, 5);
    Start();
    EXPECT_EQ(Current(), 1);
    ASSERT_NE(Animation(0), nullptr);
    EXPECT_EQ(timers.count(TIMER_ANIMATION), 1u);
    EXPECT_EQ(timers[TIMER_ANIMATION], 500u);
    EXPECT_EQ(frameTimers.size(), 1u) << "the animation runs on its own timer";
    Tick(TIMER_ANIMATION);
    EXPECT_EQ(timers.count(TIMER_ANIMATION), 0u);
    EXPECT_EQ(Posted(STEP_NEXTBLOCK), 1);
    EXPECT_EQ(Current(), 2);
    EXPECT_NE(Animation(0), nullptr) << "the animation outlives its block";
}

// Met again on the next pass while it still runs, the block starts nothing.
TEST_F(AnimationStep, ABlockMetAgainStartsNothing)
{
    AddAnimation(0, 0);
    Start();
    Tick(TIMER_ANIMATION);  // HEAD again, then the animation block
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(RunningAnimations(), 1);
}

TEST_F(AnimationStep, StopMasks)
{
    AddAnimation(0, ANIM_ENDS_WITH_SLIDE);
    AddAnimation(1, ANIM_ENDS_WITH_SHOW);
    AddAnimation(2, 0);
    AddPicture(Picture(20, 20, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NONE, 5);
    AddPicture(Picture(20, 20, RGB(0, 0, 255)), EFFECT_NONE, EFFECT_NCLEAR, 5);
    Start();
    Tick(TIMER_ANIMATION);
    Tick(TIMER_ANIMATION);
    Tick(TIMER_ANIMATION);
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(RunningAnimations(), 3);
    // The cleared picture ends the slide's animations.
    Tick(TIMER_ADVANCE);
    EXPECT_EQ(Current(), 5);
    EXPECT_EQ(Animation(0), nullptr);
    EXPECT_NE(Animation(1), nullptr);
    // A No Clear picture ends none; the start-over ends the show's.
    Tick(TIMER_ADVANCE);
    EXPECT_EQ(Animation(1), nullptr) << "the HEAD block ends the show's animations when the list wraps";
    EXPECT_EQ(Current(), 1) << "and the first animation starts again";
    EXPECT_NE(Animation(0), nullptr);
    EXPECT_NE(Animation(2), nullptr);
}

TEST_F(AnimationStep, TheStartOverEndsTheShowsAnimations)
{
    AddAnimation(0, ANIM_ENDS_WITH_SHOW);
    AddPicture(Picture(20, 20, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NCLEAR, 5);
    Start();
    HWND first = Animation(0);
    ASSERT_NE(first, nullptr);
    Tick(TIMER_ANIMATION);
    Tick(TIMER_ADVANCE);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_NE(Animation(0), nullptr) << "a new window for the next pass";
}

TEST_F(AnimationStep, ClearScreenEndsTheSlidesAnimations)
{
    AddAnimation(0, ANIM_ENDS_WITH_SLIDE);
    AddAnimation(1, ANIM_ENDS_WITH_SHOW);
    AddApplet("clearscreen(0)\n:top\ngoto(:top)\n");
    Start();
    Tick(TIMER_ANIMATION);
    Tick(TIMER_ANIMATION);
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(Animation(0), nullptr);
    EXPECT_NE(Animation(1), nullptr);
}

// Between applet lines the animations handle what waits for them, before
// the line runs.
TEST_F(AnimationStep, AppletLinesLetTheAnimationsRun)
{
    AddAnimation(0, 0);
    AddApplet(":top\ngoto(:top)\n");
    Start();
    HWND child = Animation(0);
    ASSERT_NE(child, nullptr);
    Tick(TIMER_ANIMATION);
    PostMessageA(child, ANIM_END, 0, 0);
    SendMessageA(window, WM_APPLETSTEP, 0, 0);
    EXPECT_FALSE(IsWindow(child));
}

// The block list is child 10 of the saver window; an animation from block
// number 10 must not hide it.
TEST_F(AnimationStep, BlockNumberTenLeavesTheBlockListFindable)
{
    AddAnimation(10, 0);
    AddPicture(Picture(20, 20, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NONE, 5);
    Start();
    ASSERT_NE(Animation(10), nullptr);
    Tick(TIMER_ANIMATION);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(GetDlgItem(window, BLOCKLIST_ID), list);
}

}  // namespace
