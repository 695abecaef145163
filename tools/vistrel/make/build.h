// Building a saver: the player with the show of a plan appended, written to
// a temporary file beside the output and renamed over it once whole, so
// that nothing is left at the output when anything fails.
#pragma once

#include <string>
#include <vector>

#include "plan/plan.h"

struct BUILDOPTIONS {
    std::string player;   // the player to append to
    std::string output;
    unsigned threads = 2; // pictures imported and compressed side by side
    bool quiet = false;   // no progress even on a terminal
};

// Throws ToolError (ImportError among them). What comes back is the error of each
// skippable block that was left out (a folder's unreadable pictures).
std::vector<std::string> BuildShow(const SHOWPLAN& plan, const BUILDOPTIONS& options);
