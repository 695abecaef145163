/*
 * Draws a moving slide's wait ticks through one off-screen surface per slide, made on first need
 * and hung on status->frame. Each tick draws the motion's frame for the tick's time into it and
 * copies it to the slide's DC at (0, 0). The surface lives in a zeroed heap block built with
 * placement new, so EndMovingFrame runs the destructor before releasing the block.
 */
#include "effects/moving.h"

#include <new>
#include <optional>

#include "imaging/motion.h"
#include "platform/memory.h"

struct MOVINGFRAME {
    std::optional<SURFACE> surface;
};

void DrawMotionOn(const MOTION& motion, uint32_t elapsedMs, SURFACE& into)
{
    // GDI may still be writing the surface's pixels.
    GdiFlush();
    // A surface smaller than the motion's frame is left as it is.
    if (into.width >= motion.frameWidth && into.height >= motion.frameHeight)
        DrawMotion(motion, elapsedMs, into.bits, motion.frameWidth, motion.frameHeight,
                   static_cast<size_t>(into.width));
}

bool PrepareMovingFrame(STATUS* status)
{
    if (status->motion == nullptr)
        return false;
    if (status->frame)
        return true;
    void* memory = HeapAllocZeroed(sizeof(MOVINGFRAME));
    if (memory == nullptr)
        return false;
    status->frame = new (memory) MOVINGFRAME();
    const MOTION& motion = *status->motion;
    // A surface that cannot be made frees the block and clears status->frame, so a later tick
    // tries again.
    if (!status->frame->surface.emplace(status->dc, motion.frameWidth, motion.frameHeight).Made()) {
        EndMovingFrame(status);
        return false;
    }
    // The first frame now: its pages are touched before the wait.
    DrawMotionOn(motion, 0, *status->frame->surface);
    return true;
}

void MovingWaitTick(STATUS* status)
{
    MOTION* motion = status->motion;
    if (motion == nullptr || !PrepareMovingFrame(status))
        return;
    SURFACE& frame = *status->frame->surface;
    DrawMotionOn(*motion, MotionElapsed(motion, status->tickTime), frame);
    BitBlt(status->dc, 0, 0, motion->frameWidth, motion->frameHeight, frame.dc.get(), 0, 0, SRCCOPY);
}

void EndMovingFrame(STATUS* status)
{
    MOVINGFRAME* frame = status->frame;
    if (frame == nullptr)
        return;
    frame->~MOVINGFRAME();
    HeapRelease(frame);
    status->frame = nullptr;
}
