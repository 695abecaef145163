/*
 * Plays show animations in child windows of the saver. AddAnimBlock checks a block's payload,
 * copies it into a movable block laid out as an ANIMRECORD followed by the payload, and stores
 * that handle in the child's user data. On creation the window posts itself ANIM_INITIALISE, which
 * resets the record and posts ANIM_START_TIMER, which arms the frame timer. Each matching WM_TIMER
 * runs Tick, which captures the screen, reduces the frame on palette displays, draws it through
 * DrawAnimationCell, advances and re-arms or ends. Ending goes through ReleaseAnimation, which
 * clears the user data so it acts once, while liveAnimations counts windows that still hold a
 * record.
 */
#include "animation/animation.h"

#include <algorithm>
#include <cstring>

#include "animation/frames.h"
#include "animation/payload.h"
#include "imaging/composite_gdi.h"
#include "imaging/dib.h"
#include "imaging/display.h"
#include "imaging/palette.h"
#include "imaging/palette_gdi.h"
#include "imaging/reduce.h"
#include "platform/gdi_guards.h"
#include "platform/guards.h"
#include "platform/limits.h"
#include "platform/memory.h"

// IsAnimationWindow compares against this name to tell animation children apart from the parent's
// other children.
const char AnimationClassName[] = "VistrelAnimation";

