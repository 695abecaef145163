// The music's devices on Windows: a waveOut output of its own, and the
// Audio Compression Manager's MP3 decoder (msacm32, which every Windows
// has; Wine's is l3codeca.acm).
#pragma once

#include "player/music.h"

extern const MUSICDEVICE winmmMusicDevice;
