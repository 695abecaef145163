// The sequencer's private messages and timer ids on the saver window.
#pragma once

#include <cstdint>

#include "platform/kernel.h"

#ifndef WM_USER
#define WM_USER 0x0400
#endif

constexpr UINT WM_STARTSHOW = WM_USER + 57;        // start the show
constexpr UINT WM_APPLETSTEP = WM_USER + 188;      // run the next applet line

static_assert(WM_STARTSHOW == 0x439 && WM_APPLETSTEP == 0x4BC);

constexpr UINT_PTR TIMER_CELL = 1;         // one step of the slide's effect
constexpr UINT_PTR TIMER_SECOND = 2;       // the wait phase's seconds
constexpr UINT_PTR TIMER_ADVANCE = 4;      // the block's display time
constexpr UINT_PTR TIMER_ANIMATION = 102;  // pause after an animation block
constexpr UINT ANIMATION_PAUSE_MS = 500;
// Pause after a pass over the show in which no block held it, so that input
// still reaches the window between passes.
constexpr UINT_PTR TIMER_IDLE = 103;
constexpr UINT IDLE_PAUSE_MS = 100;
// The stored bytes of the next picture read (and inflated) at each cell tick
// while a picture waits: about a millisecond of inflation at a time.
constexpr uint32_t READ_AHEAD_BYTES_PER_TICK = 1u << 20;

// Steps the saver window posts to itself as WM_TIMER with these ids.
constexpr WPARAM STEP_SLIDEDONE = static_cast<WPARAM>(-1);
constexpr WPARAM STEP_NEXTBLOCK = static_cast<WPARAM>(-2);

// The primary screen started a block that the screens showing the same
// slide start too: wParam is the block's index in the list.
constexpr UINT WM_FOLLOWBLOCK = WM_USER + 60;
