/*
 * Each allocation first asks AllocationFails. That function reads a countdown shared by every
 * thread; once FailAllocation arms it, it lets that many allocations pass, fails the next one, and
 * then turns itself off. Successful allocations raise liveBlocks or liveBuffers, and frees lower
 * them, so a test can compare the counts before and after.
 */
#include "platform/memory.h"

#include <atomic>
#include <cstdlib>

namespace {

// Shared by every thread that allocates (the tool's builder has workers);
// a test sets the countdown while only its own thread allocates.
std::atomic<long> failCountdown{-1};
std::atomic<long> liveBlocks{0};
std::atomic<long> liveBuffers{0};

// A countdown of -1 means failing is off. At 0, this allocation fails and failing turns off again.
// Above 0, the countdown goes down by one. For example, FailAllocation(2) lets two allocations
// through and fails the third.
bool AllocationFails()
{
    if (failCountdown.load() < 0)
        return false;
    if (failCountdown == 0) {
        failCountdown = -1;
        return true;
    }
    --failCountdown;
    return false;
}

}  // namespace

HGLOBAL MovableAlloc(UINT flags, SIZE_T bytes)
{
    if (AllocationFails())
        return nullptr;
    HGLOBAL mem = GlobalAlloc(flags, bytes);
    if (mem)
        ++liveBlocks;
    return mem;
}

HGLOBAL MovableReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags)
{
    // A null block returns null without using up the countdown.
    if (mem == nullptr || AllocationFails())
        return nullptr;
    return GlobalReAlloc(mem, bytes, flags);
}

HGLOBAL MovableFree(HGLOBAL mem)
{
    if (mem == nullptr)
        return nullptr;
    HGLOBAL left = GlobalFree(mem);
    // GlobalFree returns null on success, so the count drops only for a block that was actually
    // freed.
    if (left == nullptr)
        --liveBlocks;
    return left;
}

void* HeapAllocZeroed(size_t bytes)
{
    if (AllocationFails())
        return nullptr;
    // Zero bytes asks for one byte, so a buffer is still returned and counted.
    void* buffer = std::calloc(1, bytes ? bytes : 1);
    if (buffer)
        ++liveBuffers;
    return buffer;
}

void* HeapReAlloc(void* buffer, size_t bytes)
{
    if (AllocationFails())
        return nullptr;
    void* grown = std::realloc(buffer, bytes ? bytes : 1);
    // Only a realloc from null makes a new buffer to count. Resizing an existing buffer leaves the
    // count unchanged.
    if (grown && buffer == nullptr)
        ++liveBuffers;
    return grown;
}

void HeapRelease(void* buffer)
{
    if (buffer)
        --liveBuffers;
    std::free(buffer);
}

void FailAllocation(long after) { failCountdown = after; }

bool AllocationFailurePending() { return failCountdown >= 0; }

long LiveMovableBlocks() { return liveBlocks; }

long LiveHeapBuffers() { return liveBuffers; }
