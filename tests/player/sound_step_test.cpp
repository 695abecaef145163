// Sound blocks in the show: the sound starts and plays on across blocks; a
// block with the hold flag keeps the show until its sound has completed. The
// devices are stood in for and the test sends their completions.
#include <gtest/gtest.h>

#include <cstring>

#include "applet/sound.h"
#include "support/sound_stand_in.h"
#include "player/saver_fixture.h"

namespace {

using namespace saver_fixture;


class SoundStep : public Sequencer {
protected:
    void SetUp() override
    {
        Sequencer::SetUp();
        waveStandInOpens = 0;
        soundDevice = &waveStandIn;
    }
    void TearDown() override
    {
        Sequencer::TearDown();
        EXPECT_EQ(APPLETPendingSounds(), 0) << "the window's end ended every sound";
        soundDevice = &nullSoundDevice;
    }

    // A sound block with a playable wave of 8-bit samples.
    void AddWave(uint32_t flags)
    {
        BLOCK block;
        CreateBlock(nullptr, nullptr, &block, TAG_SOND, nullptr, 0);
        const SOUNDFORMAT format{1, 1, 8000, 8000, 1, 8};
        // The payload holds the format followed by 800 zeroed sample bytes.
        block.payload = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof format + 800);
        std::memcpy(GlobalLockGuard<uint8_t>(block.payload).get(), &format, sizeof format);
        block.sond.flags = BLOCK_VALID | flags;
        block.sond.kind = TAG_WAVE;
        AppendBlock(list, Set(), &block);
        Unlock();
    }

    void Completion(uintptr_t device)
    {
        // Steps are cleared first so Posted counts only what this completion posted.
        steps.clear();
        SendMessageA(window, MM_WOM_DONE_MESSAGE, device, 0);
        Pump(1);
    }
};

TEST_F(SoundStep, SoundPlaysOnWhileTheShowMovesOn)
{
    AddWave(0);
    AddPicture(Picture(20, 20, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NONE, 0);
    Start();
    EXPECT_EQ(Current(), 2) << "the sound block moved on at once";
    EXPECT_EQ(APPLETSoundPlaying(), 1);
    // The sound's completion stops it but posts no step.
    Completion(0x100);
    EXPECT_EQ(APPLETSoundPlaying(), 0);
    EXPECT_EQ(Current(), 2) << "the end of a sound moves nothing";
}

TEST_F(SoundStep, HeldBlockWaitsForItsSound)
{
    AddWave(SOND_HOLD);
    AddPicture(Picture(20, 20, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NONE, 0);
    Start();
    EXPECT_EQ(Current(), 1) << "held while the sound plays";
    // Two next-block steps are pending from the pass; none is the held block's own.
    EXPECT_EQ(Posted(STEP_NEXTBLOCK), 2) << "only the start's and the HEAD block's steps";
    Completion(0x100);
    // The completion of the held block's sound posts exactly one next-block step.
    EXPECT_EQ(Posted(STEP_NEXTBLOCK), 1);
    Pump();
    EXPECT_EQ(Current(), 2) << "its sound has ended: the show goes on";
}

TEST_F(SoundStep, LateCompletionOfAnEarlierSoundMovesNothing)
{
    AddWave(0);
    AddWave(SOND_HOLD);
    AddPicture(Picture(20, 20, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NONE, 0);
    Start();
    EXPECT_EQ(Current(), 2) << "the second sound replaced the first and holds";
    // The first sound was replaced; its late completion must not release the hold of the second.
    Completion(0x100);
    EXPECT_EQ(Posted(STEP_NEXTBLOCK), 0) << "the first sound's completion: its own sound still plays";
    Completion(0x101);
    EXPECT_EQ(Posted(STEP_NEXTBLOCK), 1);
    // The same completion sent again posts nothing, so the show moves only once.
    Completion(0x101);
    EXPECT_EQ(Posted(STEP_NEXTBLOCK), 0) << "a repeated completion does not move it twice";
}

TEST_F(SoundStep, HeldSoundThatCannotStartMovesOn)
{
    BLOCK block;
    CreateBlock(nullptr, nullptr, &block, TAG_SOND, MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10), 0);
    // A 10-byte zeroed payload is too small to hold the format and samples, so this sound cannot
    // start; the hold is dropped and the show moves on.
    block.payload = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10);
    block.sond.flags = BLOCK_VALID | SOND_HOLD;
    block.sond.kind = TAG_WAVE;
    AppendBlock(list, Set(), &block);
    Unlock();
    AddPicture(Picture(20, 20, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NONE, 0);
    Start();
    EXPECT_EQ(Current(), 2);
}

TEST_F(SoundStep, ClosingTheWindowEndsTheSound)
{
    AddWave(SOND_HOLD);
    Start();
    ASSERT_EQ(APPLETSoundPlaying(), 1);
    // Destroying the window stops the playing sound and leaves none pending.
    DestroyWindow(window);
    EXPECT_EQ(APPLETSoundPlaying(), 0);
    EXPECT_EQ(APPLETPendingSounds(), 0);
}

}  // namespace
