/*
 * Walks MPEG Layer III frames by their 4-byte headers without decoding any audio. ReadMp3Header
 * turns a header into an MP3FRAME. FindMp3Frame uses it to take the frame at the current offset,
 * or to resynchronise: a candidate counts only if a second header of the same stream follows it.
 * ScanMp3 trims the ID3 tags with Mp3FramesStart and Mp3FramesEnd, runs FindMp3Frame over what is
 * left, compares every later frame with the first frame's format, and sums frames and samples for
 * Mp3Milliseconds.
 */
#include "show/mp3.h"

#include <algorithm>

#include "platform/limits.h"

namespace {

// Kilobits a second by bitrate index, Layer III: MPEG-1, then MPEG-2 and 2.5.
constexpr uint16_t BITRATES[2][16] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
// Samples a second by rate index: MPEG-1, 2, 2.5.
constexpr uint32_t RATES[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

}  // namespace

bool ReadMp3Header(BYTEREADER data, uint64_t at, MP3FRAME* frame)
{
    if (!data.Holds(at, 4))
        return false;
    const uint8_t* h = data.Span(at, 4);
    // A frame header begins with eleven set bits: all of the first byte and the top three of the
    // second.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return false;
    // Version bits 3, 2 and 0 mean MPEG-1, 2 and 2.5; layer bits 1 mean Layer III.
    const int versionBits = (h[1] >> 3) & 3, layerBits = (h[1] >> 1) & 3;
    const int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
    // Version 01 is reserved, layer 01 is Layer III; free bitrates (0) and
    // index 15 are not taken.
    if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    const bool one = versionBits == 3;
    // Picks the RATES row: 0, 1 or 2 for MPEG-1, 2 or 2.5.
    const int rateRow = one ? 0 : versionBits == 2 ? 1 : 2;
    MP3FRAME f{};
    f.version = static_cast<uint8_t>(one ? 1 : versionBits == 2 ? 2 : 25);
    f.bitrate = BITRATES[one ? 0 : 1][bitrateIndex] * 1000u;
    f.sampleRate = RATES[rateRow][rateIndex];
    // Channel mode 3 is single-channel; every other mode has two channels.
    f.channels = static_cast<uint16_t>((h[3] >> 6) == 3 ? 1 : 2);
    f.samples = static_cast<uint16_t>(one ? 1152 : 576);
    // MPEG-1 frames carry 1152 samples, so the factor is 144; the others carry 576 and use 72. For
    // example, MPEG-1 at 128 kbps and 44100 Hz gives 144*128000/44100 = 417, or 418 with padding.
    f.bytes = (one ? 144u : 72u) * f.bitrate / f.sampleRate + static_cast<uint32_t>(padding);
    // A frame must at least cover its own header, so that every walk moves forward.
    if (f.bytes < 4)
        return false;
    *frame = f;
    return true;
}

bool SameMp3Stream(const MP3FRAME& a, const MP3FRAME& b)
{
    // Bitrate is left out, so a variable-bitrate track stays one stream.
    return a.version == b.version && a.sampleRate == b.sampleRate && a.channels == b.channels;
}

uint64_t Mp3FramesStart(BYTEREADER data)
{
    // "ID3", version, flags, then the tag's size in four 7-bit bytes; a
    // footer of 10 bytes more when flag 0x10 says so.
    if (!data.Holds(0, 10) || !data.Is(0, "ID3"))
        return 0;
    const uint8_t* h = data.Span(0, 10);
    // Each size byte holds only 7 bits; a set high bit means this is not a tag, and the frames
    // start at 0.
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80)
        return 0;
    // For example, size bytes 00 00 02 01 give 2<<7 | 1 = 257, so the frames start at 267.
    const uint64_t size = (uint64_t{h[6]} << 21) | (uint64_t{h[7]} << 14) | (uint64_t{h[8]} << 7) | h[9];
    const uint64_t end = 10 + size + ((h[5] & 0x10) ? 10 : 0);
    // A tag that claims more than the data holds leaves an empty frame range instead of pointing
    // past the end.
    return std::min(end, data.size());
}

uint64_t Mp3FramesEnd(BYTEREADER data)
{
    const uint64_t size = data.size();
    // An ID3v1 tag is the last 128 bytes and begins with "TAG".
    return size >= 128 && data.Is(size - 128, "TAG") ? size - 128 : size;
}

