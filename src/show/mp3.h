// MP3 streams as the show's music stores them: MPEG-1, 2 or 2.5 Layer III
// frames, one after another, an ID3v2 tag before them and an ID3v1 tag after
// them allowed. Each frame starts with a 4-byte header that gives its length,
// so the frames are walked without decoding them; a stream that loses its
// step (a damaged frame, a header that lies about its length) is found again
// at the next place where a frame of the same stream begins and another
// follows it, looking at most MP3_MAX_RESYNC_BYTES on. The player walks a
// track this way as it streams it, to hand its decoder whole frames; the
// builder and `info` scan whole tracks.
#pragma once

#include <cstdint>

#include "platform/bytereader.h"

struct MP3FRAME {
    uint32_t bytes;        // the whole frame, its header included
    uint32_t sampleRate;
    uint16_t channels;
    uint16_t samples;      // per channel
    uint32_t bitrate;      // bits a second
    uint8_t version;       // 1, 2, or 25 for MPEG 2.5
};

// The frame header at `at`: false for anything but the header of a Layer III
// frame of a known bitrate and sample rate.
bool ReadMp3Header(BYTEREADER data, uint64_t at, MP3FRAME* frame);

// Whether two frames belong to one stream: the same version, rate and
// channels.
bool SameMp3Stream(const MP3FRAME& a, const MP3FRAME& b);

// Where the frames begin (past an ID3v2 tag) and end (before an ID3v1 tag).
uint64_t Mp3FramesStart(BYTEREADER data);
uint64_t Mp3FramesEnd(BYTEREADER data);

enum Mp3Find : int32_t {
    MP3_FOUND = 0,   // a whole frame at *found
    MP3_MORE = 1,    // the data ends too soon to tell: keep it from *found on and read more
    MP3_LOST = 2,    // no frame at `at` nor within MP3_MAX_RESYNC_BYTES after it, or the data ends
};

// The next whole frame at or after `at` in `data`: the frame at `at` itself
// when one of the stream (`like`; none: any) lies there whole, else the first
// place after it where one begins whose next frame follows it, or which ends
// the data when `ended` says no more comes.
Mp3Find FindMp3Frame(BYTEREADER data, uint64_t at, const MP3FRAME* like, bool ended, uint64_t* found,
                     MP3FRAME* frame);

// A whole track: its frames, their samples a channel, the stream's first
// frame, the bytes that lay outside frames (damage found again, or after the
// walk lost the stream) and those of a last frame cut short.
struct MP3SCAN {
    uint64_t frames = 0;
    uint64_t samples = 0;
    MP3FRAME format{};
    uint64_t skipped = 0;
    bool lost = false;        // the walk gave up before the end
    bool truncated = false;   // the last frame is cut short
    uint64_t cut = 0;         // ... by this many bytes of it that are there
};
MP3SCAN ScanMp3(BYTEREADER data);

// The length of a scanned track in milliseconds.
uint64_t Mp3Milliseconds(const MP3SCAN& scan);
