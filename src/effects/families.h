// The five operations of every effect family.
#pragma once

#include "effects/effect.h"

#define EFFECT_FAMILY(Family)                 \
    int16_t Setup##Family(STATUS* status);     \
    int16_t Appear##Family(STATUS* status);    \
    int16_t Wait##Family(STATUS* status);      \
    int16_t Disappear##Family(STATUS* status); \
    int16_t Close##Family(STATUS* status);     \
    uint32_t Calls##Family(const STATUS* status, bool appear);

EFFECT_FAMILY(None)
EFFECT_FAMILY(Scramble)
EFFECT_FAMILY(Hsplit)
EFFECT_FAMILY(Nclear)
EFFECT_FAMILY(Plummet)
EFFECT_FAMILY(Fourway)
EFFECT_FAMILY(Random)
EFFECT_FAMILY(Sandblast)
EFFECT_FAMILY(Tile)
EFFECT_FAMILY(Vsplit)
EFFECT_FAMILY(Wleft)
EFFECT_FAMILY(Wright)
EFFECT_FAMILY(Crossfade)

#undef EFFECT_FAMILY

// Frees the frames of a crossfade; nothing when there are none.
void EndCrossfade(STATUS* status);

// The pick of "Random Effect" on the slide's screen.
int GetRandomPick(const STATUS* status);

// The table of "Chaos and Order" (a slide's workB): this header, the order
// of the blocks and which block each place shows (N each, -1 for none),
// then, when each tick is composed in memory (full-colour displays), what
// that needs (see scramble.cpp).
struct SCRAMBLETABLE {
    uint32_t N;
    uint32_t composed;
    // The rows composed since the last put: [putTop, putBottom).
    uint32_t putTop, putBottom;
    // Places at the start and at the end of the order that are final: the
    // sorting passes compare only between them.
    uint32_t sortedFront, sortedBack;
};
inline int32_t* ScrambleOrder(SCRAMBLETABLE* table) { return reinterpret_cast<int32_t*>(table + 1); }
inline int32_t* ScrambleShown(SCRAMBLETABLE* table) { return ScrambleOrder(table) + table->N; }
