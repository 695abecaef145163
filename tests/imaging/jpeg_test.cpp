// JPEG pictures before and after their decoder: the frame size found among
// the stream's markers, the limits a picture keeps before anything decodes
// it, and the packed DIB the decoded rows become. A stand-in decoder paints
// each row with its number, so the layout shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/dib.h"
#include "imaging/jpeg.h"
#include "platform/guards.h"
#include "show/compress.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The length field is big-endian and counts its own two bytes but not the marker. A 14-byte body
// therefore gets length 16 and makes an 18-byte segment.
Bytes Segment(uint8_t marker, Bytes body)
{
    const size_t length = body.size() + 2;
    Bytes out(body.size() + 4);
    out[0] = 0xFF;
    out[1] = marker;
    out[2] = static_cast<uint8_t>(length >> 8);
    out[3] = static_cast<uint8_t>(length);
    std::copy(body.begin(), body.end(), out.begin() + 4);
    return out;
}

// A stream's markers: SOI, an APP0, a frame header of the marker given.
Bytes Stream(int width, int height, uint8_t frame = 0xC0)
{
    // The layout offsets that the cases rely on: SOI at 0, APP0 at 2 to 19 with its length's low
    // byte at 5, and the frame header's marker at 20. Its precision byte is at 24, the height at
    // 25 and 26, and the width at 27 and 28.
    Bytes s{0xFF, 0xD8};
    const Bytes app = Segment(0xE0, Bytes(14, 'J'));
    s.insert(s.end(), app.begin(), app.end());
    // The frame body is precision, height, width, a component count of 3, then three components of
    // id, sampling 0x11 and table number.
    const Bytes sof = Segment(frame, {8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                                      static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 3, 1, 0x11, 0,
                                      2, 0x11, 1, 3, 0x11, 1});
    s.insert(s.end(), sof.begin(), sof.end());
    const Bytes sos = Segment(0xDA, Bytes(10, 0));
    s.insert(s.end(), sos.begin(), sos.end());
    // Two bytes of scan data come before the EOI marker.
    s.insert(s.end(), {0x12, 0x34, 0xFF, 0xD9});
    return s;
}

// Worked cases: setting byte 5 to 0xF0 makes APP0 claim 240 bytes, running past the stream.
// Cutting the stream to 24 bytes keeps the frame marker and its length but not the height or
// width.
TEST(Jpeg, FrameSizeAmongTheMarkers)
{
    const struct {
        const char* name;
        Bytes stream;
        bool found;
        int width, height;
    } cases[] = {
        {"baseline", Stream(640, 480), true, 640, 480},
        {"progressive", Stream(3, 65535, 0xC2), true, 3, 65535},
        {"fill bytes before a marker", [] { Bytes s = Stream(5, 6); s.insert(s.begin() + 2, {0xFF, 0xFF}); return s; }(), true, 5, 6},
        {"no start of image", [] { Bytes s = Stream(5, 6); s[1] = 0xD9; return s; }(), false, 0, 0},
        {"scan before any frame", [] {
             Bytes s{0xFF, 0xD8};
             const Bytes sos = Segment(0xDA, Bytes(10, 0));
             s.insert(s.end(), sos.begin(), sos.end());
             return s;
         }(), false, 0, 0},
        {"segment longer than the stream", [] { Bytes s = Stream(5, 6); s[5] = 0xF0; return s; }(), false, 0, 0},
        {"cut inside the frame header", [] { Bytes s = Stream(5, 6); s.resize(24); return s; }(), false, 0, 0},
        {"a huffman table is no frame", [] {
             // 0xC4, a Huffman table, lies among the frame markers' codes but must not be taken
             // for a frame.
             Bytes s{0xFF, 0xD8};
             const Bytes dht = Segment(0xC4, Bytes(20, 1));
             s.insert(s.end(), dht.begin(), dht.end());
             return s;
         }(), false, 0, 0},
        {"empty", Bytes{}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start at -1 and are checked only when a frame is reported, so nothing is
        // asserted about them on failure.
        int w = -1, h = -1;
        EXPECT_EQ(GetJpegFrameSize(c.stream.data(), c.stream.size(), &w, &h), c.found);
        if (c.found) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        }
    }
}

