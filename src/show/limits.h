// What a show may ask of the player. A show is untrusted input: these bounds
// keep a damaged or hostile one from claiming all memory, overflowing
// arithmetic or holding the saver; each is far beyond what a real show needs.
#pragma once

#include <cstdint>

// No payload inflates beyond this. 256 MiB holds a 24-bit picture of
// 9000 x 9000 pixels or a 4K animation of ten full frames.
constexpr unsigned long MAX_INFLATED_SIZE = 256ul << 20;

// Screen positions of slides are kept within +-2^24 pixels: offsets come from
// the file, and every position, size and saved area computed from them then
// stays far inside 32 bits (and inside what GDI takes), while anything this
// far out is off every screen anyway.
constexpr int64_t SCREEN_COORDINATE_LIMIT = 1 << 24;
