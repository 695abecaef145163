// Writing shows: the one place that produces show bytes (tests, the demo and
// the show builder all go through it). Blocks are written in playing order,
// HEAD first; ShowWriterFinish adds the trailer with the show length and the
// HEAD CRC, each under its mask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "show/format.h"

using ShowBytes = std::vector<uint8_t>;

// A zlib stream of `data`; false when it cannot be made.
using SHOWCOMPRESSOR = bool (*)(const ShowBytes& data, ShowBytes* stream);

struct SHOWWRITER {
    ShowBytes bytes;
    bool failed;      // a payload could not be compressed
    // What makes the zlib streams of compressed payloads: the player's own
    // compressor at level 9 unless a tool gives another.
    SHOWCOMPRESSOR compress;
};

struct SHOWOBJECT {
    int32_t number;   // the number scripts name it by
    uint32_t kind;    // TAG_PICT for pictures, TAG_WAVE or TAG_MIDI for sounds
    ShowBytes data;   // a packed DIB, or the sound data
};

// The bytes of a packed DIB in a movable block; the block is freed. Empty
// for none.
ShowBytes ShowTakeDib(HGLOBAL dib);
// The bytes of a DIB painted by a colour function (see PaintDib).
template <typename Colour>
ShowBytes ShowPaintDib(int width, int height, const uint8_t* palette, int bits, Colour colour)
{
    return ShowTakeDib(PaintDib(width, height, palette, bits, colour));
}

// A HEAD header with the defaults of a new show.
SCRHEAD ShowDefaultHead(const char* title, COLORREF background);

void ShowWriterBegin(SHOWWRITER* writer);
// `preview`, when given, is a packed DIB stored after the header (never
// compressed); it sets hasPreview and flag bit 0. Tag and size are filled in.
void ShowWriteHead(SHOWWRITER* writer, SCRHEAD head, const ShowBytes* preview = nullptr);
// The other blocks get their tag, size and valid bit filled in, and the
// compressed bit when asked to compress.
void ShowWriteImage(SHOWWRITER* writer, SCRIMAG header, const ShowBytes& dib, bool compress);
// The same with a caption (in the show's code page; none when empty) after
// the stored picture.
void ShowWriteImage(SHOWWRITER* writer, SCRIMAG header, const ShowBytes& dib, bool compress,
                    const std::string& caption);
void ShowWriteText(SHOWWRITER* writer, SCRTEXT header, const std::string& text);
void ShowWriteSound(SHOWWRITER* writer, SCRSOND header, const ShowBytes& data);
void ShowWriteApplet(SHOWWRITER* writer, SCRAPPL header, const std::vector<SHOWOBJECT>& pictures,
                     const std::vector<SHOWOBJECT>& sounds, const std::string& script, bool compressPictures);
void ShowWriteAnimation(SHOWWRITER* writer, SCRANIM header, const ShowBytes& payload, bool compress);

// One track of the show's music: its record (offset and bytes are filled in)
// and its bytes (an MP3 stream, or a wave payload as SOND stores it).
struct SHOWTRACK {
    MUSCTRACK record;
    ShowBytes data;
};
// The show's music: a MUSC block of the tracks in playing order; `header`
// gives the flags and the volume, the rest is filled in.
void ShowWriteMusic(SHOWWRITER* writer, SCRMUSC header, const std::vector<SHOWTRACK>& tracks);

// One frame of an animation: its record (imageOffset is filled in) and its
// packed DIB.
struct SHOWFRAME {
    ANIMFRAME record;
    ShowBytes dib;
};
// The payload of an animation of a width x height window: the header, the
// frame records, then the frames' DIBs, each at a 4-byte boundary.
ShowBytes ShowAnimationPayload(int32_t width, int32_t height, uint32_t loopCount,
                               const std::vector<SHOWFRAME>& frames);
// Any block as given: `header` is stored as it is, with only its size field
// (bytes 4 to 7) set to the header plus payload length when `fixSize` is set.
void ShowWriteRaw(SHOWWRITER* writer, const void* header, size_t headerSize, const ShowBytes& payload,
                  bool fixSize = true);
// Appends the trailer and returns the finished show; empty when a payload
// could not be compressed.
ShowBytes ShowWriterFinish(SHOWWRITER* writer);

// A zlib stream of `data` at level 9, through the player's own compressor.
bool ShowCompress(const ShowBytes& data, ShowBytes* stream);

// The trailer of a show whose blocks (HEAD first, its header at `head`)
// take `showBytesBeforeTrailer` bytes.
SCRENDB ShowTrailer(uint64_t showBytesBeforeTrailer, const uint8_t* head);

// The bytes of the player at `player`, without a show already appended to
// it. Returns false with a message in `error`.
bool ShowReadPlayer(const std::string& player, ShowBytes* image, std::string* error);

// Writes `player` with `show` appended to `output`. A show already appended
// to the player is replaced. Returns false with a message in `error`.
bool ShowAppendToPlayer(const std::string& player, const std::string& output, const ShowBytes& show,
                        std::string* error);
