// Pixels written by their moments: each pixel of a row has a moment (one of
// 256), and a write takes the pixels whose moments lie in [from, from +
// span), from a source row or of one colour. A dissolve writes a slice of
// moments a tick, which costs a pass over the row whatever the cache holds.
#pragma once

#include <cstddef>
#include <cstdint>

// `count` pixels of `out`: where from <= moments[i] < from + span (span 1
// to 256), source[i], or `colour` without a source.
void RevealPixels(const uint8_t* moments, uint32_t from, uint32_t span, const uint32_t* source, uint32_t colour,
                  uint32_t* out, size_t count);
