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

// Starts composing the running phase of the slide, paced as its effect
// asks (effect.h). False when the calls draw on the screen instead.
bool BeginCanvas(STATUS* status, int16_t pacing);
// Frees what BeginCanvas made; nothing when there is none.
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
