// What the builder takes from its input files: a picture or a file beyond
// these is refused with an error naming it, before anything is decoded in
// full.
#pragma once

#include <cstdint>

// The side of a picture the builder imports (as decoded, before sizing),
// and its pixels.
constexpr int PICTURE_MAX_SIDE = 30000;
constexpr uint64_t PICTURE_MAX_PIXELS = 200ull * 1000 * 1000;
// Bytes of any one input file.
constexpr uint64_t INPUT_MAX_BYTES = 1ull << 30;
// Frames of an animated GIF, and an animation window's side.
constexpr int ANIMATION_MAX_GIF_FRAMES = 10000;
constexpr int ANIMATION_WINDOW_MAX = 16384;
// The settings page's preview window, which a preview picture is fitted to.
constexpr int PREVIEW_WIDTH = 152;
constexpr int PREVIEW_HEIGHT = 112;
