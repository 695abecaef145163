// The sound routines on the real devices of wine64: waveOut (through an ALSA
// output that writes to a file, see support/alsa-file.conf.in) and the MCI
// "sequencer". The devices post their completions to the window; the test
// handles its messages until the expected state comes, with a deadline.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "applet/sound.h"
#include "applet/sound_winmm.h"
#include "platform/kernel.h"

#include <mmsystem.h>

#include "platform/guards.h"
#include "show/format.h"

namespace {

LRESULT CALLBACK SoundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    APPLETHandleMessage(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

HGLOBAL Block(const void* data, size_t bytes)
{
    HGLOBAL mem = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    std::memcpy(GlobalLockGuard<uint8_t>(mem).get(), data, bytes);
    return mem;
}

// Seconds of 8-bit mono at 8 kHz.
HGLOBAL Wave(double seconds)
{
    const SOUNDFORMAT format{1, 1, 8000, 8000, 1, 8};
    std::vector<uint8_t> bytes(sizeof format + static_cast<size_t>(8000 * seconds));
    std::memcpy(bytes.data(), &format, sizeof format);
    for (size_t i = sizeof format; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(128 + 60 * ((i / 20) % 2));
    return Block(bytes.data(), bytes.size());
}

// Two seconds of music: a note on, and off after 1920 ticks at 96 ticks a
// quarter and 120 quarters a minute.
const std::string MIDI("MThd\0\0\0\6\0\0\0\1\0\x60"
                       "MTrk\0\0\0\x0d\0\x90\x3c\x40\x8f\x00\x80\x3c\x00\x00\xff\x2f\x00",
                       35);

// The temporary MIDI files the system holds now.
std::vector<std::string> MidiFiles()
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((std::string(folder) + "MID*.tmp").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do
            found.push_back(data.cFileName);
        while (FindNextFileA(search, &data));
        FindClose(search);
    }
    return found;
}

// The paths a refusing sequencer was asked to open.
std::vector<std::string> refusedPaths;

class RealSound : public testing::Test {
protected:
    void SetUp() override
    {
        soundDevice = &winmmSoundDevice;
        WNDCLASSA wc{};
        wc.lpfnWndProc = SoundWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VistrelSoundTest";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, wc.lpszClassName, "sound", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        filesBefore = MidiFiles().size();
    }
    void TearDown() override
    {
        APPLETEndSounds(window);
        DestroyWindow(window);
        UnregisterClassA("VistrelSoundTest", GetModuleHandleA(nullptr));
        for (HGLOBAL mem : blocks)
            MovableFree(mem);
        EXPECT_EQ(MidiFiles().size(), filesBefore) << "a temporary MIDI file was left behind";
        soundDevice = &nullSoundDevice;
    }

    HGLOBAL Keep(HGLOBAL mem)
    {
        blocks.push_back(mem);
        return mem;
    }

    // Handles the window's messages until `done` holds; false after 10 s.
    template <typename Done>
    bool Until(Done done)
    {
        const DWORD start = GetTickCount();
        MSG msg;
        while (!done()) {
            if (GetTickCount() - start > 10000)
                return false;
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            else
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        return true;
    }

    HWND window = nullptr;
    std::vector<HGLOBAL> blocks;
    size_t filesBefore = 0;
};

TEST_F(RealSound, WavePlaysToItsCompletion)
{
    ASSERT_GT(waveOutGetNumDevs(), 0u) << "no wave device: ALSA_CONFIG_PATH names the file output";
    ASSERT_EQ(APPLETPlaySound(window, Keep(Wave(0.3)), TAG_WAVE), 1);
    EXPECT_EQ(APPLETSoundPlaying(), 1);
    EXPECT_TRUE(Until([] { return APPLETSoundPlaying() == 0; })) << "the device's completion came";
    EXPECT_EQ(APPLETPendingSounds(), 0);
}

TEST_F(RealSound, ReplacedWaveCompletesLateAndAlone)
{
    ASSERT_GT(waveOutGetNumDevs(), 0u) << "no wave device";
    ASSERT_EQ(APPLETPlaySound(window, Keep(Wave(10)), TAG_WAVE), 1);
    ASSERT_EQ(APPLETPlaySound(window, Keep(Wave(10)), TAG_WAVE), 1);
    EXPECT_EQ(APPLETPendingSounds(), 2);
    EXPECT_TRUE(Until([] { return APPLETPendingSounds() == 1; })) << "the stopped sound completed";
    EXPECT_EQ(APPLETSoundPlaying(), 1) << "the new one plays on";
    APPLETKillSound(window);
    EXPECT_TRUE(Until([] { return APPLETPendingSounds() == 0; }));
    EXPECT_EQ(APPLETSoundPlaying(), 0);
}

// Wine's sequencer with no MIDI device here plays in silence and reports no
// end of its own; the end is sent where it would come from. Stopping it
// makes it report.
TEST_F(RealSound, MidiFileLivesAsLongAsItsPlayback)
{
    HGLOBAL midi = Keep(Block(MIDI.data(), MIDI.size()));
    ASSERT_EQ(APPLETPlaySound(window, midi, TAG_MIDI), 1) << "the sequencer opens and plays";
    EXPECT_EQ(MidiFiles().size(), filesBefore + 1) << "the temporary file while the music plays";
    const int id = APPLETSequencerId();
    ASSERT_GT(id, 0);
    PostMessageA(window, MM_MCINOTIFY_MESSAGE, MCI_NOTIFY_SUCCESSFUL, id);
    EXPECT_TRUE(Until([] { return APPLETSoundPlaying() == 0; })) << "the music's end";
    EXPECT_EQ(MidiFiles().size(), filesBefore);

    // Stopped: the sequencer holds the file open, so it cannot go at once;
    // it goes with the stop's completion.
    ASSERT_EQ(APPLETPlaySound(window, midi, TAG_MIDI), 1);
    APPLETKillSound(window);
    EXPECT_TRUE(Until([] { return APPLETPendingSounds() == 0; })) << "the stop's completion";
    EXPECT_EQ(MidiFiles().size(), filesBefore);

    // Replaced: the old music's file goes with its completion, the new one's
    // stays.
    ASSERT_EQ(APPLETPlaySound(window, midi, TAG_MIDI), 1);
    ASSERT_EQ(APPLETPlaySound(window, midi, TAG_MIDI), 1);
    EXPECT_TRUE(Until([] { return APPLETPendingSounds() == 1; }));
    EXPECT_EQ(MidiFiles().size(), filesBefore + 1);
    APPLETEndSounds(window);
    EXPECT_EQ(MidiFiles().size(), filesBefore) << "the saver's end takes the file with it";
}

TEST_F(RealSound, MidiThatCannotStartLeavesNoFile)
{
    const char notMidi[] = "RIFF\0\0\0\0WAVEfmt ";
    EXPECT_EQ(APPLETPlaySound(window, Keep(Block(notMidi, sizeof notMidi)), TAG_MIDI), 0);
    EXPECT_EQ(MidiFiles().size(), filesBefore);
}

// The file is made and written before the sequencer is asked to open it:
// when the sequencer then refuses, the file must go all the same.
unsigned RefusingMidiOpen(const char* path)
{
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        refusedPaths.push_back(path);
    return 0;
}

TEST_F(RealSound, MidiThatTheSequencerRefusesLeavesNoFile)
{
    SOUNDDEVICE refusing = winmmSoundDevice;
    refusing.midiOpen = RefusingMidiOpen;
    soundDevice = &refusing;
    refusedPaths.clear();
    HGLOBAL midi = Keep(Block(MIDI.data(), MIDI.size()));
    EXPECT_EQ(APPLETPlaySound(window, midi, TAG_MIDI), 0);
    ASSERT_EQ(refusedPaths.size(), 1u) << "the sequencer was asked to open a file that was there";
    EXPECT_EQ(GetFileAttributesA(refusedPaths[0].c_str()), INVALID_FILE_ATTRIBUTES)
        << refusedPaths[0] << " was written and is still there";
    EXPECT_EQ(MidiFiles().size(), filesBefore);
    EXPECT_EQ(APPLETPendingSounds(), 0);
    soundDevice = &winmmSoundDevice;
}

}  // namespace
