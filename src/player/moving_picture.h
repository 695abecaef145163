// A picture that moves, as a screen plays it: the motion (imaging/motion.h)
// over the block's picture made ready for it (32-bit pixels, kept locked
// while it moves), with its caption drawn over every frame. A screen keeps
// the picture it shows, and the one before it while the next comes over it
// (PLAYSTATE::moving, PLAYSTATE::movedBefore).
#pragma once

#include <cstdint>

#include "imaging/motion.h"
#include "platform/kernel.h"
#include "player/caption.h"

struct MOVINGPICTURE {
    MOTION motion;
    HGLOBAL pixels;         // the picture, a 32-bit packed DIB
    uint32_t* caption;      // the caption's overlay; ordinary heap
};

// How long a moving picture is on the screen, for its path.
struct MOVINGTIMES {
    uint32_t appearMs;      // the appear that blends it in; 0 when it comes still
    uint32_t holdMs;
    uint32_t leaveMs;       // its leave, or the next picture's coming over it
};

// Starts a picture that moves on a screen of width x height over the
// background (a COLORREF), its path picked with `random`. Takes `pixels`
// when it starts; none (and `pixels` the caller's still) when the picture
// is not a 32-bit packed DIB or memory runs out.
MOVINGPICTURE* StartMovingPicture(HGLOBAL pixels, CAPTIONTEXT caption, int32_t width, int32_t height,
                                  COLORREF background, const MOVINGTIMES& times, MOTIONRANDOM random);

// The picture's first frame, as a 24-bit packed DIB of the screen's size:
// what the slide's effects bring. None without the memory.
HGLOBAL MovingFirstFrame(const MOVINGPICTURE* moving);

void EndMovingPicture(MOVINGPICTURE* moving);
