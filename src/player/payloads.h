// A block's payload made ready for the screen it plays on: read from the
// show file (show/payload.h), a JPEG picture decoded, a picture checked, one
// that asks to be fitted scaled to the screen. The next picture is made
// ready in steps while the current slide waits, when nothing on the screen
// moves, so that it starts without a pause.
#pragma once

#include <cstdint>

#include "player/play.h"
#include "show/block.h"

// Makes a payload as stored (inflated) ready, as `needs` (PAYLOAD_*) asks:
// a JPEG stream decoded into a packed DIB, a picture checked, a picture that
// asks to be fitted scaled to `width` x `height` when they are given (left
// as it is when it cannot be scaled), a picture that moves made 32-bit at
// the size its path needs (MotionSize) on a display of more than 256
// colours, else sized as it would be still. Takes `payload`; the ready payload,
// or none when it is damaged.
HGLOBAL PreparePayload(HGLOBAL payload, uint32_t needs, int32_t width, int32_t height);
// The payload of a block read at once and made ready for a screen of
// `width` x `height` (0 x 0: as stored, no fitting); none when the block
// has none in the file, or it is damaged.
HGLOBAL ReadyBlockPayload(const BLOCKSET* set, const BLOCK& block, int32_t width, int32_t height);

// Whether a block's picture moves on this display: it asks to, and the
// display has colours to mix (on a palette the picture stands still).
bool PlaysMotion(const BLOCK& block);

// Reading ahead for `play`'s screen: the payload of block `index` of the
// show is made ready in steps of `budget` stored bytes (a JPEG picture
// decoded in the last); a read of another block is given up first. True
// while there is more to do.
bool ReadAhead(const BLOCKSET* set, PLAYSTATE* play, const BLOCK& block, int32_t index, uint32_t budget);
// The payload of block `index`: what was read ahead for it (finished now
// when it was still being read), else read at once; the caller owns it.
// Anything read ahead for another block is given up.
HGLOBAL TakeBlockPayload(const BLOCKSET* set, PLAYSTATE* play, const BLOCK& block, int32_t index);
// Gives up what is read ahead.
void EndReadAhead(PLAYSTATE* play);
