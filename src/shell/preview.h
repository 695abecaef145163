// The preview window inside the display settings page: the show's preview
// picture, centred, or else its title scrolling through in large letters, in
// a colour picked anew for every pass.
#pragma once

#include "platform/kernel.h"
#include "show/block.h"

constexpr UINT_PTR PREVIEW_TIMER = 4;

// The title's colours: red, green, blue, magenta, yellow, blue again, white;
// each pass picks one at random.
constexpr COLORREF PREVIEW_COLOURS[7] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FF00FF,
                                         0x0000FFFF, 0x00FF0000, 0x00FFFFFF};

// The window's creation parameter is the HEAD block to show (it stays the
// caller's), or none when it could not be read.
LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
