// The in-memory records of the loaded show: one BLOCK per block, one
// BLOCKSET for the show. Both are plain records
// copied whole; the handles inside them belong to the block list item the
// record was read from (see blockstore.h).
#pragma once

#include <cstdint>

#include "platform/kernel.h"
#include "platform/layout.h"
#include "show/format.h"

struct BLOCK {
    uint32_t tag;
    // The preview picture, text, sound or script, read when the show is
    // loaded; a picture or animation only while its block runs (the
    // sequencer reads it from where it lies in the show file).
    HGLOBAL payload;
    uint32_t payloadAt;          // IMAG, ANIM: where the stored payload starts in the file
    uint32_t payloadStored;      // IMAG, ANIM: its stored length
    int16_t number;              // 0 for HEAD; 0, 1, 2 ... for the others in file order
    int16_t running;             // ANIM: set by IsAnimationRunning when a window plays it
    // The fixed header of the block's own type; the others stay zero. The
    // records are packed to their file layout; aligning each start keeps
    // every field naturally aligned.
    alignas(4) SCRHEAD head;
    alignas(4) SCRIMAG imag;
    alignas(4) SCRTEXT text;
    alignas(4) SCRAPPL appl;
    alignas(4) SCRSOND sond;
    alignas(4) SCRANIM anim;
    alignas(4) SCRENDB endb;
    HGLOBAL pictures;            // APPL: APPLETOBJECT records of the pictures
    int32_t pictureCount;
    HGLOBAL sounds;              // APPL: APPLETOBJECT records of the sounds
    int32_t soundCount;
    HGLOBAL caption;             // IMAG: the caption's text and a zero byte, read at load; none without
    // Timer ids of the current slide; used only in BLOCKSET::block.
    UINT_PTR cellTimer;
    UINT_PTR secondTimer;
    UINT_PTR advanceTimer;
};
static_assert(sizeof(BLOCK) == SizeFor(3136, 3176), "BLOCK changed its layout");

// The saver's own path, as UTF-8: a Windows path of up to 259 UTF-16
// units takes at most three bytes a unit.
constexpr size_t BLOCKSET_PATH = 260 * 3;

// The loaded show, shared by every screen that plays it. What one screen
// plays (its place in the show, its slide, its timers) is that screen's
// own (player/play.h).
struct BLOCKSET {
    char fileName[BLOCKSET_PATH];  // UTF-8
    HWND window;                 // rewritten by every LockBlockSet
    COLORREF backgroundColour;
    int32_t blockCount;
    HBRUSH backgroundBrush;
    // The show file, open for the saver's life: pictures, animations and
    // applet pictures are read from it when their block starts.
    HFILE showFile;
    int32_t showFileOpen;
    // The show's music (show/music.h), from its first MUSC block; none when
    // it has none, or one the loader could not take.
    struct MUSICLIST* music;
};
static_assert(sizeof(BLOCKSET) == SizeFor(808, 824), "BLOCKSET changed its layout");
