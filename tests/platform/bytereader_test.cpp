/*
 * Tests a bounded byte reader over fixed bytes: reads at a given place must fit wholly inside the
 * buffer, reads from the cursor move it on, Seek and Skip stop at the end, Part makes a smaller
 * reader, and Read and Is copy records and compare texts. A failed read gives zero and sets a flag
 * that stays set while reads go on.
 */
#include "platform/bytereader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

const uint8_t BYTES[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};

struct NumberCase {
    const char* name;
    uint64_t at;
    int width;       // 1, 2 or 4 bytes
    bool big;
    uint32_t value;  // what the read gives
    bool fails;
};

TEST(ByteReader, ReadsEachWidthAndOrderUpToTheLastByteAndFailsOnePast)
{
    // A read at `at` needs bytes at to at plus width minus one. So "u32 one past" at 3 needs bytes
    // 3 to 6, one past the six, and gives zero and fails. At UINT64_MAX - 1 the end of a four-byte
    // read wraps round to 2, and that read must still fail.
    const NumberCase cases[] = {
        {"u8 first", 0, 1, false, 0x12, false},
        {"u8 last", 5, 1, false, 0xBC, false},
        {"u8 one past", 6, 1, false, 0, true},
        {"u16 little", 0, 2, false, 0x3412, false},
        {"u16 big", 0, 2, true, 0x1234, false},
        {"u16 ends at the last byte", 4, 2, false, 0xBC9A, false},
        {"u16 one past", 5, 2, true, 0, true},
        {"u32 little", 0, 4, false, 0x78563412, false},
        {"u32 big", 2, 4, true, 0x56789ABC, false},
        {"u32 one past", 3, 4, false, 0, true},
        {"a place that wraps", UINT64_MAX - 1, 4, false, 0, true},
    };
    for (const NumberCase& c : cases) {
        // Each case gets a fresh reader, since the failure flag would otherwise carry into the
        // next case.
        BYTEREADER r(BYTES, sizeof BYTES);
        uint32_t got = 0;
        switch (c.width) {
        case 1: got = r.U8(c.at); break;
        case 2: got = c.big ? r.BigU16(c.at) : r.U16(c.at); break;
        default: got = c.big ? r.BigU32(c.at) : r.U32(c.at); break;
        }
        EXPECT_EQ(got, c.value) << c.name;
        EXPECT_EQ(r.failed(), c.fails) << c.name;
    }
}

TEST(ByteReader, TheCursorTakesInOrderAndAFailureStays)
{
    BYTEREADER r(BYTES, sizeof BYTES);
    // 0x12 then 0x34 are read big-endian, then 0x56, 0x78 are read little-endian as 0x7856, which
    // leaves the cursor at 4.
    EXPECT_EQ(r.BigU16(), 0x1234);
    EXPECT_EQ(r.U16(), 0x7856);
    EXPECT_EQ(r.at(), 4u);
    EXPECT_EQ(r.left(), 2u);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.U32(), 0u) << "two bytes left: a four-byte read gives zero";
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.left(), 0u) << "a failed take leaves the cursor at the end";
    r.Seek(0);
    EXPECT_EQ(r.U8(), 0x12) << "reads go on after a failure";
    EXPECT_TRUE(r.failed()) << "the flag stays set";
}

TEST(ByteReader, SeekAndSkipStopAtTheEnd)
{
    BYTEREADER r(BYTES, sizeof BYTES);
    r.Seek(6);
    EXPECT_FALSE(r.failed()) << "the end itself is a place";
    r.Skip(1);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.at(), 6u);

    BYTEREADER s(BYTES, sizeof BYTES);
    // A skip of UINT64_MAX would wrap the cursor's sum round, yet it must still stop at the end.
    s.Skip(UINT64_MAX);
    EXPECT_TRUE(s.failed());
    EXPECT_EQ(s.at(), 6u);
}

TEST(ByteReader, PartsAreBoundedByThemselves)
{
    BYTEREADER r(BYTES, sizeof BYTES);
    // The part spans bytes 2 to 4 and counts its places from 0, so U16(1) reads 0x78, 0x9A as
    // 0x9A78.
    BYTEREADER part = r.Part(2, 3);
    EXPECT_EQ(part.size(), 3u);
    EXPECT_EQ(part.U8(0), 0x56);
    EXPECT_EQ(part.U16(1), 0x9A78);
    EXPECT_EQ(part.U8(3), 0) << "the byte after the part is not the part's";
    EXPECT_TRUE(part.failed());
    EXPECT_FALSE(r.failed());

    BYTEREADER none = r.Part(4, 3);
    EXPECT_TRUE(r.failed()) << "a part that does not lie within fails its parent";
    EXPECT_TRUE(none.failed());
    EXPECT_EQ(none.size(), 0u);
}

TEST(ByteReader, RecordsAndTextsAreReadAsCopies)
{
    // The record is packed so b starts at byte 2 and the record takes exactly the six bytes; read
    // at 1 it would need a seventh.
    struct Pair {
        uint16_t a;
        uint32_t b;
    } __attribute__((packed));
    BYTEREADER r(BYTES, sizeof BYTES);
    const auto p = r.Read<Pair>(0);
    EXPECT_EQ(p.a, 0x3412);
    EXPECT_EQ(p.b, 0xBC9A7856u);
    EXPECT_FALSE(r.failed());
    r.Read<Pair>(1);
    EXPECT_TRUE(r.failed());

    const uint8_t text[] = {'R', 'I', 'F', 'F', 0, 0};
    BYTEREADER t(text, sizeof text);
    EXPECT_TRUE(t.Is(0, "RIFF"));
    EXPECT_TRUE(t.Is(3, "F\0\0"));
    // Bytes 4 and 5 are zero but a third byte is missing, so the literal's embedded zeros count
    // toward its length.
    EXPECT_FALSE(t.Is(4, "\0\0\0"));
    EXPECT_FALSE(t.failed()) << "a comparison that does not fit is no failure";

    BYTEREADER empty(nullptr, 100);
    EXPECT_EQ(empty.size(), 0u) << "no bytes, whatever size is claimed";
    EXPECT_EQ(empty.U8(0), 0);
    EXPECT_TRUE(empty.failed());
}

}  // namespace
