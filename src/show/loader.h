// Reading the show out of the player's own executable file.
#pragma once

#include "show/block.h"

// Loads the show into the block list: every block's header and the
// payloads of texts, sounds and scripts; pictures, animations and applet
// pictures stay in the file, which the set keeps open, until their block
// starts (show/payload.h). 1 when all of it was read. Paths are UTF-8.
int LoadScrFile(HWND list, BLOCKSET* set, const char* path);
// Reads only the HEAD block and its preview picture into `block`.
int LoadHeaderBlock(HWND window, BLOCK* block, const char* path, BLOCKSET* set);
