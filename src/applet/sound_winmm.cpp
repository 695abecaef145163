/*
 * Implements the SOUNDDEVICE routines with waveOut and the MCI sequencer, each a thin call whose
 * result is turned into the zero-on-success or id convention sound.cpp expects. Wave completions
 * reach the window through CALLBACK_WINDOW and MIDI ones through MCI_NOTIFY, so
 * APPLETHandleMessage receives both as messages. A header is prepared and written by WaveOutQueue
 * and unprepared by WaveClose, so it must stay in place from one call to the other.
 */
#include "applet/sound_winmm.h"

#include <cstring>

#include <mmsystem.h>

#include "imaging/dib.h"

namespace {

// Handles pass through sound.cpp as uintptr_t; this turns one back into a waveOut handle.
HWAVEOUT Out(uintptr_t device) { return reinterpret_cast<HWAVEOUT>(device); }

}  // namespace

int WaveOutOpen(HWND window, const SOUNDFORMAT* format, uintptr_t* device)
{
    // The format record is a PCMWAVEFORMAT; WAVEFORMATEX adds a size of extra
    // bytes, none for PCM.
    WAVEFORMATEX wave{};
    // The 16-byte record shares its layout with the leading fields of WAVEFORMATEX.
    std::memcpy(&wave, format, sizeof *format);
    wave.cbSize = 0;
    HWAVEOUT out = nullptr;
    // WAVE_MAPPER lets the system pick a device that takes the format; the window receives
    // MM_WOM_DONE for each finished buffer.
    if (waveOutOpen(&out, WAVE_MAPPER, &wave, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW) !=
        MMSYSERR_NOERROR)
        return 1;
    *device = reinterpret_cast<uintptr_t>(out);
    return 0;
}

int WaveOutQueue(uintptr_t device, void* header, const void* samples, uint32_t bytes)
{
    auto* h = static_cast<WAVEHDR*>(header);
    // Starts from a zeroed header so no flags from earlier use remain.
    std::memset(h, 0, sizeof *h);
    h->lpData = static_cast<LPSTR>(const_cast<void*>(samples));
    h->dwBufferLength = bytes;
    if (waveOutPrepareHeader(Out(device), h, sizeof *h) != MMSYSERR_NOERROR)
        return 1;
    if (waveOutWrite(Out(device), h, sizeof *h) != MMSYSERR_NOERROR) {
        // A failed write undoes the prepare, so nothing stays prepared on failure.
        waveOutUnprepareHeader(Out(device), h, sizeof *h);
        return 1;
    }
    return 0;
}

namespace {

void WaveReset(uintptr_t device) { waveOutReset(Out(device)); }

void WaveClose(uintptr_t device, void* header)
{
    // A null header, as after a failed wavePlay, skips the unprepare.
    if (header)
        waveOutUnprepareHeader(Out(device), static_cast<WAVEHDR*>(header), sizeof(WAVEHDR));
    waveOutClose(Out(device));
}

bool TempFile(char* path)
{
    char folder[MAX_PATH];
    const DWORD n = GetTempPathA(MAX_PATH, folder);
    // A result of MAX_PATH or more is the length needed rather than a written path; the unique
    // number 0 makes the system choose the name and create the empty file.
    return n > 0 && n < MAX_PATH && GetTempFileNameA(folder, "MIDI", 0, path) != 0;
}

bool WriteFile(const char* path, HGLOBAL data) { return WriteObject(nullptr, path, data) != 0; }

unsigned MidiOpen(const char* path)
{
    MCI_OPEN_PARMSA open{};
    open.lpstrDeviceType = "sequencer";
    open.lpstrElementName = path;
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)) != 0)
        return 0;
    // MCI_OPEN fills in the device id in the struct passed to it.
    return open.wDeviceID;
}

int MidiPlay(unsigned id, HWND window)
{
    MCI_PLAY_PARMS play{};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(window);
    return mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)) == 0 ? 0 : 1;
}

void MidiStop(unsigned id, HWND window)
{
    MCI_GENERIC_PARMS stop{};
    stop.dwCallback = reinterpret_cast<DWORD_PTR>(window);
    // MCI_WAIT returns once stopped, and MCI_NOTIFY still posts MM_MCINOTIFY to the window.
    mciSendCommandA(id, MCI_STOP, MCI_NOTIFY | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&stop));
}

void MidiClose(unsigned id)
{
    MCI_GENERIC_PARMS close{};
    mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
}

void Delete(const char* path) { DeleteFileA(path); }

}  // namespace

const SOUNDDEVICE winmmSoundDevice = {WaveOutOpen, WaveOutQueue, WaveReset, WaveClose, TempFile, WriteFile,
                                      MidiOpen,    MidiPlay,     MidiStop,  MidiClose, Delete,   sizeof(WAVEHDR)};
