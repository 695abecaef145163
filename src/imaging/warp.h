// A part of a picture stretched over a frame, for pictures that move: the
// view, a rectangle of the picture in its own pixels at fractional
// positions, fills the whole frame. Each frame pixel takes the picture at
// the place of its centre by bilinear interpolation between the four
// nearest pixel centres, so that a view a fraction of a pixel away gives a
// frame a fraction of a pixel away; what lies outside the picture is the
// background, so the picture's edges stay smooth wherever they fall.
// Positions are kept to 1/256 of a pixel, weights to 1/256.
#pragma once

#include <cstddef>
#include <cstdint>

// 32-bit pixels (0x00RRGGBB), `top` the first pixel of the top row and
// `stride` the pixels from one row to the next below it (negative for a
// DIB's bottom-up rows).
struct PIXELPLANE {
    const uint32_t* top;
    ptrdiff_t stride;
    int32_t width, height;
};

// A rectangle of a picture in its pixels: (x, y) its top left corner.
struct VIEWRECT {
    double x, y, width, height;
};

// Draws `view` of `picture` over the frame of frameWidth x frameHeight
// pixels (rows top first, frameStride pixels apart; 0: frameWidth).
// Nothing for an empty frame or view; a picture without pixels shows the
// background.
void WarpView(const PIXELPLANE& picture, const VIEWRECT& view, uint32_t background, uint32_t* frame,
              int32_t frameWidth, int32_t frameHeight, size_t frameStride = 0);

// The way WarpView computes: the fastest the processor allows, or for
// tests one no faster than asked (each gives the very same frame).
enum WarpPath : int32_t {
    WARP_FASTEST = 0,
    WARP_PLAIN = 1,
    WARP_SSE2 = 2,
    WARP_AVX2 = 3,
};
extern WarpPath warpPath;
