#include "imaging/blend.h"

namespace {

// Red and blue in one word, green in another: each product keeps to its
// 16 bits, so one multiply serves two channels.
template <typename Index>
inline void BlendRun(const uint32_t* from, const uint32_t* to, uint32_t* out, Index count, uint32_t weight)
{
    const uint32_t keep = BLEND_WHOLE - weight;
    for (Index i = 0; i < count; ++i) {
        const uint32_t a = from[i], b = to[i];
        const uint32_t rb = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
        const uint32_t g = (((a & 0x0000FF00u) * keep + (b & 0x0000FF00u) * weight + 0x00008000u) >> 8) & 0x0000FF00u;
        out[i] = rb | g;
    }
}

}  // namespace

void BlendPixels(const uint32_t* from, const uint32_t* to, uint32_t* out, size_t count, uint32_t weight)
{
    if (weight >= BLEND_WHOLE) {
        for (size_t i = 0; i < count; ++i)
            out[i] = to[i];
        return;
    }
    BlendRun(from, to, out, count, weight);
}
