/*
 * Reads a RIFF WAVE file into the player's sound form, where 8-bit samples stay unsigned bytes and
 * every other PCM or float width becomes 16-bit little-endian. ReadWav walks the chunks after the
 * 12-byte header and keeps the last fmt and data chunk it meets. It then checks the format, the
 * channels and rate, and the size limit before it converts. Only a missing RIFF/WAVE header gives
 * NotWav; every other refusal is Damaged, with the reason in `problem`.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "show/limits.h"

namespace {

// Builds a little-endian value from the last byte down, so {0x34, 0x12} with 2 bytes gives 0x1234.
uint32_t Le(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

constexpr uint16_t FORMAT_PCM = 1, FORMAT_FLOAT = 3, FORMAT_EXTENSIBLE = 0xFFFE;

// Rounds to the nearest integer and clamps to the 16-bit range, so a scaled 1.0 gives 32767 and an
// overdriven 2.0 still gives 32767.
int16_t Clip(double v) { return static_cast<int16_t>(std::clamp(std::lrint(v), -32768L, 32767L)); }

}  // namespace

WAVREAD ReadWav(const std::vector<uint8_t>& file, PCMSOUND* sound, std::string* problem)
{
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return WAVREAD::NotWav;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataBytes = 0;
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint8_t* chunk = file.data() + at;
        const size_t size = Le(chunk + 4, 4);
        // A declared size past the end of the file is cut to what remains, so the reads below stay
        // inside the buffer.
        const size_t body = std::min(size, file.size() - at - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && body >= 16) {
            format = static_cast<uint16_t>(Le(chunk + 8, 2));
            channels = static_cast<uint16_t>(Le(chunk + 10, 2));
            rate = Le(chunk + 12, 4);
            bits = static_cast<uint16_t>(Le(chunk + 22, 2));
            // The extensible format's sub-format starts with the plain tag.
            if (format == FORMAT_EXTENSIBLE && body >= 40)
                format = static_cast<uint16_t>(Le(chunk + 32, 2));
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataBytes = body;
        }
        // Chunks are padded to even length, and a size past the end moves `at` beyond the file,
        // which ends the loop.
        at += 8 + size + (size & 1);
    }
    const bool pcm = format == FORMAT_PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool real = format == FORMAT_FLOAT && (bits == 32 || bits == 64);
    if (!pcm && !real) {
        *problem = "a WAV file of a kind the builder does not read (format " + std::to_string(format) + ", " +
                   std::to_string(bits) + " bits)";
        return WAVREAD::Damaged;
    }
    // Zero channels would divide by zero in the sample count below.
    if (channels < 1 || rate == 0 || data == nullptr) {
        *problem = "holds no sound the player can play";
        return WAVREAD::Damaged;
    }
    const size_t width = bits / 8u;
    // Counts whole frames only, so 10 bytes of 16-bit stereo give 10/2/2*2 = 4 samples.
    const size_t samples = dataBytes / width / channels * channels;
    sound->channels = channels;
    sound->rate = static_cast<int>(rate);
    sound->bits = bits == 8 ? 8 : 16;
    if (samples * static_cast<size_t>(sound->bits / 8) > INPUT_FILE_MAX_BYTES) {
        *problem = "more sound than " + std::to_string(INPUT_FILE_MAX_BYTES >> 20) + " MiB";
        return WAVREAD::Damaged;
    }
    sound->samples.resize(samples * static_cast<size_t>(sound->bits / 8));
    for (size_t i = 0; i < samples; ++i) {
        const uint8_t* s = data + i * width;
        int16_t value = 0;
        if (bits == 8) {
            sound->samples[i] = s[0];
            continue;
        }
        if (pcm) {
            // The top 16 bits, as libsndfile reads wider PCM into shorts.
            value = static_cast<int16_t>(Le(s + width - 2, 2));
        } else if (bits == 32) {
            float f;
            std::memcpy(&f, s, 4);
            value = Clip(f * 32767.0);
        } else {
            double d;
            std::memcpy(&d, s, 8);
            value = Clip(d * 32767.0);
        }
        sound->samples[2 * i] = static_cast<uint8_t>(value & 0xFF);
        sound->samples[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    return WAVREAD::Read;
}
