#include "imaging/blend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255); }

// The weight's share of each channel, rounded to the nearest: none at 0,
// all at 256, the average within one half way, whatever the channels.
TEST(BlendPixels, EachChannelTakesTheWeightsShare)
{
    const uint32_t from[] = {0x00000000, 0x00FFFFFF, 0x00123456, 0x00FF00FF, 0x0000FF00, 0x00808080};
    const uint32_t to[] = {0x00FFFFFF, 0x00000000, 0x00ABCDEF, 0x0000FF00, 0x00FF00FF, 0x00818181};
    constexpr size_t N = sizeof from / sizeof from[0];
    const struct {
        const char* name;
        uint32_t weight;
        int tolerance;
    } cases[] = {{"none", 0, 0}, {"a quarter", 64, 1}, {"half way", 128, 1}, {"nearly all", 255, 1}, {"all", 256, 0}};
    for (const auto& c : cases) {
        uint32_t out[N];
        BlendPixels(from, to, out, N, c.weight);
        for (size_t i = 0; i < N; ++i)
            for (int shift = 0; shift < 24; shift += 8) {
                const double want = (Channel(from[i], shift) * (256.0 - c.weight) + Channel(to[i], shift) * c.weight) / 256;
                EXPECT_LE(std::abs(Channel(out[i], shift) - want), c.tolerance + 0.5)
                    << c.name << ", pixel " << i << ", shift " << shift;
            }
    }
    // In place, over the source.
    uint32_t same[N];
    for (size_t i = 0; i < N; ++i)
        same[i] = from[i];
    BlendPixels(same, to, same, N, 256);
    for (size_t i = 0; i < N; ++i)
        EXPECT_EQ(same[i], to[i]);
}

}  // namespace

#include "imaging/reveal.h"

namespace {

// A slice of moments writes exactly the pixels whose moments lie in it,
// from the source or of the colour, at any length of row and any place of
// the slice, the last wrapping none.
TEST(RevealPixels, WritesTheSliceOfMomentsAlone)
{
    constexpr size_t N = 37;   // two groups of sixteen and some
    uint8_t moments[N];
    uint32_t source[N];
    for (size_t i = 0; i < N; ++i) {
        moments[i] = static_cast<uint8_t>(i * 7 + 250);   // wraps past 255
        source[i] = 0x00100000u + static_cast<uint32_t>(i);
    }
    const struct {
        uint32_t from, span;
        bool fromSource;
    } cases[] = {{0, 1, true}, {0, 256, true}, {250, 6, true}, {100, 50, false}, {255, 1, false}, {3, 0, true}};
    for (const auto& c : cases) {
        uint32_t out[N];
        for (uint32_t& p : out)
            p = 0xAAAAAAAAu;
        RevealPixels(moments, c.from, c.span, c.fromSource ? source : nullptr, 0x00ABCDEFu, out, N);
        for (size_t i = 0; i < N; ++i) {
            const bool in = moments[i] >= c.from && moments[i] < c.from + c.span;
            const uint32_t want = !in ? 0xAAAAAAAAu : c.fromSource ? source[i] : 0x00ABCDEFu;
            EXPECT_EQ(out[i], want) << "from " << c.from << " span " << c.span << " pixel " << i;
        }
    }
}

}  // namespace
