#include "imaging/warp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Picture {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    PIXELPLANE Plane() const { return PIXELPLANE{pixels.data(), width, width, height}; }
    // The same pixels stored bottom-up, as a DIB keeps them.
    std::vector<uint32_t> upsideDown;
    PIXELPLANE BottomUp()
    {
        upsideDown.assign(pixels.size(), 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                upsideDown[static_cast<size_t>((height - 1 - y) * width + x)] = pixels[static_cast<size_t>(y * width + x)];
        return PIXELPLANE{upsideDown.data() + static_cast<ptrdiff_t>(height - 1) * width, -width, width, height};
    }
};

Picture Noise(int32_t width, int32_t height, uint32_t seed)
{
    std::mt19937 random(seed);
    Picture p{width, height, {}, {}};
    for (int32_t i = 0; i < width * height; ++i)
        p.pixels.push_back(random() & 0x00FFFFFF);
    return p;
}

int Channel(uint32_t pixel, int c) { return static_cast<int>((pixel >> (8 * c)) & 255); }

// Bilinear between pixel centres in doubles, the background outside.
double Reference(const Picture& p, const VIEWRECT& v, uint32_t background, int32_t fw, int32_t fh, int i, int j, int c)
{
    const double u = v.x + (i + 0.5) * v.width / fw - 0.5, w = v.y + (j + 0.5) * v.height / fh - 0.5;
    const double x0 = std::floor(u), y0 = std::floor(w);
    const auto at = [&](double x, double y) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height)
            return static_cast<double>(Channel(background, c));
        return static_cast<double>(Channel(p.pixels[static_cast<size_t>(y * p.width + x)], c));
    };
    const double fx = u - x0, fy = w - y0;
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// Every path the processor allows; one it does not runs the fastest it does.
class WarpView_ : public ::testing::TestWithParam<WarpPath> {
protected:
    void SetUp() override { warpPath = GetParam(); }
    void TearDown() override { warpPath = WARP_FASTEST; }
};

// Views at fractional places, shrinking and growing, inside the picture and
// over its edges: every channel of every frame pixel within one of the
// interpolation worked in doubles. The places are whole 1/256ths, which the
// warp keeps exactly.
TEST_P(WarpView_, MatchesBilinearWithinOne)
{
    Picture picture = Noise(37, 23, 7);
    const uint32_t background = 0x00204060;
    const struct {
        const char* name;
        VIEWRECT view;
        int32_t fw, fh;
    } cases[] = {
        {"a fraction in, shrinking by 1.125", {3.25, 1.5, 27, 13.5}, 24, 12},
        {"at its own scale, a quarter pixel over", {0.25, 0.75, 30, 20}, 30, 20},
        {"growing by 4/3", {5.5, 2.125, 15, 9}, 20, 12},
        {"over every edge", {-2.5, -3.25, 42, 30}, 28, 20},
        {"beside it", {40, 2, 8, 8}, 8, 8},
        {"a frame of one pixel", {10.5, 10.5, 1, 1}, 1, 1},
    };
    for (bool bottomUp : {false, true}) {
        const PIXELPLANE plane = bottomUp ? picture.BottomUp() : picture.Plane();
        for (const auto& c : cases) {
            std::vector<uint32_t> frame(static_cast<size_t>(c.fw * c.fh), 0xFFFFFFFF);
            WarpView(plane, c.view, background, frame.data(), c.fw, c.fh);
            int worst = 0;
            for (int j = 0; j < c.fh; ++j)
                for (int i = 0; i < c.fw; ++i) {
                    const uint32_t got = frame[static_cast<size_t>(j * c.fw + i)];
                    EXPECT_EQ(got >> 24, 0u) << c.name;
                    for (int k = 0; k < 3; ++k) {
                        const double want = Reference(picture, c.view, background, c.fw, c.fh, i, j, k);
                        worst = std::max(worst, static_cast<int>(std::ceil(std::abs(Channel(got, k) - want) - 1e-9)));
                    }
                }
            EXPECT_LE(worst, 1) << c.name << (bottomUp ? ", bottom-up" : "");
        }
    }
}

// A view moved by a fraction of a pixel moves the frame by that fraction:
// over a ramp that rises 8 a pixel, a quarter pixel adds 2 everywhere.
TEST_P(WarpView_, AFractionOfAPixelShowsAsAFraction)
{
    Picture ramp{64, 4, {}, {}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            ramp.pixels.push_back(static_cast<uint32_t>(x * 4) * 0x010101u);
    std::vector<uint32_t> a(40 * 4), b(40 * 4);
    WarpView(ramp.Plane(), VIEWRECT{10, 0, 40, 4}, 0, a.data(), 40, 4);
    WarpView(ramp.Plane(), VIEWRECT{10.5, 0, 40, 4}, 0, b.data(), 40, 4);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(Channel(b[i], 1) - Channel(a[i], 1), 2) << i;
}

// No frame, no view, or a view that is not a number: the frame is left as it
// is; a picture without pixels shows the background.
TEST_P(WarpView_, DegenerateViewsAndPictures)
{
    Picture picture = Noise(8, 8, 1);
    std::vector<uint32_t> frame(16, 0xABCDEF);
    const VIEWRECT none[] = {{0, 0, 0, 8}, {0, 0, 8, -1}, {NAN, 0, 8, 8}, {0, 0, INFINITY, 8}, {-1e300, 0, 8, 8},
                             {0, 0, 8, 1e300}};
    for (const VIEWRECT& v : none) {
        WarpView(picture.Plane(), v, 0, frame.data(), 4, 4);
        for (uint32_t p : frame)
            EXPECT_EQ(p, 0xABCDEFu);
    }
    WarpView(picture.Plane(), VIEWRECT{0, 0, 8, 8}, 0, frame.data(), 0, 4);
    WarpView(PIXELPLANE{nullptr, 0, 8, 8}, VIEWRECT{0, 0, 8, 8}, 0x123456, frame.data(), 4, 4);
    for (uint32_t p : frame)
        EXPECT_EQ(p, 0x123456u);
}

INSTANTIATE_TEST_SUITE_P(Paths, WarpView_, ::testing::Values(WARP_PLAIN, WARP_SSE2, WARP_AVX2),
                         [](const ::testing::TestParamInfo<WarpPath>& info) {
                             return info.param == WARP_PLAIN ? "Plain" : info.param == WARP_SSE2 ? "Sse2" : "Avx2";
                         });

// The paths make the very same frames, whatever the view.
TEST(WarpView, EveryPathAgrees)
{
    Picture picture = Noise(101, 67, 3);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(-10, 90), size(5, 120);
    for (int n = 0; n < 50; ++n) {
        const VIEWRECT view{place(random), place(random) * 0.6, size(random), size(random)};
        const int32_t fw = 1 + static_cast<int32_t>(random() % 90), fh = 1 + static_cast<int32_t>(random() % 50);
        std::vector<uint32_t> plain(static_cast<size_t>(fw * fh));
        warpPath = WARP_PLAIN;
        WarpView(picture.Plane(), view, 0x00808080, plain.data(), fw, fh);
        for (const WarpPath path : {WARP_SSE2, WARP_AVX2}) {
            std::vector<uint32_t> wide(plain.size());
            warpPath = path;
            WarpView(picture.Plane(), view, 0x00808080, wide.data(), fw, fh);
            ASSERT_EQ(wide, plain) << "path " << path << ", view " << view.x << "," << view.y << " " << view.width << "x" << view.height
                                   << " on " << fw << "x" << fh;
        }
        warpPath = WARP_FASTEST;
    }
}

}  // namespace
