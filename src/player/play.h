// What one screen plays: its place in the show, the current block and its
// slide, the area the slide saved, what is read ahead for it. The record
// belongs to the screen's window (the saver window, and the window of each
// other monitor when a show plays on every monitor), so that several screens
// play at once, each on its own window's timers; the show itself (the
// BLOCKSET, the block list, the show file) is shared. A plain record.
#pragma once

#include <cstdint>

#include "effects/effect.h"
#include "effects/memory.h"
#include "platform/kernel.h"
#include "platform/layout.h"
#include "show/block.h"

struct APPLET;
struct PAYLOADREADER;

// What a screen plays of the show: everything (the saver window's screen,
// the primary monitor); the pictures and texts in an order of its own
// (each monitor for itself); or the slide the primary screen shows (every
// monitor the same). The screens beside the primary one pass over sounds,
// applets and animations, which play on the primary screen alone.
enum ScreenRole : int32_t {
    SCREEN_PRIMARY = 0,
    SCREEN_OWN = 1,
    SCREEN_FOLLOWS = 2,
};

struct PLAYSTATE {
    HWND window;                 // the screen's window
    HWND showWindow;             // the saver window: the BLOCKSET and the block list
    int32_t role;                // ScreenRole
    int32_t screenIndex;         // among the screens that play, the primary 0
    int32_t screenCount;
    // SCREEN_FOLLOWS: the block the primary screen started that this screen
    // starts next (-1: none), and the count of blocks started here, which a
    // posted step carries so that one a later block outlived is passed over.
    int32_t followNext;
    int32_t generation;
    int32_t displayWidth, displayHeight;   // the screen's size when the show started
    int32_t current;             // place in the show; -1 before the first block
    BLOCK block;                 // shallow copy of the current block
    STATUS status;
    APPLET* applet;              // the screen that runs applets; none on the others
    HBITMAP savedScreen;         // screen under the current slide
    RECT savedRect;
    // Whether some block held the show since it last started over at its
    // HEAD block; a pass in which every block moved on at once ends in a
    // short pause.
    int32_t showHeld;
    // When the abort check last ran between applet lines.
    DWORD abortCheckedAt;
    // One bit per block number: applets whose failure to start was shown.
    uint8_t reportedApplets[8192];
    // The picture block after the current one, read ahead in steps while
    // the current slide waits: the reader while it reads, then the payload
    // it gave, each for the block at readyIndex; none when nothing is read.
    PAYLOADREADER* readAhead;
    HGLOBAL readyPayload;
    int32_t readyIndex;
    // A show that shuffles its pictures: the list index of the block at each
    // position of this pass, then of the next (2 x blockCount, ordinary
    // heap); none when the blocks play in list order.
    int32_t* playOrder;
    // What the effect families keep between their calls, this screen's.
    EFFECTMEMORY families;
    // The picture this screen shows moving (player/moving_picture.h), and
    // the one before it, which moves on while the next comes over it; none
    // when they stand still.
    struct MOVINGPICTURE* moving;
    struct MOVINGPICTURE* movedBefore;
    // The show's music (player/music.h), which the primary screen plays
    // from the show's start to its end; none on the others.
    struct MUSICSTREAM* music;
};
static_assert(sizeof(PLAYSTATE) == SizeFor(12552, 12704), "PLAYSTATE changed its layout");
