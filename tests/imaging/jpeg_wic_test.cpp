// JPEG pictures through the Windows Imaging Component: a stream WIC made
// decodes to the pixels it was made from, within JPEG's own error; damaged
// and hostile streams give no picture or a whole one, never more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imaging/dib.h"
#include "imaging/jpeg_wic.h"
#include "platform/guards.h"
#include "platform/limits.h"
#include "support/test_dib.h"
#include "support/wic_jpeg.h"

namespace {

using Bytes = std::vector<uint8_t>;

class WicJpeg : public testing::Test {
protected:
    void SetUp() override { jpegDecoder = &wicJpegDecoder; }
    void TearDown() override { jpegDecoder = &noJpegDecoder; }
};

// The offset of the first frame header's height field, or 0.
size_t FrameHeight(const Bytes& s)
{
    for (size_t i = 2; i + 9 < s.size(); ++i)
        if (s[i] == 0xFF && (s[i + 1] == 0xC0 || s[i + 1] == 0xC2))
            return i + 5;
    return 0;
}

TEST_F(WicJpeg, DecodesToThePixelsItWasMadeFrom)
{
    constexpr int W = 96, H = 64;
    TestDib source(GrainyPicture(W, H));
    const Bytes jpeg = EncodeJpegWithWic(source.mem, 0.9f);
    ASSERT_FALSE(jpeg.empty());
    TestDib decoded(DecodeJpegPicture(jpeg.data(), jpeg.size()));
    ASSERT_NE(decoded.header, nullptr);
    EXPECT_EQ(decoded.header->biWidth, W);
    EXPECT_EQ(decoded.header->biHeight, H);
    EXPECT_EQ(decoded.header->biBitCount, 24);
    // JPEG's error: small on average, larger only at sharp edges. Rows
    // upside down or red and blue swapped are distant off both.
    long total = 0, distant = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const long a = source.Pixel(x, y), b = decoded.Pixel(x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                const long d = std::labs(((a >> shift) & 255) - ((b >> shift) & 255));
                total += d;
                distant += d > 40;
            }
        }
    EXPECT_LT(total, 6L * W * H * 3) << "mean error " << static_cast<double>(total) / (W * H * 3);
    EXPECT_LT(distant, W * H * 3 / 100) << "channels more than 40 off";
}

TEST_F(WicJpeg, HostileStreamsGiveNoPictureOrAWholeOne)
{
    TestDib source(GrainyPicture(40, 30));
    const Bytes good = EncodeJpegWithWic(source.mem, 0.8f);
    ASSERT_FALSE(good.empty());
    const size_t height = FrameHeight(good);
    ASSERT_NE(height, 0u);
    auto with = [&good](auto change) {
        Bytes s = good;
        change(s);
        return s;
    };
    const struct {
        const char* name;
        Bytes stream;
        bool mayDecode;   // WIC may make a picture of what is there
    } cases[] = {
        {"cut in half", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), true},
        {"cut in its headers", Bytes(good.begin(), good.begin() + static_cast<long>(height + 2)), false},
        {"no start of image", with([](Bytes& s) { s[1] = 0xD9; }), false},
        {"frame of 65000 x 65000", with([height](Bytes& s) { s[height] = s[height + 2] = 0xFD; s[height + 1] = s[height + 3] = 0xE8; }), false},
        {"frame larger than its scan", with([height](Bytes& s) { s[height] = 0x04; }), true},
        {"frame smaller than its scan", with([height](Bytes& s) { s[height + 1] = 3; }), true},
        {"frame of no rows", with([height](Bytes& s) { s[height] = s[height + 1] = 0; }), false},
        {"scan bytes flipped", with([](Bytes& s) { for (size_t i = s.size() / 2; i < s.size() - 2; i += 7) s[i] ^= 0x5A; }), true},
        {"only the markers", Bytes{0xFF, 0xD8, 0xFF, 0xD9}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        const bool framed = GetJpegFrameSize(c.stream.data(), c.stream.size(), &w, &h);
        TestDib decoded(DecodeJpegPicture(c.stream.data(), c.stream.size()));
        if (decoded.header == nullptr)
            continue;
        EXPECT_TRUE(c.mayDecode) << "a picture was made";
        // What is made is the whole frame its header gives.
        ASSERT_TRUE(framed);
        EXPECT_EQ(decoded.header->biWidth, w);
        EXPECT_EQ(decoded.header->biHeight, h);
        EXPECT_TRUE(DibIsValid(decoded.mem));
    }
}

}  // namespace
