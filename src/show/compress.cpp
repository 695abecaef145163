#include "show/compress.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/guards.h"

namespace {

constexpr unsigned CHUNK = 8192;

}  // namespace

// The inflated bytes grow in place: inflate writes straight into the
// movable block, which doubles when it is full and is cut to the exact length
// at the end (so GlobalSize tells the inflated length, as callers expect).
// The first block guesses four times the stream, a usual ratio for pictures,
// so that most payloads need no reallocation at all.
INFLATESTEPS::INFLATESTEPS(unsigned long stored)
    : stored_(stored), guess_(std::min(std::max(stored / 2 * 8, 8ul * CHUNK), inflateLimit))
{
    ok_ = inflateInit(&z_) == Z_OK;
    open_ = ok_;
}

INFLATESTEPS::~INFLATESTEPS()
{
    if (open_)
        inflateEnd(&z_);
    Unlock();
    if (mem_)
        MovableFree(mem_);
}

bool INFLATESTEPS::Reserve()
{
    if (data_ != nullptr && used_ < capacity_) {
        z_.next_out = data_ + used_;
        z_.avail_out = static_cast<uInt>(capacity_ - used_);
        return true;
    }
    const unsigned long wanted = capacity_ ? std::min(capacity_ * 2, inflateLimit) : guess_;
    if (wanted <= used_)
        return false;
    Unlock();
    HGLOBAL grown = mem_ ? MovableReAlloc(mem_, wanted, GMEM_MOVEABLE | GMEM_ZEROINIT)
                         : MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, wanted);
    if (grown == nullptr)
        return false;
    mem_ = grown;
    capacity_ = wanted;
    data_ = static_cast<Bytef*>(GlobalLock(mem_));
    if (data_ == nullptr)
        return false;
    z_.next_out = data_ + used_;
    z_.avail_out = static_cast<uInt>(capacity_ - used_);
    return true;
}

void INFLATESTEPS::Unlock()
{
    if (data_) {
        GlobalUnlock(mem_);
        data_ = nullptr;
    }
}

bool INFLATESTEPS::Feed(const void* data, unsigned long bytes)
{
    if (!ok_ || ended_)
        return ok_;
    z_.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z_.avail_in = static_cast<uInt>(std::min(bytes, stored_ - z_.total_in));
    // Until the input is taken and the output had room to spare (inflate
    // may hold output back when the room runs out).
    bool full = true;
    while (z_.avail_in > 0 || full) {
        if (!Reserve())
            return ok_ = false;
        const int result = inflate(&z_, Z_PARTIAL_FLUSH);
        used_ = capacity_ - z_.avail_out;
        full = z_.avail_out == 0;
        if (result == Z_STREAM_END) {
            // What follows the end of the stream is not read.
            ended_ = true;
            break;
        }
        if (result == Z_BUF_ERROR && z_.avail_in == 0)
            break;
        if (result != Z_OK)
            return ok_ = false;
    }
    return true;
}

bool INFLATESTEPS::Done() const { return !ok_ || ended_ || z_.total_in >= stored_; }

unsigned long INFLATESTEPS::Taken() const { return z_.total_in; }

HGLOBAL INFLATESTEPS::Finish(unsigned long* length)
{
    if (!ok_)
        return nullptr;
    open_ = false;
    if (inflateEnd(&z_) != Z_OK)
        return nullptr;
    Unlock();
    if (mem_ == nullptr || used_ == 0)
        return nullptr;
    if (used_ < capacity_) {
        HGLOBAL exact = MovableReAlloc(mem_, used_, GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (exact == nullptr)
            return nullptr;
        mem_ = exact;
    }
    *length = used_;
    HGLOBAL result = mem_;
    mem_ = nullptr;
    return result;
}

HGLOBAL UncompressDataFromFile(HFILE file, unsigned long* length, int)
{
    INFLATESTEPS steps(*length);
    Bytef buffer[CHUNK];
    while (!steps.Done()) {
        const UINT want = static_cast<UINT>(std::min<unsigned long>(*length - steps.Taken(), CHUNK));
        const UINT got = _lread(file, buffer, want);
        if (got == 0 || got == static_cast<UINT>(HFILE_ERROR) || !steps.Feed(buffer, got))
            return nullptr;
    }
    return steps.Finish(length);
}

HGLOBAL UncompressData(const void* stream, unsigned long* length, int)
{
    if (stream == nullptr)
        return nullptr;
    INFLATESTEPS steps(*length);
    if (!steps.Feed(stream, *length) || !steps.Done())
        return nullptr;
    return steps.Finish(length);
}

void* CompressData(HGLOBAL input, long* length, int level)
{
    if (*length < 0)
        return nullptr;
    const auto inputLength = static_cast<unsigned long>(*length);
    // Never read past the block, whatever length the caller claims.
    if (inputLength > GlobalSize(input))
        return nullptr;

    z_stream z{};
    if (deflateInit(&z, level) != Z_OK)
        return nullptr;
    struct EndDeflate {
        z_stream* z;
        ~EndDeflate()
        {
            if (z)
                deflateEnd(z);
        }
    } end{&z};

    GlobalLockGuard<Bytef> in(input);
    if (!in && inputLength > 0)
        return nullptr;
    // One buffer that holds any stream this input can give, so deflate never
    // waits for room.
    unsigned long capacity = deflateBound(&z, inputLength) + 64;
    HeapGuard out(HeapAllocZeroed(capacity));
    if (out.get() == nullptr)
        return nullptr;
    auto* outBytes = static_cast<Bytef*>(out.get());

    auto room = [&] {
        z.next_out = outBytes + z.total_out;
        z.avail_out = static_cast<uInt>(capacity - z.total_out);
    };
    while (z.total_in < inputLength) {
        z.next_in = in.get() + z.total_in;
        z.avail_in = static_cast<uInt>(inputLength - z.total_in);
        room();
        if (deflate(&z, Z_NO_FLUSH) != Z_OK)
            return nullptr;
    }
    for (;;) {
        room();
        int result = deflate(&z, Z_FINISH);
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK)
            return nullptr;
    }
    const long produced = static_cast<long>(z.total_out);
    end.z = nullptr;
    if (deflateEnd(&z) != Z_OK)
        return nullptr;
    *length = produced;
    // Give back the headroom of the bound.
    if (void* exact = std::realloc(out.get(), produced > 0 ? static_cast<size_t>(produced) : 1))
        out.release(), out.reset(exact);
    return out.release();
}
