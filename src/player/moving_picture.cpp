/*
 * StartMovingPicture locks the prepared 32-bit picture and has MotionOverDib plan its path. It
 * then builds a MOVINGPICTURE in counted heap memory and adds the caption overlay. The picture
 * stays locked until EndMovingPicture unlocks it, frees it and then releases the object.
 * MovingFirstFrame draws frame 0 with DrawMotion into a scratch buffer and copies it into a 24-bit
 * DIB.
 */
#include "player/moving_picture.h"

#include <new>

#include "imaging/dib.h"
#include "platform/guards.h"
#include "platform/memory.h"
#include "player/caption.h"

MOVINGPICTURE* StartMovingPicture(HGLOBAL pixels, CAPTIONTEXT caption, int32_t width, int32_t height,
                                  COLORREF background, const MOVINGTIMES& times, MOTIONRANDOM random)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return nullptr;
    // The lock lasts as long as the picture moves. Each failure below unlocks it, so the caller
    // gets its block back as it was.
    const auto* dib = static_cast<const BITMAPINFOHEADER*>(GlobalLock(pixels));
    // Only what the player made ready: 32 bits, bottom-up, whole.
    MOTION motion{};
    const uint32_t timing[3] = {times.appearMs, times.holdMs, times.leaveMs};
    if (dib == nullptr || !MotionOverDib(dib, GlobalSize(pixels), width, height, timing, random, &motion)) {
        if (dib)
            GlobalUnlock(pixels);
        return nullptr;
    }
    void* memory = HeapAllocZeroed(sizeof(MOVINGPICTURE));
    if (memory == nullptr) {
        GlobalUnlock(pixels);
        return nullptr;
    }
    // COLORREF is 0x00BBGGRR; frames are 0x00RRGGBB.
    motion.background = (background & 0xFF) << 16 | (background & 0xFF00) | ((background >> 16) & 0xFF);
    // The memory is zeroed and then constructed in place. EndMovingPicture runs the destructor
    // before releasing it.
    auto* moving = new (memory) MOVINGPICTURE();
    moving->pixels = pixels;
    moving->motion = motion;
    if (caption.bytes && caption.bytes[0]) {
        // Without the memory for it, the overlay is null and the picture moves without its
        // caption.
        moving->caption = MakeCaptionOverlay(caption, width, height, &moving->motion.overlayRect);
        moving->motion.overlay = moving->caption;
    }
    return moving;
}

HGLOBAL MovingFirstFrame(const MOVINGPICTURE* moving)
{
    const MOTION& motion = moving->motion;
    const int32_t w = motion.frameWidth, h = motion.frameHeight;
    // The guards free the scratch frame and the DIB on every return; release() hands the DIB to
    // the caller.
    HeapGuard frameMemory(HeapAllocZeroed(static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(uint32_t)));
    GlobalBlockGuard out(CreateDib(w, h, nullptr, 24));
    GlobalLockGuard<BITMAPINFOHEADER> dib(out.get());
    auto* frame = static_cast<uint32_t*>(frameMemory.get());
    if (frame == nullptr || !dib)
        return nullptr;
    DrawMotion(motion, 0, frame, w, h);
    const size_t stride = static_cast<size_t>(DibStride(w, 24));
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* from = frame + static_cast<size_t>(y) * static_cast<size_t>(w);
        // DIB rows run bottom-up: frame row y goes to DIB row h - 1 - y, so with h = 480, row 0
        // lands in row 479.
        uint8_t* to = DibPixels(dib.get()) + stride * static_cast<size_t>(h - 1 - y);
        for (int32_t x = 0; x < w; ++x, to += 3) {
            // Bytes are taken low first, giving blue, green, red, the byte order of a 24-bit DIB.
            to[0] = static_cast<uint8_t>(from[x]);
            to[1] = static_cast<uint8_t>(from[x] >> 8);
            to[2] = static_cast<uint8_t>(from[x] >> 16);
        }
    }
    return out.release();
}

void EndMovingPicture(MOVINGPICTURE* moving)
{
    if (moving == nullptr)
        return;
    if (moving->pixels) {
        // Unlocked before it is freed, to match the lock taken in StartMovingPicture.
        GlobalUnlock(moving->pixels);
        MovableFree(moving->pixels);
    }
    // The caption may be null, which HeapRelease accepts.
    HeapRelease(moving->caption);
    moving->~MOVINGPICTURE();
    HeapRelease(moving);
}
