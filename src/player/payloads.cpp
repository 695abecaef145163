/*
 * Turns a stored payload into the one a screen draws, and reads the next picture ahead in steps.
 * PreparePayload runs its stages in order: JPEG decode and turning upright, the DIB check, then
 * either a 32-bit motion resample or a fit. One guard owns the payload throughout, so a stage that
 * gives nothing leaves null and later stages pass over it. ReadAhead, TakeBlockPayload and
 * EndReadAhead share readAhead, readyPayload and readyIndex, which describe one block at a time.
 */
#include "player/payloads.h"

#include "imaging/dib.h"
#include "imaging/display.h"
#include "imaging/jpeg.h"
#include "imaging/motion.h"
#include "imaging/orient.h"
#include "imaging/resample.h"
#include "platform/guards.h"
#include "platform/memory.h"
#include "show/payload.h"

HGLOBAL PreparePayload(HGLOBAL stored, uint32_t needs, int32_t width, int32_t height)
{
    GlobalBlockGuard payload(stored);
    if ((needs & PAYLOAD_JPEG) && payload) {
        HGLOBAL picture = nullptr;
        {
            GlobalLockGuard<const uint8_t> jpeg(payload.get());
            if (jpeg)
                picture = DecodeJpegPicture(jpeg.get(), GlobalSize(payload.get()));
        }
        // A JPEG that does not decode leaves no payload, so every later stage skips and the result
        // is null.
        payload.reset(picture);
        // A photograph kept as its camera took it is turned upright.
        const int orientation = static_cast<int>((needs & PAYLOAD_ORIENTATION) >> PAYLOAD_ORIENTATION_SHIFT) + 1;
        if (orientation != ORIENTATION_UPRIGHT && payload)
            if (HGLOBAL upright = OrientDib(payload.get(), orientation))
                payload.reset(upright);
    }
    // A picture whose header promises more than its block holds is refused
    // before anything reads its pixels.
    if ((needs & PAYLOAD_PICTURE) && payload && !DibIsValid(payload.get()))
        return nullptr;
    // A picture that moves is drawn from 32-bit pixels at the size its path
    // needs; one that cannot be made so shows still, as the show sizes it.
    if ((needs & PAYLOAD_MOTION) && devicebits > 8 && payload && width > 0 && height > 0) {
        int w = 0, h = 0, sizedWidth = 0, sizedHeight = 0;
        GetBitmapDimensions(payload.get(), &w, &h, nullptr, nullptr);
        MotionSize(w, h, width, height, &sizedWidth, &sizedHeight);
        // A moving picture returns here without fitting. One that cannot be resampled falls
        // through and is fitted like a still one.
        if (HGLOBAL sized = ResampleDib(payload.get(), sizedWidth, sizedHeight, 32)) {
            payload.reset(sized);
            return payload.release();
        }
    }
    if ((needs & (PAYLOAD_FIT | PAYLOAD_FILL)) && payload && width > 0 && height > 0) {
        int w = 0, h = 0, fittedWidth = 0, fittedHeight = 0;
        GetBitmapDimensions(payload.get(), &w, &h, nullptr, nullptr);
        FittedSize(w, h, width, height, (needs & PAYLOAD_FILL) != 0, &fittedWidth, &fittedHeight);
        // The picture is resampled only when the fitted size differs. A failed resample leaves it
        // as it was.
        if (fittedWidth != w || fittedHeight != h)
            if (HGLOBAL fitted = ResampleDib(payload.get(), fittedWidth, fittedHeight))
                payload.reset(fitted);
    }
    return payload.release();
}

bool PlaysMotion(const BLOCK& block)
{
    // Uses the same devicebits test as the motion stage of PreparePayload, so a moving picture
    // prepared with a screen size is 32-bit.
    return block.tag == TAG_IMAG && (block.imag.flags & IMAG_MOTION) && devicebits > 8;
}

HGLOBAL ReadyBlockPayload(const BLOCKSET* set, const BLOCK& block, int32_t width, int32_t height)
{
    return PreparePayload(ReadBlockPayload(set, block), BlockPayloadPlace(block).needs, width, height);
}

void EndReadAhead(PLAYSTATE* play)
{
    FreePayloadReader(play->readAhead);
    play->readAhead = nullptr;
    if (play->readyPayload)
        MovableFree(play->readyPayload);
    play->readyPayload = nullptr;
    play->readyIndex = 0;
}

bool ReadAhead(const BLOCKSET* set, PLAYSTATE* play, const BLOCK& block, int32_t index, uint32_t budget)
{
    const PAYLOADPLACE place = BlockPayloadPlace(block);
    if (place.stored == 0)
        return false;
    // A read for another block is dropped first, so the fields never describe two blocks.
    if (play->readyIndex != index)
        EndReadAhead(play);
    // A finished payload for this block means there is nothing left to do.
    if (play->readyPayload)
        return false;
    if (play->readAhead == nullptr) {
        play->readAhead = StartPayloadReader(set, place, index);
        play->readyIndex = index;
        if (play->readAhead == nullptr)
            return false;
    }
    if (StepPayloadReader(set, play->readAhead, budget))
        return true;
    // The last step decodes: a JPEG picture takes longest here.
    play->readyPayload = PreparePayload(FinishPayloadReader(set, play->readAhead), place.needs, play->displayWidth,
                                        play->displayHeight);
    // The reader is not used once finished, and clearing it keeps EndReadAhead from passing it to
    // FreePayloadReader. A damaged picture leaves readyPayload null.
    play->readAhead = nullptr;
    return false;
}

HGLOBAL TakeBlockPayload(const BLOCKSET* set, PLAYSTATE* play, const BLOCK& block, int32_t index)
{
    HGLOBAL payload = nullptr;
    if (play->readyIndex == index && (play->readyPayload || play->readAhead)) {
        payload = play->readyPayload ? play->readyPayload
                                     : PreparePayload(FinishPayloadReader(set, play->readAhead),
                                                      BlockPayloadPlace(block).needs, play->displayWidth,
                                                      play->displayHeight);
        // Both fields are cleared before EndReadAhead below, so it cannot free the payload handed
        // to the caller.
        play->readyPayload = nullptr;
        play->readAhead = nullptr;
    } else {
        payload = ReadyBlockPayload(set, block, play->displayWidth, play->displayHeight);
    }
    // This always runs: it drops anything left for another block and resets readyIndex to 0.
    EndReadAhead(play);
    return payload;
}
