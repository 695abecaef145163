// What the Windows build's decoders put pixels through, tested on every
// platform: the eight EXIF orientations, transparency over a background,
// rows cut out of a DIB, GIF frames composed by their disposal, EXIF dates.
#include <gtest/gtest.h>

#include <cstring>

#include "decode/pixels.h"
#include "imaging/dib.h"
#include "platform/guards.h"

namespace {

// A 3 x 2 picture whose pixel (x, y) has blue x and green y: 4 bytes a pixel.
std::vector<uint8_t> Coded()
{
    std::vector<uint8_t> bgra;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bgra.insert(bgra.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255});
    return bgra;
}

// "x,y" of the stored pixel at each place of the upright picture, row by row.
std::string Places(const PIXELS& p)
{
    std::string out;
    for (size_t i = 0; i + 3 < p.bytes.size(); i += 4)
        out += std::to_string(p.bytes[i]) + std::to_string(p.bytes[i + 1]) + " ";
    return out;
}

TEST(Pixels, OrientationsTurnThePictureUpright)
{
    const struct {
        int orientation, width, height;
        const char* places;
    } cases[] = {
        {1, 3, 2, "00 10 20 01 11 21 "},
        {2, 3, 2, "20 10 00 21 11 01 "},   // mirrored
        {3, 3, 2, "21 11 01 20 10 00 "},   // turned round
        {4, 3, 2, "01 11 21 00 10 20 "},   // upside down
        {5, 2, 3, "00 01 10 11 20 21 "},   // transposed
        {6, 2, 3, "01 00 11 10 21 20 "},   // a quarter round clockwise
        {7, 2, 3, "21 20 11 10 01 00 "},   // transverse
        {8, 2, 3, "20 21 10 11 00 01 "},   // a quarter round anticlockwise
        {0, 3, 2, "00 10 20 01 11 21 "},   // none: as stored
        {9, 3, 2, "00 10 20 01 11 21 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const PIXELS upright = OrientBgra(Coded(), 3, 2, c.orientation);
        EXPECT_EQ(upright.width, c.width);
        EXPECT_EQ(upright.height, c.height);
        EXPECT_EQ(Places(upright), c.places);
    }
}

TEST(Pixels, TransparencyOverTheBackgroundThenCut)
{
    // Opaque red, half-transparent white, transparent green; then a row of
    // three opaque blues.
    PIXELS bgra{3, 2, {0, 0, 255, 255, 255, 255, 255, 128, 0, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}};
    const COLORREF background = RGB(16, 32, 64);
    GlobalBlockGuard dib(CreateDib(3, 2, nullptr, 24));
    GlobalLockGuard<BITMAPINFOHEADER> header(dib.get());
    FlattenBgra(bgra, background, DibPixels(header.get()), static_cast<size_t>(DibStride(3, 24)));
    const PIXELS all = CropDibRows(header.get(), RECT{0, 0, 3, 2});
    const std::vector<uint8_t> want = {255, 0, 0, 136, 144, 160, 16, 32, 64, 0, 0, 255, 0, 0, 255, 0, 0, 255};
    EXPECT_EQ(all.bytes, want);
    const PIXELS cut = CropDibRows(header.get(), RECT{1, 1, 3, 2});
    EXPECT_EQ(cut.width, 2);
    EXPECT_EQ(cut.height, 1);
    EXPECT_EQ(cut.bytes, (std::vector<uint8_t>{0, 0, 255, 0, 0, 255}));
    // A rectangle past the picture is cut to it.
    EXPECT_EQ(CropDibRows(header.get(), RECT{2, 0, 9, 9}).width, 1);
}

// A frame of w x h in one colour (BGRA), with a transparent first pixel.
GIFFRAME Frame(int left, int top, int w, int h, uint8_t blue, int disposal)
{
    GIFFRAME f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    f.disposal = disposal;
    f.delayMs = 100;
    for (int i = 0; i < w * h; ++i)
        f.bgra.insert(f.bgra.end(), {blue, 0, 0, static_cast<uint8_t>(i == 0 ? 0 : 255)});
    return f;
}

// The blue level of each pixel of a page, row by row.
std::string Page(const ANIMATEDPIXELS& a, int page)
{
    std::string out;
    const size_t size = static_cast<size_t>(a.width) * static_cast<size_t>(a.pageHeight) * 4;
    for (size_t i = 0; i < size; i += 4)
        out += std::to_string(a.rgba[size * static_cast<size_t>(page) + i + 2]) + " ";
    return out;
}

TEST(Pixels, GifFramesComposeByTheirDisposal)
{
    GIFFRAMES gif;
    gif.width = 3;
    gif.height = 1;
    gif.loops = 0;
    gif.frames = {Frame(0, 0, 3, 1, 1, 1),   // kept
                  Frame(1, 0, 2, 1, 2, 3),   // put back to what was before
                  Frame(2, 0, 1, 1, 3, 2),   // its first pixel is transparent: nothing drawn; then cleared
                  Frame(0, 0, 2, 1, 4, 2),   // drawn over what is left, then cleared
                  Frame(-5, -5, 2, 2, 9, 0)};   // off the screen
    const ANIMATEDPIXELS a = ComposeGifFrames(gif);
    ASSERT_EQ(a.pages, 5);
    EXPECT_EQ(Page(a, 0), "0 1 1 ");
    EXPECT_EQ(Page(a, 1), "0 1 2 ");
    EXPECT_EQ(Page(a, 2), "0 1 1 ");
    EXPECT_EQ(Page(a, 3), "0 4 0 ");
    EXPECT_EQ(Page(a, 4), "0 0 0 ");
    EXPECT_EQ(a.delays, (std::vector<int>{100, 100, 100, 100, 100}));
}

TEST(Pixels, ExifDates)
{
    EXPECT_EQ(ExifDate("2019:07:14 18:32:10"), "2019-07-14");
    EXPECT_EQ(ExifDate("2019:07:14"), "2019-07-14");
    EXPECT_EQ(ExifDate("0000:00:00 00:00:00"), "");
    EXPECT_EQ(ExifDate("2019-07-14"), "");
    EXPECT_EQ(ExifDate("20x9:07:14"), "");
    EXPECT_EQ(ExifDate(""), "");
}

}  // namespace