namespace {

// The one frame timer of an animation window.
constexpr UINT_PTR FRAME_TIMER = 1;

// The default entries of animationTimers; with no callback, each expiry reaches AnimProc as
// WM_TIMER.
UINT_PTR RealSetTimer(HWND window, UINT_PTR id, UINT milliseconds) { return SetTimer(window, id, milliseconds, nullptr); }
BOOL RealKillTimer(HWND window, UINT_PTR id) { return KillTimer(window, id); }

// Raised in AddAnimBlock only once the record is attached and lowered in ReleaseAnimation; at zero
// UpdateAllAnimations skips its walk of the children.
int liveAnimations = 0;

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

bool IsAnimationWindow(HWND window)
{
    // Names longer than the buffer come back cut short and so can never equal the class name.
    char name[32] = {};
    return GetClassNameA(window, name, sizeof name) > 0 && std::strcmp(name, AnimationClassName) == 0;
}

// Zero before AddAnimBlock attaches the record and again after ReleaseAnimation, so every lock
// taken through it fails on a window without a record.
HGLOBAL RecordHandle(HWND window) { return reinterpret_cast<HGLOBAL>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// The window's own copy of the payload starts ANIMRECORD_PAYLOAD_AT bytes into the record block.
uint8_t* Payload(ANIMRECORD* record) { return reinterpret_cast<uint8_t*>(record) + ANIMRECORD_PAYLOAD_AT; }

// A lock on an animation window's record, released when it goes.
class AnimLock {
public:
    // A failed lock leaves record_ null, and the destructor then skips the unlock, so locks and
    // unlocks stay paired; copying is deleted so one lock is never released twice.
    explicit AnimLock(HWND window) : window_(window), record_(LockAnimObject(window)) {}
    ~AnimLock()
    {
        if (record_)
            UnlockAnimObject(window_);
    }
    AnimLock(const AnimLock&) = delete;
    AnimLock& operator=(const AnimLock&) = delete;
    ANIMRECORD* get() const { return record_; }
    ANIMRECORD* operator->() const { return record_; }
    explicit operator bool() const { return record_ != nullptr; }

private:
    HWND window_;
    ANIMRECORD* record_;
};

// A zero delay becomes 1 ms, e.g. 0 gives 1 and 40 stays 40.
UINT Delay(uint32_t delay) { return std::max<uint32_t>(delay, 1); }

// What a frame's device bitmaps take at most: four bytes a pixel, and the
// mask's rows of one bit.
uint64_t PreparedBytes(const BITMAPINFOHEADER* frame)
{
    // Worked in 64 bits so that large widths and heights cannot wrap; the sum is charged against
    // ANIMATION_MAX_CACHED_BYTES.
    return static_cast<uint64_t>(frame->biWidth) * static_cast<uint64_t>(frame->biHeight) * 4 +
           DibStride(frame->biWidth, 1) * static_cast<uint64_t>(frame->biHeight);
}

// Where the frame's device bitmaps are kept, when they may be: on
// full-colour displays (on palette displays they depend on the palette
// realised when they are made), within the animation's budget.
MASKEDPICTURE* Prepared(ANIMRECORD* record, const ANIMPAYLOAD& header, uint32_t index, const BITMAPINFOHEADER* frame)
{
    // Palette displays get no entry, so DrawAnimationCell makes and frees the bitmaps on every
    // tick.
    if (devicebits <= 8)
        return nullptr;
    if (record->prepared == nullptr) {
        // Allocated on first use with one zeroed entry per frame, so an unfilled entry has a null
        // picture; if allocation fails the frame is drawn uncached.
        record->prepared = static_cast<MASKEDPICTURE*>(HeapAllocZeroed(header.frameCount * sizeof(MASKEDPICTURE)));
        if (record->prepared == nullptr)
            return nullptr;
    }
    MASKEDPICTURE* entry = &record->prepared[index];
    // The budget is only checked for an empty entry; an entry already holding bitmaps is handed
    // back whatever the total. Tick adds the bytes only after the entry is filled.
    if (entry->picture == nullptr && record->preparedBytes + PreparedBytes(frame) > ANIMATION_MAX_CACHED_BYTES)
        return nullptr;
    return entry;
}

void ReleasePrepared(ANIMRECORD* record, uint32_t frameCount)
{
    if (record->prepared == nullptr)
        return;
    // Each frame's bitmaps go first, then the array; the reset lets a later Prepared allocate
    // afresh.
    for (uint32_t i = 0; i < frameCount; ++i)
        DeleteMaskedPicture(&record->prepared[i]);
    HeapRelease(record->prepared);
    record->prepared = nullptr;
    record->preparedBytes = 0;
}

// The ending: what lay under the window goes back, the window's objects
// and record go, once.
void ReleaseAnimation(HWND window)
{
    HGLOBAL mem = RecordHandle(window);
    // A null handle means the record is already gone, so the WM_DESTROY that follows EndAnimation
    // does nothing here.
    if (mem == nullptr)
        return;
    if (auto* record = static_cast<ANIMRECORD*>(GlobalLock(mem))) {
        // The background, captured on the first drawn tick, is copied back so the screen shows
        // what lay under the window before it played.
        if (record->background) {
            WindowDcGuard dc(window);
            MemoryDcGuard memory(dc.get());
            SelectGuard select(memory.get(), record->background);
            BITMAP size{};
            GetObjectA(record->background, sizeof size, &size);
            // Copied only when both the DC and the selection worked; the guards' scope closes
            // before the DeleteObject below.
            if (dc && select)
                BitBlt(dc.get(), 0, 0, size.bmWidth, size.bmHeight, memory.get(), 0, 0, SRCCOPY);
        }
        if (record->background)
            DeleteObject(record->background);
        if (record->underneath)
            DeleteObject(record->underneath);
        // Killed through the same table that set it.
        if (record->frameTimer)
            animationTimers.kill(window, record->frameTimer);
        ANIMPAYLOAD header;
        // The header is copied out rather than read in place, since the payload starts at an
        // offset within the block; frameCount tells how many cached entries to free.
        std::memcpy(&header, Payload(record), sizeof header);
        ReleasePrepared(record, header.frameCount);
        GlobalUnlock(mem);
    }
    // Freed even when the lock failed, and the user data is then zeroed so no later message can
    // reach the freed block.
    MovableFree(mem);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    --liveAnimations;
}

void EndAnimation(HWND window)
{
    // Releasing first leaves the window's own WM_DESTROY with nothing to free.
    ReleaseAnimation(window);
    DestroyWindow(window);
}

// One frame: capture, reduce on palette displays, draw, advance, re-arm.
void Tick(HWND window)
{
    // Decided inside the lock's scope but acted on after it, so the record is unlocked before
    // EndAnimation frees its block.
    bool ends = false;
    {
        AnimLock record(window);
        if (!record)
            return;
        uint8_t* payload = Payload(record.get());
        ANIMPAYLOAD header;
        std::memcpy(&header, payload, sizeof header);
        // Kept within 0..frameCount-1 by the wrap below.
        const uint32_t index = static_cast<uint32_t>(record->frameIndex);
        ANIMATIONFRAMEVIEW view(payload, index);
        const ANIMFRAME info = view.info();
        {
            const BITMAPINFOHEADER* frame = view.get();
            WindowDcGuard dc(window);
            RECT client{};
            GetClientRect(window, &client);
            if (frame && dc) {
                // The background is taken once, on the first drawn tick; the underneath is taken
                // again each tick, the old bitmap deleted first.
                if (record->background == nullptr)
                    record->background = CopyScreenToBitmap(dc.get(), client);
                if (record->underneath)
                    DeleteObject(record->underneath);
                record->underneath = CopyScreenToBitmap(dc.get(), client);

                long transparent = static_cast<long>(info.transparentColour);
                GlobalBlockGuard reduced;
                // Reduction runs only on palette displays and only until ANIM_REDUCED_MARK is set
                // in animFlags; ReduceAnimationFrame may change both the flags and the transparent
                // colour, and a null result leaves the frame drawn as stored.
                if (devicebits <= 8 && !(record->animFlags & ANIM_REDUCED_MARK))
                    reduced.reset(ReduceAnimationFrame(payload, index, frame, info, &record->animFlags, &transparent));
                GlobalLockGuard<BITMAPINFOHEADER> reducedFrame(reduced.get());
                const BITMAPINFOHEADER* drawn = reducedFrame ? reducedFrame.get() : frame;
                // With no reduced frame, any change made to the transparent colour is undone so
                // the mask matches the frame actually drawn.
                if (!reducedFrame)
                    transparent = static_cast<long>(info.transparentColour);
                // fresh marks an empty cache entry; once DrawAnimationCell fills it, the frame's
                // size is charged to the budget, counted once per entry.
                MASKEDPICTURE* keep = Prepared(record.get(), header, index, frame);
                const bool fresh = keep && keep->picture == nullptr;
                DrawAnimationCell(window, dc.get(), drawn, info.frameX, info.frameY, &client, &record->lastRect,
                                  info.frameFlags, transparent, record->background, record->underneath, keep);
                if (fresh && keep->picture)
                    record->preparedBytes += PreparedBytes(frame);
                // The next frame with ANIMFRAME_RESTORE repaints this rectangle from the
                // background.
                record->lastRect = AnimationFrameRect(info, frame);
            }
        }
        // The index moves on even when nothing was drawn. Example: with 3 frames and loopCount 2,
        // the third tick wraps to 0 with loopsDone 1 and the sixth makes loopsDone 2, which ends
        // it; loopCount 0 never ends.
        if (++record->frameIndex >= static_cast<int32_t>(header.frameCount)) {
            record->frameIndex = 0;
            ++record->loopsDone;
            ends = header.loopCount != 0 && static_cast<uint32_t>(record->loopsDone) >= header.loopCount;
        }
        // The wait after each frame is the delay of the frame just drawn; zeroing frameTimer makes
        // AnimProc ignore any WM_TIMER still queued once the animation ends.
        animationTimers.kill(window, record->frameTimer);
        record->frameTimer = 0;
        if (!ends)
            record->frameTimer = animationTimers.set(window, FRAME_TIMER, Delay(info.delay));
    }
    if (ends)
        EndAnimation(window);
}

BOOL CALLBACK FindRunning(HWND child, LPARAM lParam)
{
    // The block is passed through lParam, and its running field carries the answer back to
    // IsAnimationRunning.
    BLOCK* block = reinterpret_cast<BLOCK*>(lParam);
    if (!IsAnimationWindow(child))
        return TRUE;
    AnimLock record(child);
    // Matched on the low 16 bits of the block number, as AddAnimBlock stores it; the first match
    // stops the walk.
    if (record && record->tag == TAG_ANIM && record->animId == static_cast<uint16_t>(block->number)) {
        block->running = 1;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK EndMatching(HWND child, LPARAM mask)
{
    if (!IsAnimationWindow(child))
        return TRUE;
    AnimLock record(child);
    // Any bit shared with the mask ends the window; it is posted, not ended here, so the window
    // goes from its own handler outside this walk.
    if (record && record->tag == TAG_ANIM && (record->animFlags & static_cast<unsigned long>(mask)))
        PostMessageA(child, ANIM_END, 0, 0);
    return TRUE;
}

}  // namespace

// Every set and kill of a frame timer goes through this table, so its two routines can be
// replaced.
ANIMATIONTIMERS animationTimers = {RealSetTimer, RealKillTimer};

int InitializeAnimation()
{
    WNDCLASSA wc{};
    // CS_OWNDC gives each animation window a DC of its own; the result is 1 when the class was
    // registered.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    wc.lpfnWndProc = AnimProc;
    wc.hInstance = Instance();
    wc.lpszClassName = AnimationClassName;
    return RegisterClassA(&wc) != 0;
}

void DeinitializeAnimation() { UnregisterClassA(AnimationClassName, Instance()); }

int IsAnimationRunning(HWND window, BLOCK* block)
{
    // Cleared first, because FindRunning only ever sets it.
    block->running = 0;
    EnumChildWindows(window, FindRunning, reinterpret_cast<LPARAM>(block));
    return block->running;
}

int AddAnimBlock(HWND window, BLOCKSET*, BLOCK* block)
{
    // A block whose number already plays is refused.
    if (IsAnimationRunning(window, block))
        return 0;
    const SIZE_T bytes = block->payload ? GlobalSize(block->payload) : 0;
    GlobalLockGuard<const uint8_t> source(block->payload);
    // A payload whose frames do not lie within it plays nothing.
    if (!source || !AnimationPayloadIsValid(source.get(), bytes))
        return 0;
    // Zeroed, so record fields not set below (prepared, preparedBytes) start empty; the guard
    // frees the block on every early return.
    GlobalBlockGuard mem(MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ANIMRECORD_PAYLOAD_AT + bytes));
    ANIMPAYLOAD header;
    std::memcpy(&header, source.get(), sizeof header);
    POINT at{};
    {
        GlobalLockGuard<ANIMRECORD> record(mem.get());
        if (!record)
            return 0;
        // The window plays its own copy, so what a tick stores back into it never touches the
        // block's payload.
        std::memcpy(Payload(record.get()), source.get(), bytes);
        record->tag = TAG_ANIM;
        record->animFlags = block->anim.flags;
        record->animId = static_cast<uint16_t>(block->number);
        record->owner = window;
        record->payloadBytes = bytes;
        at = AnimationPlacement(block->anim, header.width, header.height, GetSystemMetrics(SM_CXSCREEN),
                                GetSystemMetrics(SM_CYSCREEN));
        record->windowX = at.x;
        record->windowY = at.y;
    }
    // WM_CREATE comes during this call, before the record is attached, which is why AnimProc only
    // posts ANIM_INITIALISE then.
    HWND child = CreateWindowExA(WS_EX_TRANSPARENT, AnimationClassName, "", WS_CHILD | WS_VISIBLE, at.x, at.y,
                                 header.width, header.height, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(AnimationChildId(block->number))),
                                 Instance(), nullptr);
    if (child == nullptr)
        return 0;
    // Ownership passes to the window here; ReleaseAnimation frees it.
    SetWindowLongPtrA(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(mem.release()));
    ++liveAnimations;
    ShowWindow(child, SW_SHOW);
    BringWindowToTop(child);
    // Focus goes back to the parent, which also receives the keys AnimProc forwards.
    SetFocus(window);
    return 1;
}

void DestroyAllAnimations(HWND window, unsigned long mask)
{
    EnumChildWindows(window, EndMatching, static_cast<LPARAM>(mask));
}

BOOL CALLBACK UpdateAllAnimationsProc(HWND child, LPARAM)
{
    MSG msg;
    // Drains each child's queued messages, timers included, so frames advance while the caller is
    // busy; IsWindow stops the loop once a dispatched ANIM_END has destroyed the child.
    while (IsWindow(child) && PeekMessageA(&msg, child, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The loop of the saver must still see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        DispatchMessageA(&msg);
    }
    return TRUE;
}

void UpdateAllAnimations(HWND window)
{
    if (liveAnimations > 0)
        EnumChildWindows(window, UpdateAllAnimationsProc, 0);
}

ANIMRECORD* LockAnimObject(HWND window)
{
    HGLOBAL mem = RecordHandle(window);
    return mem ? static_cast<ANIMRECORD*>(GlobalLock(mem)) : nullptr;
}

void UnlockAnimObject(HWND window)
{
    if (HGLOBAL mem = RecordHandle(window))
        GlobalUnlock(mem);
}

int RunningAnimations() { return liveAnimations; }

// Builds the picture off screen at client size: the screen underneath, then the last rectangle
// restored from the background for ANIMFRAME_RESTORE, then the frame, and copies the result to dc
// in one blit. Returns 0, drawing nothing to dc, when any step fails.
int DrawAnimationCell(HWND, HDC dc, const BITMAPINFOHEADER* frame, int frameX, int frameY, const RECT* client,
                      const RECT* lastRect, uint32_t frameFlags, long transparent, HBITMAP background,
                      HBITMAP underneath, MASKEDPICTURE* prepared)
{
    uint8_t table[PALETTE_BYTES];
    const int colours = GetDibPalette(frame, table);
    // When the frame has no palette of its own, the larger count is passed instead.
    PaletteRealization palette(dc, table, colours > 0 ? colours : 0x1000000);

    const int width = RectWidth(client), height = RectDepth(client);
    MemoryDcGuard workDc(dc);
    MemoryDcGuard sourceDc(dc);
    GdiObjectGuard<HBITMAP> work(CreateCompatibleBitmap(dc, width, height));
    if (!workDc || !sourceDc || !work)
        return 0;
    SelectGuard selectWork(workDc.get(), work.get());
    if (!selectWork)
        return 0;
    if (underneath) {
        SelectGuard select(sourceDc.get(), underneath);
        BitBlt(workDc.get(), 0, 0, width, height, sourceDc.get(), 0, 0, SRCCOPY);
    }
    if ((frameFlags & ANIMFRAME_RESTORE) && background && !IsRectEmpty(lastRect)) {
        SelectGuard select(sourceDc.get(), background);
        BitBlt(workDc.get(), lastRect->left, lastRect->top, RectWidth(lastRect), RectDepth(lastRect), sourceDc.get(),
               lastRect->left, lastRect->top, SRCCOPY);
    }
    // The frame's device bitmaps: kept from an earlier tick, or made now
    // (and kept when the caller asks).
    MASKEDPICTURE made{};
    // Kept bitmaps are used only when the entry already holds a picture; otherwise they are made
    // now into made.
    MASKEDPICTURE* bitmaps = prepared && prepared->picture ? prepared : &made;
    const bool masked = frameFlags & ANIMFRAME_TRANSPARENT;
    if (bitmaps == &made) {
        if (masked) {
            if (!CreateMaskedPicture(dc, frame, transparent, &made))
                return 0;
        } else {
            // An opaque frame gets no mask; its size comes from the DIB header.
            made = MASKEDPICTURE{CreateDeviceBitmap(dc, frame), nullptr, frame->biWidth, frame->biHeight};
            if (!made.picture)
                return 0;
        }
    }
    int drawn = 1;
    // The masked path needs the inverse mask CreateMaskedPicture made; without one the frame is
    // copied opaque.
    if (masked && bitmaps->inverseMask) {
        drawn = ShowMaskedPicture(workDc.get(), bitmaps, frameX, frameY);
    } else {
        SelectGuard select(sourceDc.get(), bitmaps->picture);
        if (select)
            BitBlt(workDc.get(), frameX + client->left, frameY + client->top, bitmaps->width, bitmaps->height,
                   sourceDc.get(), 0, 0, SRCCOPY);
        else
            drawn = 0;
    }
    // New bitmaps pass to the cache entry only when one was given and drawing worked; otherwise
    // they are deleted here, so none outlive the call unowned.
    if (bitmaps == &made) {
        if (prepared && drawn)
            *prepared = made;
        else
            DeleteMaskedPicture(&made);
    }
    if (!drawn)
        return 0;
    BitBlt(dc, client->left, client->top, width, height, workDc.get(), 0, 0, SRCCOPY);
    return 1;
}

LRESULT CALLBACK AnimProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // The record is not attached yet during creation, so setup waits for the posted message.
        PostMessageA(window, ANIM_INITIALISE, 0, 0);
        return 0;
    case ANIM_INITIALISE:
        if (AnimLock record{window}) {
            record->frameIndex = 0;
            record->background = nullptr;
            record->underneath = nullptr;
            record->frameTimer = 0;
            record->loopsDone = 0;
            // An empty rectangle keeps the first frame from restoring anything.
            SetRectEmpty(&record->lastRect);
            PostMessageA(window, ANIM_START_TIMER, 0, 0);
        }
        return 0;
    case ANIM_START_TIMER:
        if (AnimLock record{window}) {
            ANIMFRAME info;
            // Arms the timer with the delay of the frame about to be drawn first.
            FindAnimationImage(Payload(record.get()), static_cast<uint32_t>(record->frameIndex), &info);
            record->frameTimer = animationTimers.set(window, FRAME_TIMER, Delay(info.delay));
        }
        return 0;
    case WM_TIMER: {
        UINT_PTR running = 0;
        // The lock is dropped before Tick, which takes its own; a WM_TIMER whose id is not the
        // current timer, such as one queued before a kill, is ignored.
        if (AnimLock record{window})
            running = record->frameTimer;
        if (running != 0 && wParam == running)
            Tick(window);
        return 0;
    }
    case ANIM_END:
        EndAnimation(window);
        return 0;
    case WM_DESTROY:
        // The saver window goes, and its children with it.
        ReleaseAnimation(window);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // Keys go to the parent window, which decides what they do.
        PostMessageA(GetParent(window), message, wParam, lParam);
        return 0;
    case WM_SIZE:
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        // Frames are drawn only by Tick; painting here just takes and releases the paint DC.
        PaintDcGuard paint(window);
        return 0;
    }
    default:
        // Mouse messages in this range are forwarded to the parent rather than handled here.
        if (message >= WM_MOUSEFIRST && message <= 0x209) {
            PostMessageA(GetParent(window), message, wParam, lParam);
            return 0;
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
