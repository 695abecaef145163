// Playing, stopping and completing sounds, and the sound built-ins.
#include "applet/sound.h"

#include <cstring>

#include "applet/functions.h"
#include "applet/host.h"
#include "imaging/dib.h"
#include "platform/bytereader.h"
#include "platform/guards.h"
#include "platform/memory.h"
#include "show/format.h"
#include "show/objects.h"

namespace {

// Playbacks waiting for their completion. A script that starts sounds
// faster than the devices complete them meets this bound: the next sound
// does not start.
constexpr size_t MAX_PENDING_SOUNDS = 16;

// One sound from its start to its completion.
struct PLAYBACK {
    // Chooses which fields count: copy, header, lockedHeader and device for a wave, id and path
    // for MIDI; IsCurrent and Release both branch on it.
    bool wave;
    HGLOBAL copy;           // wave: the private copy of the block
    HGLOBAL header;         // wave: the header block, locked while it plays
    // The header's locked address, handed to waveClose so the device can unprepare it; it stays
    // valid because the header block stays locked until Release.
    void* lockedHeader;
    uintptr_t device;       // wave: the open output device
    unsigned id;            // midi: the sequencer's device id
    // Sized to the 260 bytes tempFile writes into; Release deletes the file only when the first
    // byte is nonzero.
    char path[260];         // midi: the temporary file, "" when none
};

// The pending playbacks, oldest first, in a list of fixed room: starting
// or completing a sound allocates nothing.
struct PLAYBACKLIST {
    PLAYBACK items[MAX_PENDING_SOUNDS];
    size_t count;
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    PLAYBACK& operator[](size_t i) { return items[i]; }
    PLAYBACK& back() { return items[count - 1]; }
    PLAYBACK* begin() { return items; }
    PLAYBACK* end() { return items + count; }
    // No bound check here: APPLETPlaySound refuses a start once count reaches MAX_PENDING_SOUNDS,
    // which keeps count within items.
    void push_back(const PLAYBACK& p) { items[count++] = p; }
    // Shifts the later entries down one place so the list stays oldest first; erasing index 1 of 3
    // moves item 2 to index 1 and leaves count at 2.
    void erase(size_t index)
    {
        for (size_t i = index + 1; i < count; ++i)
            items[i - 1] = items[i];
        --count;
    }
};

PLAYBACKLIST playbacks;
// The sound started last, until its completion arrives or another starts.
bool haveCurrent;
uintptr_t currentDevice;
unsigned currentId;
bool currentWave;

// Matches by kind and handle, not by position: wave playbacks compare device handles, MIDI ones
// sequencer ids, and nothing matches once haveCurrent is false.
bool IsCurrent(const PLAYBACK& p)
{
    return haveCurrent && p.wave == currentWave && (p.wave ? p.device == currentDevice : p.id == currentId);
}

// Releases the memory and the file of a playback whose device is done.
void Release(PLAYBACK& p)
{
    if (p.wave) {
        GlobalUnlock(p.header);
        MovableFree(p.header);
        GlobalUnlock(p.copy);
        MovableFree(p.copy);
    } else if (p.path[0]) {
        soundDevice->deleteFile(p.path);
    }
    // This check runs before the reset below, while p still holds its device or id; releasing the
    // current sound's playback clears haveCurrent, so APPLETSoundPlaying turns 0 once the
    // completion of the sound started last arrives.
    if (IsCurrent(p))
        haveCurrent = false;
    // Zeroing leaves wave false and path empty, so releasing the same entry again frees and
    // deletes nothing.
    p = PLAYBACK{};
}

void Erase(size_t index)
{
    Release(playbacks[index]);
    playbacks.erase(index);
}

int StartWave(HWND window, HGLOBAL sound)
{
    const SOUNDDEVICE* device = soundDevice;
    {
        GlobalLockGuard<const uint8_t> data(sound);
        // The check runs on the caller's block before anything is allocated, so an unplayable
        // sound returns 0 with nothing to undo.
        if (!data || !WaveIsPlayable(data.get(), GlobalSize(sound)))
            return 0;
    }
    GlobalBlockGuard copy(DuplicateObject(sound));
    GlobalBlockGuard header(MovableAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, device->waveHeaderBytes));
    if (!copy || !header)
        return 0;
    // Both stay locked while the device plays them.
    GlobalLockGuard<uint8_t> data(copy.get());
    GlobalLockGuard<uint8_t> headerData(header.get());
    if (!data || !headerData)
        return 0;
    SOUNDFORMAT format;
    // The first 16 bytes are the format record; WaveIsPlayable has already checked that they are
    // there and that samples follow them.
    std::memcpy(&format, data.get(), sizeof format);
    PLAYBACK p{};
    p.wave = true;
    if (device->waveOpen(window, &format, &p.device) != 0)
        return 0;
    // Sample bytes are the whole copy less the 16-byte record; for a 1,040-byte block, 1,024 bytes
    // are queued.
    const auto bytes = static_cast<uint32_t>(GlobalSize(copy.get()) - sizeof format);
    if (device->wavePlay(p.device, headerData.get(), data.get() + sizeof format, bytes) != 0) {
        // Closing with a null header skips the unprepare step, since a failed wavePlay leaves
        // nothing prepared.
        device->waveClose(p.device, nullptr);
        return 0;
    }
    p.lockedHeader = headerData.get();
    // The playback owns the blocks, locked, from here on.
    GlobalLock(copy.get());
    GlobalLock(header.get());
    p.copy = copy.release();
    p.header = header.release();
    playbacks.push_back(p);
    // Only once the playback is recorded does it become the current sound.
    haveCurrent = true;
    currentWave = true;
    currentDevice = p.device;
    return 1;
}

