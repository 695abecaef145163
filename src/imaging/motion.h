// Pictures that move while they are on the screen: a slow zoom and pan
// (IMAG_MOTION). When a picture block starts, the player picks a path for
// it, new each time: the view of the picture (warp.h) the screen shows at
// its start and at its end, and the time between. How the picture moves
// follows its shape beside the screen's:
// - close to the screen's shape: it fills the screen and zooms in or out by
//   MOTION_ZOOM_LEAST to MOTION_ZOOM_MOST while it pans between two points,
//   the view always within the picture;
// - MOTION_WIDE times wider or more (a panorama): it is shown at the
//   screen's height and travelled from its left end to its right end over
//   its stay, standing at its ends while it comes and goes;
// - MOTION_TALL times taller or more (a portrait photograph on a landscape
//   screen): it is fitted, never cropped, and only zooms gently, the
//   background around it.
#pragma once

#include <cstdint>

#include "imaging/warp.h"
#include "platform/kernel.h"

// The thresholds and amounts of the paths, in one place.
constexpr double MOTION_WIDE = 1.4;        // picture's width : height over the screen's, at or above: a panorama
constexpr double MOTION_TALL = 1.4;        // the screen's over the picture's, at or above: fitted and zooming
constexpr double MOTION_ZOOM_LEAST = 0.06;  // the least a zoom changes the scale by
constexpr double MOTION_ZOOM_MOST = 0.15;   // the most

enum MotionKind : int32_t {
    MOTION_FILLS = 0,
    MOTION_PANORAMA = 1,
    MOTION_FITTED = 2,
};

struct MOTIONPATH {
    int32_t kind;          // MotionKind
    VIEWRECT from, to;     // the views at the path's start and at its end
    // The path runs from beginMs to endMs after the picture first moves,
    // linear in time; before it the view is `from`, after it `to`.
    uint32_t beginMs, endMs;
};

// A random number below `below`; the player's generator, or a test's.
using MOTIONRANDOM = uint32_t (*)(uint32_t below);

// How a picture of width x height moves on a screen of screenWidth x
// screenHeight.
MotionKind MotionKindOf(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight);

// The size a picture of width x height is made ready at for a screen of
// screenWidth x screenHeight, so that its views draw it at about its own
// scale or smaller: a panorama the screen's height, a tall picture fitted,
// any other covering the screen at its deepest zoom.
void MotionSize(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight, int32_t* sizedWidth,
                int32_t* sizedHeight);

// A new path for a picture of width x height (as made ready) on a screen of
// screenWidth x screenHeight, timed as TimeMotion says with no time yet.
MOTIONPATH PlanMotion(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight, MOTIONRANDOM random);

// Times a path: a picture that moves while it comes (appearMs, 0 when it
// comes still), stays (holdMs) and goes (leaveMs, or while the next picture
// comes over it). A panorama travels over its stay alone.
void TimeMotion(MOTIONPATH* path, uint32_t appearMs, uint32_t holdMs, uint32_t leaveMs);

// The view `elapsedMs` after the picture first moved.
VIEWRECT MotionView(const MOTIONPATH& path, uint32_t elapsedMs);

// A picture that moves: its pixels, its path, the background around it,
// what is drawn over every frame (a caption), and the clock of its path,
// which starts when its first moving frame is drawn.
struct MOTION {
    PIXELPLANE picture;
    int32_t frameWidth, frameHeight;   // the screen the path was planned for
    MOTIONPATH path;
    uint32_t background;           // 0x00RRGGBB
    const uint32_t* overlay;       // premultiplied pixels (alpha in the top byte), or none
    RECT overlayRect;              // where they go on the frame
    DWORD start;
    int32_t started;
};

// Sets `motion` over a picture made ready for it (a whole, bottom-up 32-bit
// packed DIB of `bytes`, which stays where it is while the motion lasts) on
// a screen of screenWidth x screenHeight: its pixels, its screen, a new path
// timed by `times` (appear, hold, leave ms), no overlay, its clock not
// started. False, and `motion` as it was, for anything else.
bool MotionOverDib(const BITMAPINFOHEADER* dib, uint64_t bytes, int32_t screenWidth, int32_t screenHeight,
                   const uint32_t times[3], MOTIONRANDOM random, MOTION* motion);

// The milliseconds since `motion` first moved; the first call starts its
// clock at `now`.
uint32_t MotionElapsed(MOTION* motion, DWORD now);

// The frame of frameWidth x frameHeight (rows frameStride pixels apart; 0:
// frameWidth) the motion shows `elapsedMs` after it first moved, its overlay
// over it.
void DrawMotion(const MOTION& motion, uint32_t elapsedMs, uint32_t* frame, int32_t frameWidth, int32_t frameHeight,
                size_t frameStride = 0);
