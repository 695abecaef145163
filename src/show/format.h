// The bytes of a show: the fixed header of every block type as it is stored
// in the file, the block tags and the trailer masks. All records are packed
// to their file layout; integers are little-endian, as on every target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "show records are read in place as little-endian");

// A block tag is its four letters in file order, read as a little-endian
// 32-bit value: "HEAD" is 0x44414548.
constexpr uint32_t MakeTag(const char (&letters)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(letters[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(letters[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(letters[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(letters[3])) << 24;
}

constexpr uint32_t TAG_HEAD = MakeTag("HEAD");
constexpr uint32_t TAG_IMAG = MakeTag("IMAG");
constexpr uint32_t TAG_TEXT = MakeTag("TEXT");
constexpr uint32_t TAG_SOND = MakeTag("SOND");
constexpr uint32_t TAG_APPL = MakeTag("APPL");
constexpr uint32_t TAG_ANIM = MakeTag("ANIM");
constexpr uint32_t TAG_ENDB = MakeTag("ENDB");
// The show's music: a playlist that plays under the whole show. Not a
// block that plays: older players pass over it as a type they do not know.
constexpr uint32_t TAG_MUSC = MakeTag("MUSC");
// Kinds of sound and applet objects.
constexpr uint32_t TAG_WAVE = MakeTag("wave");
constexpr uint32_t TAG_MIDI = MakeTag("midi");
constexpr uint32_t TAG_PICT = MakeTag("pict");
// Kinds of music tracks: an MP3 stream as stored, or a wave as SOND has it.
constexpr uint32_t TAG_MP3 = MakeTag("mp3 ");

static_assert(TAG_HEAD == 0x44414548, "tags are little-endian");
static_assert(TAG_WAVE == 0x65766177 && TAG_MIDI == 0x6964696D, "sound kinds are little-endian");

// The trailer stores these two values XORed with fixed masks.
constexpr uint32_t SHOWLENGTH_MASK = 0x2F83D047;
constexpr uint32_t HEADERCRC_MASK = 0x71E2B9A5;

// Block flag bits.
constexpr uint32_t BLOCK_VALID = 0x1;            // must be set on every block after HEAD
constexpr uint32_t HEAD_HAS_PREVIEW = 0x1;       // HEAD: a preview picture follows
constexpr uint32_t HEAD_SHUFFLE = 0x2;           // HEAD: each run of pictures plays in a new order each pass
constexpr uint32_t HEAD_MONITORS_EACH = 0x4;     // HEAD: every monitor plays the pictures and texts, each its own
constexpr uint32_t HEAD_MONITORS_SAME = 0x8;     // HEAD: every monitor shows the primary monitor's slide
constexpr uint32_t HEAD_MONITORS = HEAD_MONITORS_EACH | HEAD_MONITORS_SAME;   // neither: the primary alone
constexpr uint32_t HEAD_UTF8 = 0x10;             // HEAD: the title and notice are UTF-8, not the show's code page
constexpr uint32_t IMAG_REMAP = 0x4;             // reduce by nearest colour, not by dithering
constexpr uint32_t IMAG_JPEG = 0x8;              // the payload is a JPEG stream, not a packed DIB
constexpr uint32_t IMAG_TIMED = 0x10;            // the effects take transitionMs, whatever the size
constexpr uint32_t IMAG_FIT = 0x20;              // scaled to fit the screen it plays on
constexpr uint32_t IMAG_FILL = 0x40;             // scaled to cover that screen (wins over IMAG_FIT)
constexpr uint32_t IMAG_CAPTION = 0x80;          // captionBytes of caption text follow the stored picture
constexpr uint32_t IMAG_MOTION = 0x100;          // pans and zooms slowly while it is on the screen (not on palettes)
constexpr uint32_t IMAG_CAPTION_UTF8 = 0x200;    // the caption is UTF-8, not the show's code page
// With IMAG_JPEG: the photograph's EXIF orientation less one (0 as stored),
// which the player turns it by after decoding.
constexpr uint32_t IMAG_ORIENTATION = 0x1C00;
constexpr int IMAG_ORIENTATION_SHIFT = 10;
constexpr uint32_t TEXT_TRANSPARENT = 0x20;      // text area takes the show background
constexpr uint32_t TEXT_BOLD = 0x40;
constexpr uint32_t TEXT_ITALIC = 0x80;
constexpr uint32_t TEXT_UNDERLINE = 0x100;
constexpr uint32_t TEXT_ERASE = 0x200;           // erase the text area when the slide ends
constexpr uint32_t TEXT_TIMED = 0x400;           // a scrolling pass takes transitionMs
constexpr uint32_t TEXT_UTF8 = 0x800;            // the text is UTF-8, not the show's code page
constexpr uint32_t MUSC_SHUFFLE = 0x2;           // the tracks play in a new order each time the list starts
constexpr uint32_t SOND_HOLD = 0x4000;           // the show does not move on at once
constexpr uint32_t BLOCK_COMPRESSED = 0x8000;    // IMAG, ANIM payload; APPL pictures
constexpr uint32_t ANIM_ENDS_WITH_SLIDE = 0x10000;
constexpr uint32_t ANIM_ENDS_WITH_SHOW = 0x20000;
constexpr uint32_t ANIM_REDUCED_MARK = 0x100;    // used by a running animation only

constexpr uint32_t HEAD_VERSION = 0x00020061;

constexpr int POSITION_TOP_LEFT = 1;
constexpr int POSITION_TOP_RIGHT = 2;
constexpr int POSITION_BOTTOM_LEFT = 3;
constexpr int POSITION_BOTTOM_RIGHT = 4;

constexpr size_t SHOW_TEXT_FIELD = 262;

// TEXT `mode`: how a text slide lays out its text.
enum TextMode : uint32_t {
    TEXT_LINE = 0,           // one line at the origin
    TEXT_LINE_ACROSS = 1,    // one line in a box as wide as the screen
    TEXT_SCROLL = 2,         // one line scrolling inside its own extent
    TEXT_SCROLL_ACROSS = 3,  // one line scrolling across the screen
    TEXT_BOX = 4,            // wrapped in a box of boxWidth x boxHeight
    TEXT_COLUMN = 5,         // wrapped, boxWidth wide and as tall as it needs
};

// TEXT `alignment`.
enum TextAlignment : int32_t {
    ALIGN_LEFT = 0,
    ALIGN_CENTRE = 1,
    ALIGN_RIGHT = 2,
};

// IMAG `effectIn` and `effectOut`: the number of a transition effect. The
// order, and the names the effects go by, are part of the format. The
// twelve classic effects come first (MAXEFFECT, among which "Random
// Effect" picks); the effects after them are numbered on.
constexpr int MAXEFFECT = 12;
constexpr int EFFECT_COUNT = 13;
enum EffectNumber : int32_t {
    EFFECT_NONE = 0,
    EFFECT_SCRAMBLE = 1,
    EFFECT_HSPLIT = 2,
    EFFECT_NCLEAR = 3,
    EFFECT_PLUMMET = 4,
    EFFECT_FOURWAY = 5,
    EFFECT_RANDOM = 6,
    EFFECT_SANDBLAST = 7,
    EFFECT_TILE = 8,
    EFFECT_VSPLIT = 9,
    EFFECT_WLEFT = 10,
    EFFECT_WRIGHT = 11,
    EFFECT_CROSSFADE = 12,
};
constexpr const char* EFFECT_NAMES[EFFECT_COUNT] = {
    "None",          "Chaos and Order",   "Horizontal Split", "No Clear",
    "Plummet",       "Quadrants",         "Random Effect",    "Sandstorm",
    "Tile",          "Vertical Split",    "Wipe in from Left", "Wipe in from Right",
    "Crossfade",
};

// True for a number that names an effect.
constexpr bool IsEffectNumber(int32_t number) { return static_cast<uint32_t>(number) < EFFECT_COUNT; }

// SOND and APPL sound `kind` values are TAG_WAVE and TAG_MIDI; the format
// record at the start of a wave is PCM (format tag 1).
constexpr uint16_t WAVE_FORMAT_PCM_TAG = 1;
constexpr uint32_t WAVE_FORMAT_BYTES = 16;

// APPL `stackSize`: smaller values (negative included) give this many.
constexpr int32_t APPLET_MIN_STACK = 8192;

#pragma pack(push, 1)

// The 12 bytes every block starts with.
struct SCRBLOCKHEADER {
    uint32_t tag;
    uint32_t size;   // whole block: fixed header plus payload
    uint32_t flags;
};

struct SCRHEAD {
    uint32_t tag;
    uint32_t size;
    uint32_t flags;
    uint32_t version;
    int32_t screenWidth;
    int32_t screenHeight;
    COLORREF backgroundColour;
    int32_t created;                // seconds since 1970-01-01 UTC
    uint8_t unread[8];
    int16_t hasPreview;             // 1: a preview picture is the payload
    char ownerName[SHOW_TEXT_FIELD];
    char organisation[SHOW_TEXT_FIELD];
    char reserved[SHOW_TEXT_FIELD];
    char title[SHOW_TEXT_FIELD];
    char notice[1058];
};

// MUSC: 32 bytes, then trackCount track records, then the tracks' bytes.
struct SCRMUSC {
    uint32_t tag;
    uint32_t size;
    uint32_t flags;                 // BLOCK_VALID, MUSC_SHUFFLE
    uint32_t trackCount;
    uint32_t volume;                // percent of the tracks' own loudness, 1 to 100; 0 reads as 100
    uint8_t reserved[12];
};

struct MUSCTRACK {
    uint32_t kind;                  // TAG_MP3 or TAG_WAVE
    uint32_t offset;                // of the track's bytes, from the start of the block
    uint32_t bytes;
    uint32_t durationMs;            // as the builder measured it; the player does not read it
    uint32_t sampleRate;            // as the builder found it; the player reads the stream's own
    uint16_t channels;
    uint16_t bitsPerSample;
    uint8_t reserved[8];
};

struct SCRIMAG {
    uint32_t tag;
    uint32_t size;
    uint32_t flags;
    int32_t x;
    int32_t y;
    int32_t position;
    int32_t effectIn;
    int32_t effectOut;
    int32_t speed;                  // the cell timer runs every 81 - speed ms
    uint8_t unread1[4];
    int32_t holdTime;               // seconds of the wait phase
    uint8_t unread2[4];
    int32_t displayTime;            // 0 never, 1 after one cycle, n seconds
    int32_t transitionMs;           // with IMAG_TIMED: the appear and the disappear each last this long
    uint32_t captionBytes;          // with IMAG_CAPTION: the caption's length, after the stored picture
    uint8_t reserved[24];
};

struct SCRTEXT {
    uint32_t tag;
    uint32_t size;
    uint32_t flags;
    int32_t x;
    int32_t y;
    int32_t boxWidth;
    int32_t boxHeight;
    int32_t position;
    int32_t fontHeight;
    COLORREF textColour;
    COLORREF backColour;
    int32_t speed;
    int32_t displayTime;
    uint8_t unread1[4];
    int32_t mode;
    int32_t alignment;
    int32_t margin;
    char faceName[32];
    int32_t transitionMs;           // with TEXT_TIMED: a scrolling pass lasts this long
    uint8_t unread2[258];
};

struct SCRSOND {
    uint32_t tag;
    uint32_t size;
    uint32_t flags;
    uint32_t kind;                  // TAG_WAVE or TAG_MIDI
    uint32_t dataSize;
    uint8_t unread[294];
};

struct SCRAPPL {
    uint32_t tag;
    uint32_t size;
    uint32_t flags;
    int32_t stackSize;
    uint32_t pictureCount;
    uint32_t soundCount;
    uint8_t unread[32];
};

struct SCRANIM {
    uint32_t tag;
    uint32_t size;
    uint32_t flags;
    int32_t x;
    int32_t y;
    int32_t position;
    uint8_t unread[40];
};

// The trailer: the last 52 bytes of the file.
struct SCRENDB {
    uint32_t tag;
    uint32_t size;
    uint32_t flags;
    uint32_t showLength;            // stored XOR SHOWLENGTH_MASK
    uint32_t headerCrc;             // stored XOR HEADERCRC_MASK
    uint32_t unread;
    uint8_t reserved[28];
};

// The record in front of each applet picture and sound, as stored.
struct SCROBJECT {
    uint32_t tag;                   // TAG_PICT, TAG_WAVE or TAG_MIDI
    uint32_t size;                  // data bytes that follow
    uint32_t number;
    uint32_t data;                  // meaningless in the file
    uint8_t reserved[16];
};

// The start of an ANIM payload (after inflation), then one ANIMFRAME per
// frame, then the frames' packed DIBs where the frame records say.
struct ANIMPAYLOAD {
    int32_t width;                  // of the animation's window
    int32_t height;
    uint32_t frameCount;
    uint32_t loopCount;             // 0: forever
    uint8_t unread[32];
};

// OBJECTANIMFRAME: one frame of an animation.
struct ANIMFRAME {
    uint32_t imageOffset;           // of the frame's packed DIB, from the payload's start
    uint8_t unread1[4];
    uint32_t frameFlags;            // ANIMFRAME_TRANSPARENT, ANIMFRAME_RESTORE
    uint32_t delay;                 // ms until the next frame; 0 counts as 1
    uint32_t transparentColour;     // a table index at 8 bits or less, else a COLORREF
    int32_t frameX;                 // inside the animation's window
    int32_t frameY;
    uint8_t unread2[32];
};

#pragma pack(pop)

constexpr uint32_t ANIMFRAME_TRANSPARENT = 0x1;  // leave the transparent colour undrawn
constexpr uint32_t ANIMFRAME_RESTORE = 0x2;      // restore where the previous frame was first

constexpr uint32_t HEAD_HEADER_SIZE = 2148;
constexpr uint32_t IMAG_HEADER_SIZE = 84;
constexpr uint32_t TEXT_HEADER_SIZE = 362;
constexpr uint32_t SOND_HEADER_SIZE = 314;
constexpr uint32_t APPL_HEADER_SIZE = 56;
constexpr uint32_t ANIM_HEADER_SIZE = 64;
constexpr uint32_t ENDB_HEADER_SIZE = 52;
constexpr uint32_t OBJECT_HEADER_SIZE = 32;
constexpr uint32_t MUSC_HEADER_SIZE = 32;
constexpr uint32_t MUSC_TRACK_SIZE = 32;

static_assert(sizeof(SCRBLOCKHEADER) == 12);
static_assert(sizeof(SCRHEAD) == HEAD_HEADER_SIZE);
static_assert(sizeof(SCRIMAG) == IMAG_HEADER_SIZE);
static_assert(sizeof(SCRTEXT) == TEXT_HEADER_SIZE);
static_assert(sizeof(SCRSOND) == SOND_HEADER_SIZE);
static_assert(sizeof(SCRAPPL) == APPL_HEADER_SIZE);
static_assert(sizeof(SCRANIM) == ANIM_HEADER_SIZE);
static_assert(sizeof(SCRENDB) == ENDB_HEADER_SIZE);
static_assert(sizeof(SCROBJECT) == OBJECT_HEADER_SIZE);
static_assert(sizeof(SCRMUSC) == MUSC_HEADER_SIZE);
static_assert(sizeof(MUSCTRACK) == MUSC_TRACK_SIZE);
static_assert(offsetof(SCRMUSC, trackCount) == 12);
static_assert(offsetof(MUSCTRACK, bytes) == 8);

static_assert(offsetof(SCRHEAD, backgroundColour) == 24);
static_assert(offsetof(SCRHEAD, created) == 28);
static_assert(offsetof(SCRHEAD, hasPreview) == 40);
static_assert(offsetof(SCRHEAD, ownerName) == 42);
static_assert(offsetof(SCRHEAD, organisation) == 304);
static_assert(offsetof(SCRHEAD, title) == 828);
static_assert(offsetof(SCRHEAD, notice) == 1090);

static_assert(offsetof(SCRIMAG, position) == 20);
static_assert(offsetof(SCRIMAG, speed) == 32);
static_assert(offsetof(SCRIMAG, holdTime) == 40);
static_assert(offsetof(SCRIMAG, displayTime) == 48);
static_assert(offsetof(SCRIMAG, transitionMs) == 52);
static_assert(offsetof(SCRIMAG, captionBytes) == 56);

static_assert(offsetof(SCRTEXT, fontHeight) == 32);
static_assert(offsetof(SCRTEXT, displayTime) == 48);
static_assert(offsetof(SCRTEXT, mode) == 56);
static_assert(offsetof(SCRTEXT, margin) == 64);
static_assert(offsetof(SCRTEXT, faceName) == 68);
static_assert(offsetof(SCRTEXT, transitionMs) == 100);

static_assert(offsetof(SCRSOND, kind) == 12);
static_assert(offsetof(SCRSOND, dataSize) == 16);

static_assert(offsetof(SCRAPPL, stackSize) == 12);
static_assert(offsetof(SCRAPPL, soundCount) == 20);

static_assert(offsetof(SCRANIM, position) == 20);

static_assert(offsetof(SCRENDB, showLength) == 12);
static_assert(offsetof(SCRENDB, headerCrc) == 16);

static_assert(offsetof(SCROBJECT, number) == 8);

static_assert(offsetof(SCROBJECT, data) == 12);

static_assert(sizeof(ANIMPAYLOAD) == 48);
static_assert(sizeof(ANIMFRAME) == 60);
static_assert(offsetof(ANIMFRAME, frameFlags) == 8);
static_assert(offsetof(ANIMFRAME, transparentColour) == 16);
static_assert(offsetof(ANIMFRAME, frameY) == 24);

// The fixed header size of a known block tag, or 0 for any other tag.
constexpr uint32_t HeaderSizeForTag(uint32_t tag)
{
    switch (tag) {
    case TAG_HEAD: return HEAD_HEADER_SIZE;
    case TAG_IMAG: return IMAG_HEADER_SIZE;
    case TAG_TEXT: return TEXT_HEADER_SIZE;
    case TAG_SOND: return SOND_HEADER_SIZE;
    case TAG_APPL: return APPL_HEADER_SIZE;
    case TAG_ANIM: return ANIM_HEADER_SIZE;
    case TAG_ENDB: return ENDB_HEADER_SIZE;
    default: return 0;
    }
}