int StartMidi(HWND window, HGLOBAL sound)
{
    const SOUNDDEVICE* device = soundDevice;
    {
        GlobalLockGuard<const uint8_t> data(sound);
        if (!data || !MidiIsPlayable(data.get(), GlobalSize(sound)))
            return 0;
    }
    PLAYBACK p{};
    // When no temporary file can be made, the fixed MIDI_FALLBACK_NAME is written instead; on any
    // later failure Release deletes whichever file it is.
    if (!device->tempFile(p.path))
        std::strcpy(p.path, MIDI_FALLBACK_NAME);
    // The assignment runs only once the file is written; an id of 0 from midiOpen means failure.
    if (!device->writeFile(p.path, sound) || (p.id = device->midiOpen(p.path)) == 0) {
        Release(p);
        return 0;
    }
    if (device->midiPlay(p.id, window) != 0) {
        // The sequencer is open by now, so it is closed before Release deletes the file.
        device->midiClose(p.id);
        Release(p);
        return 0;
    }
    playbacks.push_back(p);
    haveCurrent = true;
    currentWave = false;
    currentId = p.id;
    return 1;
}

}  // namespace

int APPLETPlaySound(HWND window, HGLOBAL sound, uint32_t tag)
{
    // The stopped sound stays in the list until its completion message erases it, which is why a
    // new start can meet the MAX_PENDING_SOUNDS bound.
    APPLETKillSound(window);
    // Cleared even when nothing was current, so a refused or failed start leaves no current sound.
    haveCurrent = false;
    if (tag != TAG_WAVE && tag != TAG_MIDI)
        return 1;
    // With 16 playbacks still waiting for completion a 17th is refused, as the list has no more
    // room.
    if (playbacks.size() >= MAX_PENDING_SOUNDS)
        return 0;
    return tag == TAG_WAVE ? StartWave(window, sound) : StartMidi(window, sound);
}

int APPLETKillSound(HWND window)
{
    // Only the current sound is stopped; the sounds it replaced were stopped when they were
    // replaced.
    if (!haveCurrent)
        return 1;
    for (PLAYBACK& p : playbacks) {
        if (!IsCurrent(p))
            continue;
        // Neither stop erases the entry: the device posts its completion, and APPLETHandleMessage
        // releases it.
        if (p.wave) {
            soundDevice->waveReset(p.device);
        } else {
            soundDevice->midiStop(p.id, window);
            // The file goes at once when the system lets it; else with the
            // playback's completion.
            if (p.path[0])
                soundDevice->deleteFile(p.path);
        }
        break;
    }
    return 1;
}

