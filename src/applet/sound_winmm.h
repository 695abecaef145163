// The sound devices of Windows: waveOut for wave sounds, the MCI "sequencer"
// for MIDI files.
#pragma once

#include "applet/sound.h"

extern const SOUNDDEVICE winmmSoundDevice;
