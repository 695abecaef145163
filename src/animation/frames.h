// What an animation window computes for each frame, in neutral code so that
// the tests and the fuzzer run the very routines the window runs: the
// frame's DIB as the pixel routines read it, its reduction to the standard
// palette stored back into the payload, and where it lands in the window.
// Only the drawing itself is left to GDI (animation.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel.h"
#include "show/format.h"

// Frame `index` of a payload that passed AnimationPayloadIsValid, with its
// record: its DIB is read in place when its header is aligned, else from an
// aligned copy that lives as long as the view (none when that copy cannot be
// made).
class ANIMATIONFRAMEVIEW {
public:
    ANIMATIONFRAMEVIEW(const uint8_t* payload, uint32_t index);
    ~ANIMATIONFRAMEVIEW();
    ANIMATIONFRAMEVIEW(const ANIMATIONFRAMEVIEW&) = delete;
    ANIMATIONFRAMEVIEW& operator=(const ANIMATIONFRAMEVIEW&) = delete;

    const ANIMFRAME& info() const { return info_; }
    const BITMAPINFOHEADER* get() const { return frame_; }

private:
    ANIMFRAME info_;
    const BITMAPINFOHEADER* frame_ = nullptr;
    void* copy_ = nullptr;
};

// Reduces frame `index` (seen as `frame`, with its record `info`) to the
// standard palette for a palette display, and translates its transparent
// colour to that palette (`transparent`). The first reduced frame is stored
// back into the payload where the frame was (the payload check keeps every
// frame clear of the others and of the records), with its translated
// transparent colour, and ANIM_REDUCED_MARK is set in `animFlags`: no later
// frame of the animation is reduced. The reduced frame comes back for this
// tick either way; none when it cannot be made.
HGLOBAL ReduceAnimationFrame(uint8_t* payload, uint32_t index, const BITMAPINFOHEADER* frame, const ANIMFRAME& info,
                             uint32_t* animFlags, long* transparent);

// Where a frame lands in its window: at its position, its size, computed in
// 64 bits and kept within the screen coordinate limit.
RECT AnimationFrameRect(const ANIMFRAME& info, const BITMAPINFOHEADER* frame);