LRESULT APPLETHandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The entry whose device matches wParam is closed, its header unprepared, and erased; a
    // message naming no pending playback changes nothing.
    if (message == MM_WOM_DONE_MESSAGE) {
        for (size_t i = 0; i < playbacks.size(); ++i)
            if (playbacks[i].wave && playbacks[i].device == static_cast<uintptr_t>(wParam)) {
                soundDevice->waveClose(playbacks[i].device, playbacks[i].lockedHeader);
                Erase(i);
                break;
            }
    } else if (message == MM_MCINOTIFY_MESSAGE) {
        // Only the low 16 bits of lParam name the MCI device; they are compared with the sequencer
        // ids of MIDI entries.
        const auto id = static_cast<unsigned>(lParam & 0xFFFF);
        for (size_t i = 0; i < playbacks.size(); ++i)
            if (!playbacks[i].wave && playbacks[i].id == id) {
                soundDevice->midiClose(id);
                Erase(i);
                break;
            }
    }
    return 0;
}

int APPLETSoundPlaying() { return haveCurrent ? 1 : 0; }

void APPLETEndSounds(HWND window)
{
    // Works from the newest end, so each Erase removes the last item and shifts nothing.
    while (!playbacks.empty()) {
        PLAYBACK& p = playbacks.back();
        if (p.wave) {
            soundDevice->waveReset(p.device);
            // Reset and close at once, instead of waiting for the completion that would otherwise
            // release the entry.
            soundDevice->waveClose(p.device, p.lockedHeader);
        } else {
            soundDevice->midiStop(p.id, window);
            soundDevice->midiClose(p.id);
        }
        Erase(playbacks.size() - 1);
    }
    haveCurrent = false;
}

int APPLETPendingSounds() { return static_cast<int>(playbacks.size()); }

uintptr_t APPLETWaveDevice() { return haveCurrent && currentWave ? currentDevice : 0; }

int APPLETSequencerId() { return haveCurrent && !currentWave ? static_cast<int>(currentId) : -1; }

bool WaveIsPlayable(const void* data, size_t bytes)
{
    BYTEREADER wave(data, bytes);
    const auto f = wave.Read<SOUNDFORMAT>();
    if (wave.failed() || wave.left() == 0)
        return false;
    const unsigned bits = f.bitsPerSample;
    if (f.formatTag != WAVE_FORMAT_PCM_TAG || f.channels < 1 || f.channels > 8 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32) || f.samplesPerSecond < 1 ||
        f.samplesPerSecond > 768000)
        return false;
    // Bytes per sample frame: 2 channels of 16 bits give 4, so blockAlign must be 4 and the byte
    // rate 44,100 × 4 = 176,400 at 44.1 kHz.
    const uint32_t align = f.channels * bits / 8;
    if (f.blockAlign != align || f.averageBytesPerSecond != f.samplesPerSecond * align)
        return false;
    // Samples must fill whole frames: 1,026 sample bytes with an alignment of 4 are refused.
    return wave.left() % align == 0;
}

bool MidiIsPlayable(const void* data, size_t bytes)
{
    BYTEREADER midi(data, bytes);
    const uint32_t header = midi.BigU32(4);
    // bytes < 14 is tested before header > bytes - 8, so the subtraction cannot wrap; a header
    // chunk running past the end refuses the file.
    if (bytes < 14 || !midi.Is(0, "MThd") || header < 6 || header > bytes - 8)
        return false;
    // Skips the 8-byte chunk head and the header's body; for the usual 6-byte header, chunks start
    // at offset 14.
    midi.Seek(8 + uint64_t{header});
    bool track = false;
    // Every chunk lies within the file; a tail too short for a chunk is not
    // read.
    while (midi.left() >= 8) {
        const uint64_t at = midi.at();
        const uint32_t length = midi.BigU32(at + 4);
        // left() is at least 8 here, so left() - 8 does not wrap; a length reaching past the end
        // refuses the file.
        if (length > midi.left() - 8)
            return false;
        // Only the first chunk after the header must be "MTrk"; later chunks of any type are
        // skipped.
        if (!track && !midi.Is(at, "MTrk"))
            return false;
        track = true;
        midi.Skip(8 + uint64_t{length});
    }
    // A file with no chunk after the header is refused.
    return track;
}

