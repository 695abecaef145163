// The sound devices of Windows: waveOut for wave sounds, the MCI "sequencer"
// for MIDI files.
#pragma once

#include "applet/sound.h"

extern const SOUNDDEVICE winmmSoundDevice;

// The wave output both the sounds and the show's music play through: a
// waveOut device for the PCM format record (its buffers' completions posted
// to `window`; 0 when opened, 1 when not), and a buffer of samples prepared
// in `header` (a WAVEHDR) and queued on it.
int WaveOutOpen(HWND window, const SOUNDFORMAT* format, uintptr_t* device);
int WaveOutQueue(uintptr_t device, void* header, const void* samples, uint32_t bytes);
