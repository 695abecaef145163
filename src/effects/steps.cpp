/*
 * Shared stepping helpers: seeding and drawing random values, building tables of (x, y) corner
 * pairs and swap-removing from them, freeing effect tables, and the setup, wait and close phases
 * of the line and table families. Table families get their corner table in workA at setup, or,
 * when workA is empty, just before leaving. CallsFor turns a step count into a call count.
 */
#include "effects/steps.h"

#include <algorithm>

#include <cstdlib>
#include <ctime>

#include "platform/memory.h"

void Reseed() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

int16_t LineSetup(STATUS* status, LINESTATE* state)
{
    // n is reset before the picture setup, so a failed setup still leaves the line count at zero.
    state->n = 0;
    EFFECTSIZE size;
    const int16_t failed = PictureSetup(status, &size);
    state->W = size.W;
    state->H = size.H;
    return failed ? failed : EFFECT_DONE;
}

int16_t LineWait(STATUS* status, LINESTATE* state)
{
    const int16_t result = StandardWait(status);
    if (result == EFFECT_DONE)
        state->n = 0;
    return result;
}

int16_t LineClose(STATUS* status, LINESTATE* state)
{
    StandardClose(status);
    state->n = 0;
    return EFFECT_DONE;
}

int32_t* MakeCornerTable(uint32_t W, uint32_t H, uint32_t step, uint32_t* count)
{
    // Counts round up: W = 20 with step = 8 gives 3 columns, at x = 0, 8 and 16.
    const uint64_t across = (static_cast<uint64_t>(W) + step - 1) / step;
    const uint64_t down = (static_cast<uint64_t>(H) + step - 1) / step;
    const uint64_t n = across * down;
    *count = 0;
    // An empty grid or one above 0x7FFFFFFF pairs gives no table and a count of 0.
    if (n == 0 || n > 0x7FFFFFFF)
        return nullptr;
    auto* table = static_cast<int32_t*>(HeapAllocZeroed(static_cast<size_t>(n) * 2 * sizeof(int32_t)));
    if (table == nullptr)
        return nullptr;
    size_t i = 0;
    for (uint64_t y = 0; y < H; y += step)
        for (uint64_t x = 0; x < W; x += step) {
            table[2 * i] = static_cast<int32_t>(x);
            table[2 * i + 1] = static_cast<int32_t>(y);
            ++i;
        }
    *count = static_cast<uint32_t>(n);
    return table;
}

void RemovePair(int32_t* table, uint32_t* n, uint32_t i)
{
    // Order is not kept; i must be below *n, and when i is the last entry it copies onto itself.
    table[2 * i] = table[2 * (*n - 1)];
    table[2 * i + 1] = table[2 * (*n - 1) + 1];
    --*n;
}

uint32_t RandomBelow(uint32_t n) { return n ? static_cast<uint32_t>(std::rand()) % n : 0; }

void FreeTable(void** table)
{
    HeapRelease(*table);
    *table = nullptr;
}

namespace {

bool BuildTable(STATUS* status, TABLESTATE* state, TABLESHAPE shape)
{
    status->workA = MakeCornerTable(state->W, shape.oneRow ? 1 : state->H, shape.step, &state->N);
    // An empty picture gives N = 0 and no table, which still counts as built.
    return status->workA != nullptr || state->N == 0;
}

}  // namespace

int16_t TableSetup(STATUS* status, TABLESTATE* state, TABLESHAPE shape)
{
    DeleteBitmap(status);
    FreeTable(&status->workA);
    EFFECTSIZE size;
    if (const int16_t failed = PictureSetup(status, &size))
        return failed;
    state->W = size.W;
    state->H = size.H;
    if (!BuildTable(status, state, shape))
        return EFFECT_ABORT;
    Reseed();
    return EFFECT_DONE;
}

int16_t TableForLeaving(STATUS* status, TABLESTATE* state, TABLESHAPE shape, bool reseed)
{
    // A table already in workA, from setup or an earlier call, is kept as it is.
    if (status->workA != nullptr)
        return 0;
    EFFECTSIZE size;
    if (!PictureSize(status, &size))
        return EFFECT_ABORT;
    state->W = size.W;
    state->H = size.H;
    if (!BuildTable(status, state, shape))
        return EFFECT_ABORT;
    if (reseed)
        Reseed();
    return 0;
}

uint32_t CallsFor(uint64_t steps, uint64_t perCall)
{
    // A perCall of 0 counts as one call; 17 steps at 5 a call give 4, clamped to between 1 and
    // UINT32_MAX.
    const uint64_t calls = perCall ? (steps + perCall - 1) / perCall : 1;
    return static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(calls, 1), UINT32_MAX));
}
