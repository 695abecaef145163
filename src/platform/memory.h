// The one allocation path of the player. Every movable block and every heap
// buffer the code allocates comes from here, in every build, so that a test
// can make the n-th allocation fail and count the blocks still held.
#pragma once

#include <cstddef>

#include "platform/kernel.h"

// GlobalAlloc, GlobalReAlloc and GlobalFree, counted.
HGLOBAL MovableAlloc(UINT flags, SIZE_T bytes);
HGLOBAL MovableReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
// Frees a block (none is allowed); returns none, or the block when it could
// not be freed.
HGLOBAL MovableFree(HGLOBAL mem);

// Zero-filled buffers from the ordinary heap, counted with the movable
// blocks' failures: calloc, realloc and free.
void* HeapAllocZeroed(size_t bytes);
void* HeapReAlloc(void* buffer, size_t bytes);
void HeapRelease(void* buffer);

// Test hooks. Makes the allocation that comes `after` allocations from now
// fail (0 = the very next one, movable or heap); a negative value turns
// failing off.
void FailAllocation(long after);
// True while the failure FailAllocation asked for has not happened yet.
bool AllocationFailurePending();
// Movable blocks, and heap buffers, allocated and not yet freed.
long LiveMovableBlocks();
long LiveHeapBuffers();
