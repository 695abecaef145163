/*
 * Turns the files a show's music names into SHOWTRACK records and packs them into one MUSC block.
 * MusicBlock checks the track count, imports each path through ImportTrack and keeps a running
 * byte total before the show writer lays out the header and tracks. ImportTrack reads each file
 * once and routes it by content. A RIFF/WAVE file goes to WaveTrack, and an MP3, known by name or
 * by its first bytes, goes to Mp3Track. Anything else is decoded and re-encoded as MP3, then
 * checked by Mp3Track like any other. Every record carries kind, rate, channels, bits and a
 * duration in milliseconds clamped to 32 bits.
 */
#include "make/music.h"

#include <strings.h>

#include <cstring>

#include <filesystem>

#include "applet/sound.h"
#include "decode/decode.h"
#include "make/import.h"
#include "platform/limits.h"
#include "show/mp3.h"
#include "show/music.h"
#include "text/messages.h"

namespace fs = std::filesystem;

namespace {

bool IsWav(const ShowBytes& b)
{
    // Needs at least 12 bytes, with "RIFF" at offsets 0 to 3 and "WAVE" at 8 to 11; the four size
    // bytes between them are not looked at.
    return b.size() >= 12 && std::equal(b.begin(), b.begin() + 4, "RIFF") && std::equal(b.begin() + 8, b.begin() + 12, "WAVE");
}

// An MP3 stream's frames, as the player walks them: every byte between its
// tags in whole frames of one stream, but for a last frame cut short.
SHOWTRACK Mp3Track(const ShowBytes& file, const std::string& path)
{
    const BYTEREADER all(file.data(), file.size());
    // End is raised to at least start so that end - start below can never wrap around to a huge
    // length.
    const uint64_t start = Mp3FramesStart(all), end = std::max(start, Mp3FramesEnd(all));
    const BYTEREADER frames(file.data() + start, end - start);
    const MP3SCAN scan = ScanMp3(frames);
    if (scan.frames == 0)
        throw ImportError(path, "holds no MP3 frames the player can play (not an MP3, or damaged)");
    // Only a cut-short last frame is tolerated; a lost stream or any skipped byte between the tags
    // refuses the whole file.
    if (scan.lost || scan.skipped > 0)
        throw ImportError(path, "is damaged: " + std::to_string(scan.skipped) +
                                    " of its bytes are not whole MP3 frames of its stream");
    SHOWTRACK track{};
    track.record.kind = TAG_MP3;
    track.record.durationMs = static_cast<uint32_t>(std::min<uint64_t>(Mp3Milliseconds(scan), UINT32_MAX));
    track.record.sampleRate = scan.format.sampleRate;
    track.record.channels = scan.format.channels;
    // Every MP3 track is recorded as 16 bits per sample, whatever its bitrate.
    track.record.bitsPerSample = 16;
    // A last frame cut short is left out.
    const uint64_t kept = (end - start) - scan.cut;
    // For example, frames spanning 10000 bytes whose last frame is 300 bytes short keep bytes
    // start to start + 9700.
    track.data.assign(file.begin() + static_cast<long>(start), file.begin() + static_cast<long>(start + kept));
    return track;
}

SHOWTRACK WaveTrack(const PCMSOUND& sound, const std::string& path)
{
    if (sound.channels < 1 || sound.channels > 2 || sound.rate < 8000 || sound.rate > 192000)
        throw ImportError(path, "the player plays music of one or two channels at 8000 to 192000 samples a second");
    // Bytes per sample frame: two channels of 16 bits give 4, so 44100 samples a second gives
    // 176400 bytes a second.
    const auto align = static_cast<uint16_t>(sound.channels * sound.bits / 8);
    const SOUNDFORMAT format{WAVE_FORMAT_PCM_TAG, static_cast<uint16_t>(sound.channels),
                                   static_cast<uint32_t>(sound.rate), static_cast<uint32_t>(sound.rate) * align, align,
                                   static_cast<uint16_t>(sound.bits)};
    SHOWTRACK track{};
    track.record.kind = TAG_WAVE;
    track.record.sampleRate = format.samplesPerSecond;
    track.record.channels = format.channels;
    track.record.bitsPerSample = format.bitsPerSample;
    track.record.durationMs =
        static_cast<uint32_t>(std::min<uint64_t>(sound.samples.size() * 1000 / format.averageBytesPerSecond, UINT32_MAX));
    // The payload is the format record followed directly by the raw samples.
    track.data.resize(sizeof format + sound.samples.size());
    std::memcpy(track.data.data(), &format, sizeof format);
    std::memcpy(track.data.data() + sizeof format, sound.samples.data(), sound.samples.size());
    return track;
}

}  // namespace

SHOWTRACK ImportTrack(const std::string& path)
{
    const ShowBytes file = ReadInputFile(path);
    if (IsWav(file))
        return WaveTrack(DecodeSound(path), path);
    // An MP3 by its name, or by its first bytes.
    const BYTEREADER all(file.data(), file.size());
    MP3FRAME first{};
    if (HasExtension(path, ".mp3") || Mp3FramesStart(all) > 0 || ReadMp3Header(all, 0, &first)) {
        SHOWTRACK track = Mp3Track(file, path);
        // The platform's decoder reads it too.
        DecodeSound(path);
        return track;
    }
    // Anything else becomes an MP3, where the platform can make one.
    const PCMSOUND sound = DecodeSound(path);
    // An empty result means no encoder was available or it failed, and the file is refused with a
    // conversion hint.
    const std::vector<uint8_t> mp3 = EncodeMp3(sound);
    if (mp3.empty())
        throw ImportError(path, "is not MP3 or WAV, which the player plays as music; convert it to MP3 first "
                                "(for example: ffmpeg -i \"" + fs::u8path(path).filename().u8string() + "\" out.mp3)");
    return Mp3Track(mp3, path);
}

ShowBytes MusicBlock(const MUSICPLAN& music)
{
    if (music.tracks.empty())
        return {};
    // The error points at the first place the plan recorded for the music, or at an empty place
    // when it recorded none.
    if (music.tracks.size() > MUSIC_MAX_TRACKS)
        throw ToolError(music.places.empty() ? PLACE{} : music.places.front(),
                        "more than " + std::to_string(MUSIC_MAX_TRACKS) + " tracks of music");
    std::vector<SHOWTRACK> tracks;
    // The total starts at the track table's size, and the check follows each track so the error
    // names the file that pushes it past 0x7FFFFFFF bytes.
    uint64_t bytes = MusicTableBytes(music.tracks.size());
    for (const std::string& path : music.tracks) {
        tracks.push_back(ImportTrack(path));
        bytes += tracks.back().data.size();
        if (bytes > 0x7FFFFFFFu)
            throw ImportError(path, "the music grows past 2 GiB here, more than a show holds");
    }
    SHOWWRITER writer{};
    ShowWriterBegin(&writer);
    SCRMUSC header{};
    header.flags = music.shuffle ? MUSC_SHUFFLE : 0;
    header.volume = music.volume;
    ShowWriteMusic(&writer, header, tracks);
    return writer.bytes;
}
