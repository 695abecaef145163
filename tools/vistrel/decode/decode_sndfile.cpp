// Sounds through libsndfile: any sound it reads (WAV, MP3, Ogg, FLAC), as 8-
// or 16-bit PCM at the file's rate and channels; and MP3 streams written
// through its LAME encoder.
#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "decode/decode.h"
#include "platform/limits.h"
#include "text/messages.h"

PCMSOUND DecodeSound(const std::string& path)
{
    // Zeroed: a file opened for reading starts with format 0.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // With no file handle, sf_strerror reports why the last open failed.
    if (file == nullptr)
        throw ImportError(path, std::string("not a sound this builder reads: ") + sf_strerror(nullptr));
    // Closes the file on every path out, the throws below included.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};
    PCMSOUND sound;
    const int sub = info.format & SF_FORMAT_SUBMASK;
    // An 8-bit source stays 8-bit; every other format is read as 16-bit.
    sound.bits = sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8 ? 8 : 16;
    sound.channels = info.channels;
    sound.rate = info.samplerate;
    if (info.channels < 1 || info.frames < 0)
        throw ImportError(path, "holds no sound the player can play");
    // Counted in 64 bits so that frames times channels cannot overflow before the limit check.
    const uint64_t samples = static_cast<uint64_t>(info.frames) * static_cast<uint64_t>(info.channels);
    if (samples * static_cast<uint64_t>(sound.bits / 8) > INPUT_FILE_MAX_BYTES)
        throw ImportError(path, "more sound than " + MiB(INPUT_FILE_MAX_BYTES));
    std::vector<short> pcm(samples);
    const sf_count_t read = sf_readf_short(file, pcm.data(), info.frames);
    // Cut to the frames actually read, so a short read does not leave silence at the end.
    pcm.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) * static_cast<size_t>(info.channels));
    if (sound.bits == 8) {
        sound.samples.reserve(pcm.size());
        for (short s : pcm)
            sound.samples.push_back(static_cast<uint8_t>((s + 32768) >> 8));
    } else {
        sound.samples.resize(pcm.size() * 2);
        // The 16-bit samples are copied in the machine's byte order.
        std::memcpy(sound.samples.data(), pcm.data(), pcm.size() * 2);
    }
    return sound;
}

namespace {

// A libsndfile virtual file over a growing vector.
struct MEMORYFILE {
    std::vector<uint8_t> bytes;
    sf_count_t at = 0;
};
sf_count_t Length(void* data) { return static_cast<sf_count_t>(static_cast<MEMORYFILE*>(data)->bytes.size()); }
sf_count_t Seek(sf_count_t offset, int whence, void* data)
{
    auto* f = static_cast<MEMORYFILE*>(data);
    const sf_count_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? Length(data) : 0;
    // A seek below 0 stops at 0; one past the end is allowed, and Write fills the gap.
    f->at = std::max<sf_count_t>(0, base + offset);
    return f->at;
}
sf_count_t Read(void* out, sf_count_t count, void* data)
{
    auto* f = static_cast<MEMORYFILE*>(data);
    // A read at or past the end gives 0 bytes.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, Length(data) - f->at));
    std::memcpy(out, f->bytes.data() + f->at, static_cast<size_t>(n));
    f->at += n;
    return n;
}
sf_count_t Write(const void* in, sf_count_t count, void* data)
{
    auto* f = static_cast<MEMORYFILE*>(data);
    // The vector grows to cover the write, zero-filling any gap a seek past the end left.
    const auto end = static_cast<size_t>(f->at + count);
    if (end > f->bytes.size())
        f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->at, in, static_cast<size_t>(count));
    f->at += count;
    return count;
}
sf_count_t Tell(void* data) { return static_cast<MEMORYFILE*>(data)->at; }

}  // namespace

std::vector<uint8_t> EncodeMp3(const PCMSOUND& sound)
{
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    MEMORYFILE memory;
    SF_INFO info{};
    info.samplerate = sound.rate;
    info.channels = sound.channels;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    // Only 16-bit samples, at a rate and channel count MP3 takes; otherwise empty, as when the
    // platform has no encoder.
    if (!sf_format_check(&info) || sound.bits != 16)
        return {};
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (file == nullptr)
        return {};
    // A constant bitrate of about 192 kbit/s for stereo at 44.1 kHz.
    double level = 0.3;
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    // libsndfile's MP3 writer takes floats: its 16-bit path mixes the
    // samples up.
    const size_t count = sound.samples.size() / 2;
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        int16_t s;
        std::memcpy(&s, sound.samples.data() + 2 * i, 2);
        // Dividing by 32768 maps the samples into [-1, 1).
        samples[i] = static_cast<float>(s) / 32768.0f;
    }
    const auto frames = static_cast<sf_count_t>(count / static_cast<size_t>(sound.channels));
    // A short write gives no stream rather than part of one.
    const bool whole = sf_writef_float(file, samples.data(), frames) == frames;
    // Closed before the bytes are returned, so whatever the writer puts out on closing ends up in
    // them.
    sf_close(file);
    return whole ? memory.bytes : std::vector<uint8_t>{};
}
