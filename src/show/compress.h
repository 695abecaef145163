// zlib streams to movable memory and back. A compressed payload is one zlib
// stream of exactly its stored length; the inflated length is whatever the
// stream gives. The HEAD check uses zlib's own crc32.
#pragma once

#include <zlib.h>

#include "platform/kernel.h"
#include "platform/limits.h"  // inflateLimit

// A zlib stream of `stored` bytes inflated in steps, each step the bytes it
// is fed, into a movable block that grows within inflateLimit. A stream
// that ends before its stored length is used up is whole.
class INFLATESTEPS {
public:
    explicit INFLATESTEPS(unsigned long stored);
    ~INFLATESTEPS();
    INFLATESTEPS(const INFLATESTEPS&) = delete;
    INFLATESTEPS& operator=(const INFLATESTEPS&) = delete;

    // Inflates the next `bytes` of the stream; false when it is damaged or
    // the bound or memory is exhausted.
    bool Feed(const void* data, unsigned long bytes);
    // True when the stream has ended, its stored bytes are all taken, or it
    // failed.
    bool Done() const;
    // The stored bytes taken so far.
    unsigned long Taken() const;
    // The inflated block at its exact length (zero-filled beyond nothing);
    // none after a failure or when the stream gave nothing.
    HGLOBAL Finish(unsigned long* length);

private:
    // Room for at least one more byte of output; false when the bound or
    // memory is exhausted.
    bool Reserve();
    void Unlock();

    z_stream z_{};
    unsigned long stored_;
    unsigned long guess_;
    HGLOBAL mem_ = nullptr;
    Bytef* data_ = nullptr;
    unsigned long capacity_ = 0;
    unsigned long used_ = 0;
    bool ok_ = false, open_ = false, ended_ = false;
};

// Inflates `*length` stored bytes from the file's current position. On
// success `*length` holds the inflated length and the result is a zero-filled
// movable block of exactly that size; 0 on any failure.
HGLOBAL UncompressDataFromFile(HFILE file, unsigned long* length, int unused);
// The same with the stream already in memory.
HGLOBAL UncompressData(const void* stream, unsigned long* length, int unused);
// Deflates `*length` bytes of `input` at `level` (0 to 9) into a heap buffer
// that the caller frees with free(); `*length` receives its length.
void* CompressData(HGLOBAL input, long* length, int level);
