// Pictures scaled to the screen: the fitted size, and the resampler's
// quality: a flat colour stays exact at any scale, shrinking averages the
// pixels it covers (fine stripes turn grey, never black or white),
// growing interpolates between pixel centres, palette pictures come through
// their colour table, and the limits hold.
#include <gtest/gtest.h>

#include <cstdlib>

#include "imaging/dib.h"
#include "imaging/palette.h"
#include "imaging/resample.h"
#include "platform/limits.h"
#include "show/compress.h"
#include "support/test_dib.h"

namespace {

TEST(FittedSize, OnThreeScreens)
{
    const struct {
        int w, h, screenW, screenH;
        bool fill;
        int fittedW, fittedH;
    } cases[] = {
        {4000, 3000, 1024, 768, false, 1024, 768},
        {4000, 3000, 1920, 1080, false, 1440, 1080},
        {4000, 3000, 3840, 2160, false, 2880, 2160},
        {4000, 3000, 1920, 1080, true, 1920, 1440},
        {3000, 4000, 1920, 1080, false, 810, 1080},
        {3000, 4000, 1024, 768, true, 1024, 1365},
        {1920, 1080, 1024, 768, false, 1024, 576},
        {800, 600, 3840, 2160, false, 2880, 2160},
        {1, 10000, 1920, 1080, false, 1, 1080},
        {10000, 1, 1920, 1080, false, 1920, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " on " << c.screenW << "x" << c.screenH
                                        << (c.fill ? " fill" : " fit"));
        int w = 0, h = 0;
        FittedSize(c.w, c.h, c.screenW, c.screenH, c.fill, &w, &h);
        EXPECT_EQ(w, c.fittedW);
        EXPECT_EQ(h, c.fittedH);
    }
}

// The largest difference of any channel between two 24-bit pictures of one
// size, or 256 when their sizes differ.
int Difference(const TestDib& a, const TestDib& b)
{
    if (a.header->biWidth != b.header->biWidth || a.header->biHeight != b.header->biHeight)
        return 256;
    int most = 0;
    for (int y = 0; y < a.header->biHeight; ++y)
        for (int x = 0; x < a.header->biWidth; ++x)
            for (int shift = 0; shift < 24; shift += 8)
                most = std::max(most, static_cast<int>(std::labs(((a.Pixel(x, y) >> shift) & 255) -
                                                                 ((b.Pixel(x, y) >> shift) & 255))));
    return most;
}

TEST(Resample, FlatColourStaysExactAtAnyScale)
{
    TestDib flat(PaintDib(37, 23, nullptr, 24, [](int, int) { return RGB(200, 17, 99); }));
    for (const auto& [w, h] : {std::pair{37, 23}, {10, 7}, {1, 1}, {100, 3}, {111, 69}, {38, 24}, {13, 40}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        TestDib scaled(ResampleDib(flat.mem, w, h));
        ASSERT_NE(scaled.header, nullptr);
        EXPECT_EQ(scaled.header->biWidth, w);
        EXPECT_EQ(scaled.header->biHeight, h);
        EXPECT_EQ(scaled.header->biBitCount, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(scaled.Pixel(x, y), static_cast<long>(RGB(200, 17, 99))) << x << "," << y;
    }
}

TEST(Resample, TheSameSizeIsACopy)
{
    TestDib picture(PaintDib(29, 11, nullptr, 24, [](int x, int y) { return RGB(x * 8, y * 20, (x ^ y) * 5); }));
    TestDib same(ResampleDib(picture.mem, 29, 11));
    ASSERT_NE(same.header, nullptr);
    EXPECT_EQ(Difference(picture, same), 0);
}

// Pictures that move are drawn from 32-bit pixels: the same colours as the
// 24-bit result, each pixel's fourth byte 0.
TEST(Resample, ThirtyTwoBitsGiveTheSameColours)
{
    TestDib picture(PaintDib(41, 17, nullptr, 24, [](int x, int y) { return RGB(x * 6, y * 15, (x * y) & 255); }));
    for (const auto& size : {std::pair{41, 17}, std::pair{30, 12}, std::pair{57, 31}}) {
        TestDib three(ResampleDib(picture.mem, size.first, size.second));
        TestDib four(ResampleDib(picture.mem, size.first, size.second, 32));
        ASSERT_NE(four.header, nullptr);
        ASSERT_EQ(four.header->biBitCount, 32);
        ASSERT_TRUE(DibIsValid(four.mem));
        const auto* rows = reinterpret_cast<const uint32_t*>(DibPixels(four.header));
        for (int y = 0; y < size.second; ++y)
            for (int x = 0; x < size.first; ++x) {
                const uint32_t p = rows[static_cast<size_t>((size.second - 1 - y) * size.first + x)];
                const long c = three.Pixel(x, y);
                ASSERT_EQ(p, static_cast<uint32_t>(((c & 255) << 16) | (c & 0xFF00) | ((c >> 16) & 255)))
                    << x << "," << y << " of " << size.first << "x" << size.second;
            }
    }
    EXPECT_EQ(ResampleDib(picture.mem, 10, 10, 16), nullptr);
}

TEST(Resample, ShrinkingAveragesWhatItCovers)
{
    // One-pixel black and white stripes, across and down: every output pixel
    // covers as much black as white, also at scales that are not whole
    // numbers (nearest pixels or two-pixel interpolation would give black,
    // white or anything between).
    for (const bool across : {true, false}) {
        TestDib stripes(PaintDib(120, 90, nullptr, 24, [across](int x, int y) {
            return ((across ? x : y) & 1) ? RGB(255, 255, 255) : 0;
        }));
        for (const auto& [w, h] : {std::pair{60, 45}, {30, 18}, {7, 5}, {17, 13}}) {
            SCOPED_TRACE(testing::Message() << (across ? "across " : "down ") << w << "x" << h);
            TestDib grey(ResampleDib(stripes.mem, w, h));
            ASSERT_NE(grey.header, nullptr);
            // An output pixel covers `scale` stripes: at most half a stripe
            // more of one colour than of the other.
            const double scale = across ? 120.0 / w : 90.0 / h;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_NEAR(grey.Pixel(x, y) & 255, 127.5, 127.5 / scale + 1) << x << "," << y;
        }
    }
    // A block of 3 x 3 sources averages exactly.
    TestDib ramp(PaintDib(9, 3, nullptr, 24, [](int x, int) { return RGB(x * 30, 0, 0); }));
    TestDib third(ResampleDib(ramp.mem, 3, 1));
    ASSERT_NE(third.header, nullptr);
    EXPECT_EQ(third.Pixel(0, 0) & 255, 30);   // (0 + 30 + 60) / 3
    EXPECT_EQ(third.Pixel(1, 0) & 255, 120);
    EXPECT_EQ(third.Pixel(2, 0) & 255, 210);
}

TEST(Resample, GrowingInterpolatesBetweenCentres)
{
    TestDib two(PaintDib(2, 1, nullptr, 24, [](int x, int) { return x ? RGB(200, 200, 200) : RGB(0, 0, 0); }));
    TestDib eight(ResampleDib(two.mem, 8, 1));
    ASSERT_NE(eight.header, nullptr);
    // Output centres at 1/16, 3/16 ... of the way: the outer two on each side
    // keep the edge pixel, the middle ones step evenly between.
    const long expected[8] = {0, 0, 25, 75, 125, 175, 200, 200};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(eight.Pixel(x, 0) & 255, expected[x]) << x;
    // Growing and shrinking back comes near the original.
    TestDib picture(PaintDib(40, 30, nullptr, 24, [](int x, int y) { return RGB(x * 6, y * 8, 100); }));
    TestDib grown(ResampleDib(picture.mem, 100, 75));
    ASSERT_NE(grown.header, nullptr);
    TestDib back(ResampleDib(grown.mem, 40, 30));
    ASSERT_NE(back.header, nullptr);
    EXPECT_LE(Difference(picture, back), 4);
}

TEST(Resample, PalettePicturesComeThroughTheirColours)
{
    uint8_t palette[PALETTE_BYTES];
    GetDefaultPalette(palette, nullptr, PALETTE_STANDARD);
    for (const int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        TestDib indexed(PaintDib(16, 8, palette, bits, [](int x, int) { return x < 8 ? 0 : 1; }));
        TestDib colours(ResampleDib(indexed.mem, 4, 2));
        ASSERT_NE(colours.header, nullptr);
        EXPECT_EQ(colours.header->biBitCount, 24);
        EXPECT_EQ(colours.Pixel(0, 0), static_cast<long>(RGB(palette[0], palette[1], palette[2])));
        EXPECT_EQ(colours.Pixel(3, 1), static_cast<long>(RGB(palette[3], palette[4], palette[5])));
    }
}

TEST(Resample, WhatItRefuses)
{
    TestDib picture(PaintDib(10, 10, nullptr, 24, [](int, int) { return 0; }));
    EXPECT_EQ(ResampleDib(picture.mem, 0, 10), nullptr);
    EXPECT_EQ(ResampleDib(picture.mem, 10, -1), nullptr);
    EXPECT_EQ(ResampleDib(nullptr, 10, 10), nullptr);
    // The result against the inflate limit: rows of 12 bytes.
    inflateLimit = 40 + 12 * 100;
    TestDib atLimit(ResampleDib(picture.mem, 4, 100));
    EXPECT_NE(atLimit.header, nullptr) << "at the limit";
    EXPECT_EQ(ResampleDib(picture.mem, 4, 101), nullptr) << "one row past";
    inflateLimit = MAX_INFLATED_SIZE;
    // Memory running out on the way.
    for (long n = 0; n < 8; ++n) {
        FailAllocation(n);
        TestDib scaled(ResampleDib(picture.mem, 5, 5));
        FailAllocation(-1);
        if (scaled.header) {
            EXPECT_EQ(scaled.Pixel(2, 2), 0);
        }
    }
}

}  // namespace
