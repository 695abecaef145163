#include "imaging/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The random seam: a seeded generator a test can start again.
std::mt19937 generator;
uint32_t TestRandom(uint32_t below) { return below ? static_cast<uint32_t>(generator() % below) : 0; }

constexpr double EPS = 1e-6;

bool Within(const VIEWRECT& v, double width, double height)
{
    return v.x >= -EPS && v.y >= -EPS && v.x + v.width <= width + EPS && v.y + v.height <= height + EPS;
}

// The shape decides the path, at each threshold and just short of it.
TEST(MotionKindOf, TheShapeBesideTheScreensDecides)
{
    const struct {
        int32_t w, h, W, H;
        MotionKind kind;
    } cases[] = {
        {6000, 1500, 1920, 1080, MOTION_PANORAMA},
        {4000, 3000, 1920, 1080, MOTION_FILLS},     // 4:3 on 16:9
        {1920, 1080, 1920, 1080, MOTION_FILLS},
        {3000, 2000, 1920, 1080, MOTION_FILLS},     // 3:2
        {2000, 3000, 1920, 1080, MOTION_FITTED},    // a portrait photograph
        {1000, 1000, 1920, 1080, MOTION_FITTED},
        {1400, 1000, 1000, 1000, MOTION_PANORAMA},  // exactly MOTION_WIDE wider
        {1399, 1000, 1000, 1000, MOTION_FILLS},
        {1000, 1400, 1000, 1000, MOTION_FITTED},    // exactly MOTION_TALL taller
        {1000, 1399, 1000, 1000, MOTION_FILLS},
        {1600, 900, 720, 1280, MOTION_PANORAMA},    // a landscape picture on a portrait screen
        {0, 0, 0, 0, MOTION_FILLS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MotionKindOf(c.w, c.h, c.W, c.H), c.kind) << c.w << "x" << c.h << " on " << c.W << "x" << c.H;
}

// The size a picture is made ready at: a panorama the screen's height, a
// tall picture fitted, any other covering the screen at the deepest zoom.
TEST(MotionSize, DrawsAtItsOwnScaleOrSmaller)
{
    int32_t w = 0, h = 0;
    MotionSize(6000, 1500, 1920, 1080, &w, &h);
    EXPECT_EQ(h, 1080);
    EXPECT_EQ(w, 4320);
    MotionSize(2000, 3000, 1920, 1080, &w, &h);
    EXPECT_EQ(h, 1080);
    EXPECT_EQ(w, 720);
    MotionSize(4000, 3000, 1920, 1080, &w, &h);
    EXPECT_EQ(w, std::lround(1920 * (1 + MOTION_ZOOM_MOST)));
    EXPECT_GE(h, std::lround(1080 * (1 + MOTION_ZOOM_MOST)));
    MotionSize(0, -5, 0, 0, &w, &h);
    EXPECT_GE(w, 1);
    EXPECT_GE(h, 1);
}

// Where a picture fills the screen, every view of every path, all along it,
// lies within the picture, has the screen's shape and a scale within the
// zoom's bounds.
TEST(PlanMotion, FillingPathsStayWithinThePicture)
{
    const struct {
        int32_t w, h, W, H;
    } cases[] = {{2208, 1242, 1920, 1080}, {2944, 2208, 1920, 1080}, {1000, 1000, 1000, 1000}, {300, 500, 400, 500}};
    for (const auto& c : cases)
        for (uint32_t seed = 0; seed < 200; ++seed) {
            generator.seed(seed);
            MOTIONPATH path = PlanMotion(c.w, c.h, c.W, c.H, TestRandom);
            ASSERT_EQ(path.kind, MOTION_FILLS);
            TimeMotion(&path, 1000, 5000, 1000);
            const double covering = std::max(double(c.W) / c.w, double(c.H) / c.h);
            for (uint32_t t = 0; t <= 8000; t += 250) {
                const VIEWRECT v = MotionView(path, t);
                ASSERT_TRUE(Within(v, c.w, c.h)) << "seed " << seed << " at " << t << " ms: " << v.x << "," << v.y
                                                 << " " << v.width << "x" << v.height;
                EXPECT_NEAR(v.width / v.height, double(c.W) / c.H, 1e-9);
                const double zoom = c.W / v.width / covering;
                EXPECT_GE(zoom, 1 - EPS);
                EXPECT_LE(zoom, 1 + MOTION_ZOOM_MOST + EPS);
            }
            const double zoomed = std::abs(path.from.width / path.to.width - 1);
            EXPECT_GE(std::max(zoomed, std::abs(path.to.width / path.from.width - 1)), MOTION_ZOOM_LEAST - EPS);
        }
}

// A panorama at the screen's height: its left end at the start of its stay,
// its right end at the end, standing still while it comes and goes.
TEST(PlanMotion, APanoramaTravelsEndToEndOverItsStay)
{
    generator.seed(5);
    MOTIONPATH path = PlanMotion(4320, 1080, 1920, 1080, TestRandom);
    ASSERT_EQ(path.kind, MOTION_PANORAMA);
    TimeMotion(&path, 1500, 10000, 1500);
    for (uint32_t t : {0u, 1000u, 1500u}) {
        const VIEWRECT v = MotionView(path, t);
        EXPECT_NEAR(v.x, 0, EPS) << t;
        EXPECT_NEAR(v.y, 0, EPS);
        EXPECT_NEAR(v.width, 1920, EPS);
        EXPECT_NEAR(v.height, 1080, EPS);
    }
    EXPECT_NEAR(MotionView(path, 6500).x, 1200, EPS);
    for (uint32_t t : {11500u, 12000u, 20000u})
        EXPECT_NEAR(MotionView(path, t).x + 1920, 4320, EPS) << t;
}

// A tall picture is never cut: every view holds the whole picture, centred.
TEST(PlanMotion, ATallPictureIsNeverCropped)
{
    for (uint32_t seed = 0; seed < 100; ++seed) {
        generator.seed(seed);
        MOTIONPATH path = PlanMotion(720, 1080, 1920, 1080, TestRandom);
        ASSERT_EQ(path.kind, MOTION_FITTED);
        TimeMotion(&path, 1000, 5000, 1000);
        for (uint32_t t = 0; t <= 7000; t += 500) {
            const VIEWRECT v = MotionView(path, t);
            EXPECT_LE(v.x, EPS);
            EXPECT_LE(v.y, EPS);
            EXPECT_GE(v.x + v.width, 720 - EPS);
            EXPECT_GE(v.y + v.height, 1080 - EPS);
            EXPECT_NEAR(v.x + v.width / 2, 360, EPS);
            EXPECT_NEAR(v.y + v.height / 2, 540, EPS);
        }
        EXPECT_NE(path.from.width, path.to.width);
    }
}

// Two starts of the same picture take different paths.
TEST(PlanMotion, EachStartTakesANewPath)
{
    generator.seed(1);
    const MOTIONPATH a = PlanMotion(2208, 1242, 1920, 1080, TestRandom);
    const MOTIONPATH b = PlanMotion(2208, 1242, 1920, 1080, TestRandom);
    EXPECT_TRUE(a.from.x != b.from.x || a.from.y != b.from.y || a.to.x != b.to.x || a.from.width != b.from.width);
}

// Linear in time between the path's ends; its clock starts at the first
// frame drawn.
TEST(MotionView, LinearInTimeFromTheFirstFrame)
{
    MOTIONPATH path{};
    path.from = VIEWRECT{0, 0, 100, 50};
    path.to = VIEWRECT{20, 10, 80, 40};
    TimeMotion(&path, 0, 1000, 0);
    const VIEWRECT half = MotionView(path, 500);
    EXPECT_DOUBLE_EQ(half.x, 10);
    EXPECT_DOUBLE_EQ(half.width, 90);
    path.endMs = path.beginMs;
    EXPECT_DOUBLE_EQ(MotionView(path, 0).x, 0);
    EXPECT_DOUBLE_EQ(MotionView(path, 1).x, 20);

    MOTION motion{};
    EXPECT_EQ(MotionElapsed(&motion, 0xFFFFFF00u), 0u);
    EXPECT_EQ(MotionElapsed(&motion, 0x00000100u), 0x200u);   // across the clock's wrap
}

// The overlay lies over the frame where its rectangle says, clipped to it.
TEST(DrawMotion, TheOverlayLiesOverEveryFrame)
{
    std::vector<uint32_t> pixels(16 * 16, 0x00000000);
    const uint32_t white = 0xFFFFFFFF, half = 0x80404040;
    const uint32_t overlay[] = {white, half, 0, white, white, white};
    MOTION motion{};
    motion.picture = PIXELPLANE{pixels.data(), 16, 16, 16};
    motion.path.from = motion.path.to = VIEWRECT{0, 0, 16, 16};
    motion.overlay = overlay;
    motion.overlayRect = RECT{6, 14, 9, 16};   // its second row hangs below the frame of 15
    std::vector<uint32_t> frame(16 * 15);
    DrawMotion(motion, 0, frame.data(), 16, 15);
    EXPECT_EQ(frame[14 * 16 + 6], 0x00FFFFFFu);
    EXPECT_EQ(frame[14 * 16 + 7], 0x00404040u);
    EXPECT_EQ(frame[14 * 16 + 8], 0x00000000u);
    EXPECT_EQ(frame[13 * 16 + 6], 0x00000000u);
}

}  // namespace
