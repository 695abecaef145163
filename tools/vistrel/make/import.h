// Importing the files a show is made from: pictures, animated GIFs, wave
// sounds and MIDI files. Each gives the bytes of a payload the player reads,
// or throws ImportError naming the file and what is wrong with it. Every
// input is bounded before it is decoded in full, and what comes out keeps
// to the player's limits (show/limits.h).
#pragma once

#include <functional>
#include <string>

#include "plan/plan.h"
#include "platform/limits.h"
#include "show/writer.h"
#include "text/messages.h"


// A packed DIB of the picture, sized for its target screen, 24 bits or 8
// on the standard palette. A Windows bitmap of 1, 4, 8 or 24 bits kept at
// its size is taken byte for byte.
ShowBytes ImportPicture(const PICTURESOURCE& picture);
// The payload of a picture block: a JPEG stream or a packed DIB, as the
// picture's encoding says (automatically: a photograph, a JPEG input, as
// JPEG; anything else as what stores smaller, by `stored`, the bytes a DIB
// takes as the show stores it). A JPEG the show takes at its own size that
// needs no turning is taken byte for byte, as a kept Windows bitmap is.
struct PICTUREPAYLOAD {
    ShowBytes bytes;
    bool jpeg = false;
    int orientation = 1;   // a JPEG kept as taken: its EXIF orientation, which the player turns it by
};
PICTUREPAYLOAD ImportPictureBlock(const PICTURESOURCE& picture,
                                  const std::function<size_t(const ShowBytes&)>& stored);
// A 24-bit packed DIB of top-down RGB pixels.
ShowBytes DibFromRgb(const uint8_t* rgb, int width, int height);
// The picture on the player's standard palette, dithered or by nearest
// colour; empty when memory runs out.
ShowBytes ReduceToStandardPalette(const ShowBytes& dib, bool remap);
// A SOND or applet sound payload: a wave's format record and its samples
// (8 or 16 bits, the file's rate and channels), or a MIDI file as it is.
ShowBytes ImportSound(const std::string& path, uint32_t kind);
// An animation payload from an animated GIF: each frame as a viewer shows
// it, its delay, its transparent pixels; the window's size and the GIF's
// loop count come back.
ShowBytes ImportGif(const std::string& path, int32_t* width, int32_t* height, uint32_t* loops);

// An input file's bytes, refused past the bytes the builder reads; throws
// ImportError naming the file.
ShowBytes ReadInputFile(const std::string& path);
// Whether a file's name ends in `ext` (".bmp"), in any letter case.
bool HasExtension(const std::string& path, const char* ext);

// The size a picture of width x height takes for its target: scaled to
// scaledWidth x scaledHeight, then `crop` of that kept (the whole for fit
// and keep, the middle for fill). A picture the player fits keeps its size
// up to `playedMaxSide` on its long side.
struct PICTURESIZE {
    int scaledWidth, scaledHeight;
    RECT crop;
};
PICTURESIZE SizeForTarget(int width, int height, const PICTURESOURCE& picture,
                          int playedMaxSide = PLAYED_PICTURE_MAX_SIDE);
// The bytes of a packed DIB of width x height at `bits` per pixel.
uint64_t DibBytesFor(int width, int height, int bits);

// What keeps an input from becoming a payload the player unpacks, in words
// (empty when nothing does), from the sizes a file's header gives: a
// picture as decoded against the builder's input limits; a picture as the
// show holds it against the player's unpack limit; an animated GIF's frames
// (with how many would fit).
std::string InputPictureProblem(int width, int height);
std::string PictureSizeProblem(int width, int height, int bits);
std::string GifProblem(int width, int height, int frames);
