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
    int width = 0, height = 0;   // a screen to size pictures for; 0: the player fits them
    bool fill = false;
    int hold = 5;
    bool strict = false;   // a picture that cannot be read is an error, not left out
};

// Hidden files and the "._" files macOS leaves beside copied files are not
// pictures of the show. Throws ManifestError when the folder holds no
// picture.
SHOWPLAN PlanFolder(const std::string& dir, const FOLDEROPTIONS& options);
