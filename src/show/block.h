// The in-memory records of the loaded show: one BLOCK per block, one
// BLOCKSET for the show and the sequencer's state. Both are plain records
// copied whole; the handles inside them belong to the block list item the
// record was read from (see blockstore.h).
#pragma once

#include <cstdint>

#include "platform/kernel.h"
#include "platform/layout.h"
#include "effects/effect.h"
#include "show/format.h"

struct APPLET;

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
    // Timer ids of the current slide; used only in BLOCKSET::block.
    UINT_PTR cellTimer;
    UINT_PTR secondTimer;
    UINT_PTR advanceTimer;
};
static_assert(sizeof(BLOCK) == SizeFor(3132, 3168), "BLOCK changed its layout");

constexpr size_t BLOCKSET_PATH = 260;

// A payload read from the show file in steps (show/payload.h).
struct PAYLOADREADER;

struct BLOCKSET {
    char fileName[BLOCKSET_PATH];
    HWND window;                 // rewritten by every LockBlockSet
    COLORREF backgroundColour;
    int32_t displayWidth, displayHeight;
    int32_t current;             // -1 before the first block
    int32_t blockCount;
    BLOCK block;                 // shallow copy of the current block
    HBRUSH backgroundBrush;
    STATUS status;
    APPLET* applet;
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
    // The show file, open for the saver's life: pictures, animations and
    // applet pictures are read from it when their block starts.
    HFILE showFile;
    int32_t showFileOpen;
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
};
static_assert(sizeof(BLOCKSET) == SizeFor(12604, 12728), "BLOCKSET changed its layout");
