// Tracks of music as the builder takes them on Linux: a sound of another
// kind (FLAC here) becomes an MP3 that the player's frame walk finds whole
// and that decodes to the same tone; an MP3 cut in its last frame keeps its
// whole frames. (The other cases run through the command line in
// vistrel_test.sh, on both platforms.)
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "decode/decode.h"
#include "make/music.h"
#include "show/mp3.h"
#include "text/messages.h"

namespace {

std::string TempPath(const char* name) { return std::string(testing::TempDir()) + name; }

// A second of a 440 Hz tone, in the format given.
void WriteTone(const std::string& path, int format)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<short> pcm(44100 * 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<short>(9000 * std::sin(2 * M_PI * 440 * static_cast<double>(i / 2) / 44100));
    sf_writef_short(f, pcm.data(), 44100);
    sf_close(f);
}

int Crossings(const std::vector<uint8_t>& pcm16stereo)
{
    int crossings = 0;
    for (size_t i = 4; i + 1 < pcm16stereo.size(); i += 4) {
        const auto a = static_cast<int16_t>(pcm16stereo[i - 4] | pcm16stereo[i - 3] << 8);
        const auto b = static_cast<int16_t>(pcm16stereo[i] | pcm16stereo[i + 1] << 8);
        crossings += (a < 0) != (b < 0);
    }
    return crossings;
}

TEST(ImportTrack, AnotherKindBecomesAnMp3OfTheSameSound)
{
    if (!StartDecoders("music_import_test"))
        GTEST_SKIP() << "no decoders";
    const std::string flac = TempPath("tone.flac");
    WriteTone(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const SHOWTRACK track = ImportTrack(flac);
    EXPECT_EQ(track.record.kind, TAG_MP3);
    EXPECT_EQ(track.record.sampleRate, 44100u);
    EXPECT_EQ(track.record.channels, 2u);
    EXPECT_NEAR(static_cast<double>(track.record.durationMs), 1000, 100);
    const MP3SCAN scan = ScanMp3(BYTEREADER(track.data.data(), track.data.size()));
    EXPECT_FALSE(scan.lost);
    EXPECT_EQ(scan.skipped, 0u);
    // Decoded again: still a 440 Hz tone.
    const std::string mp3 = TempPath("tone.mp3");
    std::ofstream(mp3, std::ios::binary).write(reinterpret_cast<const char*>(track.data.data()),
                                                static_cast<std::streamsize>(track.data.size()));
    const PCMSOUND back = DecodeSound(mp3);
    const double seconds = static_cast<double>(back.samples.size()) / 4 / back.rate;
    EXPECT_NEAR(Crossings(back.samples) / 2 / seconds, 440, 10);
    EndDecoders();
}

TEST(ImportTrack, AnMp3CutInItsLastFrameKeepsItsWholeFrames)
{
    if (!StartDecoders("music_import_test"))
        GTEST_SKIP() << "no decoders";
    std::vector<uint8_t> frames;
    for (int i = 0; i < 30; ++i) {
        std::vector<uint8_t> frame(417, 0);
        frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90, frame[3] = 0x64;
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    frames.resize(417 * 29 + 200);
    const std::string cut = TempPath("cut.mp3");
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(frames.data()),
                                                static_cast<std::streamsize>(frames.size()));
    const SHOWTRACK track = ImportTrack(cut);
    EXPECT_EQ(track.data.size(), 417u * 29);
    EndDecoders();
}

}  // namespace
