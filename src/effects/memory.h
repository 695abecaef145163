// What the effect families keep between their calls (the picture's size,
// the pieces left, the step of a line effect) and the pick of "Random
// Effect". One record per screen, so that slides play side by side on
// several screens; STATUS::families points at its screen's, and a slide
// without one (an effect run on its own) uses the record of the process.
// The record outlives its slides, as the families' state always has: an
// effect that only leaves finds what the same family recorded last.
#pragma once

#include <cstdint>

#include "effects/effect.h"

// Per-family state: the picture's size as the family's setup (or its first
// disappear) recorded it.
struct EFFECTSIZE {
    uint32_t W, H;
};

// State of the families that work through a table of pieces in workA: the
// picture's size and the pieces left.
struct TABLESTATE {
    uint32_t W, H, N;
};

// State of the families that move the picture a line at a time: the size
// and the step counter.
struct LINESTATE {
    uint32_t W, H, n;
};

// "Chaos and Order": the picture's size, its blocks and the padded area
// they sort in.
struct SCRAMBLESTATE {
    uint32_t W, H;
    uint64_t A;        // W x H
    uint32_t B;        // block size
    uint32_t PW, PH;   // padded width and height
    uint32_t N;        // number of blocks
    int D;             // pass direction; carries over from slide to slide
};

struct EFFECTMEMORY {
    EFFECTSIZE none, nclear;
    LINESTATE hsplit, vsplit, wleft, wright;
    TABLESTATE strips, sand, tile;
    SCRAMBLESTATE scramble;
    uint32_t plummetRows, plummetStrip;   // Plummet: the rows done of the current strip, and its index
    int32_t pick;                         // the last pick of "Random Effect"
};

// The record of the slide's screen.
EFFECTMEMORY* FamilyMemory(const STATUS* status);
