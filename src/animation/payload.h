// The payload of an animation block: checking it before anything plays it,
// finding its frames, and where its window goes on the screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel.h"
#include "show/format.h"

// True when the payload can be played: its window has a size, it has at
// least one frame and no more than the payload can hold, every frame record
// and every frame's packed DIB (a valid picture) lies within it, and no
// frame shares a byte with another frame, the header or the records.
bool AnimationPayloadIsValid(const uint8_t* payload, size_t bytes);
// Why the payload cannot be played, in words; none when it can.
const char* AnimationPayloadProblem(const uint8_t* payload, size_t bytes);
// Copies frame record `index` into `frame` and returns where the frame's
// DIB starts (at any offset: it need not be aligned for its header); the
// payload must have passed the check and `index` be below its frame count.
const uint8_t* FindAnimationImage(const uint8_t* payload, uint32_t index, ANIMFRAME* frame);
// Where the window of a w x h animation goes on a W x H screen by the
// block's position code and offsets: the corner or the centre, unclamped.
POINT AnimationPlacement(const SCRANIM& header, int64_t w, int64_t h, int64_t W, int64_t H);
