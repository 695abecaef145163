// What a show may ask of the player. A show is untrusted input: these bounds
// keep a damaged or hostile one from claiming all memory, overflowing
// arithmetic or holding the saver; each is far beyond what a real show needs.
#pragma once

#include <cstdint>

// No payload inflates beyond this. 256 MiB holds a 24-bit picture of
// 9000 x 9000 pixels or a 4K animation of ten full frames.
constexpr unsigned long MAX_INFLATED_SIZE = 256ul << 20;
// The bound in force: MAX_INFLATED_SIZE unless a test lowers it to try the
// bound without inflating 256 MiB. Decoded and fitted pictures keep to it
// too.
extern unsigned long inflateLimit;

// Screen positions of slides are kept within +-2^24 pixels: offsets come from
// the file, and every position, size and saved area computed from them then
// stays far inside 32 bits (and inside what GDI takes), while anything this
// far out is off every screen anyway.
constexpr int64_t SCREEN_COORDINATE_LIMIT = 1 << 24;
// A coordinate kept within +-SCREEN_COORDINATE_LIMIT.
constexpr int32_t ScreenCoordinate(int64_t value)
{
    return static_cast<int32_t>(value < -SCREEN_COORDINATE_LIMIT ? -SCREEN_COORDINATE_LIMIT
                                : value > SCREEN_COORDINATE_LIMIT ? SCREEN_COORDINATE_LIMIT
                                                                  : value);
}

// Applets: what one script may hold. A script that asks for more meets
// "Error allocating memory" (code 2), as for a failed allocation.
//
// Records on the value stack: the block's stackSize is raised to 8192 and
// may ask for at most this many.
constexpr int32_t APPLET_MAX_STACK = 1 << 18;
// Lines of a script, and labels in it (the label table is searched for a
// duplicate at every label when the applet starts).
constexpr int32_t APPLET_MAX_LINES = 1 << 20;
constexpr int32_t APPLET_MAX_LABELS = 8192;
// Variables of one applet.
constexpr int32_t APPLET_MAX_VARIABLES = 16384;
// Calls nested in calls that the linter follows (its reading recurses; the
// player's value stack does not): past this depth it says so and leaves the
// rest of the line unchecked.
constexpr int32_t LINT_MAX_NESTING = 256;
// Bytes of one string variable's buffer, and of everything the applet's
// variables hold together (strings and arrays).
constexpr uint32_t APPLET_MAX_STRING_BYTES = 1u << 20;
constexpr uint64_t APPLET_MAX_HELD_BYTES = 64ull << 20;
// Saved graphics states (each keeps a font, a pen and a brush) and saved
// screen areas (each a bitmap) on one applet's stack, and the pixels of all
// its saved areas together (two 3840 x 2160 screens).
constexpr int32_t APPLET_MAX_SAVED_STATES = 256;
constexpr int32_t APPLET_MAX_SAVED_AREAS = 1024;
constexpr uint64_t APPLET_MAX_SAVED_PIXELS = 16ull << 20;

// Animations: the side of an animation's window, its frames, and the
// device bitmaps a running animation keeps of its frames (about eight
// full-HD frames).
constexpr int32_t ANIMATION_MAX_SIDE = 16384;
constexpr uint32_t ANIMATION_MAX_FRAMES = 100000;
constexpr uint64_t ANIMATION_MAX_CACHED_BYTES = 64ull << 20;

// Shows: the bytes of one show (the trailer's show length is 32 bits), and
// its blocks after the HEAD block, of any type (block numbers are 16 bits; a
// show of ten thousand photographs is well inside).
constexpr uint64_t SHOW_MAX_BYTES = 0xFFFFFFFFull;
constexpr int32_t SHOW_MAX_BLOCKS = 16384;

// What the show builder takes from its input files, before anything is
// decoded in full: the sides and pixels of a picture as decoded (before
// sizing), the bytes of any one file, and the frames of an animated GIF.
// What it writes must then keep to the player's limits above.
constexpr int INPUT_PICTURE_MAX_SIDE = 30000;
constexpr uint64_t INPUT_PICTURE_MAX_PIXELS = 200ull * 1000 * 1000;
constexpr uint64_t INPUT_FILE_MAX_BYTES = 1ull << 30;
constexpr int INPUT_GIF_MAX_FRAMES = 10000;
// How deep a folder build walks into subfolders.
constexpr int FOLDER_MAX_DEPTH = 32;
// A picture the player fits to the screen it plays on is stored at its own
// size, but no longer than this on its long side (a 4K screen's width).
constexpr int PLAYED_PICTURE_MAX_SIDE = 3840;
// A plain JPEG the player fits is stored byte for byte up to this on its
// long side: a phone's 4032 x 3024 and a 24-megapixel camera's 6000 x 4000
// are kept; its 24-bit DIB (at most 108 MiB) stays well inside what the
// player unpacks, also on three monitors of the 32-bit player. A larger one
// is scaled to PLAYED_PICTURE_MAX_SIDE.
constexpr int KEPT_JPEG_MAX_SIDE = 6144;

// The bytes of a picture's caption (a line drawn over the picture); a
// longer one makes the show unreadable.
constexpr uint32_t CAPTION_MAX_BYTES = 1024;

// The longest transition a timed slide takes (ten minutes); a longer one
// in a show is taken as this.
constexpr int32_t MAX_TRANSITION_MS = 600000;

// Music: the tracks of a show's playlist. A playlist with more is left out
// (the show plays without music).
constexpr uint32_t MUSIC_MAX_TRACKS = 4096;
// An MP3 track's stream may lose its frames' step (a damaged frame): the
// player looks this far for the next frame before it gives the track up.
constexpr uint32_t MP3_MAX_RESYNC_BYTES = 64u << 10;
