// The show's music through a stand-in output and decoder: buffers are
// filled and queued again in the order they come back, across a track
// change, a change of format and the list's wrap-around; wave tracks pass as
// they are, at the list's volume; damaged tracks are passed over; a list
// that gives nothing ends the music; the end fades out and gives back every
// buffer, the output and the decoders. And the playlist as the loader takes
// it: a MUSC block whose table does not hold is left out, the show plays on.
#include "player/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <vector>

#include "platform/limits.h"
#include "show/blockstore.h"
#include "show/loader.h"
#include "show/music.h"
#include "show/writer.h"
#include "support/show_fixture.h"
#include "support/test_window.h"

namespace {

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, stereo: 417-byte frames; and
// MPEG-2, 64 kbit/s, 22.05 kHz, mono: 208-byte frames.
constexpr uint8_t STEREO[4] = {0xFF, 0xFB, 0x90, 0x00};
constexpr uint8_t MONO[4] = {0xFF, 0xF3, 0x80, 0xC0};

// A track of `frames` frames, each marked with the track's mark and its
// index after the header (what the stand-in decoder turns into samples).
ShowBytes Mp3(uint8_t mark, int frames, const uint8_t (&header)[4] = STEREO)
{
    MP3FRAME f{};
    EXPECT_TRUE(ReadMp3Header(BYTEREADER(header, 4), 0, &f));
    ShowBytes bytes;
    for (int i = 0; i < frames; ++i) {
        ShowBytes frame(f.bytes, 0x55);
        std::memcpy(frame.data(), header, 4);
        frame[4] = mark;
        frame[5] = static_cast<uint8_t>(i);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

SHOWTRACK Track(uint32_t kind, ShowBytes data)
{
    SHOWTRACK t{};
    t.record.kind = kind;
    t.data = std::move(data);
    return t;
}

// What the stand-in output and decoder saw.
struct Device {
    struct Queued {
        uintptr_t device;
        void* header;
        std::vector<uint8_t> samples;
    };
    std::deque<Queued> queued;           // in the order written
    std::vector<uint8_t> played;         // every completed buffer's samples, in order
    std::vector<SOUNDFORMAT> opened;
    std::vector<uint32_t> volumes;
    uint32_t paused = 0;
    int openOutputs = 0, openDecoders = 0, resets = 0, released = 0, written = 0;
    uintptr_t nextId = 100;
    bool badFrames = false;              // the decoder got something else than whole frames
};
Device* device;

int Open(HWND, const SOUNDFORMAT* format, uintptr_t* id)
{
    device->opened.push_back(*format);
    ++device->openOutputs;
    *id = device->nextId++;
    return 0;
}
int Write(uintptr_t id, void* header, const void* samples, uint32_t bytes)
{
    const auto* p = static_cast<const uint8_t*>(samples);
    device->queued.push_back({id, header, std::vector<uint8_t>(p, p + bytes)});
    ++device->written;
    return 0;
}
void Release(uintptr_t, void*) { ++device->released; }
void Volume(uintptr_t, uint32_t percent) { device->volumes.push_back(percent); }
void Reset(uintptr_t) { ++device->resets; }
void Close(uintptr_t) { --device->openOutputs; }
int DecoderOpen(const MP3FRAME*, uintptr_t* id)
{
    ++device->openDecoders;
    *id = device->nextId++;
    return 0;
}
// Each whole frame becomes its samples, every one the frame's mark and
// index.
int Decode(uintptr_t, const uint8_t* frames, uint32_t bytes, uint8_t* pcm, uint32_t room, uint32_t* made)
{
    BYTEREADER in(frames, bytes);
    uint32_t at = 0;
    *made = 0;
    while (at < bytes) {
        MP3FRAME f{};
        if (!ReadMp3Header(in, at, &f) || !in.Holds(at, f.bytes)) {
            device->badFrames = true;
            return 1;
        }
        const uint32_t out = f.samples * f.channels * 2u;
        if (*made + out > room)
            return 1;
        for (uint32_t i = 0; i < out; i += 2) {
            pcm[*made + i] = frames[at + 4];
            pcm[*made + i + 1] = frames[at + 5];
        }
        *made += out;
        at += f.bytes;
    }
    return 0;
}
void DecoderClose(uintptr_t) { --device->openDecoders; }
void Pause(uint32_t ms) { device->paused += ms; }

const MUSICDEVICE STAND_IN = {Open, Write, Release, Volume, Reset, Close, DecoderOpen, Decode, DecoderClose, Pause, 32};

std::mt19937 generator;
uint32_t TestRandom(uint32_t below) { return below ? static_cast<uint32_t>(generator() % below) : 0; }

class Music : public testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&set, 0, sizeof set);
        device = &seen;
        musicDevice = &STAND_IN;
        buffersBefore = LiveHeapBuffers();
    }
    void TearDown() override
    {
        EndMusic(music);
        EXPECT_EQ(seen.openOutputs, 0) << "an output left open";
        EXPECT_EQ(seen.openDecoders, 0) << "a decoder left open";
        EXPECT_EQ(seen.released, seen.written) << "a buffer the output still holds";
        FreeBlocks(w.window, &set);
        EXPECT_EQ(LiveHeapBuffers(), buffersBefore) << "heap buffers left behind";
        musicDevice = &nullMusicDevice;
    }