// The stand-in decoder: row y of the picture is all value y.
bool RowNumbers(const uint8_t*, size_t, int width, int height, uint8_t* rows, size_t stride)
{
    // Only width x 3 bytes of each row are written, so any stride padding keeps what the block
    // held.
    for (int y = 0; y < height; ++y)
        std::memset(rows + static_cast<size_t>(y) * stride, y & 0xFF, static_cast<size_t>(width) * 3);
    return true;
}
bool Refuses(const uint8_t*, size_t, int, int, uint8_t*, size_t) { return false; }
const JPEGDECODER rowNumbers = {RowNumbers};
const JPEGDECODER refuses = {Refuses};

class JpegPictures : public testing::Test {
protected:
    // jpegDecoder and inflateLimit are globals. Restoring them here keeps one test's decoder or
    // limit from reaching the next, even when an assertion ends the test early.
    void TearDown() override
    {
        jpegDecoder = &noJpegDecoder;
        inflateLimit = MAX_INFLATED_SIZE;
    }
};

TEST_F(JpegPictures, RowsBecomeABottomUpDib)
{
    // The decoder writes value y to its row y. Reading y x 0x010101 back at picture row y shows
    // that the first decoded row becomes the top row, although the DIB stores rows bottom-up.
    jpegDecoder = &rowNumbers;
    const Bytes stream = Stream(7, 5);
    GlobalBlockGuard dib(DecodeJpegPicture(stream.data(), stream.size()));
    ASSERT_TRUE(dib);
    GlobalLockGuard<BITMAPINFOHEADER> header(dib.get());
    EXPECT_EQ(header->biWidth, 7);
    EXPECT_EQ(header->biHeight, 5);
    EXPECT_EQ(header->biBitCount, 24);
    EXPECT_TRUE(DibIsValid(dib.get()));
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(GetDibPixel(header.get(), 3, y), static_cast<long>(y * 0x010101)) << "row " << y;
}

TEST_F(JpegPictures, WhatIsNotDecoded)
{
    jpegDecoder = &rowNumbers;
    // The decoded size against the inflate limit: 40 header bytes and rows
    // of 24 bytes meet a limit of 40 + 24 x 100 exactly.
    inflateLimit = 40 + 24 * 100;
    // Eight pixels take 24 bytes, already a multiple of four, so each extra row adds exactly 24. A
    // width of 0 is refused even though it is far under the limit.
    const Bytes atLimit = Stream(8, 100), pastLimit = Stream(8, 101), noPixels = Stream(0, 10);
    GlobalBlockGuard fits(DecodeJpegPicture(atLimit.data(), atLimit.size()));
    EXPECT_TRUE(fits) << "at the limit";
    EXPECT_FALSE(DecodeJpegPicture(pastLimit.data(), pastLimit.size())) << "one row past the limit";
    EXPECT_FALSE(DecodeJpegPicture(noPixels.data(), noPixels.size())) << "a frame of no pixels";
    inflateLimit = MAX_INFLATED_SIZE;
    const Bytes huge = Stream(65535, 65535);
    // 65535 pixels at three bytes pad to a 196608-byte stride, about 12.9 billion bytes over 65535
    // rows.
    EXPECT_FALSE(DecodeJpegPicture(huge.data(), huge.size())) << "65535 x 65535 unpacks past 256 MiB";
    jpegDecoder = &refuses;
    const Bytes fine = Stream(4, 4);
    EXPECT_FALSE(DecodeJpegPicture(fine.data(), fine.size())) << "the decoder refuses";
    // With no decoder, a well-formed stream still gives no picture.
    jpegDecoder = &noJpegDecoder;
    EXPECT_FALSE(DecodeJpegPicture(fine.data(), fine.size())) << "no decoder";
}

}  // namespace
