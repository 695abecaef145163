// The show's music in the saver window, its output and decoder stood in
// for: it starts with the show; a sound block plays over it on the sound
// output and leaves the music playing, its buffers coming back through the
// window and queued again; closing the saver in the middle of a track
// gives back every buffer, the output and the decoder.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "applet/sound.h"
#include "support/sound_stand_in.h"
#include "player/loaded_show.h"
#include "player/music.h"
#include "show/writer.h"

namespace {

using namespace saver_fixture;

struct MusicSeen {
    int opens = 0, closes = 0, written = 0, released = 0, decoders = 0, resets = 0;
    std::vector<std::pair<uintptr_t, void*>> queued;
} heard;

int Open(HWND, const SOUNDFORMAT*, uintptr_t* device)
{
    *device = 0x700 + static_cast<uintptr_t>(heard.opens++);
    return 0;
}
int Write(uintptr_t device, void* header, const void*, uint32_t)
{
    ++heard.written;
    heard.queued.push_back({device, header});
    return 0;
}
void Release(uintptr_t, void*) { ++heard.released; }
void Volume(uintptr_t, uint32_t) {}
void Reset(uintptr_t) { ++heard.resets; }
void Close(uintptr_t) { ++heard.closes; }
int DecoderOpen(const MP3FRAME*, uintptr_t* decoder)
{
    ++heard.decoders;
    *decoder = 1;
    return 0;
}
// Silence for each whole frame of 1152 stereo samples.
int Decode(uintptr_t, const uint8_t*, uint32_t bytes, uint8_t* pcm, uint32_t room, uint32_t* made)
{
    *made = std::min(room, bytes / 417 * 4608);
    std::memset(pcm, 0, *made);
    return 0;
}
void DecoderClose(uintptr_t) { --heard.decoders; }
void Pause(uint32_t) {}
const MUSICDEVICE musicStandIn = {Open, Write, Release, Volume, Reset, Close, DecoderOpen, Decode, DecoderClose,
                                  Pause, 32};


class MusicStep : public LoadedShow {
protected:
    void SetUp() override
    {
        LoadedShow::SetUp();
        heard = MusicSeen{};
        waveStandInOpens = 0;
        musicDevice = &musicStandIn;
        soundDevice = &waveStandIn;
    }
    void TearDown() override
    {
        LoadedShow::TearDown();
        musicDevice = &nullMusicDevice;
        soundDevice = &nullSoundDevice;
    }

    // A track of `frames` MPEG-1 Layer III frames of 417 bytes.
    static ShowBytes Mp3(int frames)
    {
        ShowBytes bytes;
        for (int i = 0; i < frames; ++i) {
            ShowBytes frame(417, 0);
            const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x00};
            std::memcpy(frame.data(), header, 4);
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        }
        return bytes;
    }

    void WriteMusic()
    {
        SHOWTRACK track{};
        track.record.kind = TAG_MP3;
        track.data = Mp3(400);
        ShowWriteMusic(&writer, SCRMUSC{}, {track});
    }

    // The output gives back its oldest buffer through the window.
    void GiveBack()
    {
        ASSERT_FALSE(heard.queued.empty());
        const auto [device, header] = heard.queued.front();
        heard.queued.erase(heard.queued.begin());
        SendMessageA(window, MM_WOM_DONE_MESSAGE, device, reinterpret_cast<LPARAM>(header));
        Pump();
    }
};

TEST_F(MusicStep, ASoundBlockPlaysOverTheMusic)
{
    WriteMusic();
    SCRSOND sound{};
    sound.kind = TAG_WAVE;
    ShowBytes wave(16 + 8000, 0x80);
    const SOUNDFORMAT format{1, 1, 8000, 8000, 1, 8};
    std::memcpy(wave.data(), &format, sizeof format);
    ShowWriteSound(&writer, sound, wave);
    ShowWriteImage(&writer, Quick(5), Bytes(Picture(40, 30)), false);
    Load();
    Start();
    EXPECT_EQ(heard.opens, 1) << "the music did not start with the show";
    EXPECT_EQ(heard.written, static_cast<int>(MUSIC_BUFFERS));
    // The sound block has started on its own output; the music plays on.
    EXPECT_EQ(waveStandInOpens, 1);
    EXPECT_EQ(APPLETSoundPlaying(), 1);
    for (int i = 0; i < 6; ++i)
        GiveBack();
    EXPECT_EQ(heard.written, static_cast<int>(MUSIC_BUFFERS) + 6) << "the music's buffers were not queued again";
    EXPECT_EQ(heard.resets, 0);
    EXPECT_EQ(heard.closes, 0);
    EXPECT_EQ(APPLETSoundPlaying(), 1) << "a music buffer's completion ended the sound";
    // The sound's own completion ends the sound, not the music.
    SendMessageA(window, MM_WOM_DONE_MESSAGE, 0x100, 0);
    Pump();
    EXPECT_EQ(APPLETSoundPlaying(), 0);
    GiveBack();
    EXPECT_EQ(heard.written, static_cast<int>(MUSIC_BUFFERS) + 7);
}

TEST_F(MusicStep, ClosingMidTrackGivesBackEverything)
{
    WriteMusic();
    ShowWriteImage(&writer, Quick(5), Bytes(Picture(40, 30)), false);
    Load();
    const long buffers = LiveHeapBuffers();
    Start();
    for (int i = 0; i < 3; ++i)
        GiveBack();
    ASSERT_GT(heard.written, 0);
    DestroyWindow(window);
    EXPECT_EQ(heard.closes, heard.opens);
    EXPECT_EQ(heard.released, heard.written) << "a buffer the output still held";
    EXPECT_EQ(heard.decoders, 0);
    EXPECT_EQ(heard.resets, 1);
    // What the show holds went with the window; the music's with it.
    EXPECT_LE(LiveHeapBuffers(), buffers);
}

}  // namespace
