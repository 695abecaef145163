// The map of where pixels come from against the steps it follows, done
// pixel by pixel on a small raster: random copies along the map's axis,
// puts from a picture and fills, every one also reaching past the map's
// edges, give the same raster both ways; and the map stays a few runs for
// the steps the line effects take.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "effects/bands.h"

namespace {

// A raster of the picture coordinates [-4, 36) x [-4, 28): each pixel a
// code: the screen's own value, a picture pixel, or the background.
constexpr int X0 = -4, X1 = 36, Y0 = -4, Y1 = 28;
constexpr int WIDTH = X1 - X0, HEIGHT = Y1 - Y0;
constexpr int BACKGROUND = -1;

int ScreenPixel(int x, int y) { return 100000 + (y - Y0) * 1000 + (x - X0); }
int PicturePixel(int x, int y) { return 500000 + y * 1000 + x; }

struct Raster {
    std::vector<int> p = std::vector<int>(WIDTH * HEIGHT);
    Raster()
    {
        for (int y = Y0; y < Y1; ++y)
            for (int x = X0; x < X1; ++x)
                at(x, y) = ScreenPixel(x, y);
    }
    int& at(int x, int y) { return p[static_cast<size_t>((y - Y0) * WIDTH + (x - X0))]; }
    bool inside(int x, int y) const { return x >= X0 && x < X1 && y >= Y0 && y < Y1; }
    void Copy(int x, int y, int w, int h, int toX, int toY)
    {
        const Raster before = *this;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (inside(toX + i, toY + j) && inside(x + i, y + j))
                    at(toX + i, toY + j) = const_cast<Raster&>(before).at(x + i, y + j);
    }
    void Put(int x, int y, int w, int h, int toX, int toY)
    {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (inside(toX + i, toY + j))
                    at(toX + i, toY + j) = PicturePixel(x + i, y + j);
    }
    void Fill(int l, int t, int r, int b)
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                if (inside(x, y))
                    at(x, y) = BACKGROUND;
    }
};

// The raster the map describes.
Raster Drawn(const BANDS& bands)
{
    Raster r;
    const Raster screen;
    for (const BANDPIECE& piece : bands.Render())
        for (int j = 0; j < piece.h; ++j)
            for (int i = 0; i < piece.w; ++i) {
                const int x = piece.x + i, y = piece.y + j;
                if (!r.inside(x, y))
                    continue;
                const int sx = piece.sourceX + i, sy = piece.sourceY + j;
                r.at(x, y) = piece.source == BAND_BACKGROUND ? BACKGROUND
                             : piece.source == BAND_PICTURE  ? PicturePixel(sx, sy)
                                                              : const_cast<Raster&>(screen).at(sx, sy);
            }
    return r;
}

int Random(int low, int high) { return low + std::rand() % (high - low + 1); }

TEST(Bands, FollowStepsDonePixelByPixel)
{
    std::srand(3);
    for (const bool vertical : {false, true}) {
        for (int trial = 0; trial < 60; ++trial) {
            SCOPED_TRACE(testing::Message() << (vertical ? "vertical" : "horizontal") << " trial " << trial);
            // The map covers the raster; ops reach a little past it too.
            BANDS bands(vertical, vertical ? Y0 : X0, vertical ? Y1 : X1, vertical ? X0 : Y0, vertical ? X1 : Y1);
            Raster reference;
            for (int step = 0; step < 40; ++step) {
                const int kind = Random(0, 2);
                const int x = Random(X0 - 2, X1), y = Random(Y0 - 2, Y1), w = Random(0, 20), h = Random(0, 14);
                if (kind == 0) {
                    const int shift = Random(-3, 3);
                    const int toX = vertical ? x : x + shift, toY = vertical ? y + shift : y;
                    ASSERT_TRUE(bands.Copy(x, y, w, h, toX, toY));
                    reference.Copy(x, y, w, h, toX, toY);
                } else if (kind == 1) {
                    const int px = Random(0, 30), py = Random(0, 20);
                    bands.Put(px, py, w, h, x, y);
                    reference.Put(px, py, w, h, x, y);
                } else {
                    bands.Fill(x, y, x + w, y + h);
                    reference.Fill(x, y, x + w, y + h);
                }
                ASSERT_EQ(Drawn(bands).p, reference.p) << "after step " << step << " (kind " << kind << ")";
            }
        }
    }
}

TEST(Bands, RefusesACopyAcrossItsAxis)
{
    BANDS across(false, 0, 10, 0, 10);
    EXPECT_FALSE(across.Copy(0, 0, 5, 5, 0, 1));
    BANDS down(true, 0, 10, 0, 10);
    EXPECT_FALSE(down.Copy(0, 0, 5, 5, 1, 0));
}

// A wipe of a wide picture: a few runs whatever its width.
TEST(Bands, AWipeStaysAFewRuns)
{
    const int W = 3840, H = 2160;
    BANDS bands(false, -2, W + 18, -2, H + 10);
    for (int n = 0; n < W; ++n) {
        bands.Copy(W - n, 0, n, H, W - n - 1, 0);
        bands.Put(n, 0, 1, H, W - 1, 0);
    }
    EXPECT_LT(bands.RunCount(), 12u);
}

}  // namespace
