// The animation payload check, frame lookup and window placement.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animation/payload.h"
#include "imaging/dib.h"
#include "show/limits.h"
#include "show/writer.h"

namespace {

ShowBytes Frame(int width, int height, int bits = 24)
{
    return ShowPaintDib(width, height, nullptr, bits, [](int x, int y) { return x + y; });
}

// A 20 x 10 animation of two frames, 8 x 6 at 24 bits and 5 x 5 at 8 bits.
ShowBytes TwoFrames()
{
    SHOWFRAME first{}, second{};
    first.record.delay = 40;
    first.dib = Frame(8, 6);
    second.record.frameX = 3;
    second.dib = Frame(5, 5, 8);
    return ShowAnimationPayload(20, 10, 0, {first, second});
}

template <typename T>
void Set(ShowBytes& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

constexpr size_t FRAME0 = sizeof(ANIMPAYLOAD);
constexpr size_t FRAME1 = sizeof(ANIMPAYLOAD) + sizeof(ANIMFRAME);

uint32_t OffsetOf(const ShowBytes& bytes, size_t record)
{
    uint32_t offset;
    std::memcpy(&offset, bytes.data() + record, sizeof offset);
    return offset;
}

struct PayloadCase {
    const char* name;
    std::function<void(ShowBytes&)> damage;
    bool valid;
};

TEST(AnimationPayload, RefusesWhatDoesNotLieWithinIt)
{
    const std::vector<PayloadCase> cases = {
        {"as written", [](ShowBytes&) {}, true},
        {"shorter than its header", [](ShowBytes& b) { b.resize(sizeof(ANIMPAYLOAD) - 1); }, false},
        {"no width", [](ShowBytes& b) { Set<int32_t>(b, 0, 0); }, false},
        {"negative height", [](ShowBytes& b) { Set<int32_t>(b, 4, -10); }, false},
        {"side at the limit", [](ShowBytes& b) { Set<int32_t>(b, 0, ANIMATION_MAX_SIDE); }, true},
        {"side past the limit", [](ShowBytes& b) { Set<int32_t>(b, 0, ANIMATION_MAX_SIDE + 1); }, false},
        {"no frame", [](ShowBytes& b) { Set<uint32_t>(b, 8, 0); }, false},
        {"more frames than records fit", [](ShowBytes& b) { Set<uint32_t>(b, 8, 0x10000000); }, false},
        {"one frame fewer", [](ShowBytes& b) { Set<uint32_t>(b, 8, 1); }, true},
        {"frame past the end", [](ShowBytes& b) { Set<uint32_t>(b, FRAME1, static_cast<uint32_t>(b.size())); }, false},
        {"frame offset wraps", [](ShowBytes& b) { Set<uint32_t>(b, FRAME1, 0xFFFFFFF0u); }, false},
        {"frame header cut", [](ShowBytes& b) { Set<uint32_t>(b, FRAME1, static_cast<uint32_t>(b.size() - 20)); }, false},
        {"frame rows cut", [](ShowBytes& b) { b.resize(b.size() - 1); }, false},
        {"frame on the header", [](ShowBytes& b) { Set<uint32_t>(b, FRAME0, 0); }, false},
        {"16-bit frame",
         [](ShowBytes& b) { Set<uint16_t>(b, OffsetOf(b, FRAME0) + 14, 16); }, false},
        {"compressed frame",
         [](ShowBytes& b) { Set<uint32_t>(b, OffsetOf(b, FRAME0) + 16, 1); }, false},
        {"frame without rows",
         [](ShowBytes& b) { Set<int32_t>(b, OffsetOf(b, FRAME0) + 8, 0); }, false},
    };
    for (const PayloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShowBytes bytes = TwoFrames();
        c.damage(bytes);
        EXPECT_EQ(AnimationPayloadIsValid(bytes.data(), bytes.size()), c.valid);
    }
    EXPECT_FALSE(AnimationPayloadIsValid(nullptr, 0));
}

// A frame may start at any offset: its header is read through a copy.
TEST(AnimationPayload, FramesAtOddOffsets)
{
    ShowBytes bytes = TwoFrames();
    const uint32_t offset = OffsetOf(bytes, FRAME1);
    bytes.insert(bytes.begin() + offset, 0x5A);
    Set<uint32_t>(bytes, FRAME1, offset + 1);
    ASSERT_TRUE(AnimationPayloadIsValid(bytes.data(), bytes.size()));
    ANIMFRAME frame;
    const uint8_t* dib = FindAnimationImage(bytes.data(), 1, &frame);
    EXPECT_EQ(dib, bytes.data() + offset + 1);
    EXPECT_EQ(frame.frameX, 3);
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    EXPECT_EQ(header.biWidth, 5);
    EXPECT_EQ(header.biBitCount, 8);
}

TEST(AnimationPayload, FindsEachFrameRecord)
{
    const ShowBytes bytes = TwoFrames();
    ANIMFRAME frame;
    const uint8_t* dib = FindAnimationImage(bytes.data(), 0, &frame);
    EXPECT_EQ(frame.delay, 40u);
    EXPECT_EQ(dib - bytes.data(), static_cast<ptrdiff_t>(frame.imageOffset));
    EXPECT_EQ(frame.imageOffset, FRAME1 + sizeof(ANIMFRAME));
}

struct PlacementCase {
    int32_t position, x, y;
    LONG left, top;
};

// A 41 x 31 window on an 800 x 600 screen.
TEST(AnimationPayload, PlacementByPosition)
{
    const PlacementCase cases[] = {
        {1, 5, 7, 5, 7},                          // top left
        {2, 5, 7, 800 + 5 - 41 - 2, 7},           // top right
        {3, 5, 7, 5, 600 + 7 - 31 - 2},           // bottom left
        {4, -5, -7, 800 - 5 - 41 - 2, 600 - 7 - 31 - 2},
        {0, 0, 0, 400 - 20, 300 - 15},            // centre; halves round towards zero
        {9, -3, 3, 400 - 3 - 20, 300 + 3 - 15},
        {1, -100, 5000, -100, 5000},              // no clamping to the screen
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " at " << c.x << ", " << c.y);
        SCRANIM header{};
        header.position = c.position;
        header.x = c.x;
        header.y = c.y;
        const POINT at = AnimationPlacement(header, 41, 31, 800, 600);
        EXPECT_EQ(at.x, c.left);
        EXPECT_EQ(at.y, c.top);
    }
}

// Offsets a hostile show can hold stay within the coordinates a window takes.
TEST(AnimationPayload, ExtremeOffsetsDoNotOverflow)
{
    SCRANIM header{};
    header.position = 4;
    header.x = INT32_MAX;
    header.y = INT32_MIN;
    const POINT at = AnimationPlacement(header, ANIMATION_MAX_SIDE, ANIMATION_MAX_SIDE, 800, 600);
    EXPECT_EQ(at.x, SCREEN_COORDINATE_LIMIT);
    EXPECT_EQ(at.y, -SCREEN_COORDINATE_LIMIT);
}

}  // namespace
