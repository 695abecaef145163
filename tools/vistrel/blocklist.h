// The window and block list the player's loader fills, for the tools that
// load a show as the player does (info, extract): a hidden window with a
// list box of the player's on Windows, the core's stand-in on Linux.
#pragma once

#include <string>

#include "platform/kernel.h"

// A hidden window and its block list; both go with DestroyBlockList. None
// when the system makes no windows here (BLOCKLIST_FAILURE says why).
extern const char BLOCKLIST_FAILURE[];
HWND CreateBlockList(HWND* owner);
void DestroyBlockList(HWND owner);

// A saver's file name (UTF-8, as the tool keeps names) as the player's
// loader opens it: the system's ANSI code page on Windows (the short name
// where a letter is not in it); the name itself elsewhere.
std::string LoaderPath(const std::string& path);
