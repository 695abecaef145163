#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/dib.h"
#include "imaging/orient.h"
#include "platform/guards.h"

namespace {

// A 3 x 2 picture whose pixels are letters, as seen from the top left:
//   a b c
//   d e f
HGLOBAL Letters(int bits)
{
    HGLOBAL dib = bits == 32 ? CreateDib32(3, 2) : CreateDib(3, 2, nullptr, 24);
    GlobalLockGuard<BITMAPINFOHEADER> header(dib);
    const char* rows[] = {"abc", "def"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = DibPixels(header.get()) + (1 - y) * DibStride(3, static_cast<unsigned>(bits)) + x * (bits / 8);
            for (int k = 0; k < bits / 8; ++k)
                p[k] = static_cast<uint8_t>(rows[y][x]);
        }
    return dib;
}

// The letters as seen, a row a line.
std::string Seen(HGLOBAL dib)
{
    GlobalLockGuard<const BITMAPINFOHEADER> header(dib);
    std::string text;
    const int w = header->biWidth, h = header->biHeight, bits = header->biBitCount;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            text += static_cast<char>(
                DibPixels(header.get())[(h - 1 - y) * DibStride(w, static_cast<unsigned>(bits)) + x * (bits / 8)]);
        text += y + 1 < h ? "/" : "";
    }
    return text;
}

TEST(OrientDib, EachOrientationAsACameraMeansIt)
{
    const struct {
        int orientation;
        const char* seen;
    } cases[] = {
        {2, "cba/fed"}, {3, "fed/cba"}, {4, "def/abc"},
        {5, "ad/be/cf"},   // about the diagonal from the top left
        {6, "da/eb/fc"},   // a quarter round clockwise
        {7, "fc/eb/da"},   // about the other diagonal
        {8, "cf/be/ad"},   // a quarter round anticlockwise
    };
    for (int bits : {24, 32})
        for (const auto& c : cases) {
            GlobalBlockGuard picture(Letters(bits));
            GlobalBlockGuard turned(OrientDib(picture.get(), c.orientation));
            ASSERT_TRUE(turned) << c.orientation;
            EXPECT_EQ(Seen(turned.get()), c.seen) << "orientation " << c.orientation << " at " << bits << " bits";
        }
}

TEST(OrientDib, RefusesWhatItCannotTurn)
{
    GlobalBlockGuard picture(Letters(24));
    for (int orientation : {0, 1, 9, -3})
        EXPECT_FALSE(GlobalBlockGuard(OrientDib(picture.get(), orientation))) << orientation;
    GlobalBlockGuard eight(CreateDib(3, 2, nullptr, 8));
    EXPECT_FALSE(GlobalBlockGuard(OrientDib(eight.get(), 6)));
    EXPECT_FALSE(GlobalBlockGuard(OrientDib(nullptr, 6)));
}

}  // namespace