    // A show of one picture and the music.
    void Load(const std::vector<SHOWTRACK>& tracks, uint32_t flags = 0, uint32_t volume = 0)
    {
        SHOWWRITER writer{};
        ShowWriterBegin(&writer);
        ShowWriteHead(&writer, ShowDefaultHead("music", RGB(0, 0, 0)));
        SCRMUSC header{};
        header.flags = flags;
        header.volume = volume;
        ShowWriteMusic(&writer, header, tracks);
        ShowWriteImage(&writer, ImageHeader(), ShowPaintDib(4, 4, nullptr, 24, [](int, int) { return 0; }), false);
        FreeBlocks(w.window, &set);
        ASSERT_EQ(LoadScrFile(w.list, &set, file.Write(ShowWriterFinish(&writer)).c_str()), 1);
    }

    // The output gives back its oldest buffer, `count` times.
    void Play(int count)
    {
        for (int i = 0; i < count && !seen.queued.empty(); ++i) {
            const Device::Queued done = seen.queued.front();
            seen.queued.pop_front();
            seen.played.insert(seen.played.end(), done.samples.begin(), done.samples.end());
            ASSERT_TRUE(MusicBufferDone(music, done.device, done.header));
        }
    }

    // The frames heard, as "mark:index" runs of one frame's samples each
    // (1152 stereo samples, or 576 mono).
    std::vector<std::pair<int, int>> Frames(size_t from = 0) const
    {
        std::vector<std::pair<int, int>> frames;
        for (size_t i = from; i + 1 < seen.played.size(); i += 2) {
            const std::pair<int, int> f{seen.played[i], seen.played[i + 1]};
            if (frames.empty() || frames.back() != f)
                frames.push_back(f);
        }
        return frames;
    }

    Device seen;
    TestWindow w;
    BLOCKSET set{};
    ShowFileFixture file{testing::UnitTest::GetInstance()->current_test_info()->name()};
    MUSICSTREAM* music = nullptr;
    long buffersBefore = 0;
};

// Two tracks of one format: every frame once, in order, the first track
// again after the second, the output kept open throughout, every buffer of
// a quarter of a second.
TEST_F(Music, BuffersComeBackAndAreFilledInOrderAcrossTracksAndTheWrap)
{
    Load({Track(TAG_MP3, Mp3(1, 30)), Track(TAG_MP3, Mp3(2, 20))});
    music = StartMusic(&set, w.window, TestRandom);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(seen.queued.size(), MUSIC_BUFFERS);
    Play(60);
    ASSERT_EQ(seen.opened.size(), 1u);
    EXPECT_EQ(seen.opened[0].samplesPerSecond, 44100u);
    EXPECT_EQ(seen.queued.front().samples.size(), 44100u);
    const auto heard = Frames();
    ASSERT_GE(heard.size(), 120u);
    std::vector<std::pair<int, int>> expected;
    while (expected.size() < heard.size())
        for (int track : {1, 2})
            for (int i = 0; i < (track == 1 ? 30 : 20); ++i)
                expected.push_back({track, i});
    for (size_t i = 0; i + 1 < heard.size(); ++i)
        ASSERT_EQ(heard[i], expected[i]) << "frame " << i << " heard out of order";
}

