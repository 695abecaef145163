// The frames of a slide whose picture moves (imaging/motion.h). While the
// slide waits, each tick draws the picture as its path has it at the tick's
// time over the whole screen; a crossfade blends such frames
// (effects/crossfade.cpp). The slide's first frame, its `picture`, is what
// the classic effects bring and take away; the picture moves from the end
// of their appear.
#pragma once

#include <cstdint>

#include "effects/effect.h"
#include "effects/surface.h"

struct MOTION;

// The frame `elapsedMs` after the motion first moved, drawn into `into` (a
// surface of the motion's screen size, or larger).
void DrawMotionOn(const MOTION& motion, uint32_t elapsedMs, SURFACE& into);

// Makes the surface the wait draws in, before anything moves: false
// without the memory (the picture then stands still).
bool PrepareMovingFrame(STATUS* status);

// One tick of the wait: the picture as it is now, on the screen.
void MovingWaitTick(STATUS* status);

// Frees what PrepareMovingFrame made.
void EndMovingFrame(STATUS* status);
