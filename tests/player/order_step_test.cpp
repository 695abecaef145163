// A show that shuffles its pictures, played: every pass shows each picture
// of a run once, in a new order, other blocks where they stand, and the
// picture a block shows (read ahead or at its start) is its own.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "player/loaded_show.h"
#include "show/order.h"

namespace {

using namespace saver_fixture;

uint32_t seed = 7;
uint32_t TestRandom(uint32_t below)
{
    seed = seed * 1103515245u + 12345u;
    return below ? (seed >> 8) % below : 0;
}

COLORREF Colour(int n) { return RGB(40 * n + 20, 255 - 30 * n, 60); }

class ShuffledShow : public LoadedShow {
protected:
    void SetUp() override
    {
        LoadedShow::SetUp();
        shuffleRandom = TestRandom;
    }
    void TearDown() override
    {
        LoadedShow::TearDown();
        shuffleRandom = PlayerRandom;
    }
};

TEST_F(ShuffledShow, EachPassPlaysEveryPictureOnceInANewOrder)
{
    // Blocks 0 to 3 pictures, 4 a sound, 5 and 6 pictures; each picture a
    // colour of its own, with a wait so that the next one is read ahead.
    for (int n = 0; n < 7; ++n) {
        if (n == 4)
            ShowWriteSound(&writer, SoundHeader(), ShowBytes(20, 0));
        else
            ShowWriteImage(&writer, Quick(n % 2), Bytes(Picture(40, 30, Colour(n))), true);
    }
    HeadFlags(HEAD_SHUFFLE);
    Load();
    Start();
    // The pictures each pass shows (the sound passes within a tick), and
    // the order the pass played in.
    std::vector<std::vector<int>> passes;
    std::vector<std::vector<int32_t>> orders;
    int lastCurrent = 1000, readAheads = 0;
    for (int guard = 0; guard < 5000 && passes.size() < 5; ++guard) {
        const int current = Current();
        if (current != lastCurrent) {
            if (current < lastCurrent) {
                passes.emplace_back();
                const BLOCKSET* set = Set();
                const PLAYSTATE* play = Play();
                ASSERT_NE(play->playOrder, nullptr);
                orders.emplace_back(play->playOrder, play->playOrder + set->blockCount);
                Unlock();
            }
            lastCurrent = current;
            const BLOCK block = Play()->block;
            passes.back().push_back(block.number);
            Tick(TIMER_CELL);
            Tick(TIMER_CELL);
            EXPECT_EQ(Pixel(width / 2, height / 2), Colour(block.number)) << "block " << block.number;
        }
        if (Status().phase == PHASE_WAIT) {
            // What the wait reads ahead is the block that plays next.
            const BLOCKSET* set = Set();
            const PLAYSTATE* play = Play();
            const int32_t position = play->current + 1 < set->blockCount ? play->current + 1 : set->blockCount + 1;
            const int32_t next = play->playOrder[position];
            const bool reading = play->readAhead || play->readyPayload;
            const int32_t readying = play->readyIndex;
            Unlock();
            if (reading) {
                EXPECT_EQ(readying, next) << "read ahead for another block than the one that comes next";
                ++readAheads;
            }
            Tick(TIMER_SECOND);
        }
        Tick(TIMER_CELL);
    }
    EXPECT_GT(readAheads, 0);
    passes.pop_back();   // the pass the loop stopped in
    ASSERT_GE(passes.size(), 3u);
    for (size_t p = 0; p < passes.size(); ++p) {
        const std::vector<int>& pass = passes[p];
        SCOPED_TRACE(testing::Message() << "pass " << p);
        ASSERT_EQ(pass.size(), 6u);
        EXPECT_EQ(std::set<int>(pass.begin(), pass.begin() + 4), (std::set<int>{0, 1, 2, 3}));
        EXPECT_EQ(std::set<int>(pass.begin() + 4, pass.end()), (std::set<int>{5, 6}));
        EXPECT_EQ(orders[p][0], 0) << "the HEAD block first";
        EXPECT_EQ(orders[p][5], 5) << "the sound keeps its place";
        if (p > 0) {
            EXPECT_NE(pass[0], passes[p - 1][5]) << "starts with the picture the last pass ended with";
        }
    }
    EXPECT_GT(std::set<std::vector<int>>(passes.begin(), passes.end()).size(), 1u) << "every pass in the same order";
}

TEST_F(ShuffledShow, WithoutTheFlagTheShowPlaysInOrder)
{
    for (int n = 0; n < 4; ++n)
        ShowWriteImage(&writer, Quick(), Bytes(Picture(40, 30, Colour(n))), true);
    Load();
    Start();
    std::vector<int> played;
    int lastCurrent = -1;
    for (int guard = 0; guard < 2000 && played.size() < 8; ++guard) {
        if (Current() != lastCurrent) {
            lastCurrent = Current();
            if (lastCurrent > 0)
                played.push_back(lastCurrent);
        }
        Tick(TIMER_CELL);
    }
    EXPECT_EQ(played, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
}

}  // namespace
