// "Sandstorm": the picture appears, and leaves, pixel by pixel in random
// order, 1024 pixels a tick. A timed slide on a full-colour display does
// the same by the clock: each pixel has a random moment of its own (one of
// 256), and each tick writes, in memory order, the pixels whose moment the
// time has reached, so that a tick costs a pass over the picture whatever
// the cache holds, not a random walk through tables the size of the screen.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>

#include "effects/canvas.h"
#include "effects/effect.h"
#include "effects/families.h"
#include "effects/memory.h"
#include "effects/steps.h"
#include "imaging/display.h"
#include "imaging/reveal.h"
#include "platform/memory.h"

namespace {

constexpr int PIXELS_PER_CALL = 1024;

constexpr TABLESHAPE PIXELS = {1, false};

// Spreads the choice over tables larger than one random value covers.
uint32_t RandomPixel(const TABLESTATE& sand)
{
    const uint32_t low = static_cast<uint32_t>(std::rand() % 32767);
    const uint32_t high = static_cast<uint32_t>(std::rand() % 32767);
    return sand.N ? (low | (high << 15)) % sand.N : 0;
}

// A timed slide's moments: the levels written so far, then one byte a
// pixel, rows top-down (workB).
struct SANDMOMENTS {
    uint32_t width, height;
    uint32_t written;      // moments below this are written
    uint8_t moments[1];
};

bool Timed(const STATUS* status) { return status->transitionMs > 0 && devicebits > 8; }

SANDMOMENTS* MakeMoments(STATUS* status)
{
    FreeTable(&status->workB);
    const uint64_t pixels = SlideWidth(status) * SlideHeight(status);
    if (pixels == 0)
        return nullptr;
    auto* moments = static_cast<SANDMOMENTS*>(HeapAllocZeroed(sizeof(SANDMOMENTS) + static_cast<size_t>(pixels)));
    if (moments == nullptr)
        return nullptr;
    moments->width = static_cast<uint32_t>(SlideWidth(status));
    moments->height = static_cast<uint32_t>(SlideHeight(status));
    // A generator of its own, seeded from the show's: fast and even.
    uint32_t state = static_cast<uint32_t>(std::rand()) * 2654435761u | 1u;
    for (uint64_t i = 0; i < pixels; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        moments->moments[i] = static_cast<uint8_t>(state >> 24);
    }
    status->workB = moments;
    return moments;
}

// One tick of a timed slide: the pixels whose moments the time has reached
// since the last tick, from the picture (appearing) or of `colour`
// (leaving). Done when every pixel is written.
int16_t TimedTick(STATUS* status, bool appear, uint32_t colour)
{
    auto* moments = static_cast<SANDMOMENTS*>(status->workB);
    CANVASPIXELS px{};
    if (moments == nullptr || !GetCanvasPixels(status, &px))
        return EFFECT_DONE;
    const uint64_t elapsed = static_cast<DWORD>(status->tickTime - status->phaseStart);
    const uint64_t duration = static_cast<uint64_t>(status->transitionMs);
    const uint32_t level = elapsed >= duration ? 256 : static_cast<uint32_t>(elapsed * 256 / duration);
    const uint32_t from = moments->written, span = level - from;
    if (level > from) {
        // The rows and columns of the picture inside the canvas.
        const int x0 = std::max(0, -px.frameX), x1 = std::min<int>(static_cast<int>(moments->width), px.canvasWidth - px.frameX);
        const int y0 = std::max(0, -px.frameY), y1 = std::min<int>(static_cast<int>(moments->height), px.canvasHeight - px.frameY);
        for (int y = y0; y < y1 && x0 < x1; ++y) {
            const uint8_t* m = moments->moments + static_cast<size_t>(y) * moments->width;
            uint32_t* to = px.canvas + static_cast<size_t>(y + px.frameY) * static_cast<size_t>(px.canvasWidth) + px.frameX;
            const uint32_t* picture = px.picture + static_cast<size_t>(y) * static_cast<size_t>(px.pictureWidth);
            RevealPixels(m + x0, from, span, appear ? picture + x0 : nullptr, colour, to + x0,
                         static_cast<size_t>(x1 - x0));
        }
        moments->written = level;
    }
    return level >= 256 ? EFFECT_DONE : 0;
}

uint32_t CanvasColour(COLORREF colour)
{
    return (static_cast<uint32_t>(GetRValue(colour)) << 16) | (static_cast<uint32_t>(GetGValue(colour)) << 8) |
           GetBValue(colour);
}

}  // namespace

