// What the builder asks of the platform's decoders, and nothing more: a
// picture's header, its pixels turned upright and scaled to a size the
// builder chose, the frames of an animated GIF as a viewer shows them, a
// sound's samples, and a PNG written for the extractor. libvips and
// libsndfile do this on Linux (decode_vips.cpp, decode_sndfile.cpp); what
// to make of the pixels and samples, and every limit, is the builder's
// own (import.cpp), so that every platform makes the same shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel.h"

// Starts and ends the decoders, around everything else. Starting also makes
// the platform's decoder the core's JPEG decoder (imaging/jpeg.h), so that
// the tools read JPEG pictures of shows as the player does.
bool StartDecoders(const char* program);
void EndDecoders();

struct PICTUREINFO {
    int width = 0, height = 0;   // as shown: turned upright by its orientation
    int pages = 1;               // frames of an animated picture
    bool gif = false;            // a GIF
    bool jpeg = false;           // a JPEG
    bool turned = false;         // its orientation turns or mirrors it
    int orientation = 1;         // its EXIF orientation, 1 to 8
    bool plain = false;          // 8-bit RGB or grey, which every decoder reads
    std::string taken;           // the date its EXIF says it was taken, YYYY-MM-DD; empty when none
};

// Top-down rows of red, green, blue (or red, green, blue, alpha) bytes.
struct PIXELS {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
};

// Every frame of an animated GIF, each the whole picture as a viewer shows
// it at that moment (the frames before composed by their disposal), RGBA;
// the delays in milliseconds as the file gives them, and its loop count.
struct ANIMATEDPIXELS {
    int width = 0, pageHeight = 0, pages = 0;
    std::vector<uint8_t> rgba;
    std::vector<int> delays;
    uint32_t loops = 0;
};

// 8- or 16-bit PCM samples, interleaved.
struct PCMSOUND {
    int channels = 0, rate = 0, bits = 16;
    std::vector<uint8_t> samples;
};

// Each throws ImportError naming the file and the library's own words.
PICTUREINFO ProbePicture(const std::string& path);
// The picture turned upright, scaled to scaledWidth x scaledHeight (no
// scaling at its own size), then the crop rectangle of that kept, any
// transparency put over `background`: RGB.
PIXELS DecodePicture(const std::string& path, int scaledWidth, int scaledHeight, RECT crop, COLORREF background);
ANIMATEDPIXELS DecodeAnimation(const std::string& path);
PCMSOUND DecodeSound(const std::string& path);
// 16-bit PCM as an MP3 stream (MPEG-1 or 2 Layer III as the rate allows),
// for music the player takes only as MP3 or WAV; empty where the platform
// has no MP3 encoder (the builder then says how to convert the file).
std::vector<uint8_t> EncodeMp3(const PCMSOUND& sound);
// Writes RGB pixels as a PNG; false when it cannot.
bool SavePng(const std::string& path, const PIXELS& rgb);
// Why the last JPEG stream this thread had the core decode (imaging/jpeg.h)
// or checked did not decode, in words.
std::string JpegDecodeProblem();
// Whether a JPEG stream decodes whole, strictly, at width x height, its
// pixels passed over as they come (a stored photograph is checked without
// holding it decoded); JpegDecodeProblem() says why not.
bool CheckJpegStream(const uint8_t* jpeg, size_t bytes, int width, int height);
// RGB pixels as a baseline JPEG stream at `quality` (1 to 100), without
// metadata; empty when it cannot be made.
std::vector<uint8_t> EncodeJpeg(const PIXELS& rgb, int quality);
