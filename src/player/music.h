// The show's music: the playlist of its MUSC block (show/music.h) played
// under the whole show, track after track, over again after the last,
// across every block and every pass, on a wave output of its own beside the
// one sound blocks and applets use. A track streams from the show file as it
// plays: MUSIC_BUFFERS buffers of MUSIC_BUFFER_MS each are queued on the
// output, and each one the output gives back (MM_WOM_DONE to the saver
// window) is filled again from the track, so the music is never more than
// about a second ahead and memory does not grow with a track's length. An
// MP3 track is walked frame by frame (show/mp3.h) and its whole frames are
// decoded by the system's decoder; a wave track's samples go as they are.
// A track that cannot be read or decoded is passed over; when a whole
// pass of the list gives nothing, the music ends. When the saver ends the
// music fades out over MUSIC_FADE_MS.
#pragma once

#include <cstddef>
#include <cstdint>

#include "applet/sound.h"
#include "show/block.h"
#include "show/mp3.h"
#include "show/order.h"

constexpr uint32_t MUSIC_BUFFERS = 4;
constexpr uint32_t MUSIC_BUFFER_MS = 250;
// What a track is read in at a time, and the frames decoded in one call.
constexpr uint32_t MUSIC_READ_BYTES = 16384;
constexpr uint32_t MUSIC_DECODE_FRAMES = 8;
constexpr uint32_t MUSIC_FADE_MS = 80;

// What the music asks of the system: a wave output and an MP3 decoder. On
// Windows waveOut and the ACM (player/music_winmm.cpp); tests stand in.
struct MUSICDEVICE {
    // Opens an output for PCM of `format`, its completions (MM_WOM_DONE)
    // sent to `window`; 0 on success.
    int (*open)(HWND window, const SOUNDFORMAT* format, uintptr_t* device);
    // Prepares `header` (headerBytes) for the samples and queues it; 0 on
    // success, when its completion will come.
    int (*write)(uintptr_t device, void* header, const void* samples, uint32_t bytes);
    // Unprepares a header the output gave back.
    void (*release)(uintptr_t device, void* header);
    // The output's volume in percent.
    void (*volume)(uintptr_t device, uint32_t percent);
    // Gives back every queued header at once.
    void (*reset)(uintptr_t device);
    void (*close)(uintptr_t device);
    // A decoder of the MP3 stream whose first frame is `frame`; 0 on success.
    int (*decoderOpen)(const MP3FRAME* frame, uintptr_t* decoder);
    // Whole frames in, 16-bit PCM out, at most `room` bytes; 0 on success.
    int (*decode)(uintptr_t decoder, const uint8_t* frames, uint32_t bytes, uint8_t* pcm, uint32_t room,
                  uint32_t* made);
    void (*decoderClose)(uintptr_t decoder);
    // Waits, between the steps of the fade.
    void (*pause)(uint32_t milliseconds);
    size_t headerBytes;
};

// The devices in use: the saver installs its own; until then none opens.
extern const MUSICDEVICE* musicDevice;
extern const MUSICDEVICE nullMusicDevice;

struct MUSICSTREAM;

// Starts the set's music on `window` (its order shuffled with `random` when
// the list asks); none when the show has no music or none of it plays.
MUSICSTREAM* StartMusic(const BLOCKSET* set, HWND window, SHUFFLERANDOM random);

// A completion of a wave output: when it is one of the music's buffers, the
// buffer is filled again and queued (true); false for any other.
bool MusicBufferDone(MUSICSTREAM* music, uintptr_t device, const void* header);

// Whether the music still plays.
bool MusicPlaying(const MUSICSTREAM* music);

// Fades the music out, stops it and frees everything it holds.
void EndMusic(MUSICSTREAM* music);
