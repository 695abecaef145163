// A show from a folder of pictures, with sensible defaults: every picture
// in name order (or shuffled with a seed), each fitted to the screen, the
// player picking the effects at random, the title from the folder's name.
#pragma once

#include <cstdint>
#include <string>

#include "plan.h"

struct FOLDEROPTIONS {
    bool shuffle = false;
    uint64_t seed = 0;
    int width = 1920, height = 1080;
    bool fill = false;
    int hold = 5;
};

// Throws ManifestError when the folder holds no picture.
SHOWPLAN PlanFolder(const std::string& dir, const FOLDEROPTIONS& options);
