// "Crossfade": over the transition's time the whole screen blends from what
// it shows to the slide's frame (the picture where it is placed, the show's
// background around it), linear in time, ending on the frame exactly; its
// leave blends the screen to the background. What it blends is made before
// its phase moves anything: the frames of the appear in its setup, those of
// the leave while the picture waits. Untimed, or on a palette display where
// colours cannot be mixed, it dissolves as "Sandstorm" does, the screen
// around the picture taking the background at once.
#include <algorithm>
#include <new>
#include <optional>

#include "effects/effect.h"
#include "effects/families.h"
#include "effects/memory.h"
#include "effects/moving.h"
#include "effects/picture.h"
#include "effects/surface.h"
#include "imaging/blend.h"
#include "imaging/display.h"
#include "imaging/motion.h"
#include "platform/gdi_guards.h"
#include "platform/memory.h"

// The frames of a timed crossfade on a full-colour display.
struct CROSSFADE {
    RECT area{};                  // the screen, as the DC shows it
    RECT changing{};              // where `from` and `to` differ, in the area
    std::optional<SURFACE> from, to, out;
    bool leaving = false;         // the frames are the leave's
};

namespace {

// Whether the slide blends: timed, on a display with colours to mix.
bool Blends(const STATUS* status) { return status->transitionMs > 0 && devicebits > 8; }

// The bounds of the pixels that differ between the two frames; empty when
// none do.
RECT Changing(const SURFACE& a, const SURFACE& b)
{
    RECT r{a.width, a.height, 0, 0};
    for (int y = 0; y < a.height; ++y) {
        const uint32_t* p = a.bits + static_cast<size_t>(y) * static_cast<size_t>(a.width);
        const uint32_t* q = b.bits + static_cast<size_t>(y) * static_cast<size_t>(a.width);
        int first = 0;
        while (first < a.width && ((p[first] ^ q[first]) & 0x00FFFFFF) == 0)
            ++first;
        if (first == a.width)
            continue;
        int last = a.width - 1;
        while (((p[last] ^ q[last]) & 0x00FFFFFF) == 0)
            --last;
        r.left = std::min<LONG>(r.left, first);
        r.right = std::max<LONG>(r.right, last + 1);
        r.top = std::min<LONG>(r.top, y);
        r.bottom = y + 1;
    }
    if (r.right <= r.left)
        r = RECT{0, 0, 0, 0};
    return r;
}

// Makes the frames: `from` what the screen shows now, `to` the background
// with the slide's picture on it (or without it, leaving). False without
// the memory, or when the DC shows nothing.
bool MakeFrames(STATUS* status, bool leaving)
{
    EndCrossfade(status);
    RECT area{};
    if (GetClipBox(status->dc, &area) == ERROR || IsRectEmpty(&area))
        return false;
    void* memory = HeapAllocZeroed(sizeof(CROSSFADE));
    if (memory == nullptr)
        return false;
    auto* fade = new (memory) CROSSFADE();
    status->fade = fade;
    fade->area = area;
    fade->leaving = leaving;
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (!fade->from.emplace(status->dc, w, h).Made() || !fade->to.emplace(status->dc, w, h).Made() ||
        !fade->out.emplace(status->dc, w, h).Made()) {
        EndCrossfade(status);
        return false;
    }
    BitBlt(fade->from->dc.get(), 0, 0, w, h, status->dc, area.left, area.top, SRCCOPY);
    const RECT all{0, 0, w, h};
    FillRect(fade->to->dc.get(), &all, status->backgroundBrush);
    if (!leaving) {
        MemoryDcGuard picture(status->dc);
        SelectGuard selected(picture.get(), status->bitmap);
        if (!selected) {
            EndCrossfade(status);
            return false;
        }
        BitBlt(fade->to->dc.get(), status->x - area.left, status->y - area.top, status->width, status->height,
               picture.get(), 0, 0, SRCCOPY);
    }
    // The blend's own frame starts as the screen: its pages are touched
    // now, not on the first tick that blends.
    BitBlt(fade->out->dc.get(), 0, 0, w, h, fade->from->dc.get(), 0, 0, SRCCOPY);
    GdiFlush();
    fade->changing = Changing(*fade->from, *fade->to);
    return true;
}

// One tick of a blend: the weight the time since the phase began calls for,
// the changing rows blended and put on the screen. Done when the time is up,
// the screen then showing `to` exactly.
int16_t BlendTick(STATUS* status)
{
    CROSSFADE* fade = status->fade;
    // Pictures that move are blended as they are now: the one coming and
    // the one it comes over, or the one leaving.
    const auto now = [status](MOTION* motion, SURFACE& into) {
        DrawMotionOn(*motion, MotionElapsed(motion, status->tickTime), into);
        return true;
    };
    bool moving = false;
    if (!fade->leaving && status->before)
        moving = now(status->before, *fade->from);
    if (!fade->leaving && status->motion)
        moving = now(status->motion, *fade->to);
    if (fade->leaving && status->motion)
        moving = now(status->motion, *fade->from);
    if (moving)
        fade->changing = RECT{0, 0, fade->from->width, fade->from->height};
    const uint64_t elapsed = static_cast<DWORD>(status->tickTime - status->phaseStart);
    const uint64_t duration = static_cast<uint64_t>(status->transitionMs);
    const uint32_t weight =
        elapsed >= duration ? BLEND_WHOLE : static_cast<uint32_t>(elapsed * BLEND_WHOLE / duration);
    const RECT& r = fade->changing;
    if (weight > 0 && !IsRectEmpty(&r)) {
        // The last tick shows `to` as it is.
        const SURFACE* shown = &*fade->to;
        if (weight < BLEND_WHOLE) {
            const size_t stride = static_cast<size_t>(fade->from->width);
            const size_t w = static_cast<size_t>(r.right - r.left);
            for (LONG y = r.top; y < r.bottom; ++y) {
                const size_t at = static_cast<size_t>(y) * stride + static_cast<size_t>(r.left);
                BlendPixels(fade->from->bits + at, fade->to->bits + at, fade->out->bits + at, w, weight);
            }
            shown = &*fade->out;
        }
        BitBlt(status->dc, fade->area.left + r.left, fade->area.top + r.top, r.right - r.left, r.bottom - r.top,
               shown->dc.get(), r.left, r.top, SRCCOPY);
    }
    return weight >= BLEND_WHOLE ? EFFECT_DONE : 0;
}

// The untimed dissolve begins with the screen around the picture taking the
// background, as the slide's frame has it.
void FillAround(const STATUS* status)
{
    RECT area{};
    if (GetClipBox(status->dc, &area) == ERROR)
        return;
    HRGN around = CreateRectRgnIndirect(&area);
    HRGN picture = CreateRectRgn(status->x, status->y, status->x + status->width, status->y + status->height);
    if (around && picture && CombineRgn(around, around, picture, RGN_DIFF) != ERROR)
        FillRgn(status->dc, around, status->backgroundBrush);
    if (picture)
        DeleteObject(picture);
    if (around)
        DeleteObject(around);
}

}  // namespace

