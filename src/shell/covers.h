// The monitors beside the primary one: while the full-screen show plays on
// the primary monitor, each other monitor gets a cover window of its own,
// painted in the show's background, that passes input on to the saver
// window. The show's coordinates stay those of the primary monitor.
#pragma once

#include "platform/kernel.h"

extern const char CoverClassName[];

// The most monitors the saver covers.
constexpr int MAX_MONITORS = 32;

// Fills `rects` with up to `max` monitor rectangles in virtual-screen
// coordinates (the primary monitor at (0, 0)) and returns how many. Tests
// stand in for the system's list.
extern int (*monitorLayout)(RECT* rects, int max);

// Registers the cover class and opens a cover, owned by the saver window,
// over every monitor but the primary one; the number opened. The covers go
// with the saver window.
int CoverOtherMonitors(HINSTANCE instance, HWND saver);
// Repaints the covers (the show's background is known once it starts).
void RepaintCovers(HWND saver);
void UnregisterCoverClass(HINSTANCE instance);
LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
