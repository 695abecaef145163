// The window and block list the player's loader fills, for the tools that
// load a show as the player does (info, extract): a hidden window with a
// list box of the player's on Windows, the core's stand-in on Linux.
#pragma once

#include "platform/kernel.h"

// A hidden window and its block list; both go with DestroyBlockList. None
// when the system makes no windows here (BLOCKLIST_FAILURE says why).
extern const char BLOCKLIST_FAILURE[];
HWND CreateBlockList(HWND* owner);
void DestroyBlockList(HWND owner);