void EndCrossfade(STATUS* status)
{
    CROSSFADE* fade = status->fade;
    if (fade == nullptr)
        return;
    fade->~CROSSFADE();
    HeapRelease(fade);
    status->fade = nullptr;
}

int16_t SetupCrossfade(STATUS* status)
{
    if (!Blends(status)) {
        const int16_t result = SetupSandblast(status);
        if (!(result & EFFECT_ABORT))
            FillAround(status);
        return result;
    }
    EFFECTSIZE size;
    if (const int16_t failed = PictureSetup(status, &size))
        return failed;
    // Without the frames the picture comes at once.
    MakeFrames(status, false);
    return EFFECT_DONE;
}

int16_t AppearCrossfade(STATUS* status)
{
    if (!Blends(status))
        return AppearSandblast(status);
    if (status->fade == nullptr || status->fade->leaving) {
        EFFECTSIZE size;
        return PictureSize(status, &size) ? PutAll(status, size) : EFFECT_ABORT;
    }
    return BlendTick(status);
}

int16_t WaitCrossfade(STATUS* status)
{
    if (!Blends(status))
        return WaitSandblast(status);
    // While nothing moves, the leave's frames are made: the screen now, and
    // the background. Only a crossfade leave uses them; another lets the
    // appear's go, unless the picture moves: then they go with the cycle,
    // as letting them go takes longer than a frame.
    CROSSFADE* fade = status->fade;
    if (status->effectOut != EFFECT_CROSSFADE) {
        if (status->motion == nullptr)
            EndCrossfade(status);
    } else if (fade && !fade->leaving && status->motion) {
        // The leave of a picture that moves draws its `from` every tick:
        // the appear's frames serve it, `to` now the background.
        const RECT all{0, 0, fade->to->width, fade->to->height};
        FillRect(fade->to->dc.get(), &all, status->backgroundBrush);
        fade->leaving = true;
    } else if (fade == nullptr || !fade->leaving) {
        MakeFrames(status, true);
    }
    return StandardWait(status);
}

int16_t DisappearCrossfade(STATUS* status)
{
    if (!Blends(status))
        return DisappearSandblast(status);
    // A slide that came by another effect makes the leave's frames now.
    if ((status->fade == nullptr || !status->fade->leaving) && !MakeFrames(status, true)) {
        EFFECTSIZE size;
        if (!PictureSize(status, &size))
            return EFFECT_ABORT;
        PictureFrame frame(status);
        BackgroundFill(status).Fill(0, 0, static_cast<int>(size.W) + 1, static_cast<int>(size.H) + 1);
        return EFFECT_DONE;
    }
    return BlendTick(status);
}

int16_t CloseCrossfade(STATUS* status)
{
    // The frames go with the cycle's end (EndStatusCycle), after the tick
    // that closes: freeing screens of memory takes a while.
    return Blends(status) ? StandardClose(status) : CloseSandblast(status);
}

uint32_t CallsCrossfade(const STATUS* status, bool appear)
{
    // A blend is paced by the clock, one a tick.
    return Blends(status) ? 1 : CallsSandblast(status, appear);
}
