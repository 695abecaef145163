/*
 * Turns a checked animation payload into what the window draws. ANIMATIONFRAMEVIEW gives a frame's
 * record and its DIB header at an aligned address. ReduceAnimationFrame and AnimationFrameRect
 * both take that header and record: the first remaps the frame to the standard palette and may
 * write it back into the payload, the second places it in the window.
 */
#include "animation/frames.h"

#include <cstring>

#include "animation/payload.h"
#include "imaging/dib.h"
#include "imaging/palette.h"
#include "imaging/reduce.h"
#include "platform/guards.h"
#include "platform/limits.h"
#include "platform/memory.h"

ANIMATIONFRAMEVIEW::ANIMATIONFRAMEVIEW(const uint8_t* payload, uint32_t index)
{
    // FindAnimationImage fills info_ and may return any byte offset, so the pointer is cast in
    // place only when it is aligned for the header.
    const uint8_t* dib = FindAnimationImage(payload, index, &info_);
    if (reinterpret_cast<uintptr_t>(dib) % alignof(BITMAPINFOHEADER) == 0) {
        frame_ = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
        return;
    }
    // The header is first copied to the stack so that DibBytes reads an aligned header; the whole
    // packed DIB is then copied into a zeroed heap block. If that allocation fails, frame_ stays
    // null and get() returns none.
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    const uint64_t bytes = DibBytes(&header);
    if ((copy_ = HeapAllocZeroed(static_cast<size_t>(bytes))) != nullptr) {
        std::memcpy(copy_, dib, static_cast<size_t>(bytes));
        frame_ = static_cast<const BITMAPINFOHEADER*>(copy_);
    }
}

ANIMATIONFRAMEVIEW::~ANIMATIONFRAMEVIEW() { HeapRelease(copy_); }

HGLOBAL ReduceAnimationFrame(uint8_t* payload, uint32_t index, const BITMAPINFOHEADER* frame, const ANIMFRAME& info,
                             uint32_t* animFlags, long* transparent)
{
    // The guards free the copy and the reduced block on every early return; only the reduced block
    // leaves, through release().
    GlobalBlockGuard copy(CopyBitmapToHandle(frame));
    if (!copy)
        return nullptr;
    uint8_t standard[PALETTE_BYTES];
    int depth = 8;
    GetDefaultPalette(standard, &depth, PALETTE_STANDARD);
    GlobalBlockGuard reduced(RemapDib(copy.get(), standard, depth, 0));
    if (!reduced)
        return nullptr;

    int red, green, blue;
    if (frame->biBitCount <= 8) {
        uint8_t table[PALETTE_BYTES];
        const int count = GetDibPalette(frame, table);
        // A palette frame's transparent colour is an index into its own palette, and an index past
        // the count falls back to entry 0: with 16 entries, index 20 takes entry 0's colour.
        const uint32_t entry = info.transparentColour < static_cast<uint32_t>(count) ? info.transparentColour : 0;
        red = table[3 * entry];
        green = table[3 * entry + 1];
        blue = table[3 * entry + 2];
    } else {
        // A 24-bit frame's record holds the colour itself as a COLORREF.
        red = GetRValue(info.transparentColour);
        green = GetGValue(info.transparentColour);
        blue = GetBValue(info.transparentColour);
    }
    const int value = FindPaletteColour(red, green, blue, standard, 256);
    *transparent = value;

    // Stored back only where it fits in the frame's own bytes.
    const SIZE_T reducedBytes = GlobalSize(reduced.get());
    // The reduced DIB is written back only when it is no larger than the frame's own bytes, so it
    // never reaches the next frame's bytes.
    if (reducedBytes <= DibBytes(frame)) {
        GlobalLockGuard<uint8_t> bytes(reduced.get());
        if (bytes) {
            std::memcpy(payload + info.imageOffset, bytes.get(), reducedBytes);
            ANIMFRAME stored = info;
            stored.transparentColour = static_cast<uint32_t>(value);
            // The record is rewritten with the palette index, so that a later read of this frame
            // takes the colour that matches the reduced DIB.
            std::memcpy(payload + sizeof(ANIMPAYLOAD) + static_cast<size_t>(index) * sizeof(ANIMFRAME), &stored,
                        sizeof stored);
            *animFlags |= ANIM_REDUCED_MARK;
        }
    }
    return reduced.release();
}

RECT AnimationFrameRect(const ANIMFRAME& info, const BITMAPINFOHEADER* frame)
{
    const int64_t x = info.frameX, y = info.frameY;
    // The sums are taken in 64 bits, so a large offset plus the width cannot overflow before
    // ScreenCoordinate bounds each side.
    return RECT{ScreenCoordinate(x), ScreenCoordinate(y), ScreenCoordinate(x + frame->biWidth),
                ScreenCoordinate(y + frame->biHeight)};
}
