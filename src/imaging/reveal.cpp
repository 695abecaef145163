/*
 * Writes into `out` only the pixels whose moment lies in the slice starting at `from`, taking them
 * from `source` or as one colour. RevealPixels drops an empty slice, caps the span, then picks the
 * SSE2 loop when available; that loop tests sixteen moments per compare and gives its remainder to
 * the scalar loop.
 */
#include "imaging/reveal.h"

#include <emmintrin.h>

namespace {

inline void RevealOne(const uint8_t* moments, uint32_t from, uint32_t span, const uint32_t* source, uint32_t colour,
                      uint32_t* out, size_t i)
{
    // Unsigned subtraction tests both bounds at once: a moment below `from` wraps to a huge value,
    // so from 10, span 5 takes exactly 10 to 14.
    if (static_cast<uint32_t>(moments[i]) - from < span)
        out[i] = source ? source[i] : colour;
}

void RevealScalar(const uint8_t* moments, uint32_t from, uint32_t span, const uint32_t* source, uint32_t colour,
                  uint32_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        RevealOne(moments, from, span, source, colour, out, i);
}

// Sixteen moments at a time: most groups hold none of a tick's slice and
// are passed over at once.
__attribute__((target("sse2"))) void RevealWide(const uint8_t* moments, uint32_t from, uint32_t span,
                                                const uint32_t* source, uint32_t colour, uint32_t* out, size_t count)
{
    const __m128i base = _mm_set1_epi8(static_cast<char>(from));
    const __m128i last = _mm_set1_epi8(static_cast<char>(span - 1));
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        // moment - from, wrapping, is in the slice when it is at most span - 1.
        const __m128i t = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(moments + i)), base);
        // Unsigned t <= last holds exactly when min(t, last) equals t; the movemask gives one bit
        // per hit.
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, last), t)));
        while (hits) {
            const unsigned k = static_cast<unsigned>(__builtin_ctz(hits));
            out[i + k] = source ? source[i + k] : colour;
            // Clears the lowest set bit, so each hit is written once.
            hits &= hits - 1;
        }
    }
    // The fewer than sixteen moments left over.
    RevealScalar(moments + i, from, span, source ? source + i : nullptr, colour, out + i, count - i);
}

bool HasSse2()
{
    // Asked once; later calls reuse the answer.
    static const bool has = __builtin_cpu_supports("sse2");
    return has;
}

}  // namespace

void RevealPixels(const uint8_t* moments, uint32_t from, uint32_t span, const uint32_t* source, uint32_t colour,
                  uint32_t* out, size_t count)
{
    if (span == 0)
        return;
    // Keeps span - 1 within a byte for the wide loop's compare.
    if (span > 256)
        span = 256;
    if (HasSse2())
        RevealWide(moments, from, span, source, colour, out, count);
    else
        RevealScalar(moments, from, span, source, colour, out, count);
}
