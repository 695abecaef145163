// The playing order of a show that shuffles its pictures: each run of
// pictures is a permutation of itself, every other block keeps its place,
// a pass does not start with the picture the one before ended with, and
// every order of a run turns up.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "show/format.h"
#include "show/order.h"

namespace {

// A generator the test controls: a fixed linear congruential sequence.
uint32_t seed = 1;
uint32_t TestRandom(uint32_t below)
{
    seed = seed * 1103515245u + 12345u;
    return below ? (seed >> 8) % below : 0;
}

class Order : public testing::Test {
protected:
    void SetUp() override { shuffleRandom = TestRandom; }
    void TearDown() override { shuffleRandom = PlayerRandom; }
};

constexpr uint32_t H = TAG_HEAD, I = TAG_IMAG, T = TAG_TEXT, S = TAG_SOND;

TEST_F(Order, RunsArePermutedInPlace)
{
    const std::vector<std::vector<uint32_t>> shows = {
        {H, I, I, I, I, I},
        {H, I, I, T, I, I, I, S, I},
        {H, T, I, S},
        {H, T, S},
        {H, I},
        {H},
    };
    for (const auto& tags : shows) {
        SCOPED_TRACE(testing::Message() << tags.size() << " blocks");
        for (int pass = 0; pass < 50; ++pass) {
            std::vector<int32_t> order(tags.size(), -1);
            ShuffleRuns(tags.data(), static_cast<int32_t>(tags.size()), TAG_IMAG, -1, order.data());
            for (size_t i = 0; i < tags.size(); ++i) {
                if (tags[i] != TAG_IMAG) {
                    EXPECT_EQ(order[i], static_cast<int32_t>(i)) << "a block that is no picture moved";
                    continue;
                }
                // Within the run it belongs to.
                size_t start = i, end = i;
                while (start > 0 && tags[start - 1] == TAG_IMAG)
                    --start;
                while (end < tags.size() && tags[end] == TAG_IMAG)
                    ++end;
                EXPECT_GE(order[i], static_cast<int32_t>(start));
                EXPECT_LT(order[i], static_cast<int32_t>(end));
            }
            std::vector<int32_t> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            for (size_t i = 0; i < sorted.size(); ++i)
                ASSERT_EQ(sorted[i], static_cast<int32_t>(i)) << "every block once";
        }
    }
}

TEST_F(Order, EveryOrderTurnsUpAndThePassDoesNotRepeatItsLastPicture)
{
    const std::vector<uint32_t> tags = {H, I, I, I};
    std::set<std::vector<int32_t>> seen;
    int32_t last = -1;
    for (int pass = 0; pass < 300; ++pass) {
        std::vector<int32_t> order(tags.size());
        ShuffleRuns(tags.data(), 4, TAG_IMAG, last, order.data());
        EXPECT_NE(order[1], last) << "pass " << pass << " starts with the picture the last ended with";
        last = order[3];
        seen.insert(order);
    }
    EXPECT_EQ(seen.size(), 6u) << "all six orders of three pictures";
}

TEST(PlayerRandom, StaysBelowItsBoundAndSpreads)
{
    EXPECT_EQ(PlayerRandom(0), 0u);
    EXPECT_EQ(PlayerRandom(1), 0u);
    int counts[7] = {};
    for (int i = 0; i < 7000; ++i) {
        const uint32_t v = PlayerRandom(7);
        ASSERT_LT(v, 7u);
        ++counts[v];
    }
    for (int c : counts)
        EXPECT_GT(c, 800);
}

}  // namespace
