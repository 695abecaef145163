// The animation payload check, frame lookup and window placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animation/frames.h"
#include "animation/payload.h"
#include "imaging/dib.h"
#include "imaging/palette.h"
#include "platform/guards.h"
#include "platform/limits.h"
#include "show/writer.h"
#include "support/hostile_animation.h"

namespace {

// Builds a frame's DIB through ShowPaintDib, each pixel given the value x + y. Bits defaults to
// 24; TwoFrames passes 8 for its second frame.
ShowBytes Frame(int width, int height, int bits = 24)
{
    return ShowPaintDib(width, height, nullptr, bits, [](int x, int y) { return x + y; });
}

// A 20 x 10 animation of two frames, 8 x 6 at 24 bits and 5 x 5 at 8 bits.
ShowBytes TwoFrames()
{
    // Unset record fields stay zero, so only the first frame has a delay and only the second an x
    // offset. The other tests read back delay 40 and frameX 3. The payload holds the header, then
    // one ANIMFRAME record per frame, then the DIBs; FindsEachFrameRecord relies on this order.
    SHOWFRAME first{}, second{};
    first.record.delay = 40;
    first.dib = Frame(8, 6);
    second.record.frameX = 3;
    second.dib = Frame(5, 5, 8);
    return ShowAnimationPayload(20, 10, 0, {first, second});
}

// Writes the raw bytes of value at byte offset at, using memcpy so an unaligned offset is fine.
// Nothing checks bounds: at + sizeof(T) must lie within bytes.
template <typename T>
void Set(ShowBytes& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Byte offsets of the two frame records. The first sits right after the ANIMPAYLOAD header and the
// second one ANIMFRAME further on.
constexpr size_t FRAME0 = sizeof(ANIMPAYLOAD);
constexpr size_t FRAME1 = sizeof(ANIMPAYLOAD) + sizeof(ANIMFRAME);

// Reads the uint32 at the start of a frame record. That is the DIB's offset from the payload's
// first byte, as FindsEachFrameRecord checks against imageOffset.
uint32_t OffsetOf(const ShowBytes& bytes, size_t record)
{
    uint32_t offset;
    std::memcpy(&offset, bytes.data() + record, sizeof offset);
    return offset;
}

// One edit made to a fresh TwoFrames payload, and whether AnimationPayloadIsValid must then accept
// the result.
struct PayloadCase {
    const char* name;
    std::function<void(ShowBytes&)> damage;
    bool valid;
};

TEST(AnimationPayload, RefusesWhatDoesNotLieWithinIt)
{
    // The header holds width at byte 0, height at 4 and frame count at 8. Past the limit,
    // 0x10000000 records cannot fit in the payload. A smaller count is accepted, so bytes after
    // the counted frames may stay. The offset 0xFFFFFFF0 wraps a 32-bit sum. Twenty bytes cannot
    // hold a 40-byte BITMAPINFOHEADER. The frame cases edit that header at byte 14 (biBitCount),
    // 16 (biCompression) and 8 (biHeight).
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
    // Each case starts from a fresh payload, so one edit never carries into the next case.
    for (const PayloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShowBytes bytes = TwoFrames();
        c.damage(bytes);
        EXPECT_EQ(AnimationPayloadIsValid(bytes.data(), bytes.size()), c.valid);
    }
    // A null pointer with size zero is refused rather than read.
    EXPECT_FALSE(AnimationPayloadIsValid(nullptr, 0));
}

// Frames stored back reduced on palette displays must not rewrite anything
// but themselves: frames that share bytes with the records or with another
// frame are refused, though each lies within the payload.
TEST(AnimationPayload, RefusesFramesThatShareBytes)
{
    const std::vector<PayloadCase> cases = {
        {"second frame over the first's last byte",
         [](ShowBytes& b) {
             // The second frame moves one byte back, onto the first's last.
             const uint32_t at = OffsetOf(b, FRAME1);
             // Erasing the first DIB's last byte moves the second DIB back by one. Its first byte
             // then lies where the first DIB, judged by its own header, still ends.
             b.erase(b.begin() + at - 1);
             // Repoints the record to the moved bytes. Without this, the second offset would fall
             // one byte past the DIB's start and fail as a cut frame instead.
             Set<uint32_t>(b, FRAME1, at - 1);
         },
         false},
        {"both frames at one place", [](ShowBytes& b) { Set<uint32_t>(b, FRAME1, OffsetOf(b, FRAME0)); }, false},
        {"second frame first in the payload",
         [](ShowBytes& b) {
             // The frames change places: the check does not rely on their order.
             const uint32_t a = OffsetOf(b, FRAME0), c = OffsetOf(b, FRAME1);
             // After the swap, the records no longer follow the order of the DIBs. Each DIB still
             // has its own bytes, so the payload stays valid.
             Set<uint32_t>(b, FRAME0, c);
             Set<uint32_t>(b, FRAME1, a);
         },
         true},
    };
    for (const PayloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShowBytes bytes = TwoFrames();
        c.damage(bytes);
        EXPECT_EQ(AnimationPayloadIsValid(bytes.data(), bytes.size()), c.valid);
    }
    // These payloads come from hostile_animation and cover overlaps that byte edits on TwoFrames
    // do not produce.
    const ShowBytes overRecords = hostile_animation::FrameOverTheRecords();
    EXPECT_FALSE(AnimationPayloadIsValid(overRecords.data(), overRecords.size())) << "a frame over its own record";
    const ShowBytes inside = hostile_animation::FrameInsideAnotherFrame();
    EXPECT_FALSE(AnimationPayloadIsValid(inside.data(), inside.size())) << "a frame inside another's pixels";
}

// The reduction a palette display stores back changes the frame and its
// record's transparent colour, nothing else: the payload stays playable.
TEST(AnimationFrames, ReductionStoredBackLeavesTheRestAlone)
{
    // Frame 0 is a 24-bit picture with a transparent colour, so the reduction has to translate
    // that colour. Frame 1 is an 8-bit frame that must come through untouched.
    SHOWFRAME first{}, second{};
    first.record.frameFlags = ANIMFRAME_TRANSPARENT;
    first.record.transparentColour = RGB(255, 0, 255);
    first.dib = hostile_animation::Picture24(40);
    second.record.frameX = 7;
    second.dib = Frame(5, 5, 8);
    ShowBytes bytes = ShowAnimationPayload(40, 40, 0, {first, second});
    // A copy taken before the reduction, for comparing frame 1's record and bytes afterwards.
    const ShowBytes before = bytes;
    uint32_t flags = 0;
    long transparent = -1;
    {
        ANIMATIONFRAMEVIEW view(bytes.data(), 0);
        ASSERT_NE(view.get(), nullptr);
        // ReduceAnimationFrame takes the payload, frame index 0 and that frame's DIB and record.
        // It reports its flags and the new transparent index through the two pointers.
        GlobalBlockGuard reduced(ReduceAnimationFrame(bytes.data(), 0, view.get(), view.info(), &flags, &transparent));
        ASSERT_TRUE(reduced);
    }
    EXPECT_TRUE(flags & ANIM_REDUCED_MARK);
    uint8_t standard[PALETTE_BYTES];
    GetDefaultPalette(standard, nullptr, PALETTE_STANDARD);
    // The transparent colour must become FindPaletteColour's pick for 255, 0, 255 among the 256
    // entries of the standard palette.
    EXPECT_EQ(transparent, FindPaletteColour(255, 0, 255, standard, 256));
    // Writing the frame back must leave a payload that passes the whole check.
    ASSERT_TRUE(AnimationPayloadIsValid(bytes.data(), bytes.size()));
    ANIMATIONFRAMEVIEW stored(bytes.data(), 0);
    EXPECT_EQ(stored.get()->biBitCount, 8);
    EXPECT_EQ(stored.info().transparentColour, static_cast<uint32_t>(transparent));
    // The second frame's record and pixels are as they were.
    const size_t secondAt = OffsetOf(bytes, FRAME1);
    EXPECT_TRUE(std::equal(bytes.begin() + FRAME1, bytes.begin() + FRAME1 + sizeof(ANIMFRAME), before.begin() + FRAME1));
    EXPECT_TRUE(std::equal(bytes.begin() + static_cast<ptrdiff_t>(secondAt), bytes.end(),
                           before.begin() + static_cast<ptrdiff_t>(secondAt)));
}

// Where a frame lands is computed in 64 bits: a hostile position does not
// overflow.
TEST(AnimationFrames, FrameRectangleStaysWithinTheLimit)
{
    // A 100 x 50 frame. Its width added to INT32_MAX - 10 overflows 32 bits, and its height added
    // to INT32_MIN stays far below the limit.
    const ShowBytes dib = Frame(100, 50);
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    ANIMFRAME info{};
    info.frameX = INT32_MAX - 10;
    info.frameY = INT32_MIN;
    const RECT r = AnimationFrameRect(info, &header);
    // Both horizontal edges clamp to the limit and both vertical edges to its negative, so the
    // rectangle has no area.
    EXPECT_EQ(r.left, SCREEN_COORDINATE_LIMIT);
    EXPECT_EQ(r.right, SCREEN_COORDINATE_LIMIT);
    EXPECT_EQ(r.top, -SCREEN_COORDINATE_LIMIT);
    EXPECT_EQ(r.bottom, -SCREEN_COORDINATE_LIMIT);
    // An ordinary position adds the size: 3 + 100 = 103 and 4 + 50 = 54.
    info.frameX = 3;
    info.frameY = 4;
    const RECT plain = AnimationFrameRect(info, &header);
    EXPECT_EQ(plain.right, 103);
    EXPECT_EQ(plain.bottom, 54);
}

// A frame may start at any offset: its header is read through a copy.
TEST(AnimationPayload, FramesAtOddOffsets)
{
    ShowBytes bytes = TwoFrames();
    const uint32_t offset = OffsetOf(bytes, FRAME1);
    // One inserted filler byte moves the second DIB to an odd offset. The first DIB is then
    // followed by a byte that no frame uses.
    bytes.insert(bytes.begin() + offset, 0x5A);
    Set<uint32_t>(bytes, FRAME1, offset + 1);
    ASSERT_TRUE(AnimationPayloadIsValid(bytes.data(), bytes.size()));
    ANIMFRAME frame;
    // Returns a pointer to frame 1's DIB and copies its record into frame.
    const uint8_t* dib = FindAnimationImage(bytes.data(), 1, &frame);
    EXPECT_EQ(dib, bytes.data() + offset + 1);
    EXPECT_EQ(frame.frameX, 3);
    BITMAPINFOHEADER header;
    // The header is copied out, since the DIB pointer may be misaligned for BITMAPINFOHEADER.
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
    // The first DIB starts right after the two records.
    EXPECT_EQ(frame.imageOffset, FRAME1 + sizeof(ANIMFRAME));
}

// A position code with its x and y offsets, and the top-left corner expected for the window.
struct PlacementCase {
    int32_t position, x, y;
    LONG left, top;
};

// A 41 x 31 window on an 800 x 600 screen.
TEST(AnimationPayload, PlacementByPosition)
{
    // Right-side placements count from the screen width: 800 + 5 - 41 - 2 = 762. In position 4,
    // both axes do this with negative offsets: 752 and 560. Centre uses halves truncated toward
    // zero, 41 / 2 = 20 and 31 / 2 = 15, giving 380 and 285. Position 9 is placed as centre with
    // the offsets added, giving 377 and 288.
    const PlacementCase cases[] = {
        {1, 5, 7, 5, 7},                          // top left
        {2, 5, 7, 800 + 5 - 41 - 2, 7},           // top right
        {3, 5, 7, 5, 600 + 7 - 31 - 2},           // bottom left
        {4, -5, -7, 800 - 5 - 41 - 2, 600 - 7 - 31 - 2},
        {0, 0, 0, 400 - 20, 300 - 15},            // centre; halves round towards zero
        {9, -3, 3, 400 - 3 - 20, 300 + 3 - 15},
        {1, -100, 5000, -100, 5000},              // no clamping to the screen
    };
    // Only position, x and y are set. Every case uses a 41 x 31 window on an 800 x 600 screen.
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
    // Position 4 subtracts the offset and the side from the screen size. With INT32_MAX, INT32_MIN
    // and the largest side, 32-bit arithmetic would overflow, so the results must clamp to plus or
    // minus SCREEN_COORDINATE_LIMIT.
    SCRANIM header{};
    header.position = 4;
    header.x = INT32_MAX;
    header.y = INT32_MIN;
    const POINT at = AnimationPlacement(header, ANIMATION_MAX_SIDE, ANIMATION_MAX_SIDE, 800, 600);
    EXPECT_EQ(at.x, SCREEN_COORDINATE_LIMIT);
    EXPECT_EQ(at.y, -SCREEN_COORDINATE_LIMIT);
}

}  // namespace
