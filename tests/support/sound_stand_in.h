// A sound device that opens wave outputs (numbered from 0x100, counted in
// waveStandInOpens) and plays nothing, and refuses MIDI: for the player's
// tests of sound blocks, whose completions the tests send themselves.
#pragma once

#include "applet/sound.h"

extern int waveStandInOpens;
extern const SOUNDDEVICE waveStandIn;
