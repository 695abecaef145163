// Sounds through libsndfile: any WAV it reads, as 8- or 16-bit PCM at the
// file's rate and channels.
#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "decode/decode.h"
#include "platform/limits.h"
#include "text/messages.h"

PCMSOUND DecodeSound(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw ImportError(path, std::string("not a sound this builder reads: ") + sf_strerror(nullptr));
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};
    PCMSOUND sound;
    const int sub = info.format & SF_FORMAT_SUBMASK;
    sound.bits = sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8 ? 8 : 16;
    sound.channels = info.channels;
    sound.rate = info.samplerate;
    if (info.channels < 1 || info.frames < 0)
        throw ImportError(path, "holds no sound the player can play");
    const uint64_t samples = static_cast<uint64_t>(info.frames) * static_cast<uint64_t>(info.channels);
    if (samples * static_cast<uint64_t>(sound.bits / 8) > INPUT_FILE_MAX_BYTES)
        throw ImportError(path, "more sound than " + MiB(INPUT_FILE_MAX_BYTES));
    std::vector<short> pcm(samples);
    const sf_count_t read = sf_readf_short(file, pcm.data(), info.frames);
    pcm.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) * static_cast<size_t>(info.channels));
    if (sound.bits == 8) {
        sound.samples.reserve(pcm.size());
        for (short s : pcm)
            sound.samples.push_back(static_cast<uint8_t>((s + 32768) >> 8));
    } else {
        sound.samples.resize(pcm.size() * 2);
        std::memcpy(sound.samples.data(), pcm.data(), pcm.size() * 2);
    }
    return sound;
}
