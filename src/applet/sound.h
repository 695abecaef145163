// Sound: one wave sound or one piece of MIDI music at a time, for sound
// blocks and applets alike. Starting a sound stops the one before; the
// devices say when a sound is done by messages to the saver window, which
// hands every message to APPLETHandleMessage first. Each playback keeps its
// copy, its header and its temporary file until its own completion arrives,
// so that the late completion of a replaced sound touches nothing of the
// sound that replaced it.
#pragma once

#include <cstdint>

#include "platform/kernel.h"

// The messages the devices post when a sound is done.
constexpr UINT MM_MCINOTIFY_MESSAGE = 953;    // MM_MCINOTIFY: lParam's low 16 bits name the device
constexpr UINT MM_WOM_DONE_MESSAGE = 957;     // MM_WOM_DONE: wParam names the device

// The 16-byte PCM format record at the start of a wave sound.
#pragma pack(push, 1)
struct SOUNDFORMAT {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSecond;
    uint32_t averageBytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};
#pragma pack(pop)
static_assert(sizeof(SOUNDFORMAT) == 16);

// What the sound routines ask of the devices. On Windows: waveOut and the
// MCI "sequencer"; tests stand in for them. Handles are opaque values;
// `window` receives the completion messages.
struct SOUNDDEVICE {
    // waveOutOpen with the format and the window as callback; 0 on success.
    int (*waveOpen)(HWND window, const SOUNDFORMAT* format, uintptr_t* device);
    // Prepares `header` (its block of waveHeaderBytes) for the samples and
    // writes it; 0 on success. On failure nothing stays prepared.
    int (*wavePlay)(uintptr_t device, void* header, const void* samples, uint32_t bytes);
    // waveOutReset: the device ends the playback and posts its completion.
    void (*waveReset)(uintptr_t device);
    // Unprepares the header (when prepared) and closes the device.
    void (*waveClose)(uintptr_t device, void* header);
    // A new, empty temporary file named with the prefix "MIDI" in the
    // temporary folder, its path in `path` (260 bytes); false when none.
    bool (*tempFile)(char* path);
    // Writes the block to the file; true on success.
    bool (*writeFile)(const char* path, HGLOBAL data);
    // MCI_OPEN of the "sequencer" on the file; its id, 0 on failure.
    unsigned (*midiOpen)(const char* path);
    // MCI_PLAY with notification to the window; 0 on success.
    int (*midiPlay)(unsigned id, HWND window);
    // MCI_STOP (notify, wait): the device posts its completion.
    void (*midiStop)(unsigned id, HWND window);
    // MCI_CLOSE (wait).
    void (*midiClose)(unsigned id);
    void (*deleteFile)(const char* path);
    size_t waveHeaderBytes;
};

// The devices in use; until the saver installs its own, none opens.
extern const SOUNDDEVICE* soundDevice;
extern const SOUNDDEVICE nullSoundDevice;

// The name of the temporary MIDI file when none can be made.
constexpr char MIDI_FALLBACK_NAME[] = "TEMP$$$.$$$";

// Starts the sound in `sound` (a "wave" or "midi" block by its tag), after
// stopping the one before; 1 when it started or the tag is neither, 0 when
// it could not start (nothing then plays and nothing is left).
int APPLETPlaySound(HWND window, HGLOBAL sound, uint32_t tag);
// Stops the current sound; its completion releases it. 1.
int APPLETKillSound(HWND window);
// Completions (MM_WOM_DONE, MM_MCINOTIFY): release what belongs to the
// device the message names. 0 for every message.
LRESULT APPLETHandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// 1 while the current sound has not completed.
int APPLETSoundPlaying();
// Ends every playback at once, without waiting for messages: for the
// window's end, when no completion will come any more.
void APPLETEndSounds(HWND window);

// Checks a wave sound before a device sees it: a PCM format record that a
// device can take (1 to 8 channels of 8, 16, 24 or 32 bits, 1 Hz to 768 kHz,
// its block alignment and byte rate consistent) and samples of whole blocks.
bool WaveIsPlayable(const void* data, size_t bytes);
// Checks a MIDI file: a header chunk "MThd" of at least 6 bytes and chunks
// that all lie within the file, the first after the header a track.
bool MidiIsPlayable(const void* data, size_t bytes);

// The devices of the current sound: the wave output device (0 for none) and
// the sequencer's id (-1 for none).
uintptr_t APPLETWaveDevice();
int APPLETSequencerId();
// Playbacks not yet completed (the current one included).
int APPLETPendingSounds();
