#include "imaging/blend.h"

#include <emmintrin.h>

#include <algorithm>

namespace {

// Red and blue in one word, green in another: each product keeps to its
// 16 bits, so one multiply serves two channels.
void BlendScalar(const uint32_t* from, const uint32_t* to, uint32_t* out, size_t count, uint32_t weight)
{
    const uint32_t keep = BLEND_WHOLE - weight;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t a = from[i], b = to[i];
        const uint32_t rb = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
        const uint32_t g = (((a & 0x0000FF00u) * keep + (b & 0x0000FF00u) * weight + 0x00008000u) >> 8) & 0x0000FF00u;
        out[i] = rb | g;
    }
}

// The same four pixels at a time, every channel in 16 bits: the two
// products add to at most 255 * 256 + 128, within 16 bits. A blend of a
// full screen is bound by memory, not by arithmetic, this way.
__attribute__((target("sse2"))) void BlendWide(const uint32_t* from, const uint32_t* to, uint32_t* out, size_t count,
                                               uint32_t weight)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i k = _mm_set1_epi16(static_cast<short>(BLEND_WHOLE - weight));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), k),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w)),
                          half),
            8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), k),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), w)),
                          half),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
    }
    BlendScalar(from + i, to + i, out + i, count - i, weight);
}

bool HasSse2()
{
    static const bool has = __builtin_cpu_supports("sse2");
    return has;
}

}  // namespace

void BlendPixels(const uint32_t* from, const uint32_t* to, uint32_t* out, size_t count, uint32_t weight)
{
    if (weight >= BLEND_WHOLE) {
        for (size_t i = 0; i < count; ++i)
            out[i] = to[i];
        return;
    }
    if (HasSse2())
        BlendWide(from, to, out, count, weight);
    else
        BlendScalar(from, to, out, count, weight);
}

void OverlayPixels(const uint32_t* over, uint32_t* under, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t o = over[i], alpha = o >> 24;
        if (alpha == 0 && (o & 0x00FFFFFF) == 0)
            continue;
        const uint32_t keep = 255 - alpha, u = under[i];
        uint32_t pixel = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t kept = ((u >> shift) & 255) * keep;
            // x / 255 rounded, for x up to 255 * 255.
            const uint32_t scaled = (kept + 128 + ((kept + 128) >> 8)) >> 8;
            pixel |= std::min<uint32_t>(255, ((o >> shift) & 255) + scaled) << shift;
        }
        under[i] = pixel;
    }
}
