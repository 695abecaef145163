#include "imaging/warp.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "platform/guards.h"
#include "platform/memory.h"

WarpPath warpPath = WARP_FASTEST;

namespace {

// A frame row is made in two passes: the two picture rows about it are
// mixed into one row of 16-bit channels (the vertical weight), then each
// frame pixel mixes the two entries about it (the horizontal weight). The
// mixed row holds the picture's columns between a column of background on
// its left and two on its right, so every tap reads inside it:
// entry t is picture column t - 1. Its channels carry the weights' 256
// halved, so they stay below 2^15 and multiply as signed 16-bit numbers.
constexpr int POSITION_BITS = 8;
constexpr int32_t WEIGHT_ONE = 1 << POSITION_BITS;

// Each frame column's left tap (an entry of the mixed row) and the two
// taps' weights, the left one's in the low half of a word, the word four
// times over, ready for a multiply of four channels.
struct COLUMNS {
    int32_t* taps;
    uint32_t* weights;
};

// Where the centre of frame pixel `i` falls, in 1/256 of a picture pixel,
// split into the pixel to its left (or above) and the weight of the next.
void Locate(double start, double step, int32_t i, int64_t* pixel, int32_t* weight)
{
    const double at = start + (i + 0.5) * step - 0.5;
    const auto q = static_cast<int64_t>(std::floor(at * WEIGHT_ONE + 0.5));
    *pixel = q >> POSITION_BITS;
    *weight = static_cast<int32_t>(q & (WEIGHT_ONE - 1));
}

uint16_t Channel(uint32_t pixel, int c) { return static_cast<uint16_t>((pixel >> (8 * c)) & 255); }

// Entries [first, last] of the mixed row from picture rows `upper` and
// `lower` (either none: the background), weighted `down` toward `lower`.
void MixRowsPlain(const uint32_t* upper, const uint32_t* lower, int32_t width, uint32_t background, int32_t down,
                  int32_t first, int32_t last, uint16_t* mixed)
{
    const int32_t keep = WEIGHT_ONE - down;
    for (int32_t t = first; t <= last; ++t) {
        const int32_t column = t - 1;
        const bool inside = column >= 0 && column < width;
        const uint32_t a = inside && upper ? upper[column] : background;
        const uint32_t b = inside && lower ? lower[column] : background;
        for (int c = 0; c < 4; ++c)
            mixed[4 * t + c] = static_cast<uint16_t>((Channel(a, c) * keep + Channel(b, c) * down + 1) >> 1);
    }
}

void MixColumnsPlain(const uint16_t* mixed, const COLUMNS& columns, int32_t first, int32_t count, uint32_t* out)
{
    for (int32_t i = first; i < count; ++i) {
        const uint16_t* left = mixed + 4 * columns.taps[i];
        const uint32_t wl = columns.weights[4 * i] & 0xFFFF, wr = columns.weights[4 * i] >> 16;
        uint32_t pixel = 0;
        for (int c = 0; c < 3; ++c)
            pixel |= ((left[c] * wl + left[4 + c] * wr + (1u << 14)) >> 15) << (8 * c);
        out[i] = pixel;
    }
}

// The same passes two pixels at a time, every channel in a 16-bit lane.
__attribute__((target("sse2"))) void MixRowsWide(const uint32_t* upper, const uint32_t* lower, int32_t width,
                                                 uint32_t background, int32_t down, int32_t first, int32_t last,
                                                 uint16_t* mixed)
{
    // The background's entries on either side of the picture's columns.
    const int32_t inFirst = std::max(first, 1), inLast = std::min(last, width);
    if (first < inFirst)
        MixRowsPlain(nullptr, nullptr, width, background, down, first, inFirst - 1, mixed);
    if (last > inLast)
        MixRowsPlain(nullptr, nullptr, width, background, down, std::max(inLast + 1, first), last, mixed);
    if (inFirst > inLast)
        return;
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi16(static_cast<short>(WEIGHT_ONE - down));
    const __m128i toward = _mm_set1_epi16(static_cast<short>(down));
    const __m128i one = _mm_set1_epi16(1);
    const __m128i fill = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(background)), zero);
    int32_t t = inFirst;
    for (; t + 1 <= inLast; t += 2) {
        const __m128i a = upper ? _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + t - 1)), zero)
                                : fill;
        const __m128i b = lower ? _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower + t - 1)), zero)
                                : fill;
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, keep), _mm_mullo_epi16(b, toward)), one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + 4 * t), _mm_srli_epi16(sum, 1));
    }
    if (t <= inLast)
        MixRowsPlain(upper, lower, width, background, down, t, inLast, mixed);
}

