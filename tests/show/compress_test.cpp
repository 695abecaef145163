/*
 * Tests the compression layer. crc32 is checked against known values, and CompressData turns a
 * movable block into a heap-allocated zlib stream. UncompressData inflates a stream in memory into
 * a new movable block, and UncompressDataFromFile does the same from an open file's current
 * position. In every call, `length` is in and out: the stored length goes in, and the resulting
 * size comes out. The cases cover the zlib header, a round trip at every level, refused lengths,
 * trailing bytes, short stored lengths, corrupt data and the inflateLimit bound, which one test
 * lowers and then restores.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/guards.h"
#include "show/compress.h"
#include "support/show_fixture.h"

namespace {

// Copies a movable block into a vector; if the lock fails, the vector is empty.
std::vector<unsigned char> Bytes(HGLOBAL mem)
{
    GlobalLockGuard<unsigned char> p(mem);
    return p ? std::vector<unsigned char>(p.get(), p.get() + GlobalSize(mem)) : std::vector<unsigned char>{};
}

// An empty input gives a zero-size block, and nothing is copied.
HGLOBAL Movable(const std::vector<unsigned char>& bytes)
{
    HGLOBAL mem = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    // The temporary guard lives until the end of the full expression, so the memcpy writes into
    // locked memory.
    if (!bytes.empty())
        std::memcpy(GlobalLockGuard<unsigned char>(mem).get(), bytes.data(), bytes.size());
    return mem;
}

// Something like picture rows: smooth runs with some noise.
std::vector<unsigned char> PictureLike(size_t n)
{
    // Deterministic input that compresses well. The base value rises by one every seven bytes and
    // wraps at 251, plus 0 to 3 of noise from bits 16 and 17 of a fixed-seed linear congruential
    // generator. For example, byte 14 is 2 plus noise.
    std::vector<unsigned char> bytes(n);
    unsigned seed = 12345;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245 + 12345;
        bytes[i] = static_cast<unsigned char>((i / 7) % 251 + ((seed >> 16) & 3));
    }
    return bytes;
}

std::vector<unsigned char> Compress(const std::vector<unsigned char>& input, int level = 9)
{
    HGLOBAL in = Movable(input);
    long length = static_cast<long>(input.size());
    // The input size goes in as `length`, and the stream's length comes out in it.
    void* stream = CompressData(in, &length, level);
    MovableFree(in);
    EXPECT_NE(stream, nullptr);
    std::vector<unsigned char> out(static_cast<unsigned char*>(stream), static_cast<unsigned char*>(stream) + length);
    // The stream is heap memory and is released with HeapRelease, not MovableFree.
    HeapRelease(stream);
    return out;
}

TEST(Crc32, IsTheStandardCrc)
{
    const char check[] = "123456789";
    // The first value is the well-known check value of CRC-32 over the nine ASCII digits. A zero
    // length returns the starting value unchanged.
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(check), 9), 0xCBF43926u);
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(check), 0), 0u);
    // Following zlib's convention, a null buffer returns 0 whatever starting value is given.
    EXPECT_EQ(crc32(0x12345678, nullptr, 10), 0u);
}

TEST(CompressData, Level9StreamBeginsWith78DA)
{
    // An empty input still yields a stream beginning with the two-byte zlib header.
    for (size_t n : {size_t{0}, size_t{1}, size_t{100000}}) {
        std::vector<unsigned char> stream = Compress(PictureLike(n));
        ASSERT_GE(stream.size(), 2u) << n;
        EXPECT_EQ(stream[0], 0x78) << n;
        EXPECT_EQ(stream[1], 0xDA) << n;
    }
}

TEST(CompressData, RoundTripsAtEveryLevel)
{
    const std::vector<unsigned char> input = PictureLike(300000);
    // Level 0 stores without compressing, but its output must inflate back just as the other
    // levels do.
    for (int level = 0; level <= 9; ++level) {
        std::vector<unsigned char> stream = Compress(input, level);
        unsigned long length = stream.size();
        HGLOBAL out = UncompressData(stream.data(), &length, 1);
        ASSERT_NE(out, nullptr) << level;
        // The length that comes out, the block's size and its bytes all match the input exactly.
        EXPECT_EQ(length, input.size()) << level;
        EXPECT_EQ(GlobalSize(out), input.size()) << level;
        EXPECT_TRUE(Bytes(out) == input) << level;
        MovableFree(out);
    }
}

TEST(CompressData, RefusesALengthBeyondItsBlock)
{
    HGLOBAL in = Movable(PictureLike(100));
    // 101 bytes is one past the 100-byte block, and a negative length is refused as well.
    long length = 101;
    EXPECT_EQ(CompressData(in, &length, 9), nullptr);
    length = -1;
    EXPECT_EQ(CompressData(in, &length, 9), nullptr);
    MovableFree(in);
}

// A case for UncompressData: the stored length given, whether the stream is damaged, and what
// should come back.
struct InflateCase {
    const char* name;
    long storedDelta;      // stored length relative to the real stream
    bool corrupt;
    bool succeeds;
    bool whole;            // all of the input comes back
};

// "exact" and "stream_ends_early" share a delta of 0. The latter gets its extra bytes in the test
// loop, as "nothing_stored" gets its zero length there.
const InflateCase inflateCases[] = {
    {"exact", 0, false, true, true},
    // Bytes after the end of the stream are ignored.
    {"stream_ends_early", 0, false, true, true},
    // A stored length used up before the stream ends keeps what came so far.
    {"stored_length_ends_first", -20, false, true, false},
    {"corrupt", 0, true, false, false},
    {"nothing_stored", 0, false, false, false},
};

TEST(UncompressData, Cases)
{
    const std::vector<unsigned char> input = PictureLike(200000);
    for (const InflateCase& c : inflateCases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> stream = Compress(input);
        // For example, a delta of -20 stops the input 20 bytes before the stream's end.
        unsigned long stored = static_cast<unsigned long>(static_cast<long>(stream.size()) + c.storedDelta);
        if (std::string(c.name) == "stream_ends_early") {
            // 100 bytes of 0x5A follow the stream, and the stored length covers them.
            stream.resize(stream.size() + 100, 0x5A);
            stored = stream.size();
        }
        if (std::string(c.name) == "nothing_stored")
            stored = 0;
        // Bytes 40 to 59 lie past the two-byte header, inside the deflate data, and are inverted.
        if (c.corrupt)
            for (size_t i = 40; i < 60; ++i)
                stream[i] ^= 0xFF;
        unsigned long length = stored;
        HGLOBAL out = UncompressData(stream.data(), &length, 1);
        EXPECT_EQ(out != nullptr, c.succeeds);
        if (out) {
            std::vector<unsigned char> got = Bytes(out);
            // On success, the length that comes out equals the returned block's size.
            EXPECT_EQ(length, got.size());
            if (c.whole) {
                EXPECT_TRUE(got == input);
            } else {
                // Partial output must be a strict prefix of the original input.
                ASSERT_LT(got.size(), input.size());
                EXPECT_TRUE(std::equal(got.begin(), got.end(), input.begin()));
            }
            MovableFree(out);
        }
    }
}

// A few kilobytes that would inflate past the bound; the bound is lowered
// for the test, so that it need not inflate 256 MiB.
TEST(UncompressData, StopsAtTheBound)
{
    // The bound starts at its default, and it is restored at the end so later tests see it.
    EXPECT_EQ(inflateLimit, MAX_INFLATED_SIZE);
    const unsigned long saved = inflateLimit;
    inflateLimit = 1 << 20;
    // Exactly the bound inflates; one byte more is refused.
    for (const auto& [bytes, fits] : {std::pair{inflateLimit, true}, {inflateLimit + 1, false}}) {
        ShowBytes stream = ZeroStream(bytes);
        unsigned long length = stream.size();
        HGLOBAL out = UncompressData(stream.data(), &length, 1);
        EXPECT_EQ(out != nullptr, fits) << bytes;
        if (out) {
            EXPECT_EQ(length, bytes);
            MovableFree(out);
        }
    }
    inflateLimit = saved;
}

// Each test writes to a temporary file named after itself, which TearDown removes.
class FromFile : public testing::Test {
protected:
    void SetUp() override
    {
        path = testing::TempDir() + "vistrel-inflate-" + testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override { std::remove(path.c_str()); }

    void Write(const std::vector<unsigned char>& bytes)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        // ASSERT in a void helper returns only from Write, not from the test.
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    std::string path;
};

TEST_F(FromFile, InflatesFromTheCurrentPosition)
{
    const std::vector<unsigned char> input = PictureLike(100000);
    // 37 bytes of 0xEE come before the stream, so seeking to 37 puts the file position at its
    // first byte.
    std::vector<unsigned char> file(37, 0xEE);
    std::vector<unsigned char> stream = Compress(input);
    file.insert(file.end(), stream.begin(), stream.end());
    Write(file);

    HFILE f = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    _llseek(f, 37, FILE_BEGIN);
    unsigned long length = stream.size();
    // Inflation starts at the current file position, not at the start of the file.
    HGLOBAL out = UncompressDataFromFile(f, &length, 1);
    _lclose(f);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(length, input.size());
    EXPECT_TRUE(Bytes(out) == input);
    MovableFree(out);
}

TEST_F(FromFile, FailsWhenTheFileEndsFirst)
{
    std::vector<unsigned char> stream = Compress(PictureLike(100000));
    const unsigned long stored = stream.size();
    // The file holds only half the stream while the stored length claims all of it, so the read
    // runs out and the call returns null.
    stream.resize(stream.size() / 2);
    Write(stream);

    HFILE f = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    unsigned long length = stored;
    EXPECT_EQ(UncompressDataFromFile(f, &length, 1), nullptr);
    _lclose(f);
}

}  // namespace
