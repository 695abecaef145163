#include "player/slide.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "effects/canvas.h"
#include "effects/effect.h"
#include "effects/families.h"
#include "effects/moving.h"
#include "effects/picture.h"
#include "imaging/dib.h"
#include "imaging/motion.h"
#include "imaging/palette_gdi.h"
#include "platform/memory.h"
#include "player/messages.h"
#include "player/placement.h"

namespace {

// An effect operation with the slide palette realised around it.
int16_t Run(EFFECTOPERATION operation, STATUS* status)
{
    PaletteRealization palette(status->dc, status->palette, PaletteColours(status->colourBits));
    return operation(status);
}

void PostSlideDone(HWND window, const STATUS* status)
{
    PostMessageA(window, WM_TIMER, STEP_SLIDEDONE, static_cast<LPARAM>(status->stepMark));
}

// How a timed phase composes its calls: "Random Effect" as the effect it
// picked.
int16_t PacingOf(const STATUS* status, bool appear)
{
    const int number = appear ? status->effectIn : status->effectOut;
    const EFFECT& paced = effect[number == EFFECT_RANDOM ? GetRandomPick(status) : number];
    return appear ? paced.appearPacing : paced.disappearPacing;
}

// One tick of a timed appear or disappear: as many calls of the effect's
// operation as the time since the phase began calls for, spread evenly over
// transitionMs by the calls the phase takes untimed, composed in memory;
// when the time is up, the calls that are left.
int16_t TimedCalls(STATUS* status, bool appear)
{
    const EFFECT& running = effect[appear ? status->effectIn : status->effectOut];
    const int16_t pacing = PacingOf(status, appear);
    if (status->callsPlanned == 0) {
        status->phaseStart = status->tickTime;
        status->callsPlanned = std::max<uint32_t>(1, running.calls(status, appear));
        status->callsMade = 0;
        // What the phase composes in was made before it; made now when
        // nothing was. An effect that draws straight on the screen has none.
        if (pacing != PACE_DIRECT && !CanvasPrepared(status, pacing))
            BeginCanvas(status, pacing);
    }
    const uint64_t planned = status->callsPlanned, made = status->callsMade;
    const uint64_t elapsed = static_cast<DWORD>(status->tickTime - status->phaseStart);
    const uint64_t duration = static_cast<uint64_t>(status->transitionMs);
    const bool timeUp = elapsed >= duration;
    // Call k of the phase's calls comes when (k - 1) / planned of the time
    // has gone: a tick that comes sooner makes none, so frequent ticks do
    // not hurry the effect. One call a tick when the phase takes more calls
    // than it said.
    uint64_t target = timeUp ? UINT64_MAX : made >= planned ? made + 1 : planned * elapsed / duration + 1;
    if (target <= made)
        return 0;
    // What one tick makes at most, even when the time is up: the rest goes
    // on at the next.
    const uint64_t most = planned * 4 + 64;
    const EFFECTOPERATION operation = appear ? running.appear : running.disappear;
    int16_t result = 0;
    {
        CanvasTick tick(status);
        PaletteRealization palette(status->dc, status->palette, PaletteColours(status->colourBits));
        bool quietDone = false;
        for (uint64_t n = 0;; ++n) {
            const bool final = !timeUp && status->callsMade + 1 >= target;
            status->quietCall = pacing == PACE_OVERDRAW && !final ? 1 : 0;
            result = operation(status);
            ++status->callsMade;
            if (result & (EFFECT_DONE | EFFECT_ABORT)) {
                quietDone = status->quietCall && (result & EFFECT_DONE);
                break;
            }
            if (final || n + 1 >= most)
                break;
        }
        status->quietCall = 0;
        // A quiet call that completed would have drawn the whole picture.
        if (quietDone)
            PutAll(status, EFFECTSIZE{static_cast<uint32_t>(status->width), static_cast<uint32_t>(status->height)});
    }
    if (result & (EFFECT_DONE | EFFECT_ABORT)) {
        EndCanvasPhase(status);
        status->callsPlanned = 0;
    }
    return result;
}

}  // namespace

int PaletteColours(int bits) { return bits >= 1 && bits <= 8 ? 1 << bits : 1 << 24; }

int16_t InitImageStatus(STATUS* status, HGLOBAL picture, int effectIn, int effectOut, long speed, long holdTime,
                        HBRUSH brush)
{
    std::memset(status, 0, sizeof *status);
    status->picture = picture;
    status->effectIn = effectIn;
    status->effectOut = effectOut;
    status->speed = static_cast<int32_t>(speed);
    status->holdTime = static_cast<int32_t>(holdTime);
    status->backgroundBrush = brush;
    status->activeEffect = EFFECT_IDLE;
    int width = 0, height = 0, bits = 0;
    if (!GetBitmapDimensions(picture, &width, &height, &bits, status->palette))
        return 0;
    status->width = width;
    status->height = height;
    status->colourBits = bits;
    return 1;
}