// One frame pixel: its two taps' channels side by side, times their
// weights, as four 32-bit channels.
__attribute__((target("sse2"))) inline __m128i MixPixel(const uint16_t* mixed, const COLUMNS& columns, int32_t i)
{
    const __m128i taps = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + 4 * columns.taps[i]));
    const __m128i pairs = _mm_unpacklo_epi16(taps, _mm_srli_si128(taps, 8));
    const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns.weights + 4 * i));
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), _mm_set1_epi32(1 << 14)), 15);
}

__attribute__((target("sse2"))) void MixColumnsWide(const uint16_t* mixed, const COLUMNS& columns, int32_t count,
                                                    uint32_t* out)
{
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i two = _mm_packs_epi32(MixPixel(mixed, columns, i), MixPixel(mixed, columns, i + 1));
        const __m128i other = _mm_packs_epi32(MixPixel(mixed, columns, i + 2), MixPixel(mixed, columns, i + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(_mm_packus_epi16(two, other), colour));
    }
    MixColumnsPlain(mixed, columns, i, count, out);
}

// The same passes with AVX2: four pixels of a row at a time, and two frame
// pixels a multiply.
__attribute__((target("avx2"))) void MixRowsWidest(const uint32_t* upper, const uint32_t* lower, int32_t width,
                                                   uint32_t background, int32_t down, int32_t first, int32_t last,
                                                   uint16_t* mixed)
{
    const int32_t inFirst = std::max(first, 1), inLast = std::min(last, width);
    if (first < inFirst || last > inLast || inFirst > inLast || !upper || !lower) {
        MixRowsWide(upper, lower, width, background, down, first, last, mixed);
        return;
    }
    const __m256i keep = _mm256_set1_epi16(static_cast<short>(WEIGHT_ONE - down));
    const __m256i toward = _mm256_set1_epi16(static_cast<short>(down));
    const __m256i one = _mm256_set1_epi16(1);
    int32_t t = inFirst;
    for (; t + 3 <= inLast; t += 4) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + t - 1)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + t - 1)));
        const __m256i sum =
            _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, keep), _mm256_mullo_epi16(b, toward)), one);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed + 4 * t), _mm256_srli_epi16(sum, 1));
    }
    _mm256_zeroupper();
    if (t <= inLast)
        MixRowsPlain(upper, lower, width, background, down, t, inLast, mixed);
}

// Frame pixels i and i + 1, one in each half.
__attribute__((target("avx2"))) inline __m256i MixTwoPixels(const uint16_t* mixed, const COLUMNS& columns, int32_t i)
{
    const __m256i taps = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + 4 * columns.taps[i]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + 4 * columns.taps[i + 1])), 1);
    const __m256i pairs = _mm256_unpacklo_epi16(taps, _mm256_srli_si256(taps, 8));
    const __m256i weights = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns.weights + 4 * i));
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, weights), _mm256_set1_epi32(1 << 14)), 15);
}

__attribute__((target("avx2"))) void MixColumnsWidest(const uint16_t* mixed, const COLUMNS& columns, int32_t count,
                                                      uint32_t* out)
{
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // Halves: pixels i and i + 2 in the first, i + 1 and i + 3 in the second.
        const __m256i words = _mm256_packs_epi32(MixTwoPixels(mixed, columns, i), MixTwoPixels(mixed, columns, i + 2));
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const __m128i pixels =
            _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(pixels, colour));
    }
    // Code without AVX runs next: the upper halves are cleared, or every
    // SSE instruction after pays for them.
    _mm256_zeroupper();
    MixColumnsPlain(mixed, columns, i, count, out);
}

