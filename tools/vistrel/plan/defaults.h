// What a block of each type is before a manifest or a folder says more:
// the one place the builder's defaults are written.
#pragma once

#include <cstdint>

#include "plan/plan.h"

// A block of type `tag` (TAG_IMAG, ...) with the builder's defaults: a
// picture comes and goes by a random effect in DEFAULT_TRANSITION_MS and
// stays DEFAULT_HOLD_SECONDS; a text is white Arial of 32 pixels for three
// seconds, stored uncompressed as sounds are.
BLOCKPLAN DefaultBlock(uint32_t tag);

// How long a picture of a manifest stays, and of a folder show.
constexpr int32_t DEFAULT_HOLD_SECONDS = 3;
constexpr int32_t DEFAULT_FOLDER_HOLD_SECONDS = 5;