void ChangePhase(STATUS* status)
{
    switch (status->phase) {
    case PHASE_SETUP: status->phase = PHASE_APPEAR; break;
    case PHASE_APPEAR:
        status->phase = PHASE_WAIT;
        status->holdLeft = status->holdTime;
        break;
    case PHASE_WAIT: status->phase = PHASE_DISAPPEAR; break;
    default: status->phase = PHASE_SETUP; break;
    }
}

int16_t GetImage(HWND, const STATUS* status) { return status->picture ? 1 : 0; }

void HandleOnceCell(HWND window, HDC dc, STATUS* status)
{
    // Effect numbers come from the show file: one outside the table, in or
    // out, stops the tick before anything reaches the table.
    if (!IsEffectNumber(status->effectIn) || !IsEffectNumber(status->effectOut))
        return;
    if (status->activeEffect == EFFECT_IDLE) {
        if (GetImage(window, status)) {
            status->activeEffect = status->effectIn;
            status->dc = dc;
            status->window = window;
            // A picture that moves starts its path again with each cycle.
            if (status->motion)
                status->motion->started = 0;
            if (Run(effect[status->effectIn].setup, status) & EFFECT_ABORT) {
                status->activeEffect = EFFECT_IDLE;
                PostSlideDone(window, status);
            } else {
                // While nothing moves yet, what the appear composes in and
                // what a moving picture's wait draws in.
                if (status->transitionMs > 0)
                    PrepareCanvas(status, PacingOf(status, true));
                PrepareMovingFrame(status);
            }
        }
        ChangePhase(status);
        return;
    }
    status->dc = dc;
    status->window = window;
    int16_t result = 0;
    const bool timed = status->transitionMs > 0;
    switch (status->phase) {
    case PHASE_APPEAR:
        result = timed ? TimedCalls(status, true) : Run(effect[status->effectIn].appear, status);
        break;
    case PHASE_WAIT:
        result = Run(effect[status->effectIn].wait, status);
        MovingWaitTick(status);
        // The wait is over, and nothing has moved yet: what the disappear
        // composes in.
        if ((result & EFFECT_DONE) && timed)
            PrepareCanvas(status, PacingOf(status, false));
        break;
    case PHASE_DISAPPEAR:
        result = timed ? TimedCalls(status, false) : Run(effect[status->effectOut].disappear, status);
        if (result & EFFECT_DONE)
            Run(effect[status->effectOut].close, status);
        break;
    default: break;
    }
    if (result & EFFECT_DONE)
        ChangePhase(status);
    if ((result & EFFECT_ABORT) || status->phase == PHASE_SETUP) {
        status->activeEffect = EFFECT_IDLE;
        PostSlideDone(window, status);
    }
}

int16_t EndStatusCycle(STATUS* status)
{
    EndCanvas(status);
    EndCrossfade(status);
    EndMovingFrame(status);
    status->callsPlanned = 0;
    if (status->bitmap && status->bitmap != status->displayPicture)
        DeleteObject(status->bitmap);
    status->bitmap = nullptr;
    HeapRelease(status->workA);
    status->workA = nullptr;
    HeapRelease(status->workB);
    status->workB = nullptr;
    if (status->text) {
        MovableFree(status->text);
        status->text = nullptr;
    }
    return 1;
}

int16_t DestroyStatus(STATUS* status)
{
    EndStatusCycle(status);
    if (status->displayPicture) {
        DeleteObject(status->displayPicture);
        status->displayPicture = nullptr;
    }
    return 1;
}

int GetImageOrigin(int* x, int* y, const BLOCK* block, int32_t screenWidth, int32_t screenHeight)
{
    *x = *y = 0;
    int w = 0, h = 0;
    if (block->tag != TAG_IMAG || !GetBitmapDimensions(block->payload, &w, &h, nullptr, nullptr))
        return 0;
    const SCRIMAG& imag = block->imag;
    int64_t px, py;
    PlaceOnScreen(imag.position, imag.x, imag.y, w, h, 0, screenWidth, screenHeight, &px, &py);
    // No negative position; no clamp at the right or bottom edge.
    *x = ScreenCoordinate(std::max<int64_t>(px, 0));
    *y = ScreenCoordinate(std::max<int64_t>(py, 0));
    return 1;
}
