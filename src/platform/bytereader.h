// The one reader of untrusted bytes (show files, pictures, sounds, frames,
// EXIF records): every read is bounded by the bytes it was given, and a
// read that does not lie within them gives zeros and sets a failure flag
// that stays set, so that a parser reads a whole record and checks once.
// Reads go at a place or at the cursor, little- or big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class BYTEREADER {
public:
    BYTEREADER() = default;
    BYTEREADER(const void* data, uint64_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0)
    {
    }

    uint64_t size() const { return size_; }
    bool failed() const { return failed_; }
    // The cursor, and the bytes from it to the end.
    uint64_t at() const { return at_; }
    uint64_t left() const { return size_ - at_; }
    // True when `bytes` from `at` lie within the bytes.
    bool Holds(uint64_t at, uint64_t bytes) const { return bytes <= size_ && at <= size_ - bytes; }

    // Moves the cursor to `at`, or by `bytes`; past the end it fails and
    // stays at the end.
    void Seek(uint64_t at)
    {
        if (at > size_) {
            failed_ = true;
            at = size_;
        }
        at_ = at;
    }
    void Skip(uint64_t bytes) { Seek(bytes <= left() ? at_ + bytes : size_ + 1); }

    // The `bytes` at `at`, or none.
    const uint8_t* Span(uint64_t at, uint64_t bytes)
    {
        if (!Holds(at, bytes)) {
            failed_ = true;
            return nullptr;
        }
        return data_ + at;
    }
    // The `bytes` at the cursor, which moves past them; none when they are
    // not all there.
    const uint8_t* Take(uint64_t bytes)
    {
        const uint8_t* p = Span(at_, bytes);
        Skip(p ? bytes : left() + 1);
        return p;
    }

    // The T stored at `at` as it lies in memory (the show's records are
    // little-endian, as every target), read as a copy at any alignment.
    template <typename T>
    T Read(uint64_t at)
    {
        T value{};
        if (const uint8_t* p = Span(at, sizeof value))
            std::memcpy(&value, p, sizeof value);
        return value;
    }
    template <typename T>
    T Read()
    {
        T value{};
        if (const uint8_t* p = Take(sizeof value))
            std::memcpy(&value, p, sizeof value);
        return value;
    }

    // Unsigned integers of 1, 2 and 4 bytes, at a place or at the cursor.
    uint8_t U8(uint64_t at) { return static_cast<uint8_t>(Number(Span(at, 1), 1, false)); }
    uint16_t U16(uint64_t at) { return static_cast<uint16_t>(Number(Span(at, 2), 2, false)); }
    uint32_t U32(uint64_t at) { return Number(Span(at, 4), 4, false); }
    uint16_t BigU16(uint64_t at) { return static_cast<uint16_t>(Number(Span(at, 2), 2, true)); }
    uint32_t BigU32(uint64_t at) { return Number(Span(at, 4), 4, true); }
    uint8_t U8() { return static_cast<uint8_t>(Number(Take(1), 1, false)); }
    uint16_t U16() { return static_cast<uint16_t>(Number(Take(2), 2, false)); }
    uint32_t U32() { return Number(Take(4), 4, false); }
    uint16_t BigU16() { return static_cast<uint16_t>(Number(Take(2), 2, true)); }
    uint32_t BigU32() { return Number(Take(4), 4, true); }
    // The same in an order chosen at run time (TIFF says its own).
    uint16_t U16(uint64_t at, bool big) { return static_cast<uint16_t>(Number(Span(at, 2), 2, big)); }
    uint32_t U32(uint64_t at, bool big) { return Number(Span(at, 4), 4, big); }

    // True when the bytes at `at` are `text` (its length without the NUL);
    // no failure when they are not there.
    template <size_t N>
    bool Is(uint64_t at, const char (&text)[N]) const
    {
        return Holds(at, N - 1) && std::memcmp(data_ + at, text, N - 1) == 0;
    }

    // The `bytes` from `at` as a reader of their own, its cursor at 0; an
    // empty, failed one when they do not lie within.
    BYTEREADER Part(uint64_t at, uint64_t bytes)
    {
        if (!Holds(at, bytes)) {
            failed_ = true;
            BYTEREADER none;
            none.failed_ = true;
            return none;
        }
        return BYTEREADER(data_ + at, bytes);
    }

private:
    static uint32_t Number(const uint8_t* p, int bytes, bool big)
    {
        uint32_t value = 0;
        if (p == nullptr)
            return 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<uint32_t>(p[i]) << (8 * (big ? bytes - 1 - i : i));
        return value;
    }

    const uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
    uint64_t at_ = 0;
    bool failed_ = false;
};