int16_t SetupSandblast(STATUS* status)
{
    TABLESTATE& sand = FamilyMemory(status)->sand;
    if (!Timed(status))
        return TableSetup(status, &sand, PIXELS);
    // The moments are made now, before the picture begins to come.
    EFFECTSIZE size;
    if (const int16_t failed = PictureSetup(status, &size))
        return failed;
    return MakeMoments(status) ? EFFECT_DONE : EFFECT_ABORT;
}

int16_t AppearSandblast(STATUS* status)
{
    if (Timed(status) && CanvasTakesPixels(status))
        return TimedTick(status, true, 0);
    TABLESTATE& sand = FamilyMemory(status)->sand;
    // A table that went with an ended slide has nothing left to show.
    if (status->workA == nullptr) {
        sand.N = 0;
        return EFFECT_DONE;
    }
    auto* table = static_cast<int32_t*>(status->workA);
    if (CanvasTakesPixels(status)) {
        // A timed tick makes hundreds of these calls: straight into memory.
        for (int k = 0; k < PIXELS_PER_CALL && sand.N > 0; ++k) {
            const uint32_t i = RandomPixel(sand);
            CanvasPutPixel(status, table[2 * i], table[2 * i + 1], table[2 * i], table[2 * i + 1]);
            RemovePair(table, &sand.N, i);
        }
    } else {
        PictureFrame frame(status);
        PictureSource source(status);
        if (!source)
            return EFFECT_ABORT;
        for (int k = 0; k < PIXELS_PER_CALL && sand.N > 0; ++k) {
            const uint32_t i = RandomPixel(sand);
            source.Put(table[2 * i], table[2 * i + 1], 1, 1, table[2 * i], table[2 * i + 1]);
            RemovePair(table, &sand.N, i);
        }
    }
    if (sand.N == 0) {
        FreeTable(&status->workA);
        return EFFECT_DONE;
    }
    return 0;
}

int16_t WaitSandblast(STATUS* status)
{
    const int16_t result = StandardWait(status);
    // A timed leave of this family takes the appear's moments again, from
    // the start.
    if ((result & EFFECT_DONE) && Timed(status) && status->workB)
        static_cast<SANDMOMENTS*>(status->workB)->written = 0;
    return result;
}

int16_t DisappearSandblast(STATUS* status)
{
    TABLESTATE& sand = FamilyMemory(status)->sand;
    LOGBRUSH brush{};
    GetObjectA(status->backgroundBrush, sizeof brush, &brush);
    if (Timed(status) && CanvasTakesPixels(status)) {
        // The appear's moments when this family brought the picture in;
        // else moments of its own, made at the phase's first call.
        const bool own = status->effectIn == EFFECT_SANDBLAST && status->workB != nullptr;
        if (!own && status->callsMade == 0 && MakeMoments(status) == nullptr)
            return EFFECT_ABORT;
        return TimedTick(status, false, CanvasColour(brush.lbColor));
    }
    if (const int16_t failed = TableForLeaving(status, &sand, PIXELS, true))
        return failed;
    // Into memory on a timed tick, which needs no frame on the screen.
    std::optional<PictureFrame> frame;
    if (!CanvasTakesPixels(status))
        frame.emplace(status);
    auto* table = static_cast<int32_t*>(status->workA);
    for (int k = 0; k < PIXELS_PER_CALL && sand.N > 0; ++k) {
        const uint32_t i = RandomPixel(sand);
        PutPixel(status, table[2 * i], table[2 * i + 1], brush.lbColor);
        RemovePair(table, &sand.N, i);
    }
    // The table stays until close.
    return sand.N == 0 ? EFFECT_DONE : 0;
}

int16_t CloseSandblast(STATUS* status)
{
    DeleteBitmap(status);
    FreeTable(&status->workA);
    FreeTable(&status->workB);
    return EFFECT_DONE;
}

uint32_t CallsSandblast(const STATUS* status, bool)
{
    // A timed slide is paced by the clock: one call a tick.
    if (Timed(status))
        return 1;
    return CallsFor(SlideWidth(status) * SlideHeight(status), PIXELS_PER_CALL);
}
