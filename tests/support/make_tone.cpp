// Sound files for the end-to-end tests of the show's music, through
// libsndfile (its MP3s through LAME and mpg123):
//   make_tone tone OUT.mp3|OUT.wav SECONDS HZ RATE CHANNELS   a sine tone
//   make_tone decode IN OUT.raw                              16-bit samples as decoded
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The exit status is 0 on success, 1 when a file cannot be opened or written in full, and 2 on
// unrecognised arguments.
int main(int argc, char** argv)
{
    if (argc == 7 && std::strcmp(argv[1], "tone") == 0) {
        const std::string out = argv[2];
        const double seconds = std::atof(argv[3]), hz = std::atof(argv[4]);
        SF_INFO info{};
        info.samplerate = std::atoi(argv[5]);
        info.channels = std::atoi(argv[6]);
        // An MP3 is chosen only for a name ending in ".mp3", matched case by case, with at least
        // one character before it. Any other name is written as 16-bit PCM WAV.
        const bool mp3 = out.size() > 4 && out.compare(out.size() - 4, 4, ".mp3") == 0;
        info.format = mp3 ? SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(out.c_str(), SFM_WRITE, &info);
        if (f == nullptr) {
            std::fprintf(stderr, "make_tone: %s\n", sf_strerror(nullptr));
            return 1;
        }
        // The frame count is truncated, so 1.5 seconds at 44100 Hz gives 66150 frames.
        const auto frames = static_cast<sf_count_t>(seconds * info.samplerate);
        // Floats: libsndfile's MP3 writer mixes 16-bit samples up.
        std::vector<float> pcm(static_cast<size_t>(frames) * static_cast<size_t>(info.channels));
        // Frames are interleaved, and every channel carries the same sine at 0.37 of full scale.
        for (sf_count_t i = 0; i < frames; ++i)
            for (int c = 0; c < info.channels; ++c)
                pcm[static_cast<size_t>(i) * static_cast<size_t>(info.channels) + static_cast<size_t>(c)] =
                    static_cast<float>(0.37 * std::sin(2 * M_PI * hz * static_cast<double>(i) / info.samplerate));
        // The write counts as a success only if every frame was accepted. The file is closed
        // either way.
        const bool whole = sf_writef_float(f, pcm.data(), frames) == frames;
        sf_close(f);
        return whole ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0) {
        SF_INFO info{};
        SNDFILE* f = sf_open(argv[2], SFM_READ, &info);
        if (f == nullptr)
            return 1;
        // The buffer is sized from the frame count the file reports, and the samples are converted
        // to 16-bit on reading.
        std::vector<short> pcm(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
        const sf_count_t read = sf_readf_short(f, pcm.data(), info.frames);
        sf_close(f);
        FILE* out = std::fopen(argv[3], "wb");
        if (out == nullptr)
            return 1;
        // The samples are written as headerless native-order 16-bit values, and only the frames
        // actually read are written.
        std::fwrite(pcm.data(), 2, static_cast<size_t>(read) * static_cast<size_t>(info.channels), out);
        return std::fclose(out) == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: make_tone tone OUT SECONDS HZ RATE CHANNELS | make_tone decode IN OUT.raw\n");
    return 2;
}