namespace {

constexpr ARGSPEC OPTIONAL_TYPE{0, 1, "i"};

}  // namespace

int32_t APPLETPlaySoundFunction(APPLETCALL& call, HWND window)
{
    APPLET* applet = call.applet();
    const int32_t number = call.Int(0);
    APPLETOBJECT sound;
    // Numbers start at 1; a lower number, or one that names no sound, records APPLET_NOT_FOUND and
    // returns 0.
    if (number < 1 || !FindNumberedAppletObject(&sound, applet->sounds, applet->soundcount, number)) {
        APPLETRecord(applet, APPLET_NOT_FOUND);
        return 0;
    }
    // The object's tag picks wave or MIDI; any other tag gives 1 without playing.
    return APPLETPlaySound(window, sound.data, sound.tag);
}

int32_t APPLETKillSoundFunction(APPLETCALL&, HWND window)
{
    APPLETKillSound(window);
    return 1;
}

int32_t APPLETIsSoundPlaying(APPLETCALL&, HWND) { return APPLETSoundPlaying(); }

int32_t APPLETBeep(APPLETCALL& call, HWND)
{
    appletHost->beep(static_cast<unsigned>(call.Int(0, 0)));
    return 1;
}

namespace {

const APPLETFUNCTION rows[] = {
    Builtin("playsound", APPLETPlaySoundFunction, ONE_INTEGER, 0, "playsound(n): the applet's sound numbered n; 1 when it started"),
    Builtin("killsound", APPLETKillSoundFunction, NO_ARGUMENTS, 1, "killsound(): stops the sound"),
    Builtin("issoundplaying", APPLETIsSoundPlaying, NO_ARGUMENTS, 0,
            "issoundplaying(): 1 until the sound started last has completed", BUILTIN_WORKS_WHEN_REFUSED),
    Builtin("beep", APPLETBeep, OPTIONAL_TYPE, 1, "beep([type]): the system's sound of that type"),
};

// No device: nothing opens.
int NoWaveOpen(HWND, const SOUNDFORMAT*, uintptr_t*) { return 1; }
// NoWaveOpen's and NoWavePlay's 1 and NoMidiOpen's 0 are failures, so with this device StartWave
// and StartMidi return 0 and record nothing.
int NoWavePlay(uintptr_t, void*, const void*, uint32_t) { return 1; }
void NoWaveReset(uintptr_t) {}
void NoWaveClose(uintptr_t, void*) {}
bool NoTempFile(char*) { return false; }
bool NoWrite(const char*, HGLOBAL) { return false; }
unsigned NoMidiOpen(const char*) { return 0; }
int NoMidiPlay(unsigned, HWND) { return 1; }
void NoMidiStop(unsigned, HWND) {}
void NoMidiClose(unsigned) {}
void NoDelete(const char*) {}

}  // namespace

const APPLETFAMILY appletSoundFunctions = {rows, sizeof rows / sizeof rows[0]};

// The last field is waveHeaderBytes: StartWave still allocates a zeroed 48-byte header block
// before NoWaveOpen refuses.
const SOUNDDEVICE nullSoundDevice = {NoWaveOpen,  NoWavePlay, NoWaveReset, NoWaveClose, NoTempFile, NoWrite,
                                     NoMidiOpen,  NoMidiPlay, NoMidiStop,  NoMidiClose, NoDelete,   48};
// Every sound routine calls through this pointer, so installing another device switches all of
// them at once.
const SOUNDDEVICE* soundDevice = &nullSoundDevice;
