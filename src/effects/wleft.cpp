// "Wipe in from Left": the mirror of the wipe from the right; the picture
// slides in from the left edge, right column first, and leaves to the right.
#include "effects/effect.h"
#include "effects/families.h"
#include "effects/memory.h"
#include "effects/steps.h"

namespace {


}  // namespace

// Every Wleft function works on the same LINESTATE in the family memory, so the counter n that
// Appear or Disappear advances carries over from call to call. Setup is left to LineSetup.
int16_t SetupWleft(STATUS* status)
{
    LINESTATE& wleft = FamilyMemory(status)->wleft;
    return LineSetup(status, &wleft);
}

int16_t AppearWleft(STATUS* status)
{
    LINESTATE& wleft = FamilyMemory(status)->wleft;
    PictureFrame frame(status);
    PictureSource source(status);
    if (!source)
        return EFFECT_ABORT;
    const int W = static_cast<int>(wleft.W), H = static_cast<int>(wleft.H);
    RunSteps(&wleft.n, wleft.W, 6, [&](int n) {
        // Moves the n columns already shown one to the right, then puts source column W - n - 1 at
        // the left edge. With n = 0 source column W - 1 comes in; with n = W - 1 source column 0
        // comes in.
        CopyOnScreen(status, 0, 0, n, H, 1, 0);
        source.Put(W - n - 1, 0, 1, H, 0, 0);
    });
    // Once n reaches W - 1 the whole picture is put in place again, so the final screen does not
    // depend on the single-column steps.
    if (wleft.n >= wleft.W - 1) {
        source.Put(0, 0, W, H, 0, 0);
        return EFFECT_DONE;
    }
    return 0;
}

int16_t WaitWleft(STATUS* status)
{
    LINESTATE& wleft = FamilyMemory(status)->wleft;
    return LineWait(status, &wleft);
}

int16_t DisappearWleft(STATUS* status)
{
    LINESTATE& wleft = FamilyMemory(status)->wleft;
    EFFECTSIZE size;
    if (!PictureSize(status, &size))
        return EFFECT_ABORT;
    wleft.W = size.W;
    wleft.H = size.H;
    PictureFrame frame(status);
    BackgroundFill fill(status);
    const int W = static_cast<int>(wleft.W), H = static_cast<int>(wleft.H);
    RunSteps(&wleft.n, wleft.W, 6, [&](int n) {
        // Shifts the strip from column n to the right edge one column right and fills the vacated
        // columns with background. At n = W - 1 the last column, one pixel wide, is copied to x =
        // W.
        CopyOnScreen(status, n, 0, W - n, H, n + 1, 0);
        fill.Fill(n - 1, 0, n + 2, H + 1);
    });
    if (wleft.n >= wleft.W - 1) {
        // Clears the column at x = W that the last shift pushed past the area.
        fill.Fill(W, 0, W + 2, H + 1);
        return EFFECT_DONE;
    }
    return 0;
}

int16_t CloseWleft(STATUS* status)
{
    LINESTATE& wleft = FamilyMemory(status)->wleft;
    return LineClose(status, &wleft);
}

uint32_t CallsWleft(const STATUS* status, bool)
{
    const uint64_t W = SlideWidth(status);
    // The guard keeps a width of 0 from wrapping the unsigned W - 1; W = 1 also gives 0 lines.
    return CallsFor(W > 1 ? W - 1 : 0, 6);
}
