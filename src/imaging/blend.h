// Blending two pictures of 32-bit pixels (0x00RRGGBB, as DIB sections keep
// them): each channel of the result is from * (256 - weight) + to * weight
// over 256, rounded to the nearest, so that weight 0 gives `from` and 256
// gives `to` exactly and 128 their average within one.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t BLEND_WHOLE = 256;

// `count` pixels of `from` and `to` into `out` (which may be either).
void BlendPixels(const uint32_t* from, const uint32_t* to, uint32_t* out, size_t count, uint32_t weight);

// Lays `count` premultiplied pixels (0xAARRGGBB, each channel already
// times alpha / 255) over `under`: each channel becomes over + under *
// (255 - alpha) / 255, rounded to the nearest.
void OverlayPixels(const uint32_t* over, uint32_t* under, size_t count);
