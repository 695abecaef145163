// "Wipe in from Right": the picture slides in from the right edge of its
// area, left column first, and leaves towards the left; six lines a tick.
#include "effects/effect.h"
#include "effects/families.h"
#include "effects/memory.h"
#include "effects/steps.h"

namespace {


}  // namespace

int16_t SetupWright(STATUS* status)
{
    LINESTATE& wright = FamilyMemory(status)->wright;
    return LineSetup(status, &wright);
}

int16_t AppearWright(STATUS* status)
{
    LINESTATE& wright = FamilyMemory(status)->wright;
    PictureFrame frame(status);
    PictureSource source(status);
    if (!source)
        return EFFECT_ABORT;
    const int W = static_cast<int>(wright.W), H = static_cast<int>(wright.H);
    RunSteps(&wright.n, wright.W, 6, [&](int n) {
        // Moves the n rightmost columns one to the left and puts source column n at x = W - 1.
        // With n = 0 source column 0 comes in, so the picture's left column enters first.
        CopyOnScreen(status, W - n, 0, n, H, W - n - 1, 0);
        source.Put(n, 0, 1, H, W - 1, 0);
    });
    // When n reaches W - 1 a full Put redraws the picture in place, so nothing left by the
    // one-column steps remains.
    if (wright.n >= wright.W - 1) {
        source.Put(0, 0, W, H, 0, 0);
        return EFFECT_DONE;
    }
    return 0;
}

int16_t WaitWright(STATUS* status)
{
    LINESTATE& wright = FamilyMemory(status)->wright;
    return LineWait(status, &wright);
}

int16_t DisappearWright(STATUS* status)
{
    LINESTATE& wright = FamilyMemory(status)->wright;
    EFFECTSIZE size;
    if (!PictureSize(status, &size))
        return EFFECT_ABORT;
    // The size is read again here and stored in the shared state, which both the step limit and
    // the end test below read.
    wright.W = size.W;
    wright.H = size.H;
    PictureFrame frame(status);
    BackgroundFill fill(status);
    const int W = static_cast<int>(wright.W), H = static_cast<int>(wright.H);
    RunSteps(&wright.n, wright.W, 6, [&](int n) {
        // Shifts columns 1 to W - n one to the left and fills from x = W - n with background, so
        // the picture leaves at the left edge while the right side empties.
        CopyOnScreen(status, 1, 0, W - n, H, 0, 0);
        fill.Fill(W - n, 0, W - n + 2, H + 1);
    });
    if (wright.n >= wright.W - 1) {
        // The last shift leaves its column at x = 0; this fill clears it once the counter is done.
        fill.Fill(0, 0, 2, H + 1);
        return EFFECT_DONE;
    }
    return 0;
}

int16_t CloseWright(STATUS* status)
{
    LINESTATE& wright = FamilyMemory(status)->wright;
    return LineClose(status, &wright);
}

// Six lines a call until n reaches W - 1.
uint32_t CallsWright(const STATUS* status, bool)
{
    // With W of 0 or 1 there is nothing to step, and the guard stops W - 1 from wrapping to a huge
    // count.
    const uint64_t W = SlideWidth(status);
    return CallsFor(W > 1 ? W - 1 : 0, 6);
}
