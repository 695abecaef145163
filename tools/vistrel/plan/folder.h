// A show from a folder of pictures, with sensible defaults: every picture
// of the folder and its subfolders in path order (or shuffled with a seed, or by the player every time it
// starts over), each fitted by the player to its screen, each fading into
// the next (or by the classic effects the player picks at random), moving
// slowly if asked, the title from the folder's name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plan/defaults.h"
#include "plan/plan.h"

struct FOLDEROPTIONS {
    bool shuffle = false;          // one order, shuffled by the seed, when building
    uint64_t seed = 0;
    bool playerShuffles = false;   // a new order every time the player starts over
    int width = 0, height = 0;   // a screen to size pictures for; 0: the player fits them
    bool fill = false;
    int hold = DEFAULT_FOLDER_HOLD_SECONDS;
    int32_t transitionMs = DEFAULT_TRANSITION_MS;   // 0: the effects' own pace
    bool subfolders = true;   // the pictures of subfolders too
    bool strict = false;   // a picture that cannot be read is an error, not left out
    Caption captions = Caption::None;
    Effects effects = Effects::Crossfade;
    bool motion = false;   // the pictures pan and zoom slowly while they are on the screen
    std::string music;     // a sound file, or a folder of them, played under the show; empty: none
    // What the monitors beside the primary one play (HEAD_MONITORS bits):
    // by default each its own pictures.
    uint32_t monitors = HEAD_MONITORS_EACH;
};

// Hidden files and folders and the "._" files macOS leaves beside copied
// files are not pictures of the show. Throws ToolError when the folder
// holds no picture, or more than a show holds.
SHOWPLAN PlanFolder(const std::string& dir, const FOLDEROPTIONS& options);

// The pictures of a folder (and of its subfolders, walked in their place)
// in natural order of names; a folder reached twice through links is
// walked once.
std::vector<std::filesystem::path> FolderPictures(const std::string& dir, bool subfolders);

// Names in natural order: runs of digits by their value (so "2" comes
// before "10"), letters without regard to ASCII case.
bool NaturalLess(const std::string& a, const std::string& b);

// Whether a file's name is one of the sound files a show takes as music.
bool IsMusicName(const std::filesystem::path& path);