// The fastest path the processor allows, or the one a test asks for.
WarpPath Path()
{
    static const WarpPath best = __builtin_cpu_supports("avx2")   ? WARP_AVX2
                                 : __builtin_cpu_supports("sse2") ? WARP_SSE2
                                                                  : WARP_PLAIN;
    return warpPath == WARP_FASTEST || warpPath > best ? best : warpPath;
}

}  // namespace

void WarpView(const PIXELPLANE& picture, const VIEWRECT& view, uint32_t background, uint32_t* frame,
              int32_t frameWidth, int32_t frameHeight, size_t frameStride)
{
    background &= 0x00FFFFFF;
    // Places beyond a billion pixels are no view a picture has.
    constexpr double FARTHEST = 1e9;
    if (frameWidth <= 0 || frameHeight <= 0 || !(view.width > 0) || !(view.height > 0) ||
        !(std::fabs(view.x) < FARTHEST && std::fabs(view.y) < FARTHEST && view.width < FARTHEST &&
          view.height < FARTHEST))
        return;
    const bool pixels = picture.top != nullptr && picture.width > 0 && picture.height > 0;
    const int32_t width = pixels ? picture.width : 0, height = pixels ? picture.height : 0;
    const size_t entries = static_cast<size_t>(width) + 3;
    HeapGuard tapMemory(HeapAllocZeroed(static_cast<size_t>(frameWidth) * sizeof(int32_t)));
    HeapGuard weightMemory(HeapAllocZeroed(static_cast<size_t>(frameWidth) * 4 * sizeof(uint32_t)));
    HeapGuard mixedMemory(HeapAllocZeroed(entries * 4 * sizeof(uint16_t) + 32));
    const COLUMNS columns{static_cast<int32_t*>(tapMemory.get()), static_cast<uint32_t*>(weightMemory.get())};
    auto* mixed = static_cast<uint16_t*>(mixedMemory.get());
    const size_t stride = frameStride ? frameStride : static_cast<size_t>(frameWidth);
    if (columns.taps == nullptr || columns.weights == nullptr || mixed == nullptr) {
        for (int32_t j = 0; j < frameHeight; ++j)
            std::fill(frame + j * stride, frame + j * stride + static_cast<size_t>(frameWidth), background);
        return;
    }
    const double across = view.width / frameWidth, down = view.height / frameHeight;
    for (int32_t i = 0; i < frameWidth; ++i) {
        int64_t left = 0;
        int32_t weight = 0;
        Locate(view.x, across, i, &left, &weight);
        // Wholly outside the picture: two entries of background.
        int64_t tap = left + 1;
        if (tap < 0 || tap > width + 1) {
            tap = tap < 0 ? 0 : width + 1;
            weight = 0;
        }
        columns.taps[i] = static_cast<int32_t>(tap);
        const uint32_t pair = static_cast<uint32_t>(WEIGHT_ONE - weight) | static_cast<uint32_t>(weight) << 16;
        std::fill(columns.weights + 4 * i, columns.weights + 4 * i + 4, pair);
    }
    const int32_t first = columns.taps[0], last = columns.taps[frameWidth - 1] + 1;
    const WarpPath path = Path();
    for (int32_t j = 0; j < frameHeight; ++j) {
        int64_t above = 0;
        int32_t weight = 0;
        Locate(view.y, down, j, &above, &weight);
        const auto row = [&](int64_t y) {
            return y >= 0 && y < height ? picture.top + static_cast<ptrdiff_t>(y) * picture.stride : nullptr;
        };
        const uint32_t* upper = row(above);
        const uint32_t* lower = row(above + 1);
        uint32_t* out = frame + static_cast<size_t>(j) * stride;
        switch (path) {
        case WARP_AVX2:
            MixRowsWidest(upper, lower, width, background, weight, first, last, mixed);
            MixColumnsWidest(mixed, columns, frameWidth, out);
            break;
        case WARP_SSE2:
            MixRowsWide(upper, lower, width, background, weight, first, last, mixed);
            MixColumnsWide(mixed, columns, frameWidth, out);
            break;
        default:
            MixRowsPlain(upper, lower, width, background, weight, first, last, mixed);
            MixColumnsPlain(mixed, columns, 0, frameWidth, out);
            break;
        }
    }
}
