/*
 * Fills the music's device table with waveOut for output and an ACM stream for MP3 decoding.
 * Handles travel as uintptr_t: an output is the HWAVEOUT itself, and a decoder is a heap DECODER
 * that owns its ACM stream. A decoder is opened from a track's first frame, fed whole frames by
 * Decode, and freed by DecoderClose. Headers given to Release are WAVEHDRs, as headerBytes tells
 * the player.
 */
#include "player/music_winmm.h"

#include <cstring>
#include <new>

#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include "applet/sound_winmm.h"
#include "platform/memory.h"

namespace {

HWAVEOUT Out(uintptr_t device) { return reinterpret_cast<HWAVEOUT>(device); }

void Release(uintptr_t device, void* header)
{
    waveOutUnprepareHeader(Out(device), static_cast<WAVEHDR*>(header), sizeof(WAVEHDR));
}

void Volume(uintptr_t device, uint32_t percent)
{
    // waveOutSetVolume takes the left level in the low word and the right in the high, and both
    // get the same value. Percent is capped at 100, so 50 gives 65535 * 50 / 100 = 32767 and 150
    // gives 65535.
    const DWORD level = 0xFFFFu * (percent > 100 ? 100 : percent) / 100;
    waveOutSetVolume(Out(device), level | level << 16);
}

void Reset(uintptr_t device) { waveOutReset(Out(device)); }
void Close(uintptr_t device) { waveOutClose(Out(device)); }

// An ACM stream from MP3 to 16-bit PCM, and whether a conversion has run.
struct DECODER {
    HACMSTREAM stream = nullptr;
    bool started = false;
};

// The input is described from the first frame alone, one frame per block. The output keeps its
// channels and rate at 16 bits, so stereo at 44100 Hz gives 4-byte blocks and 176400 bytes a
// second. Returns 1, freeing what was made, when memory or the stream cannot be had.
int DecoderOpen(const MP3FRAME* frame, uintptr_t* decoder)
{
    MPEGLAYER3WAVEFORMAT in{};
    in.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    in.wfx.nChannels = frame->channels;
    in.wfx.nSamplesPerSec = frame->sampleRate;
    in.wfx.nAvgBytesPerSec = frame->bitrate / 8;
    in.wfx.nBlockAlign = 1;
    in.wfx.wBitsPerSample = 0;
    in.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    in.wID = MPEGLAYER3_ID_MPEG;
    in.fdwFlags = MPEGLAYER3_FLAG_PADDING_ISO;
    in.nBlockSize = static_cast<WORD>(frame->bytes);
    in.nFramesPerBlock = 1;
    in.nCodecDelay = 0;
    WAVEFORMATEX out{};
    out.wFormatTag = WAVE_FORMAT_PCM;
    out.nChannels = frame->channels;
    out.nSamplesPerSec = frame->sampleRate;
    out.wBitsPerSample = 16;
    out.nBlockAlign = static_cast<WORD>(frame->channels * 2);
    out.nAvgBytesPerSec = frame->sampleRate * out.nBlockAlign;
    void* memory = HeapAllocZeroed(sizeof(DECODER));
    if (memory == nullptr)
        return 1;
    auto* d = new (memory) DECODER();
    if (acmStreamOpen(&d->stream, nullptr, &in.wfx, &out, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != 0) {
        d->~DECODER();
        HeapRelease(d);
        return 1;
    }
    *decoder = reinterpret_cast<uintptr_t>(d);
    return 0;
}

int Decode(uintptr_t decoder, const uint8_t* frames, uint32_t bytes, uint8_t* pcm, uint32_t room, uint32_t* made)
{
    auto* d = reinterpret_cast<DECODER*>(decoder);
    *made = 0;
    ACMSTREAMHEADER h{};
    h.cbStruct = sizeof h;
    h.pbSrc = const_cast<LPBYTE>(frames);
    h.cbSrcLength = bytes;
    h.pbDst = pcm;
    h.cbDstLength = room;
    if (acmStreamPrepareHeader(d->stream, &h, 0) != 0)
        return 1;
    // Only the first conversion carries the start flag. started is set even when that conversion
    // fails, so the flag is never sent again.
    const MMRESULT converted = acmStreamConvert(d->stream, &h, d->started ? 0 : ACM_STREAMCONVERTF_START);
    d->started = true;
    *made = converted == 0 ? h.cbDstLengthUsed : 0;
    acmStreamUnprepareHeader(d->stream, &h, 0);
    return converted == 0 ? 0 : 1;
}

void DecoderClose(uintptr_t decoder)
{
    auto* d = reinterpret_cast<DECODER*>(decoder);
    acmStreamClose(d->stream, 0);
    d->~DECODER();
    HeapRelease(d);
}

void Pause(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace

// The order must follow MUSICDEVICE's fields.
const MUSICDEVICE winmmMusicDevice = {WaveOutOpen, WaveOutQueue, Release,      Volume, Reset, Close, DecoderOpen,
                                      Decode,      DecoderClose, Pause, sizeof(WAVEHDR)};
