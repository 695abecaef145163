// The show's music as the builder makes it: each track checked as the player
// will walk it, an MP3 kept as it is (its tags left out), a WAV as 16- or
// 8-bit PCM, anything else turned into an MP3 where the platform can encode
// one; then the MUSC block.
#pragma once

#include <string>

#include "plan/plan.h"
#include "show/writer.h"

// One track of the music; throws ImportError naming the file.
SHOWTRACK ImportTrack(const std::string& path);

// The MUSC block of the show's music; empty when the show has no tracks.
ShowBytes MusicBlock(const MUSICPLAN& music);
