/*
 * Fills a SOUNDDEVICE table with functions that return fixed results; only WaveOpen does work,
 * giving the nth open the device number 0x100 + n and incrementing waveStandInOpens.
 */
#include "support/sound_stand_in.h"

int waveStandInOpens;

namespace {

int WaveOpen(HWND, const SOUNDFORMAT*, uintptr_t* device)
{
    *device = 0x100 + static_cast<uintptr_t>(waveStandInOpens++);
    return 0;
}
int WavePlay(uintptr_t, void*, const void*, uint32_t) { return 0; }
void WaveReset(uintptr_t) {}
void WaveClose(uintptr_t, void*) {}
bool TempFile(char*) { return false; }
bool WriteFile(const char*, HGLOBAL) { return false; }
unsigned MidiOpen(const char*) { return 0; }
int MidiPlay(unsigned, HWND) { return 1; }
void MidiStop(unsigned, HWND) {}
void MidiClose(unsigned) {}
void Delete(const char*) {}

}  // namespace

// Aggregate initialisation is positional, so these entries must stay in SOUNDDEVICE's member
// order.
const SOUNDDEVICE waveStandIn = {WaveOpen, WavePlay, WaveReset, WaveClose, TempFile, WriteFile,
                                 MidiOpen, MidiPlay, MidiStop,  MidiClose, Delete,   48};
