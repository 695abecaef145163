// How the effects put the slide's picture on the screen: the bitmap made
// for the display, the frame in which picture coordinates fall on the
// slide's position, copies from the picture and on the screen, and the
// show's background.
#pragma once

#include <cstdint>
#include <optional>

#include "effects/effect.h"
#include "effects/memory.h"
#include "platform/gdi_guards.h"
#include "platform/kernel.h"

// copy (x, y, w x h) -> (toX, toY) within the window DC; overlapping source
// and destination give the result of reading the whole source first.
void CopyOnScreen(const STATUS* status, int x, int y, int w, int h, int toX, int toY);

// Deletes the STATUS bitmap, if any; the block's converted picture stays
// for the next cycle.
void DeleteBitmap(STATUS* status);
// The picture converted for the status's DC: made on the first call of a
// block, the same bitmap after that; none when it cannot be made. The
// status owns it.
HBITMAP DisplayPicture(STATUS* status, const BITMAPINFOHEADER* picture);

// Picture setup: makes `bitmap` from `picture` for the DC and records the
// size. 0 on success, EFFECT_ABORT when the picture cannot be locked or the
// bitmap cannot be made.
int16_t PictureSetup(STATUS* status, EFFECTSIZE* size);
// Reads the size of the slide's own picture: for a family that is only the
// slide's effectOut. False when the picture cannot be locked.
bool PictureSize(const STATUS* status, EFFECTSIZE* size);
// Put all: the whole W x H picture at (0, 0) of a picture frame; done, or
// EFFECT_ABORT when the picture source cannot be had.
int16_t PutAll(const STATUS* status, const EFFECTSIZE& size);
// Standard wait: done when no second of the wait is left.
int16_t StandardWait(const STATUS* status);
// Standard close: deletes `bitmap`.
int16_t StandardClose(STATUS* status);

// Picture frame: picture coordinates (0, 0) fall on the slide's position
// while it lives.
class PictureFrame {
public:
    explicit PictureFrame(const STATUS* status);
    ~PictureFrame();
    PictureFrame(const PictureFrame&) = delete;
    PictureFrame& operator=(const PictureFrame&) = delete;

private:
    HDC dc_;
};

// Picture source: a memory DC holding `bitmap`, to copy pixels from.
class PictureSource {
public:
    explicit PictureSource(const STATUS* status);
    PictureSource(const PictureSource&) = delete;
    PictureSource& operator=(const PictureSource&) = delete;
    // False when the DC cannot be made or the bitmap not selected: the
    // operation then returns EFFECT_ABORT.
    explicit operator bool() const { return memory_ || (select_ && *select_); }
    // put (x, y, w x h) -> (toX, toY), from the picture.
    void Put(int x, int y, int w, int h, int toX, int toY) const;

private:
    // The memory DC with the picture selected, made when first needed.
    void Select() const;

    const STATUS* status_;
    HDC target_;
    bool memory_;   // a timed tick's calls that draw into memory: a DC only when one is needed
    mutable std::optional<MemoryDcGuard> dc_;
    mutable std::optional<SelectGuard> select_;
};

// Background fill: the show's brush with the null pen, so that
// Fill(l, t, r, b) paints columns l to r - 1 and rows t to b - 1.
class BackgroundFill {
public:
    explicit BackgroundFill(const STATUS* status);
    BackgroundFill(const BackgroundFill&) = delete;
    BackgroundFill& operator=(const BackgroundFill&) = delete;
    void Fill(int left, int top, int right, int bottom) const;

private:
    const STATUS* status_;
    HDC dc_;
    // Nothing is selected for a timed tick's calls that go to the map.
    std::optional<SelectGuard> brush_;
    std::optional<SelectGuard> pen_;
};

// A pixel of `colour` at picture point (x, y) of a picture frame.
void PutPixel(const STATUS* status, int x, int y, COLORREF colour);
