// Sprite animations: each runs in a child window of the saver window, sized
// to the animation, with a timer of its own; it draws its frames over what
// lies beneath it and ends after its loops or when the show's stop mask
// names it.
#pragma once

#include <cstdint>

#include "imaging/composite_gdi.h"
#include "platform/kernel.h"
#include "platform/layout.h"
#include "show/block.h"

extern const char AnimationClassName[];

// Private messages of an animation window.
constexpr UINT ANIM_START_TIMER = WM_USER + 131;   // 1155: set the frame timer
constexpr UINT ANIM_INITIALISE = WM_USER + 132;    // 1156: start from the first frame
constexpr UINT ANIM_END = WM_USER + 133;           // end now

// The record a running animation window owns (its user data): the state of
// the animation, then a private copy of the block's payload.
struct ANIMRECORD {
    uint32_t tag;                // TAG_ANIM
    uint32_t animFlags;          // the block's flags; ANIM_REDUCED_MARK once a frame was stored reduced
    uint16_t animId;             // the block's number (the child id is AnimationChildId of it)
    UINT_PTR frameTimer;         // 0: none
    HWND owner;                  // the saver window
    int32_t frameIndex;          // the frame to draw next
    HBITMAP background;          // the screen under the window at the first frame
    HBITMAP underneath;          // the screen under the window at the latest tick
    RECT lastRect;               // where the latest frame went, in window coordinates
    int32_t windowX, windowY;
    int32_t loopsDone;
    uint64_t payloadBytes;       // of the payload copy after the record
    // On full-colour displays, each frame's device bitmaps once made (one
    // per frame, on the heap; none made yet for a zero entry), up to
    // ANIMATION_MAX_CACHED_BYTES.
    MASKEDPICTURE* prepared;
    uint64_t preparedBytes;
};
static_assert(sizeof(ANIMRECORD) == SizeFor(88, 112), "ANIMRECORD changed its layout");

// An animation window's child identifier: its block's number, above the
// identifiers of the saver window's other children (the block list is
// child 10, which block number 10 would otherwise hide).
constexpr int AnimationChildId(int16_t number) { return 0x10000 + static_cast<uint16_t>(number); }

// Where the record's copy of the payload starts, aligned for any header.
constexpr size_t ANIMRECORD_PAYLOAD_AT = (sizeof(ANIMRECORD) + 15) / 16 * 16;

// The window timers of the animations; tests stand in for them and send the
// frame ticks themselves.
struct ANIMATIONTIMERS {
    UINT_PTR (*set)(HWND window, UINT_PTR id, UINT milliseconds);
    BOOL (*kill)(HWND window, UINT_PTR id);
};
extern ANIMATIONTIMERS animationTimers;

// Registers the window class; non-zero on success.
int InitializeAnimation();
void DeinitializeAnimation();
// Starts the block's animation in a new child window; 1, or 0 when it runs
// already, its payload is refused, or the window cannot be made.
int AddAnimBlock(HWND window, BLOCKSET* set, BLOCK* block);
// Non-zero (and the block's running flag set) when a child plays it.
int IsAnimationRunning(HWND window, BLOCK* block);
// Asks every animation whose flags share a bit with the mask to end.
void DestroyAllAnimations(HWND window, unsigned long mask);
// For EnumChildWindows over the saver window: handles each animation
// window's pending messages, so that it keeps moving while an applet runs.
BOOL CALLBACK UpdateAllAnimationsProc(HWND child, LPARAM unused);
// Pumps every animation window of the saver window (nothing when none runs).
void UpdateAllAnimations(HWND window);
LRESULT CALLBACK AnimProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ANIMRECORD* LockAnimObject(HWND window);
void UnlockAnimObject(HWND window);
// Draws one frame over the window's client area: what lies underneath, the
// previous frame's rectangle restored from the background (frame flag 2),
// the frame through its transparent colour (flag 1) or whole. 1 when drawn.
// `prepared`, when given, holds the frame's device bitmaps for later ticks:
// used when made before, made (and kept by the caller) when empty.
int DrawAnimationCell(HWND window, HDC dc, const BITMAPINFOHEADER* frame, int frameX, int frameY, const RECT* client,
                      const RECT* lastRect, uint32_t frameFlags, long transparent, HBITMAP background,
                      HBITMAP underneath, MASKEDPICTURE* prepared = nullptr);
// Animation windows alive now.
int RunningAnimations();