// A track of another format waits for the buffers of the one before: the
// output is opened again for it only when they are all back, and no buffer
// mixes the two.
TEST_F(Music, AnotherFormatWaitsForTheBuffersBefore)
{
    Load({Track(TAG_MP3, Mp3(1, 12)), Track(TAG_MP3, Mp3(2, 40, MONO))});
    music = StartMusic(&set, w.window, TestRandom);
    ASSERT_NE(music, nullptr);
    for (int i = 0; i < 30 && seen.opened.size() < 2; ++i) {
        const size_t queuedBefore = seen.queued.size();
        Play(1);
        if (seen.opened.size() == 2) {
            EXPECT_EQ(queuedBefore, 1u) << "opened again while buffers of the old format were queued";
        }
    }
    ASSERT_EQ(seen.opened.size(), 2u);
    Play(1);
    EXPECT_EQ(seen.opened[1].samplesPerSecond, 22050u);
    EXPECT_EQ(seen.opened[1].channels, 1u);
    // Every buffer holds one track's samples.
    for (const auto& q : seen.queued)
        EXPECT_EQ(q.samples[0], 2);
    ASSERT_EQ(seen.opened.size(), 2u);
    const auto heard = Frames();
    ASSERT_GE(heard.size(), 13u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(heard[static_cast<size_t>(i)], std::make_pair(1, i));
    EXPECT_EQ(heard[12], std::make_pair(2, 0));
}

// A wave track's samples go as stored; at a volume of 50 each is halved.
TEST_F(Music, WaveTracksPassAsTheyAreAtTheListsVolume)
{
    ShowBytes wave(16);
    const SOUNDFORMAT format{WAVE_FORMAT_PCM_TAG, 2, 44100, 176400, 4, 16};
    std::memcpy(wave.data(), &format, 16);
    for (int i = 0; i < 44100; ++i)
        for (int16_t s : {static_cast<int16_t>(1000), static_cast<int16_t>(-2000)}) {
            const auto* p = reinterpret_cast<const uint8_t*>(&s);
            wave.insert(wave.end(), p, p + 2);
        }
    Load({Track(TAG_WAVE, wave)}, 0, 50);
    music = StartMusic(&set, w.window, TestRandom);
    ASSERT_NE(music, nullptr);
    Play(4);
    ASSERT_GE(seen.played.size(), 8u);
    int16_t left = 0, right = 0;
    std::memcpy(&left, seen.played.data(), 2);
    std::memcpy(&right, seen.played.data() + 2, 2);
    EXPECT_EQ(left, 500);
    EXPECT_EQ(right, -1000);
}

// Damaged tracks among good ones: pure garbage, a frame whose header lies
// about its length, a track cut in the middle of a frame, one of no bytes.
// The decoder only ever gets whole frames of the stream; every whole frame
// of every track plays; the music goes on.
TEST_F(Music, DamagedTracksArePassedOver)
{
    std::mt19937 noise(3);
    ShowBytes garbage(20000);
    for (auto& b : garbage)
        b = static_cast<uint8_t>(noise());
    ShowBytes lying = Mp3(3, 10);
    lying[417 * 4 + 2] = 0xE0;   // frame 4 claims 320 kbit/s
    ShowBytes cut = Mp3(4, 6);
    cut.resize(417 * 5 + 100);
    Load({Track(TAG_MP3, garbage), Track(TAG_MP3, Mp3(2, 5)), Track(TAG_MP3, lying), Track(TAG_MP3, cut),
          Track(TAG_MP3, {})});
    music = StartMusic(&set, w.window, TestRandom);
    ASSERT_NE(music, nullptr);
    Play(40);
    EXPECT_FALSE(seen.badFrames);
    // Each track's frames in its first pass.
    std::map<int, std::vector<int>> byTrack;
    std::vector<int> tracks;
    for (const auto& [mark, index] : Frames()) {
        if (tracks.empty() || tracks.back() != mark)
            tracks.push_back(mark);
        if (std::count(tracks.begin(), tracks.end(), mark) == 1)
            byTrack[mark].push_back(index);
    }
    EXPECT_EQ(byTrack.count(0x55), 0u) << "garbage was decoded";
    // The lying frame swallows the two after it; the walk finds the track
    // again and it plays on.
    EXPECT_EQ(byTrack[3], (std::vector<int>{0, 1, 2, 3, 4, 7, 8, 9}));
    EXPECT_EQ(*std::max_element(byTrack[4].begin(), byTrack[4].end()), 4) << "the cut frame was played";
    EXPECT_EQ(*std::max_element(byTrack[2].begin(), byTrack[2].end()), 4);
}

// A list of which nothing plays ends at once, however it is damaged.
TEST_F(Music, AListThatGivesNothingEnds)
{
    Load({Track(TAG_MP3, {}), Track(TAG_MP3, ShowBytes(5000, 0)), Track(TAG_WAVE, ShowBytes(8, 1))});
    EXPECT_EQ(StartMusic(&set, w.window, TestRandom), nullptr);
    EXPECT_EQ(seen.written, 0);
}

// A shuffled list plays each track once a pass, in an order of its own.
TEST_F(Music, AShuffledListPlaysEveryTrackOnceAPass)
{
    std::vector<SHOWTRACK> tracks;
    for (uint8_t t = 1; t <= 6; ++t)
        tracks.push_back(Track(TAG_MP3, Mp3(t, 10)));
    Load(tracks, MUSC_SHUFFLE);
    generator.seed(9);
    music = StartMusic(&set, w.window, TestRandom);
    ASSERT_NE(music, nullptr);
    Play(40);
    std::vector<int> order;
    for (const auto& [mark, index] : Frames())
        if (order.empty() || order.back() != mark)
            order.push_back(mark);
    ASSERT_GE(order.size(), 12u);
    for (size_t pass = 0; pass < 2; ++pass) {
        std::vector<int> one(order.begin() + static_cast<long>(6 * pass), order.begin() + static_cast<long>(6 * pass + 6));
        std::vector<int> sorted = one;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6})) << "pass " << pass;
    }
    EXPECT_NE(std::vector<int>(order.begin(), order.begin() + 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Ending mid-track: the volume falls to nothing over MUSIC_FADE_MS, then the
// output gives back its buffers and closes; nothing is left (TearDown).
TEST_F(Music, TheEndFadesAndFreesEverything)
{
    Load({Track(TAG_MP3, Mp3(1, 200))});
    music = StartMusic(&set, w.window, TestRandom);
    ASSERT_NE(music, nullptr);
    Play(3);
    seen.volumes.clear();
    EndMusic(music);
    music = nullptr;
    ASSERT_FALSE(seen.volumes.empty());
    EXPECT_TRUE(std::is_sorted(seen.volumes.rbegin(), seen.volumes.rend()));
    EXPECT_EQ(seen.volumes.back(), 0u);
    EXPECT_EQ(seen.paused, MUSIC_FADE_MS);
    EXPECT_EQ(seen.resets, 1);
}

// A completion of another output is not the music's.
TEST_F(Music, OtherCompletionsAreNotTheMusics)
{
    Load({Track(TAG_MP3, Mp3(1, 20))});
    music = StartMusic(&set, w.window, TestRandom);
    ASSERT_NE(music, nullptr);
    int header = 0;
    EXPECT_FALSE(MusicBufferDone(music, 7, &header));
    EXPECT_FALSE(MusicBufferDone(music, seen.queued.front().device, &header));
    EXPECT_FALSE(MusicBufferDone(nullptr, 7, &header));
}

// The playlist as the loader takes it: a damaged one is left out and the
// show plays on without music; the block takes no block number.
TEST_F(Music, ADamagedPlaylistIsLeftOut)
{
    const struct {
        const char* name;
        uint32_t at, value;   // a 32-bit field of the block to set
    } cases[] = {
        {"no tracks", 12, 0},
        {"more tracks than the limit", 12, MUSIC_MAX_TRACKS + 1},
        {"a table past the block", 12, 1000},
        {"a track of no known kind", MUSC_HEADER_SIZE, TAG_MIDI},
        {"a track past the block", MUSC_HEADER_SIZE + 8, 0x7FFFFFFF},
        {"a track inside the table", MUSC_HEADER_SIZE + 4, 8},
    };
    for (const auto& c : cases) {
        SHOWWRITER writer{};
        ShowWriterBegin(&writer);
        ShowWriteHead(&writer, ShowDefaultHead("music", RGB(0, 0, 0)));
        const size_t block = writer.bytes.size();
        ShowWriteMusic(&writer, SCRMUSC{}, {Track(TAG_MP3, Mp3(1, 3)), Track(TAG_MP3, Mp3(2, 3))});
        std::memcpy(writer.bytes.data() + block + c.at, &c.value, 4);
        ShowWriteImage(&writer, ImageHeader(), ShowPaintDib(4, 4, nullptr, 24, [](int, int) { return 0; }), false);
        FreeBlocks(w.window, &set);
        ASSERT_EQ(LoadScrFile(w.list, &set, file.Write(ShowWriterFinish(&writer)).c_str()), 1) << c.name;
        EXPECT_EQ(set.music, nullptr) << c.name;
        EXPECT_EQ(SendMessageA(w.list, LB_GETCOUNT, 0, 0), 2) << c.name;
    }
    Load({Track(TAG_MP3, Mp3(1, 3))}, MUSC_SHUFFLE, 70);
    ASSERT_NE(set.music, nullptr);
    EXPECT_EQ(set.music->count, 1u);
    EXPECT_EQ(set.music->volume, 70u);
    EXPECT_EQ(set.music->flags, MUSC_SHUFFLE);
    EXPECT_EQ(SendMessageA(w.list, LB_GETCOUNT, 0, 0), 2);
}

}  // namespace
