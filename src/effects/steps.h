// The stepping the effect families share: budgeted step loops, tables of
// pieces taken in random order, and the phases of the families that move
// the picture a line at a time.
#pragma once

#include <cstdint>

#include "effects/effect.h"
#include "effects/memory.h"
#include "effects/picture.h"

// Runs `step(n)` while n is below `limit` (unsigned) and the budget of one
// call lasts, counting n up.
template <typename Step>
void RunSteps(uint32_t* n, uint32_t limit, int budget, Step step)
{
    for (int i = 0; i < budget && *n < limit; ++i, ++*n)
        step(static_cast<int>(*n));
}

// The calls a phase takes that runs `steps` steps `perCall` at a time: at
// least one.
uint32_t CallsFor(uint64_t steps, uint64_t perCall);
// The slide picture's size, as InitImageStatus read it.
inline uint64_t SlideWidth(const STATUS* status) { return status->width > 0 ? static_cast<uint64_t>(status->width) : 0; }
inline uint64_t SlideHeight(const STATUS* status) { return status->height > 0 ? static_cast<uint64_t>(status->height) : 0; }

// Re-seeds the random generator with the time, as the block effects do.
void Reseed();

// A table of (x, y) corners in row order: x steps by `step` up to W, then y
// by `step`; in the ordinary heap (the STATUS owns it as workA). Nothing for
// an empty table or when memory runs out.
int32_t* MakeCornerTable(uint32_t W, uint32_t H, uint32_t step, uint32_t* count);
// Swap-remove: entry `i` of `n` pairs takes the last one, and n shrinks.
void RemovePair(int32_t* table, uint32_t* n, uint32_t i);
// A random value below n (0 when n is 0).
uint32_t RandomBelow(uint32_t n);
// Frees an effect table of the STATUS and clears its field.
void FreeTable(void** table);

// The pieces: `step` x `step` squares in row order, or with `oneRow` the
// left edges of `step`-wide strips.
struct TABLESHAPE {
    uint32_t step;
    bool oneRow;
};
// Setup of those families: the bitmap, the table, and re-seeding.
int16_t TableSetup(STATUS* status, TABLESTATE* state, TABLESHAPE shape);
// Before leaving: when workA is empty (the family only leaves, or its
// appear freed the table), the size of the slide's own picture and a new
// table, re-seeding when asked. 0, or EFFECT_ABORT.
int16_t TableForLeaving(STATUS* status, TABLESTATE* state, TABLESHAPE shape, bool reseed);

// Setup of those families: n = 0, then the picture setup; done or abort.
int16_t LineSetup(STATUS* status, LINESTATE* state);
// Standard wait; its completion resets n.
int16_t LineWait(STATUS* status, LINESTATE* state);
// Standard close, then n = 0.
int16_t LineClose(STATUS* status, LINESTATE* state);
