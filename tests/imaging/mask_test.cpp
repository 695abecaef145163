// Transparency masks: 1 exactly where the picture's pixel differs from the
// transparent value, for every depth and for widths that end mid-byte.
#include <gtest/gtest.h>

#include "imaging/mask.h"
#include "imaging/palette.h"
#include "support/test_dib.h"

namespace {

TEST(TransparencyMask, MatchesThePictureAtEveryDepth)
{
    struct Case {
        int bits;
        long transparent;
    };
    for (const Case c : {Case{1, 1}, Case{4, 5}, Case{8, 7}, Case{24, 0xFF00FF}}) {
        for (const int width : {1, 7, 9, 13, 33}) {
            SCOPED_TRACE(testing::Message() << c.bits << " bits, " << width << " wide");
            const int height = 5;
            // The modulus keeps palette values within 2^bits, and 0 marks the 24-bit case, which
            // builds RGB colours instead.
            const long modulus = c.bits == 24 ? 0 : (1L << c.bits);
            auto value = [&](int x, int y) -> long {
                // One pixel in four takes the transparent value, spread over rows and columns.
                // Widths of 7, 9, 13 and 33 end partway through a mask byte.
                if ((x * 3 + y) % 4 == 0)
                    return c.transparent;
                const long v = x * 37 + y * 11 + 1;
                return modulus ? v % modulus : RGB(v & 255, (v * 3) & 255, 17);
            };
            TestDib picture(PaintDib(width, height, nullptr, c.bits, value));
            // The mask is expected to be 1-bit, the picture's size, and 1 wherever the pixel
            // differs from the value given.
            TestDib mask(CreateTransparencyMask(picture.header, c.transparent));
            ASSERT_NE(mask.header, nullptr);
            EXPECT_EQ(mask.header->biBitCount, 1);
            EXPECT_EQ(mask.header->biWidth, width);
            EXPECT_EQ(mask.header->biHeight, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(mask.Pixel(x, y), picture.Pixel(x, y) != c.transparent ? 1 : 0)
                        << "at " << x << ", " << y;
        }
    }
}

TEST(TransparencyMask, BlackAndWhite)
{
    // Pixel 0 of each row equals the transparent value 0, and the other pixels do not.
    TestDib picture(PaintDib(3, 2, nullptr, 8, [](int x, int) { return x; }));
    TestDib mask(CreateTransparencyMask(picture.header, 0));
    ASSERT_NE(mask.header, nullptr);
    uint8_t palette[PALETTE_BYTES];
    // The mask's two entries are black for 0, the transparent pixels, and white for 1.
    ASSERT_EQ(GetDibPalette(mask.header, palette), 2);
    EXPECT_EQ(palette[0] | palette[1] | palette[2], 0);
    EXPECT_EQ(palette[3] & palette[4] & palette[5], 255);
}

}  // namespace
