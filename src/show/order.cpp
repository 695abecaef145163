#include "show/order.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace {

// xorshift32, seeded once from the clock: its own numbers, so that the
// effects' use of the C library's generator goes on as before.
uint32_t state = 0;

uint32_t Next()
{
    if (state == 0)
        state = static_cast<uint32_t>(std::time(nullptr)) ^
                static_cast<uint32_t>(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) * 2654435761u) ^
                0x9E3779B9u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

uint32_t PlayerRandom(uint32_t below)
{
    if (below == 0)
        return 0;
    // Rejection keeps every value equally likely.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % below;
    uint32_t value;
    do
        value = Next();
    while (value >= limit);
    return value % below;
}

SHUFFLERANDOM shuffleRandom = PlayerRandom;

void ShuffleRuns(const uint32_t* tags, int32_t count, uint32_t shuffled, int32_t avoidFirst, int32_t* order)
{
    for (int32_t i = 0; i < count; ++i)
        order[i] = i;
    for (int32_t start = 0; start < count;) {
        if (tags[start] != shuffled) {
            ++start;
            continue;
        }
        int32_t end = start;
        while (end < count && tags[end] == shuffled)
            ++end;
        // Fisher-Yates over the run.
        for (int32_t i = end - 1; i > start; --i)
            std::swap(order[i], order[start + static_cast<int32_t>(shuffleRandom(static_cast<uint32_t>(i - start + 1)))]);
        if (end - start > 1 && order[start] == avoidFirst)
            std::swap(order[start], order[start + 1 + static_cast<int32_t>(shuffleRandom(static_cast<uint32_t>(end - start - 1)))]);
        start = end;
    }
}
