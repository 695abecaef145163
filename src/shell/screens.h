// The monitors beside the primary one, as the show asks: each plays the
// show's pictures and texts fitted to itself, in an order of its own
// (HEAD_MONITORS_EACH) or showing the primary monitor's slide
// (HEAD_MONITORS_SAME); or, as shows without the setting have it, each gets
// a cover in the show's background (covers.h). A screen window passes its
// input on to the saver window, as a cover does, so that input on any
// monitor ends the saver.
#pragma once

#include <cstdint>

#include "platform/kernel.h"

extern const char ScreenClassName[];

// Opens what the monitors beside the primary one get, by the show's
// HEAD_MONITORS bits (`monitors`): screen windows, owned by the saver
// window, each with its play state and its start posted; or covers. The
// number of windows opened. They go with the saver window.
int OpenOtherMonitors(HINSTANCE instance, HWND saver, uint32_t monitors);
// The HEAD_MONITORS bits of the loaded show in the saver window's list; 0
// when there is none.
uint32_t ShowMonitors(HWND saver);
void UnregisterScreenClass(HINSTANCE instance);
LRESULT CALLBACK ScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
