// The slide state and the effect interface, shared by the player, which runs
// slides, and the effects, which draw them. The transition effects are a
// table of MAXEFFECT records, indexed by the effect number that picture
// blocks store (see show/format.h), each with the five operations of the
// slide's phases (MAXEFFECT classic ones, then those after them, EFFECT_COUNT
// in all). Every operation takes the slide's STATUS and returns a
// result word: EFFECT_DONE (the phase is complete), EFFECT_ABORT (end the
// cycle), or 0 (call again on the next tick).
#pragma once

#include <cstdint>

#include "platform/kernel.h"
#include "platform/layout.h"
#include "show/format.h"

constexpr int32_t EFFECT_IDLE = 0xFFFF;

enum SlidePhase : int16_t {
    PHASE_SETUP = 0,
    PHASE_APPEAR = 1,
    PHASE_WAIT = 2,
    PHASE_DISAPPEAR = 3,
};

// The state of the slide being shown: one record per show, zero-filled
// whenever a slide starts. Picture slides use the upper fields, text slides
// the ones marked "text".
struct STATUS {
    HDC dc;                      // window DC of the current tick
    HWND window;
    HGLOBAL picture;             // the slide's private packed DIB
    int32_t x, y;                // screen position, refreshed every tick
    int32_t effectIn;
    int32_t effectOut;
    int32_t activeEffect;        // EFFECT_IDLE, or effectIn while a cycle runs
    int32_t speed;
    int32_t holdTime;
    int16_t phase;
    int32_t holdLeft;            // seconds of the wait still to run
    int32_t width, height;
    int32_t colourBits;
    uint8_t palette[256 * 3];    // red, green, blue triples
    HBITMAP bitmap;              // the picture made for the display by setup
    // The picture converted for the display once per block: every cycle's
    // setup takes `bitmap` from it. DestroyStatus deletes it.
    HBITMAP displayPicture;
    void* workA;                 // effect tables, ordinary heap
    void* workB;
    HBRUSH backgroundBrush;      // not owned
    HFONT font;                  // text
    HGLOBAL text;                // text: the prepared copy
    int32_t margin, drawn, cleared, scrollPos, alignment;  // text
    RECT textRect, boxRect;      // text
    // Timed slides: the appear and the disappear (a scrolling text's pass)
    // each last transitionMs; 0 for the untimed effects. The clock of the
    // tick, when the running phase began, the calls of its operation it
    // takes untimed and those made so far.
    int32_t transitionMs;
    DWORD tickTime;
    DWORD phaseStart;
    uint32_t callsPlanned, callsMade;
    // This call of an effect that overdraws itself draws nothing: a later
    // call of the same tick draws over all of it.
    int32_t quietCall;
    // The area the running timed phase composes in memory (effects/canvas.h).
    struct TIMEDCANVAS* canvas;
    // What the families keep between calls, the screen's (effects/memory.h);
    // none: the process's.
    struct EFFECTMEMORY* families;
    // What the slide's posted steps carry (their lParam), so that a step of
    // a slide that has ended is told from one of the slide that follows.
    int32_t stepMark;
    // The frames of a crossfade (effects/crossfade.cpp); EndStatusCycle
    // frees them.
    struct CROSSFADE* fade;
    // A picture that moves (imaging/motion.h; none: it stands still), the
    // sequencer's: `picture` is then its first frame, of the screen's size.
    // `before`: the picture before it, still moving on the screen while a
    // crossfade brings this one over it. `frame`: what the wait draws in
    // (effects/moving.h), freed with the cycle.
    struct MOTION* motion;
    struct MOTION* before;
    struct MOVINGFRAME* frame;
};
static_assert(sizeof(STATUS) == SizeFor(960, 1032), "STATUS changed its layout");

constexpr int16_t EFFECT_DONE = 1;
constexpr int16_t EFFECT_ABORT = 2;

using EFFECTOPERATION = int16_t (*)(STATUS* status);

// How a timed slide composes the many calls of one tick in memory.
enum EffectPacing : int16_t {
    PACE_CALLS = 0,      // the calls draw as they are
    PACE_BANDS_ACROSS,   // its copies move lines across: followed by a map (effects/bands.h)
    PACE_BANDS_DOWN,     // ... lines up and down
    PACE_OVERDRAW,       // each call draws over everything before it: only the tick's last draws
    PACE_PIXELS,         // pixel by pixel: written straight into memory
    PACE_DIRECT,         // drawn straight on the screen: a single call, or an effect that paces itself by the clock
};

struct EFFECT {
    EFFECTOPERATION setup, appear, wait, disappear, close;
    const char* name;    // as EFFECT_NAMES has it
    int16_t randomIn;    // "Random Effect" may pick it to make a picture appear
    int16_t randomOut;   // ... or to make a picture leave
    // The calls the appear (or disappear) takes untimed, for the slide's
    // picture, and how a timed slide composes them.
    uint32_t (*calls)(const STATUS* status, bool appear);
    int16_t appearPacing, disappearPacing;
};

extern const EFFECT effect[EFFECT_COUNT];