Mp3Find FindMp3Frame(BYTEREADER data, uint64_t at, const MP3FRAME* like, bool ended, uint64_t* found,
                     MP3FRAME* frame)
{
    const uint64_t size = data.size();
    MP3FRAME f{};
    // In step: the frame where the one before ended.
    if (ReadMp3Header(data, at, &f) && (like == nullptr || SameMp3Stream(f, *like))) {
        *found = at;
        if (data.Holds(at, f.bytes)) {
            *frame = f;
            return MP3_FOUND;
        }
        // The header is readable but its body is not all there yet. *found still marks it, so a
        // streaming caller keeps the bytes from there on.
        return ended ? MP3_LOST : MP3_MORE;
    }
    // Out of step: the next place a frame begins whose next frame follows.
    const uint64_t last = std::min<uint64_t>(size, at + MP3_MAX_RESYNC_BYTES);
    for (uint64_t p = at + 1; p < last; ++p) {
        // Fewer than 4 bytes remain, so no header can be read at p.
        if (!data.Holds(p, 4)) {
            *found = p;
            return ended ? MP3_LOST : MP3_MORE;
        }
        if (!ReadMp3Header(data, p, &f) || (like && !SameMp3Stream(f, *like)))
            continue;
        const uint64_t next = p + f.bytes;
        MP3FRAME after{};
        // A frame that ends exactly at the end of finished data has no next header to confirm it,
        // so it is taken as it is.
        if (next == size && ended) {
            *found = p;
            *frame = f;
            return MP3_FOUND;
        }
        if (!data.Holds(next, 4)) {
            // With no more data coming, a candidate whose next header lies past the end cannot be
            // confirmed, so it is skipped.
            if (ended)
                continue;
            *found = p;
            return MP3_MORE;
        }
        // A second matching header right after the candidate rules out stray sync bits inside
        // audio data.
        if (ReadMp3Header(data, next, &after) && SameMp3Stream(after, f)) {
            *found = p;
            *frame = f;
            return MP3_FOUND;
        }
    }
    *found = last;
    // MORE only when the search reached the data's end before its limit and more data may still
    // come.
    return !ended && last == size && last - at < MP3_MAX_RESYNC_BYTES ? MP3_MORE : MP3_LOST;
}

MP3SCAN ScanMp3(BYTEREADER data)
{
    MP3SCAN scan;
    // Keeps end at or after start when an ID3v2 tag runs into the ID3v1 trailer, so end - start
    // cannot wrap.
    const uint64_t start = Mp3FramesStart(data), end = std::max(start, Mp3FramesEnd(data));
    BYTEREADER frames = data.Part(start, end - start);
    uint64_t at = 0;
    bool first = true;
    while (at < frames.size()) {
        uint64_t found = 0;
        MP3FRAME frame{};
        const Mp3Find result = FindMp3Frame(frames, at, first ? nullptr : &scan.format, true, &found, &frame);
        if (result != MP3_FOUND) {
            // A last frame cut short ends the track; anything else lost it.
            MP3FRAME cut{};
            // The walk failed right at `at` over a readable header, so that frame is cut off
            // rather than damaged.
            scan.truncated = found == at && ReadMp3Header(frames, at, &cut);
            // A tail of under 4 bytes after at least one frame is counted as skipped without
            // marking the stream lost.
            scan.lost = !scan.truncated && (frames.size() - at >= 4 || scan.frames == 0);
            (scan.truncated ? scan.cut : scan.skipped) += frames.size() - at;
            break;
        }
        if (first)
            scan.format = frame;
        first = false;
        // Bytes passed over while resynchronising.
        scan.skipped += found - at;
        ++scan.frames;
        scan.samples += frame.samples;
        at = found + frame.bytes;
    }
    return scan;
}

uint64_t Mp3Milliseconds(const MP3SCAN& scan)
{
    // For example, 1000 MPEG-1 frames hold 1,152,000 samples; at 44100 Hz that is 26122 ms. A scan
    // with no frames has rate 0 and gives 0.
    return scan.format.sampleRate ? scan.samples * 1000 / scan.format.sampleRate : 0;
}
