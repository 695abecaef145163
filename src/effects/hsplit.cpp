// "Horizontal Split": the top half slides in from the right while the bottom
// half slides in from the left; on leaving the top half goes left and the
// bottom half right. Six lines a tick.
#include "effects/effect.h"
#include "effects/families.h"
#include "effects/memory.h"
#include "effects/steps.h"

namespace {


}  // namespace

int16_t SetupHsplit(STATUS* status)
{
    LINESTATE& hsplit = FamilyMemory(status)->hsplit;
    return LineSetup(status, &hsplit);
}

int16_t AppearHsplit(STATUS* status)
{
    LINESTATE& hsplit = FamilyMemory(status)->hsplit;
    PictureFrame frame(status);
    PictureSource source(status);
    if (!source)
        return EFFECT_ABORT;
    // H2 splits the rows; for an odd height the last row is in neither half and comes only with
    // the final whole put (H = 5: rows 0-1 and 2-3, row 4 at the end).
    const int W = static_cast<int>(hsplit.W), H = static_cast<int>(hsplit.H), H2 = H / 2;
    RunSteps(&hsplit.n, hsplit.W, 6, [&](int n) {
        // Top half: the columns shown so far move one left, then picture column n enters at the
        // right edge.
        CopyOnScreen(status, W - n, 0, n, H2, W - n - 1, 0);
        source.Put(n, 0, 1, H2, W - 1, 0);
        // Bottom half: the columns shown so far move one right, then picture column W - n - 1
        // enters at the left edge.
        CopyOnScreen(status, 0, H2, n, H2, 1, H2);
        source.Put(W - n - 1, H2, 1, H2, 0, H2);
    });
    // Done once n reaches W - 1, which is the step count CallsHsplit gives.
    if (hsplit.n >= hsplit.W - 1) {
        source.Put(0, 0, W, H, 0, 0);
        return EFFECT_DONE;
    }
    return 0;
}

int16_t WaitHsplit(STATUS* status)
{
    LINESTATE& hsplit = FamilyMemory(status)->hsplit;
    return LineWait(status, &hsplit);
}

int16_t DisappearHsplit(STATUS* status)
{
    LINESTATE& hsplit = FamilyMemory(status)->hsplit;
    EFFECTSIZE size;
    if (!PictureSize(status, &size))
        return EFFECT_ABORT;
    hsplit.W = size.W;
    hsplit.H = size.H;
    PictureFrame frame(status);
    BackgroundFill fill(status);
    const int W = static_cast<int>(hsplit.W), H = static_cast<int>(hsplit.H), H2 = H / 2;
    RunSteps(&hsplit.n, hsplit.W, 6, [&](int n) {
        // Top half moves one column left; the fill clears the two columns from W - n, rows 0 to
        // H2.
        CopyOnScreen(status, 1, 0, W - n - 1, H2, 0, 0);
        fill.Fill(W - n, 0, W - n + 2, H2 + 1);
        // Bottom half moves one column right; the fill clears columns n - 1 to n + 1.
        CopyOnScreen(status, n, H2, W - n - 1, H2, n + 1, H2);
        fill.Fill(n - 1, H2, n + 2, H + 1);
    });
    if (hsplit.n >= hsplit.W - 1) {
        fill.Fill(0, 0, 2, H2 + 1);
        fill.Fill(W, H2, W + 2, H + 1);
        return EFFECT_DONE;
    }
    return 0;
}

int16_t CloseHsplit(STATUS* status)
{
    LINESTATE& hsplit = FamilyMemory(status)->hsplit;
    return LineClose(status, &hsplit);
}

uint32_t CallsHsplit(const STATUS* status, bool)
{
    const uint64_t W = SlideWidth(status);
    return CallsFor(W > 1 ? W - 1 : 0, 6);
}
