// A timed slide composes each tick of its appear and disappear in memory:
// the area around the picture is copied from the screen when the phase
// begins, the tick's many calls draw into it (or into a map of where its
// pixels come from, or straight into its pixels), and the area goes to the
// screen once at the end of the tick. On palette displays, or without the
// memory, the calls draw on the screen as they are.
#pragma once

#include <cstdint>

#include "effects/effect.h"

class BANDS;

// Makes what the coming phase of the slide composes in, paced as its
// effect asks (effect.h): the area copied from the screen, a map of it or
// the picture's pixels. The player does this before the phase moves
// anything (in the slide's setup for its appear, when its wait is over for
// its disappear), so that no tick of the phase pays for it. The surfaces of
// the phase before, which hold the screen as it is, serve again. False when
// the calls draw on the screen instead.
bool PrepareCanvas(STATUS* status, int16_t pacing);
// True when the canvas is prepared for a phase of `pacing`.
bool CanvasPrepared(const STATUS* status, int16_t pacing);
// Prepares the canvas when the phase begins, for a phase nothing prepared.
bool BeginCanvas(STATUS* status, int16_t pacing);
// The phase is over: what only it used (its map) goes; the surfaces stay
// for the cycle's next phase.
void EndCanvasPhase(STATUS* status);
// Frees what PrepareCanvas made; nothing when there is none.
void EndCanvas(STATUS* status);

// Around the calls of one tick: the status's DC and position point into
// the canvas while it lives; at its end what the tick drew goes to the
// screen in one copy.
class CanvasTick {
public:
    explicit CanvasTick(STATUS* status);
    ~CanvasTick();
    CanvasTick(const CanvasTick&) = delete;
    CanvasTick& operator=(const CanvasTick&) = delete;

private:
    STATUS* status_;
    HDC screen_ = nullptr;
    int32_t x_ = 0, y_ = 0;
};

// The map a line effect's steps go to while its phase is composed; none
// otherwise.
BANDS* CanvasBands(const STATUS* status);
// Pixel by pixel: put (x, y, 1 x 1) -> (toX, toY) from the picture, and a
// pixel of `colour`, written straight into the canvas (picture
// coordinates). False when there is no canvas for it: the caller draws.
bool CanvasPutPixel(const STATUS* status, int x, int y, int toX, int toY);
bool CanvasSetPixel(const STATUS* status, int x, int y, COLORREF colour);
// True when the two above write into memory: a caller of thousands of them
// then needs no device context of its own.
bool CanvasTakesPixels(const STATUS* status);

// The pixels of a tick that writes them (CanvasTakesPixels): the canvas's
// rows and the picture's, both 32-bit and top-down, and where picture
// (0, 0) falls in the canvas.
struct CANVASPIXELS {
    uint32_t* canvas;
    int canvasWidth, canvasHeight;
    const uint32_t* picture;
    int pictureWidth, pictureHeight;
    int frameX, frameY;
};
bool GetCanvasPixels(const STATUS* status, CANVASPIXELS* pixels);
