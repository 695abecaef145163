// A show as the builder plans it: the HEAD fields and, in playing order, the
// blocks with every header field resolved and the files their payloads come
// from. The manifest reader fills it; the builder turns it into show bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "show/format.h"
#include "text/messages.h"

// What a folder show's captions say: nothing, each picture's file name, or
// the date it was taken (its EXIF date, else its file's time).
enum class Caption { None, Name, Date };

// How a folder show's pictures come and go: each fading into the next, or
// by the twelve classic effects picked at random.
enum class Effects { Crossfade, Classic };

// How a picture is sized for the target screen.
enum class Fit { Keep, Fit, Fill };
// How a picture block stores its picture: as a JPEG stream or a packed DIB;
// automatically, a photograph (a JPEG input) as JPEG and anything else as
// whichever of the two takes less room.
enum class Encoding { Auto, Jpeg, Dib };
constexpr int DEFAULT_JPEG_QUALITY = 90;
// How long a picture's effects take, in and out, in the shows the builder
// makes (0 keeps the effects' own pace).
constexpr int32_t DEFAULT_TRANSITION_MS = 1500;

// The settings page's preview window, which a preview picture is fitted to.
constexpr int PREVIEW_WIDTH = 152;
constexpr int PREVIEW_HEIGHT = 112;
// The screen pictures are fitted to unless a show says otherwise.
constexpr int DEFAULT_SCREEN_WIDTH = 1920;
constexpr int DEFAULT_SCREEN_HEIGHT = 1080;

struct PICTURESOURCE {
    std::string path;
    Fit fit = Fit::Fit;
    int width = 0, height = 0;   // target screen; 0: the player fits it to its screen
    int bits = 24;               // 24, or 8 on the standard palette
    Encoding encoding = Encoding::Auto;   // picture blocks only; others are DIBs
    int quality = DEFAULT_JPEG_QUALITY;   // of a JPEG the builder makes
    COLORREF background = RGB(0, 0, 0);   // what transparent pixels show: the show's background
    PLACE place;
};

// A picture the player fits (or fills) to the screen it plays on: sized to
// fit or fill, with no screen given to size it for when the show is built.
inline bool FittedWhenPlayed(const PICTURESOURCE& picture)
{
    return picture.fit != Fit::Keep && (picture.width <= 0 || picture.height <= 0);
}

// One frame of an animation: its picture and its record (the image offset
// is the writer's).
struct FRAMEPLAN {
    PICTURESOURCE picture;
    ANIMFRAME record{};
};

struct OBJECTPLAN {
    int32_t number = 0;
    std::string path;
    PICTURESOURCE picture;       // pictures
    PLACE place;
};

struct BLOCKPLAN {
    uint32_t tag = 0;
    PLACE place;
    bool compress = true;
    // A picture of a folder that cannot be read is left out with a
    // warning, not an error.
    bool skippable = false;
    SCRIMAG imag{};
    SCRTEXT text{};
    SCRSOND sond{};
    SCRAPPL appl{};
    SCRANIM anim{};
    PICTURESOURCE picture;       // IMAG
    std::string content;         // TEXT: the text; APPL: the script
    std::string source;          // SOND: the sound file; APPL: the script file
    std::vector<OBJECTPLAN> pictures, sounds;  // APPL
    std::vector<FRAMEPLAN> frames;             // ANIM from frames
    std::string gif;                           // ANIM from an animated GIF
    int32_t animWidth = 0, animHeight = 0;
    uint32_t loopCount = 0;
    // IMAG: the caption drawn over the picture (UTF-8, stored in the
    // show's code page when it holds it), or made from the picture's file when the block is built (its name, or
    // the date it was taken).
    std::string captionText;
    Caption caption = Caption::None;

    // The header record of the block's own type.
    void* Header()
    {
        switch (tag) {
        case TAG_IMAG: return &imag;
        case TAG_TEXT: return &text;
        case TAG_SOND: return &sond;
        case TAG_APPL: return &appl;
        case TAG_ANIM: return &anim;
        default: return nullptr;
        }
    }
};

// zlib's own default. At 3, drawings (pictures that stay DIBs) take about
// 1.6 times the room; a folder of 24 full-HD PNG drawings builds in 1.06 s
// at 6 and 0.78 s at 3, one of 24 PNG photographs (which become JPEGs) in
// 4.2 s and 3.7 s.
constexpr int DEFAULT_COMPRESSION_LEVEL = 6;

// The show's music: its tracks in playing order, and where each was named.
struct MUSICPLAN {
    std::vector<std::string> tracks;
    std::vector<PLACE> places;
    bool shuffle = false;
    uint32_t volume = 100;   // percent
};

struct SHOWPLAN {
    int compressionLevel = DEFAULT_COMPRESSION_LEVEL;
    MUSICPLAN music;
    SCRHEAD head{};
    bool hasPreview = false;
    PICTURESOURCE preview;
    std::vector<BLOCKPLAN> blocks;
};
