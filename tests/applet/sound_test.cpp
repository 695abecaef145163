// The sound routines and built-ins with devices the test stands in for: it
// sends the completion messages where the devices would, so every change of
// state is driven step by step; replaced sounds complete late and must
// touch nothing of the sound that replaced them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "applet/applet_fixture.h"
#include "applet/sound.h"
#include "platform/guards.h"
#include "show/objects.h"

namespace {

using applet_fixture::Applet;

// The stand-in devices: what they were asked, and what they answer.
struct Devices {
    // Each device call is recorded as a line of text in the order it came, and tests compare these
    // lines exactly.
    std::vector<std::string> calls;
    std::set<uintptr_t> open;          // wave devices not closed
    std::set<unsigned> sequencers;     // MCI devices not closed
    std::set<std::string> files;       // temporary files on "disk"
    // Wave handles start at 0x100, which is 256. The first wave device opened in a test is 256 and
    // the next is 257, which is why the tests complete those numbers.
    uintptr_t nextDevice = 0x100;
    // Sequencer ids start at 1 because MidiOpen answers 0 for a refusal, so 0 is never a live id.
    unsigned nextId = 1;
    // Each temporary name takes the next count: MIDI1.tmp, then MIDI2.tmp.
    int tempFiles = 0;
    bool failOpen = false, failPlay = false, failMidiOpen = false, failMidiPlay = false, noTempFile = false;
};
Devices devices;

// A refused open returns 1 before a handle is made, so nothing is added to `open`.
int WaveOpen(HWND, const SOUNDFORMAT* format, uintptr_t* device)
{
    devices.calls.push_back("waveOpen " + std::to_string(format->samplesPerSecond));
    if (devices.failOpen)
        return 1;
    *device = devices.nextDevice++;
    devices.open.insert(*device);
    return 0;
}
int WavePlay(uintptr_t device, void*, const void*, uint32_t bytes)
{
    // The byte count recorded is the length of the samples alone; for Wave() that is "wavePlay 256
    // 100".
    devices.calls.push_back("wavePlay " + std::to_string(device) + " " + std::to_string(bytes));
    return devices.failPlay ? 1 : 0;
}
void WaveReset(uintptr_t device) { devices.calls.push_back("waveReset " + std::to_string(device)); }
void WaveClose(uintptr_t device, void*)
{
    devices.calls.push_back("waveClose " + std::to_string(device));
    // Erasing the handle here is what lets TearDown tell a device that was never closed.
    devices.open.erase(device);
}
bool TempFile(char* path)
{
    if (devices.noTempFile)
        return false;
    // The name is counted as a file on disk as soon as it is handed out, before anything is
    // written to it.
    std::snprintf(path, 260, "C:\\TEMP\\MIDI%d.tmp", ++devices.tempFiles);
    devices.files.insert(path);
    return true;
}
bool WriteFile(const char* path, HGLOBAL)
{
    // The write also records the path, so a file written under MIDI_FALLBACK_NAME, without
    // TempFile, is tracked too.
    devices.files.insert(path);
    devices.calls.push_back(std::string("write ") + path);
    return true;
}
unsigned MidiOpen(const char* path)
{
    devices.calls.push_back(std::string("midiOpen ") + path);
    if (devices.failMidiOpen)
        return 0;
    devices.sequencers.insert(devices.nextId);
    return devices.nextId++;
}
int MidiPlay(unsigned id, HWND)
{
    devices.calls.push_back("midiPlay " + std::to_string(id));
    return devices.failMidiPlay ? 1 : 0;
}
void MidiStop(unsigned id, HWND) { devices.calls.push_back("midiStop " + std::to_string(id)); }
void MidiClose(unsigned id)
{
    devices.calls.push_back("midiClose " + std::to_string(id));
    devices.sequencers.erase(id);
}
void Delete(const char* path)
{
    devices.calls.push_back(std::string("delete ") + path);
    // Deletion takes the path out of `files`, and TearDown expects that set to be empty.
    devices.files.erase(path);
}

// The initialiser follows the order of SOUNDDEVICE's members: wave open, play, reset and close,
// temporary file and write, then the MIDI calls and delete.
const SOUNDDEVICE standIn = {WaveOpen, WavePlay, WaveReset, WaveClose, TempFile, WriteFile,
                             MidiOpen, MidiPlay, MidiStop,  MidiClose, Delete,   48};

// A wave block: its format record and `samples` bytes.
HGLOBAL Wave(uint32_t rate = 8000, uint16_t bits = 8, uint16_t channels = 1, size_t samples = 100)
{
    // Block alignment is channels · bits / 8, and the byte rate is rate · alignment. For the
    // defaults that is 1 · 8 / 8 = 1 and 8000 · 1 = 8000. The samples stay zero from
    // GMEM_ZEROINIT.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    const SOUNDFORMAT format{1, channels, rate, rate * align, align, bits};
    HGLOBAL mem = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof format + samples);
    std::memcpy(GlobalLockGuard<uint8_t>(mem).get(), &format, sizeof format);
    return mem;
}

