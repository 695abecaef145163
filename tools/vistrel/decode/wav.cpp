/*
 * Parses a RIFF WAVE file's chunks and converts its samples to the 8- or 16-bit PCM in PCMSOUND.
 * Chunks are scanned from byte 12, and a later "fmt " or "data" chunk replaces an earlier one. The
 * format and the sound are then checked, and the samples are converted one by one: 8-bit stays
 * unsigned bytes, wider PCM keeps its top 16 bits, and floats are scaled by 32767 and clipped.
 */
#include "decode/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/bytereader.h"
#include "platform/limits.h"
#include "text/messages.h"

namespace {

constexpr uint16_t FORMAT_PCM = 1, FORMAT_FLOAT = 3, FORMAT_EXTENSIBLE = 0xFFFE;

// Rounds to the nearest integer, then clamps to the 16-bit range; 1.5 * 32767 = 49150.5 ends at
// 32767.
int16_t Clip(double v) { return static_cast<int16_t>(std::clamp(std::lrint(v), -32768L, 32767L)); }

}  // namespace

WAVREAD ReadWav(const std::vector<uint8_t>& file, PCMSOUND* sound, std::string* problem)
{
    BYTEREADER wav(file.data(), file.size());
    if (!wav.Is(0, "RIFF") || !wav.Is(8, "WAVE"))
        return WAVREAD::NotWav;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    BYTEREADER data;
    bool haveData = false;
    wav.Seek(12);
    while (wav.left() >= 8) {
        const uint64_t chunk = wav.at();
        const uint32_t size = wav.U32(chunk + 4);
        // A chunk claiming more bytes than the file has is cut to what is present.
        const uint64_t body = std::min<uint64_t>(size, wav.left() - 8);
        if (wav.Is(chunk, "fmt ") && body >= 16) {
            format = wav.U16(chunk + 8);
            channels = wav.U16(chunk + 10);
            rate = wav.U32(chunk + 12);
            // Bits per sample, 14 bytes into the chunk body.
            bits = wav.U16(chunk + 22);
            // The extensible format's sub-format starts with the plain tag.
            if (format == FORMAT_EXTENSIBLE && body >= 40)
                format = wav.U16(chunk + 32);
        } else if (wav.Is(chunk, "data")) {
            data = wav.Part(chunk + 8, body);
            haveData = true;
        }
        // A chunk's size is padded to an even number; the last may run out.
        const uint64_t next = uint64_t{8} + size + (size & 1);
        // Stops at a chunk whose padded end lies past the file.
        if (next > wav.left())
            break;
        wav.Skip(next);
    }
    const bool pcm = format == FORMAT_PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool real = format == FORMAT_FLOAT && (bits == 32 || bits == 64);
    if (!pcm && !real) {
        *problem = "a WAV file of a kind the builder does not read (format " + std::to_string(format) + ", " +
                   std::to_string(bits) + " bits)";
        return WAVREAD::Damaged;
    }
    if (channels < 1 || rate == 0 || !haveData) {
        *problem = "holds no sound the player can play";
        return WAVREAD::Damaged;
    }
    const size_t width = bits / 8u;
    // Keeps whole frames only: 1001 bytes of 16-bit stereo give 1001/2 = 500, then 500/2*2 = 500
    // samples.
    const size_t samples = static_cast<size_t>(data.size()) / width / channels * channels;
    sound->channels = channels;
    sound->rate = static_cast<int>(rate);
    // 24- and 32-bit PCM and both float widths all become 16 bits.
    sound->bits = bits == 8 ? 8 : 16;
    // Checked before allocating, so an oversized file fails without reserving its memory.
    if (samples * static_cast<size_t>(sound->bits / 8) > INPUT_FILE_MAX_BYTES) {
        *problem = "more sound than " + MiB(INPUT_FILE_MAX_BYTES);
        return WAVREAD::Damaged;
    }
    sound->samples.resize(samples * static_cast<size_t>(sound->bits / 8));
    for (size_t i = 0; i < samples; ++i) {
        const uint64_t at = i * width;
        int16_t value = 0;
        if (bits == 8) {
            sound->samples[i] = data.U8(at);
            continue;
        }
        if (pcm) {
            // The top 16 bits, as libsndfile reads wider PCM into shorts.
            value = static_cast<int16_t>(data.U16(at + width - 2));
        } else if (bits == 32) {
            const float f = data.Read<float>(at);
            value = Clip(f * 32767.0);
        } else {
            const double d = data.Read<double>(at);
            value = Clip(d * 32767.0);
        }
        // Stored low byte first.
        sound->samples[2 * i] = static_cast<uint8_t>(value & 0xFF);
        sound->samples[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    return WAVREAD::Read;
}
