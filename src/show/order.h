// The order a show plays its blocks in. A show may ask (HEAD_SHUFFLE) for
// its pictures to come in a new order every time it starts and every time
// it starts over: each run of consecutive picture blocks is played in a
// random order of its own, every picture once, while every other block
// keeps its place.
#pragma once

#include <cstdint>

// A random number below `below` (0 when it is 0); the player's own
// generator unless a test stands in for it.
using SHUFFLERANDOM = uint32_t (*)(uint32_t below);
extern SHUFFLERANDOM shuffleRandom;
uint32_t PlayerRandom(uint32_t below);

// Fills order[0 .. count) with the block indexes in playing order: each
// run of consecutive blocks whose tag is `shuffled` permuted at random, the
// others where they are. `avoidFirst`, when it begins a run of more than
// one, is not put first (the picture the previous pass ended with).
void ShuffleRuns(const uint32_t* tags, int32_t count, uint32_t shuffled, int32_t avoidFirst, int32_t* order);