HGLOBAL Bytes(const std::string& bytes)
{
    HGLOBAL mem = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    // For an empty string the block is allocated but nothing is copied.
    if (!bytes.empty())
        std::memcpy(GlobalLockGuard<char>(mem).get(), bytes.data(), bytes.size());
    return mem;
}

// The length is given because the literal holds zero bytes, which would otherwise end the string
// early.
const std::string MIDI("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);

class Sound : public Applet {
protected:
    void SetUp() override
    {
        Applet::SetUp();
        devices = Devices{};
        soundDevice = &standIn;
        // The count is taken after the base fixture's own blocks exist. TearDown then compares
        // against it only after the kept blocks and the applet are freed, so any block still alive
        // was left behind by the sound routines.
        liveBefore = LiveMovableBlocks();
    }
    void TearDown() override
    {
        // Sounds are ended first, so pending sounds release their devices, files and copies before
        // the checks below.
        APPLETEndSounds(window);
        for (HGLOBAL mem : blocks)
            MovableFree(mem);
        APPLETFreeApplet(&applet);
        DestroyBlock(&block);
        EXPECT_TRUE(devices.open.empty()) << "a wave device left open";
        EXPECT_TRUE(devices.sequencers.empty()) << "a sequencer left open";
        EXPECT_TRUE(devices.files.empty()) << "a temporary file left behind";
        EXPECT_EQ(LiveMovableBlocks(), liveBefore) << "a copy or header left behind";
        soundDevice = &nullSoundDevice;
        Applet::TearDown();
    }

    HGLOBAL Keep(HGLOBAL mem)
    {
        blocks.push_back(mem);
        return mem;
    }

    // The completion a device posts.
    void WaveDone(uintptr_t device) { APPLETHandleMessage(window, MM_WOM_DONE_MESSAGE, device, 0); }
    // The notify code of 1 is MCI_NOTIFY_SUCCESSFUL, and the sequencer id goes in lParam, the same
    // way the wine test posts it.
    void MidiDone(unsigned id) { APPLETHandleMessage(window, MM_MCINOTIFY_MESSAGE, 1, static_cast<LPARAM>(id)); }

    std::vector<HGLOBAL> blocks;
    long liveBefore = 0;
};

TEST_F(Sound, WaveFromStartToCompletion)
{
    HGLOBAL wave = Keep(Wave(8000, 8, 1, 100));
    const long before = LiveMovableBlocks();
    EXPECT_EQ(APPLETPlaySound(window, wave, TAG_WAVE), 1);
    EXPECT_EQ(devices.calls, (std::vector<std::string>{"waveOpen 8000", "wavePlay 256 100"}));
    EXPECT_EQ(APPLETSoundPlaying(), 1);
    // Playing adds exactly two movable blocks, measured after the source block was kept.
    EXPECT_EQ(LiveMovableBlocks(), before + 2) << "a private copy and the header";
    WaveDone(256);
    EXPECT_EQ(APPLETSoundPlaying(), 0);
    EXPECT_EQ(APPLETPendingSounds(), 0);
    EXPECT_EQ(devices.calls.back(), "waveClose 256");
}

TEST_F(Sound, KillWaitsForTheCompletion)
{
    HGLOBAL wave = Keep(Wave());
    ASSERT_EQ(APPLETPlaySound(window, wave, TAG_WAVE), 1);
    EXPECT_EQ(APPLETKillSound(window), 1);
    EXPECT_EQ(devices.calls.back(), "waveReset 256");
    // A kill only resets the device; the sound counts as playing until WaveDone delivers the
    // completion.
    EXPECT_EQ(APPLETSoundPlaying(), 1) << "until the device says it is done";
    WaveDone(256);
    EXPECT_EQ(APPLETSoundPlaying(), 0);
    // With nothing playing, the kill issues no device call, so the last call is still the close
    // from the completion.
    EXPECT_EQ(APPLETKillSound(window), 1) << "nothing playing: nothing to do";
    EXPECT_EQ(devices.calls.back(), "waveClose 256");
}

// The completion of a replaced sound arrives after the next one started: it
// releases only its own.
TEST_F(Sound, ReplacedSoundCompletesLate)
{
    HGLOBAL first = Keep(Wave(8000));
    HGLOBAL second = Keep(Wave(11025));
    ASSERT_EQ(APPLETPlaySound(window, first, TAG_WAVE), 1);
    ASSERT_EQ(APPLETPlaySound(window, second, TAG_WAVE), 1);
    // calls[0] and calls[1] are the first sound's open and play. The reset comes next, before the
    // second device is opened.
    EXPECT_EQ(devices.calls[2], "waveReset 256") << "the first was stopped";
    EXPECT_EQ(APPLETPendingSounds(), 2);
    WaveDone(256);
    EXPECT_EQ(APPLETPendingSounds(), 1);
    EXPECT_EQ(APPLETSoundPlaying(), 1) << "the second plays on";
    // Only handle 257 is still open, so the late completion closed 256 and left the new sound's
    // device alone.
    EXPECT_EQ(devices.open, (std::set<uintptr_t>{257}));
    WaveDone(256);
    EXPECT_EQ(APPLETSoundPlaying(), 1) << "a repeated completion changes nothing";
    WaveDone(257);
    EXPECT_EQ(APPLETSoundPlaying(), 0);

    // Music replaced by a wave, and the other way round.
    HGLOBAL midi = Keep(Bytes(MIDI));
    ASSERT_EQ(APPLETPlaySound(window, midi, TAG_MIDI), 1);
    ASSERT_EQ(APPLETPlaySound(window, first, TAG_WAVE), 1);
    ASSERT_EQ(APPLETPlaySound(window, midi, TAG_MIDI), 1);
    // The music takes sequencer 1 and MIDI1.tmp, the wave takes device 258, and the second music
    // takes sequencer 2 and MIDI2.tmp. All three stay pending until each gets its completion.
    EXPECT_EQ(APPLETPendingSounds(), 3);
    MidiDone(1);
    WaveDone(258);
    EXPECT_EQ(APPLETSoundPlaying(), 1);
    EXPECT_EQ(devices.files.size(), 1u) << "only the playing music's file is left";
    MidiDone(2);
    EXPECT_EQ(APPLETSoundPlaying(), 0);
}

TEST_F(Sound, MidiFile)
{
    HGLOBAL midi = Keep(Bytes(MIDI));
    ASSERT_EQ(APPLETPlaySound(window, midi, TAG_MIDI), 1);
    // TempFile records no call, so the write comes first, then the open of the written path, then
    // play.
    EXPECT_EQ(devices.calls, (std::vector<std::string>{"write C:\\TEMP\\MIDI1.tmp", "midiOpen C:\\TEMP\\MIDI1.tmp",
                                                       "midiPlay 1"}));
    EXPECT_EQ(devices.files.size(), 1u);
    APPLETKillSound(window);
    EXPECT_EQ(devices.calls[3], "midiStop 1");
    // The delete comes directly after the stop, not with the completion.
    EXPECT_EQ(devices.calls[4], "delete C:\\TEMP\\MIDI1.tmp") << "the file goes at once";
    EXPECT_EQ(APPLETSoundPlaying(), 1);
    MidiDone(1);
    EXPECT_EQ(APPLETSoundPlaying(), 0);
    // The sequencer is closed only when its completion arrives.
    EXPECT_EQ(devices.calls[5], "midiClose 1");

    devices.noTempFile = true;
    ASSERT_EQ(APPLETPlaySound(window, midi, TAG_MIDI), 1);
    // The second play gets sequencer 2 and writes under MIDI_FALLBACK_NAME; its completion deletes
    // that file as well.
    EXPECT_TRUE(devices.files.count(MIDI_FALLBACK_NAME)) << "without a temporary name, the fallback";
    MidiDone(2);
    EXPECT_TRUE(devices.files.empty());
}

TEST_F(Sound, SoundsThatCannotStartLeaveNothing)
{
    const struct {
        const char* name;
        std::string bytes;
        uint32_t tag;
        void (*setUp)();
    } cases[] = {
        {"shorter_than_the_format", std::string(10, '\1'), TAG_WAVE, nullptr},
        {"format_only", std::string("\1\0\1\0\x40\x1f\0\0\x40\x1f\0\0\1\0\x08\0", 16), TAG_WAVE, nullptr},
        {"no_channels", std::string("\1\0\0\0\x40\x1f\0\0\x40\x1f\0\0\1\0\x08\0ab", 18), TAG_WAVE, nullptr},
        {"not_pcm", std::string("\3\0\1\0\x40\x1f\0\0\x40\x1f\0\0\1\0\x08\0ab", 18), TAG_WAVE, nullptr},
        {"absurd_rate", std::string("\1\0\1\0\0\0\0\x10\0\0\0\x10\1\0\x08\0ab", 18), TAG_WAVE, nullptr},
        {"wrong_block_alignment", std::string("\1\0\2\0\x40\x1f\0\0\x80\x3e\0\0\1\0\x10\0abcd", 20), TAG_WAVE, nullptr},
        {"odd_length_of_16_bits", std::string("\1\0\1\0\x40\x1f\0\0\x80\x3e\0\0\2\0\x10\0abc", 19), TAG_WAVE, nullptr},
        {"device_refuses", std::string("\1\0\1\0\x40\x1f\0\0\x40\x1f\0\0\1\0\x08\0ab", 18), TAG_WAVE,
         [] { devices.failOpen = true; }},
        {"write_refused", std::string("\1\0\1\0\x40\x1f\0\0\x40\x1f\0\0\1\0\x08\0ab", 18), TAG_WAVE,
         [] { devices.failPlay = true; }},
        {"not_a_midi_file", "RIFF....WAVEfmt ", TAG_MIDI, nullptr},
        {"track_past_the_end", std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\1\0\0", 23), TAG_MIDI, nullptr},
        {"header_without_track", std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14), TAG_MIDI, nullptr},
        {"sequencer_refuses", MIDI, TAG_MIDI, [] { devices.failMidiOpen = true; }},
        {"play_refused", MIDI, TAG_MIDI, [] { devices.failMidiPlay = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Devices are reset for each case, so one case's failure switch does not carry into the
        // next.
        devices = Devices{};
        if (c.setUp)
            c.setUp();
        HGLOBAL sound = Keep(Bytes(c.bytes));
        // The count is taken after the source block is made, so any change would come from the
        // refused play alone.
        const long before = LiveMovableBlocks();
        EXPECT_EQ(APPLETPlaySound(window, sound, c.tag), 0);
        EXPECT_EQ(APPLETSoundPlaying(), 0);
        EXPECT_EQ(APPLETPendingSounds(), 0);
        EXPECT_EQ(LiveMovableBlocks(), before);
        EXPECT_TRUE(devices.open.empty());
        EXPECT_TRUE(devices.sequencers.empty());
        EXPECT_TRUE(devices.files.empty());
    }
    // A tag that is neither wave nor MIDI is still answered with 1, with nothing started.
    EXPECT_EQ(APPLETPlaySound(window, Keep(Bytes("x")), TAG_PICT), 1) << "neither wave nor midi: nothing to play";
}

TEST_F(Sound, EndSoundsReleasesEverythingAtOnce)
{
    HGLOBAL wave = Keep(Wave());
    HGLOBAL midi = Keep(Bytes(MIDI));
    ASSERT_EQ(APPLETPlaySound(window, wave, TAG_WAVE), 1);
    ASSERT_EQ(APPLETPlaySound(window, midi, TAG_MIDI), 1);
    // Sounds are released without waiting for completions, so the music's temporary file is
    // already gone.
    APPLETEndSounds(window);
    EXPECT_EQ(APPLETPendingSounds(), 0);
    EXPECT_EQ(APPLETSoundPlaying(), 0);
    EXPECT_TRUE(devices.files.empty()) << "the music's file does not outlive the saver";
    WaveDone(256);
    MidiDone(1);
    EXPECT_EQ(APPLETPendingSounds(), 0) << "completions that still arrive find nothing";
}

TEST_F(Sound, PendingSoundsAreBounded)
{
    HGLOBAL wave = Keep(Wave());
    int started = 0;
    // Each play replaces the last, and no completions are delivered, so pending sounds pile up
    // until the routine refuses more.
    for (int i = 0; i < 40; ++i)
        started += APPLETPlaySound(window, wave, TAG_WAVE);
    EXPECT_LT(started, 40);
    // Every play that was refused added nothing pending. TearDown's APPLETEndSounds releases the
    // rest.
    EXPECT_EQ(APPLETPendingSounds(), started);
}

TEST_F(Sound, BuiltIns)
{
    APPLETOBJECT object{};
    object.tag = TAG_WAVE;
    object.number = 4;
    object.data = Wave();
    // Sound number 4 is the only one registered, and block.sounds is passed to APPLETInitApplet
    // below.
    AddAppletObject(&block.sounds, &block.soundCount, &object);
    Script("declareint(@a)\n@a=issoundplaying()\ndeclareint(@s)\n@s=playsound(4)\ndeclareint(@b)\n"
           "@b=issoundplaying()\nkillsound(1)\ndeclareint(@c)\n@c=issoundplaying()\nbeep()\nbeep(48)\n");
    ASSERT_EQ(APPLETInitApplet(&applet, window, &block, nullptr, 0, 0, 0, nullptr, 0, block.sounds, block.soundCount),
              1);
    // The run stops with 11 at killsound(1), so @c and the beeps after it are never reached.
    EXPECT_EQ(Run(), 11) << "killsound with an argument";
    EXPECT_EQ(Int("a"), 0);
    EXPECT_EQ(Int("s"), 1);
    EXPECT_EQ(Int("b"), 1);
    EXPECT_EQ(APPLETSoundPlaying(), 1) << "a killsound with arguments stops nothing";

    for (const char* call : {"playsound(0)", "playsound(-1)", "playsound(5)"}) {
        SCOPED_TRACE(call);
        Script(std::string(call) + "\n");
        APPLETFreeApplet(&applet);
        ASSERT_EQ(APPLETInitApplet(&applet, window, &block, nullptr, 0, 0, 0, nullptr, 0, block.sounds,
                                   block.soundCount),
                  1);
        // 0, -1 and 5 name no registered sound, since only 4 exists. Each run ends with 16, and
        // the return value is 0.
        EXPECT_EQ(Run(), 16);
        EXPECT_EQ(APPLETGetIntFromValue(&returnvalue), 0);
    }
    Script("beep()\nbeep(48)\nbeep(1,2)\n");
    APPLETFreeApplet(&applet);
    ASSERT_EQ(APPLETInitApplet(&applet, window, &block, nullptr, 0, 0, 0, nullptr, 0, nullptr, 0), 1);
    // The recorded calls are cleared so that only this run's beeps are counted.
    RecordingHost().calls.clear();
    // beep() and beep(48) run, and beep(1,2) ends the run with 11 without beeping.
    EXPECT_EQ(Run(), 11);
    std::vector<long> beeps;
    for (const HOSTCALL& call : RecordingHost().calls)
        if (call.op == "beep")
            beeps.push_back(call.args[0]);
    EXPECT_EQ(beeps, (std::vector<long>{0, 48})) << "beep() is MessageBeep(0); two arguments, no beep";
}

}  // namespace
