// A checked view of untrusted bytes: every read is bounded by the view, and
// a read that does not lie within it gives zeros and sets a failure flag
// that stays set, so that a routine reads a whole record and checks once.
#pragma once

#include <cstdint>
#include <cstring>

class BYTEVIEW {
public:
    BYTEVIEW() = default;
    BYTEVIEW(const uint8_t* data, uint64_t size) : data_(data), size_(data ? size : 0) {}

    uint64_t size() const { return size_; }
    bool failed() const { return failed_; }
    // True when `bytes` from `at` lie within the view.
    bool Holds(uint64_t at, uint64_t bytes) const { return bytes <= size_ && at <= size_ - bytes; }

    // The T stored at `at` (read as a copy, at any alignment).
    template <typename T>
    T Read(uint64_t at)
    {
        T value{};
        if (const uint8_t* p = Span(at, sizeof value))
            std::memcpy(&value, p, sizeof value);
        return value;
    }

    // The `bytes` at `at`, or none.
    const uint8_t* Span(uint64_t at, uint64_t bytes)
    {
        if (!Holds(at, bytes)) {
            failed_ = true;
            return nullptr;
        }
        return data_ + at;
    }

    // The part of the view from `at` on, `bytes` long; an empty, failed
    // view when it does not lie within.
    BYTEVIEW Part(uint64_t at, uint64_t bytes)
    {
        if (!Holds(at, bytes)) {
            failed_ = true;
            BYTEVIEW none;
            none.failed_ = true;
            return none;
        }
        return BYTEVIEW(data_ + at, bytes);
    }

private:
    const uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
    bool failed_ = false;
};
