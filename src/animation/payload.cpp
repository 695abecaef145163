/*
 * Checks an animation payload before it is played, then finds its frames and places its window.
 * AnimationPayloadProblem reads the header, then each frame record and each frame's DIB header
 * through a byte reader, and finally sorts the frames' byte spans to find overlaps.
 * AnimationPayloadIsValid turns that into yes or no. FindAnimationImage checks nothing itself: its
 * index and offsets are safe only on a payload that passed.
 */
#include "animation/payload.h"

#include <algorithm>
#include <cstring>

#include "imaging/dib.h"
#include "platform/bytereader.h"
#include "platform/guards.h"
#include "platform/limits.h"

namespace {

// Where one frame's packed DIB lies in the payload.
struct FRAMESPAN {
    // A half-open range [start, end) of payload bytes.
    uint64_t start, end;
};

}  // namespace

const char* AnimationPayloadProblem(const uint8_t* payload, size_t bytes)
{
    BYTEREADER animation(payload, bytes);
    const auto header = animation.Read<ANIMPAYLOAD>();
    if (animation.failed())
        return "the payload is shorter than an animation's header";
    if (header.width <= 0 || header.height <= 0 || header.width > ANIMATION_MAX_SIDE ||
        header.height > ANIMATION_MAX_SIDE)
        return "the animation's window has no size, or a side longer than the player plays";
    if (header.frameCount == 0 || header.frameCount > ANIMATION_MAX_FRAMES)
        return "the animation has no frame, or more than the player plays";
    // Every record, then every frame, within the payload.
    const uint64_t records = static_cast<uint64_t>(header.frameCount) * sizeof(ANIMFRAME);
    // The frame count is at most ANIMATION_MAX_FRAMES and the product is 64-bit, so it cannot wrap
    // before it is compared with the bytes left after the header.
    if (records > animation.left())
        return "the frame records run past the payload";
    // Holds one span per frame for the overlap check; the guard frees the block on every return.
    HeapGuard memory(HeapAllocZeroed(header.frameCount * sizeof(FRAMESPAN)));
    auto* spans = static_cast<FRAMESPAN*>(memory.get());
    if (spans == nullptr)
        return "no memory to check the frames";
    for (uint32_t i = 0; i < header.frameCount; ++i) {
        const auto frame = animation.Read<ANIMFRAME>();
        // The frame may start at any offset: its header is read as a copy.
        BYTEREADER image = animation.Part(frame.imageOffset, sizeof(BITMAPINFOHEADER));
        const auto dib = image.Read<BITMAPINFOHEADER>(0);
        if (image.failed())
            return "a frame lies outside the payload";
        const unsigned bits = dib.biBitCount;
        // DibIsValid measures the DIB against the bytes from the frame's start to the payload's
        // end.
        if (!DibIsValid(&dib, bytes - frame.imageOffset) || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
            return "a frame is not a picture of 1, 4, 8 or 24 bits within the payload";
        // For example, a frame at 200 with a DIB of 1064 bytes spans [200, 1264).
        spans[i] = FRAMESPAN{frame.imageOffset, frame.imageOffset + DibBytes(&dib)};
    }
    // A palette display stores a reduced frame back over the frame's own
    // bytes: no frame may share a byte with another frame, the header or
    // the records, or writing one would rewrite them.
    std::sort(spans, spans + header.frameCount,
              [](const FRAMESPAN& a, const FRAMESPAN& b) { return a.start < b.start; });
    // After sorting, only the lowest span can reach back into the header or the records.
    if (spans[0].start < sizeof header + records)
        return "a frame shares bytes with the frame records";
    // Neighbouring frames may touch: a frame that starts exactly at the previous frame's end
    // passes.
    for (uint32_t i = 1; i < header.frameCount; ++i)
        if (spans[i].start < spans[i - 1].end)
            return "two frames share bytes";
    return nullptr;
}

bool AnimationPayloadIsValid(const uint8_t* payload, size_t bytes) { return AnimationPayloadProblem(payload, bytes) == nullptr; }

const uint8_t* FindAnimationImage(const uint8_t* payload, uint32_t index, ANIMFRAME* frame)
{
    // Copied with memcpy, so the record need not be aligned in the payload; the index is not
    // checked here.
    std::memcpy(frame, payload + sizeof(ANIMPAYLOAD) + static_cast<size_t>(index) * sizeof(ANIMFRAME), sizeof *frame);
    return payload + frame->imageOffset;
}

POINT AnimationPlacement(const SCRANIM& header, int64_t w, int64_t h, int64_t W, int64_t H)
{
    const int64_t x = header.x, y = header.y;
    int64_t px, py;
    switch (header.position) {
    case POSITION_TOP_LEFT: px = x; py = y; break;
    // The right and bottom positions keep 2 pixels in from the edge besides the offset: W 800, w
    // 100 and x 0 give px 698.
    case POSITION_TOP_RIGHT: px = W + x - w - 2; py = y; break;
    case POSITION_BOTTOM_LEFT: px = x; py = H + y - h - 2; break;
    case POSITION_BOTTOM_RIGHT: px = W + x - w - 2; py = H + y - h - 2; break;
    // Any other position code centres the window, with halves truncated: W 800, w 100 and x 10
    // give 400 + 10 − 50 = 360.
    default: px = W / 2 + x - w / 2; py = H / 2 + y - h / 2; break;
    }
    return POINT{ScreenCoordinate(px), ScreenCoordinate(py)};
}
