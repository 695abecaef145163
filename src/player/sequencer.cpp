#include "player/sequencer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "animation/animation.h"
#include "applet/applet.h"
#include "applet/host.h"
#include "applet/sound.h"
#include "effects/effect.h"
#include "imaging/composite_gdi.h"
#include "imaging/dib.h"
#include "imaging/display.h"
#include "imaging/palette.h"
#include "imaging/reduce.h"
#include "platform/gdi_guards.h"
#include "platform/guards.h"
#include "platform/memory.h"
#include "player/caption.h"
#include "player/letters.h"
#include "player/messages.h"
#include "player/moving_picture.h"
#include "player/music.h"
#include "player/payloads.h"
#include "player/placement.h"
#include "player/play.h"
#include "player/slide.h"
#include "player/text.h"
#include "show/blockstore.h"
#include "show/order.h"
#include "show/payload.h"

// The program's one interpreter record; the show state points at it.
APPLET appletRecord;

namespace {

// The text of an applet that could not start, shown once the handler has
// let go of the block set; empty when there is none.
char appletFailure[64];

UINT_PTR RealSetTimer(HWND window, UINT_PTR id, UINT milliseconds)
{
    return SetTimer(window, id, milliseconds, nullptr);
}

BOOL RealKillTimer(HWND window, UINT_PTR id) { return KillTimer(window, id); }

DWORD RealNow() { return GetTickCount(); }

// The screen's own play state hangs on its window.
constexpr char PLAY_PROPERTY[] = "VistrelPlay";

constexpr int32_t NO_CLEAR = EFFECT_NCLEAR;
constexpr uint32_t ANIMATIONS_OF_SLIDE = ANIM_ENDS_WITH_SLIDE;
constexpr uint32_t ANIMATIONS_OF_SHOW = ANIM_ENDS_WITH_SHOW;

HWND BlockList(HWND window) { return GetDlgItem(window, BLOCKLIST_ID); }

// A step the screen's window posts to itself; a screen that shows the
// primary screen's slide marks it with the block it is for.
void PostStep(const PLAYSTATE* play, WPARAM step)
{
    PostMessageA(play->window, WM_TIMER, step, static_cast<LPARAM>(play->generation));
}

// A block that cannot start: it says so with WM_COMMAND(1), sets nothing up
// and the show moves on. Such a block does not hold the show, so a show
// whose every block fails still pauses at its HEAD block for input.
void FailBlock(const PLAYSTATE* play)
{
    PostMessageA(play->window, WM_COMMAND, 1, 0);
    PostStep(play, STEP_NEXTBLOCK);
}

bool IsPrimary(const PLAYSTATE* play) { return play->role == SCREEN_PRIMARY; }

void Kill(HWND window, UINT_PTR* timer)
{
    if (*timer) {
        sequencerTimers.kill(window, *timer);
        *timer = 0;
    }
}

// The cell timer runs every 81 - speed ms for a speed of 0 to 80.
UINT CellPeriod(int32_t speed) { return static_cast<UINT>(81 - std::clamp<int32_t>(speed, 0, 80)); }

// displayTime seconds, within what a window timer can count.
UINT DisplayPeriod(uint32_t seconds)
{
    return static_cast<UINT>(std::min<uint64_t>(static_cast<uint64_t>(seconds) * 1000, USER_TIMER_MAXIMUM));
}

// Puts back what lay under the slide that ends.
void RestoreSavedArea(HWND window, const BLOCKSET* set, const PLAYSTATE* play)
{
    WindowDcGuard dc(window);
    const RECT& r = play->savedRect;
    if (play->savedScreen) {
        MemoryDcGuard memory(dc.get());
        SelectGuard select(memory.get(), play->savedScreen);
        BitBlt(dc.get(), r.left, r.top, RectWidth(&r), RectDepth(&r), memory.get(), 0, 0, SRCCOPY);
    } else {
        FillRect(dc.get(), &r, set->backgroundBrush);
    }
}

// Saves what lies under `rect`. The area is kept as it was copied, clipped
// to the screen, so that it goes back to the very pixels it came from.
void SaveArea(HWND window, PLAYSTATE* play, RECT rect)
{
    WindowDcGuard dc(window);
    play->savedRect = ClipToDevice(dc.get(), rect);
    play->savedScreen = CopyScreenToBitmap(dc.get(), rect);
}

// The list index of the block at `position` of the playing order; past the
// last block, the positions of the next pass.
int32_t PlayedBlock(const BLOCKSET* set, const PLAYSTATE* play, int32_t position)
{
    const int32_t count = set->blockCount;
    if (play->playOrder && position >= 0 && position < 2 * count)
        return play->playOrder[position];
    return position >= count ? position - count : position;
}

// The orders of this pass and the next for a show that shuffles its
// pictures; `fresh` when the show starts, else the next pass becomes this
// one. The next pass never starts with the picture this one ends with.
void ShuffleShow(const BLOCKSET* set, PLAYSTATE* play, bool fresh)
{
    const int32_t count = set->blockCount;
    BLOCK head;
    if (count <= 0 || !GetBlock(BlockList(play->showWindow), 0, &head) || head.tag != TAG_HEAD ||
        !(head.head.flags & HEAD_SHUFFLE))
        return;
    if (play->playOrder == nullptr) {
        play->playOrder = static_cast<int32_t*>(HeapAllocZeroed(2 * static_cast<size_t>(count) * sizeof(int32_t)));
        fresh = true;
    }
    HeapGuard tagMemory(HeapAllocZeroed(static_cast<size_t>(count) * sizeof(uint32_t)));
    auto* tags = static_cast<uint32_t*>(tagMemory.get());
    if (play->playOrder == nullptr || tags == nullptr) {
        // Without the memory the show plays in list order.
        HeapRelease(play->playOrder);
        play->playOrder = nullptr;
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        BLOCK block;
        tags[i] = GetBlock(BlockList(play->showWindow), i, &block) ? block.tag : 0;
    }
    int32_t* order = play->playOrder;
    if (fresh)
        ShuffleRuns(tags, count, TAG_IMAG, -1, order);
    else
        std::memcpy(order, order + count, static_cast<size_t>(count) * sizeof(int32_t));
    ShuffleRuns(tags, count, TAG_IMAG, order[count - 1], order + count);
}

// A timed slide's effects take their time whatever the picture's size;
// 0 for an untimed one.
int32_t SlideTransitionMs(const SCRIMAG& imag)
{
    return (imag.flags & IMAG_TIMED) && imag.transitionMs > 0 ? std::min<int32_t>(imag.transitionMs, MAX_TRANSITION_MS)
                                                              : 0;
}

// The current picture as one that moves: it takes the block's picture.
// False when it cannot (the picture then stands still).
bool StartMoving(const BLOCKSET* set, PLAYSTATE* play)
{
    BLOCK& block = play->block;
    const SCRIMAG& imag = block.imag;
    const auto transition = static_cast<uint32_t>(SlideTransitionMs(imag));
    MOVINGTIMES times{};
    // A crossfade moves the picture while it comes; the classic effects
    // bring it still, and it moves from when it stays.
    times.appearMs = imag.effectIn == EFFECT_CROSSFADE ? transition : 0;
    times.holdMs = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{imag.holdTime} * 1000, 0, UINT32_MAX));
    times.leaveMs = transition;
    GlobalLockGuard<const char> caption(block.caption);
    const CAPTIONTEXT text{caption ? caption.get() : nullptr, (imag.flags & IMAG_CAPTION_UTF8) != 0};
    play->moving = StartMovingPicture(block.payload, text, play->displayWidth,
                                      play->displayHeight, set->backgroundColour, times, PlayerRandom);
    if (play->moving == nullptr)
        return false;
    block.payload = nullptr;
    return true;
}

void StartSlide(HWND window, BLOCKSET* set, PLAYSTATE* play, HGLOBAL picture);

void StartPicture(HWND window, BLOCKSET* set, PLAYSTATE* play)
{
    BLOCK& block = play->block;
    const SCRIMAG& imag = block.imag;
    // The picture comes from the show file (read ahead while the slide
    // before it waited, when it could be); a damaged one does not start.
    if (block.payloadStored != 0)
        block.payload = TakeBlockPayload(set, play, block, PlayedBlock(set, play, play->current));
    if (block.payload == nullptr) {
        FailBlock(play);
        return;
    }
    // A picture that moves: its first frame is the slide's picture, the
    // whole screen.
    if (PlaysMotion(block) && StartMoving(set, play)) {
        StartSlide(window, set, play, MovingFirstFrame(play->moving));
        return;
    }
    uint8_t palette[PALETTE_BYTES];
    int depth = 8;
    GetDefaultPalette(palette, &depth, PALETTE_STANDARD);

    HGLOBAL picture;
    if (devicebits <= 8)
        picture = (imag.flags & IMAG_REMAP) ? RemapDib(block.payload, palette, depth, 0)
                                            : DitherDib(block.payload, palette, depth, 0);
    else
        picture = DuplicateObject(block.payload);
    if (picture == nullptr) {
        FailBlock(play);
        return;
    }

    // A picture larger than the screen keeps its middle part.
    const int screenWidth = play->displayWidth;
    const int screenHeight = play->displayHeight;
    int w = 0, h = 0;
    if (GetBitmapDimensions(picture, &w, &h, nullptr, nullptr) && (w > screenWidth || h > screenHeight)) {
        RECT crop{0, 0, w, h};
        if (w > screenWidth) {
            crop.left = (w - screenWidth) / 2;
            crop.right = crop.left + screenWidth;
        }
        if (h > screenHeight) {
            crop.top = (h - screenHeight) / 2;
            crop.bottom = crop.top + screenHeight;
        }
        if (HGLOBAL cropped = CropImage(picture, crop)) {
            MovableFree(picture);
            picture = cropped;
        }
    }

    // A caption is drawn over the picture as the screen shows it.
    if (block.caption) {
        GlobalLockGuard<const char> caption(block.caption);
        const CAPTIONTEXT text{caption.get(), (block.imag.flags & IMAG_CAPTION_UTF8) != 0};
        if (HGLOBAL captioned = caption ? DrawCaption(picture, text, play->displayHeight) : nullptr) {
            MovableFree(picture);
            picture = captioned;
        }
    }
    StartSlide(window, set, play, picture);
}

// Starts the slide of the current picture block with its picture as the
// screen shows it (none: the block fails).
void StartSlide(HWND window, BLOCKSET* set, PLAYSTATE* play, HGLOBAL picture)
{
    BLOCK& block = play->block;
    const SCRIMAG& imag = block.imag;
    if (picture == nullptr) {
        FailBlock(play);
        return;
    }
    if (!InitImageStatus(&play->status, picture, imag.effectIn, imag.effectOut, imag.speed, imag.holdTime,
                         set->backgroundBrush)) {
        FailBlock(play);
        return;
    }
    play->status.families = &play->families;
    play->status.stepMark = play->generation;
    // A timed slide's effects take their time whatever the picture's size.
    play->status.transitionMs = SlideTransitionMs(imag);
    if (play->moving) {
        play->status.motion = &play->moving->motion;
        play->status.before = play->movedBefore ? &play->movedBefore->motion : nullptr;
    }

    // One pixel more than the stored picture on every side; the whole
    // screen for a picture that moves.
    int w = 0, h = 0;
    if (play->moving) {
        SaveArea(window, play, ScreenRect(-1, -1, int64_t{play->displayWidth} + 1, int64_t{play->displayHeight} + 1));
    } else if (GetBitmapDimensions(block.payload, &w, &h, nullptr, nullptr)) {
        int x = 0, y = 0;
        GetImageOrigin(&x, &y, &block, play->displayWidth, play->displayHeight);
        const int64_t left = x, top = y;
        SaveArea(window, play, ScreenRect(left - 1, top - 1, left + w + 1, top + h + 1));
    }

    block.cellTimer = sequencerTimers.set(window, TIMER_CELL, CellPeriod(imag.speed));
    block.secondTimer = sequencerTimers.set(window, TIMER_SECOND, 1000);
    const auto displayTime = static_cast<uint32_t>(imag.displayTime);
    block.advanceTimer = displayTime > 1 ? sequencerTimers.set(window, TIMER_ADVANCE, DisplayPeriod(displayTime)) : 0;
    play->showHeld = 1;
}

// The font of a UTF-8 text slide: the block's face, size and style, or
// another installed face where that one lacks some of the text's letters.
HFONT TextFontWithLetters(HWND window, const SCRTEXT& text, const char* face, HGLOBAL payload)
{
    LOGFONTW wanted{};
    wanted.lfHeight = text.fontHeight;
    wanted.lfWeight = (text.flags & TEXT_BOLD) ? 700 : 0;
    wanted.lfItalic = (text.flags & TEXT_ITALIC) ? TRUE : FALSE;
    wanted.lfUnderline = (text.flags & TEXT_UNDERLINE) ? TRUE : FALSE;
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, WideShowText(face, std::strlen(face), false).c_str(), LF_FACESIZE);
    GlobalLockGuard<const char> bytes(payload);
    const std::wstring letters =
        bytes ? WideShowText(bytes.get(), strnlen(bytes.get(), GlobalSize(payload)), true) : std::wstring();
    WindowDcGuard dc(window);
    return CreateFontWithLetters(dc.get(), wanted, letters);
}

void StartText(HWND window, BLOCKSET* set, PLAYSTATE* play)
{
    BLOCK& block = play->block;
    const SCRTEXT& text = block.text;
    // The face name field need not hold its terminator.
    char face[sizeof text.faceName + 1] = {};
    std::memcpy(face, text.faceName, sizeof text.faceName);
    const bool utf8 = (text.flags & TEXT_UTF8) != 0;
    HFONT font = utf8 ? TextFontWithLetters(window, text, face, block.payload)
                      : CreateFontA(text.fontHeight, 0, 0, 0, (text.flags & TEXT_BOLD) ? 700 : 0,
                                    (text.flags & TEXT_ITALIC) ? TRUE : FALSE,
                                    (text.flags & TEXT_UNDERLINE) ? TRUE : FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                                    face);
    if (!InitTextStatus(&play->status, font, set->backgroundBrush, block.payload, window,
                        static_cast<uint32_t>(text.mode), static_cast<uint32_t>(text.alignment),
                        static_cast<uint32_t>(text.boxWidth), static_cast<uint32_t>(text.boxHeight),
                        static_cast<uint32_t>(text.margin), utf8)) {
        // The status holds the font, which the next block releases.
        FailBlock(play);
        return;
    }
    play->status.families = &play->families;
    // A timed scrolling pass takes its time whatever the screen's width.
    if ((text.flags & TEXT_TIMED) && text.transitionMs > 0)
        play->status.transitionMs = std::min<int32_t>(text.transitionMs, MAX_TRANSITION_MS);

    int x = 0, y = 0;
    GetTextOrigin(&x, &y, &block, &play->status, play->displayWidth, play->displayHeight);
    const bool across = text.mode == TEXT_LINE_ACROSS || text.mode == TEXT_SCROLL_ACROSS;
    SaveArea(window, play, TextArea(play->status, x, y, across ? 0 : play->status.margin, play->status.margin));

    block.cellTimer = sequencerTimers.set(window, TIMER_CELL, CellPeriod(text.speed));
    block.secondTimer = sequencerTimers.set(window, TIMER_SECOND, 1000);
    const auto displayTime = static_cast<uint32_t>(text.displayTime);
    block.advanceTimer = displayTime != 0 ? sequencerTimers.set(window, TIMER_ADVANCE, DisplayPeriod(displayTime)) : 0;
    play->showHeld = 1;
}

// Each applet block that cannot start says so once in a saver's life, not
// at every pass over the show.
bool FirstFailureOf(PLAYSTATE* play, int16_t number)
{
    const auto n = static_cast<uint16_t>(number);
    uint8_t& byte = play->reportedApplets[n / 8];
    const auto bit = static_cast<uint8_t>(1u << (n % 8));
    const bool first = !(byte & bit);
    byte |= bit;
    return first;
}

void StartApplet(HWND window, BLOCKSET* set, PLAYSTATE* play)
{
    BLOCK& block = play->block;
    // Its pictures come from the show file; a damaged one keeps the applet
    // from starting, without a word, as any block that cannot start.
    if (!ReadAppletPictures(set, block)) {
        FailBlock(play);
        return;
    }
    if (APPLETInitApplet(play->applet, window, &block, nullptr, 0, static_cast<long>(set->backgroundColour),
                         block.appl.stackSize, block.pictures, block.pictureCount, block.sounds,
                         block.soundCount)) {
        play->abortCheckedAt = sequencerTimers.now();
        PostMessageA(window, WM_APPLETSTEP, 0, 0);
        return;
    }
    if (FirstFailureOf(play, block.number)) {
        std::snprintf(appletFailure, sizeof appletFailure, "%s", APPLETError(play->applet));
    } else {
        PostStep(play, STEP_NEXTBLOCK);
    }
}

// A sound plays on across the blocks that follow; with the hold flag the
// show stays on its block until the sound has ended.
void StartSound(HWND window, PLAYSTATE* play)
{
    const BLOCK& block = play->block;
    APPLETPlaySound(window, block.payload, block.sond.kind);
    if ((block.sond.flags & SOND_HOLD) && APPLETSoundPlaying())
        play->showHeld = 1;
    else
        PostStep(play, STEP_NEXTBLOCK);
}

// The screens that show the primary screen's slide start the block at list
// index `index` too.
struct FOLLOWERS {
    HWND showWindow;
    WPARAM index;
};

BOOL CALLBACK TellFollower(HWND window, LPARAM data)
{
    const auto* followers = reinterpret_cast<const FOLLOWERS*>(data);
    const PLAYSTATE* play = PlayStateOf(window);
    if (play && play->role == SCREEN_FOLLOWS && play->showWindow == followers->showWindow)
        PostMessageA(window, WM_FOLLOWBLOCK, followers->index, 0);
    return TRUE;
}

void TellFollowers(const PLAYSTATE* play, int32_t index)
{
    FOLLOWERS followers{play->window, static_cast<WPARAM>(index)};
    EnumThreadWindows(GetCurrentThreadId(), TellFollower, reinterpret_cast<LPARAM>(&followers));
}

// Ends the current block: what a slide that clears leaves goes back, the
// animations of the slide end with it, and what it held is released.
void EndBlock(HWND window, const BLOCKSET* set, PLAYSTATE* play)
{
    BLOCK& block = play->block;
    const bool clears = (block.tag == TAG_IMAG && block.imag.effectOut != NO_CLEAR) ||
                        (block.tag == TAG_TEXT && (block.text.flags & TEXT_ERASE));
    if (clears) {
        RestoreSavedArea(window, set, play);
        if (IsPrimary(play))
            DestroyAllAnimations(window, ANIMATIONS_OF_SLIDE);
    }
    // A picture that moves and stays on the screen moves on while the next
    // one comes over it.
    EndMovingPicture(play->movedBefore);
    play->movedBefore = nullptr;
    if (play->moving && !clears) {
        play->movedBefore = play->moving;
        play->moving = nullptr;
    }
    ReleaseCurrentBlock(window, play);
    block.tag = 0;
}

// The block of the list at the screen's place: the next in its order, or,
// on a screen that follows the primary one, the block the primary started.
// False when there is none to start now.
bool TakeNextPlace(const BLOCKSET* set, PLAYSTATE* play)
{
    if (play->role == SCREEN_FOLLOWS) {
        if (play->followNext < 0)
            return false;
        play->current = play->followNext;
        play->followNext = -1;
        ++play->generation;
        return true;
    }
    if (++play->current >= set->blockCount) {
        play->current = 0;
        ShuffleShow(set, play, false);
    }
    return true;
}

void NextBlock(HWND window, BLOCKSET* set, PLAYSTATE* play)
{
    EndBlock(window, set, play);
    if (!TakeNextPlace(set, play))
        return;
    BLOCK& block = play->block;
    const int32_t index = PlayedBlock(set, play, play->current);
    if (!GetBlock(BlockList(play->showWindow), index, &block)) {
        // Nothing to start; the next block is tried after the idle pause, so
        // that a list that cannot be read does not keep the queue busy.
        PostMessageA(window, WM_COMMAND, 1, 0);
        sequencerTimers.set(window, TIMER_IDLE, IDLE_PAUSE_MS);
        return;
    }
    if (IsPrimary(play) && (block.tag == TAG_IMAG || block.tag == TAG_TEXT))
        TellFollowers(play, index);
    // Sounds, applets and animations play on the primary screen alone.
    if (!IsPrimary(play) && block.tag != TAG_HEAD && block.tag != TAG_IMAG && block.tag != TAG_TEXT) {
        PostStep(play, STEP_NEXTBLOCK);
        return;
    }

    switch (block.tag) {
    case TAG_HEAD:
        // The show starts over.
        if (IsPrimary(play))
            DestroyAllAnimations(window, ANIMATIONS_OF_SHOW);
        if (play->showHeld)
            PostStep(play, STEP_NEXTBLOCK);
        else
            sequencerTimers.set(window, TIMER_IDLE, IDLE_PAUSE_MS);
        play->showHeld = 0;
        break;
    case TAG_IMAG:
        StartPicture(window, set, play);
        break;
    case TAG_TEXT:
        StartText(window, set, play);
        break;
    case TAG_APPL:
        StartApplet(window, set, play);
        break;
    case TAG_SOND:
        StartSound(window, play);
        break;
    case TAG_ANIM:
        // The animation runs on in its own window, with its own copy of the
        // payload; the show waits half a second before the next block.
        if (block.payloadStored != 0 && (block.payload = TakeBlockPayload(set, play, block, index)) == nullptr) {
            FailBlock(play);
            break;
        }
        AddAnimBlock(window, set, &block);
        sequencerTimers.set(window, TIMER_ANIMATION, ANIMATION_PAUSE_MS);
        play->showHeld = 1;
        break;
    default:
        PostStep(play, STEP_NEXTBLOCK);
        break;
    }
}

void TextTick(HWND window, PLAYSTATE* play)
{
    BLOCK& block = play->block;
    STATUS& status = play->status;
    const SCRTEXT& text = block.text;
    int x = 0, y = 0;
    GetTextOrigin(&x, &y, &block, &status, play->displayWidth, play->displayHeight);
    WindowDcGuard dc(window);
    SelectGuard font(dc.get(), status.font);
    const int32_t lineHeight = status.textRect.bottom - status.textRect.top;
    switch (text.mode) {
    case TEXT_LINE_ACROSS:
    case TEXT_SCROLL_ACROSS:
        x = 0;
        status.width = play->displayWidth;
        status.height = lineHeight;
        break;
    case TEXT_BOX:
        status.width = text.boxWidth;
        status.height = text.boxHeight;
        break;
    default:
        status.width = text.boxWidth;
        status.height = lineHeight;
        break;
    }
    status.x = x;
    status.y = y;
    status.tickTime = sequencerTimers.now();
    HandleOnceTextCell(window, dc.get(), &status, &text, block.payload);
}

// While a picture waits, nothing on the screen moves: the next picture of
// the show is read (and inflated, and decoded) a step at a tick, so that it
// starts without a pause.
void ReadNextPictureAhead(const BLOCKSET* set, PLAYSTATE* play)
{
    // The block after this one, past the HEAD block when the show wraps; on
    // a screen that follows the primary one, the block the primary reads.
    int32_t position = play->current + 1;
    if (position >= set->blockCount)
        position = set->blockCount + 1;
    int32_t next = PlayedBlock(set, play, position);
    const int32_t current = PlayedBlock(set, play, play->current);
    if (play->role == SCREEN_FOLLOWS) {
        const PLAYSTATE* primary = PlayStateOf(play->showWindow);
        if (primary == nullptr || !(primary->readAhead || primary->readyPayload))
            return;
        next = primary->readyIndex;
    }
    BLOCK block;
    if (next == current || !GetBlock(BlockList(play->showWindow), next, &block) || block.tag != TAG_IMAG)
        return;
    ReadAhead(set, play, block, next, READ_AHEAD_BYTES_PER_TICK);
}

void CellTick(HWND window, const BLOCKSET* set, PLAYSTATE* play)
{
    BLOCK& block = play->block;
    if (block.tag == TAG_IMAG) {
        GetImageOrigin(&play->status.x, &play->status.y, &block, play->displayWidth, play->displayHeight);
        play->status.tickTime = sequencerTimers.now();
        {
            WindowDcGuard dc(window);
            HandleOnceCell(window, dc.get(), &play->status);
        }
        if (play->status.phase == PHASE_WAIT)
            ReadNextPictureAhead(set, play);
    } else if (block.tag == TAG_TEXT) {
        TextTick(window, play);
    }
}

void SlideDone(PLAYSTATE* play)
{
    BLOCK& block = play->block;
    if (block.tag == TAG_IMAG) {
        // No advance timer runs for a display time of 1: its stored id, 0,
        // is posted, which moves the show on through the advance test.
        if (block.imag.displayTime == 1)
            PostStep(play, block.advanceTimer);
        // The picture converted for the display serves the next cycle.
        EndStatusCycle(&play->status);
        play->status.activeEffect = EFFECT_IDLE;
    } else if (block.tag == TAG_TEXT) {
        // A display time of 0 moves on when a scrolling text has passed.
        if (block.text.displayTime == 0)
            PostStep(play, block.advanceTimer);
        DestroyStatus(&play->status);
    }
}

// Shows the error of an applet that could not start, after the handler has
// let go of the block set (the box runs its own message loop, in which the
// saver may close), then moves the show on.
void ReportAppletFailure(HWND window)
{
    if (appletFailure[0] == '\0')
        return;
    char text[sizeof appletFailure];
    std::memcpy(text, appletFailure, sizeof text);
    appletFailure[0] = '\0';
    MessageBoxA(window, text, "Message", MB_ICONINFORMATION);
    if (IsWindow(window))
        PostMessageA(window, WM_TIMER, STEP_NEXTBLOCK, 0);
}

// True when the abort check is due between applet lines. Once it has run,
// input has had its chance: the applet holds the show.
bool AbortCheckDue(PLAYSTATE* play)
{
    const DWORD now = sequencerTimers.now();
    if (now - play->abortCheckedAt < ABORT_CHECK_INTERVAL_MS)
        return false;
    play->abortCheckedAt = now;
    play->showHeld = 1;
    return true;
}

}  // namespace

SEQUENCERTIMERS sequencerTimers = {RealSetTimer, RealKillTimer, RealNow};

void ReleaseCurrentBlock(HWND window, PLAYSTATE* play)
{
    BLOCK& block = play->block;
    Kill(window, &block.secondTimer);
    Kill(window, &block.cellTimer);
    Kill(window, &block.advanceTimer);
    STATUS& status = play->status;
    if (status.picture) {
        MovableFree(status.picture);
        status.picture = nullptr;
    }
    if (status.font) {
        DeleteObject(status.font);
        status.font = nullptr;
    }
    DestroyStatus(&status);
    EndMovingPicture(play->moving);
    play->moving = nullptr;
    if (play->applet) {
        APPLETFreeApplet(play->applet);
        std::memset(play->applet, 0, sizeof *play->applet);
    }
    if (play->savedScreen) {
        DeleteObject(play->savedScreen);
        play->savedScreen = nullptr;
    }
    // What was read from the show file for the block goes with it.
    if (block.payloadStored != 0 && block.payload) {
        MovableFree(block.payload);
        block.payload = nullptr;
    }
    if (block.tag == TAG_APPL)
        FreeAppletPictures(block);
}

PLAYSTATE* PlayStateOf(HWND window) { return static_cast<PLAYSTATE*>(GetPropA(window, PLAY_PROPERTY)); }

PLAYSTATE* AttachPlayState(HWND window) { return AttachScreenPlay(window, window, SCREEN_PRIMARY, 0, 1); }

PLAYSTATE* AttachScreenPlay(HWND window, HWND showWindow, int32_t role, int32_t index, int32_t count)
{
    if (PLAYSTATE* play = PlayStateOf(window))
        return play;
    auto* play = static_cast<PLAYSTATE*>(HeapAllocZeroed(sizeof(PLAYSTATE)));
    if (play && !SetPropA(window, PLAY_PROPERTY, play)) {
        HeapRelease(play);
        return nullptr;
    }
    if (play) {
        play->window = window;
        play->showWindow = showWindow;
        play->role = role;
        play->screenIndex = index;
        play->screenCount = count;
        play->followNext = -1;
    }
    return play;
}

namespace {

// The place a screen starts from: -1 (the first block comes next); a screen
// with an order of its own in a show played in list order starts further
// on, its share of the show from the primary's, so that neighbours do not
// show the same picture at once.
int32_t StartingPlace(const BLOCKSET* set, const PLAYSTATE* play)
{
    if (play->role != SCREEN_OWN || play->playOrder || play->screenCount < 2)
        return -1;
    return static_cast<int32_t>(static_cast<int64_t>(set->blockCount) * play->screenIndex / play->screenCount) - 1;
}

// The show's own setup, which the saver window's screen makes when it
// starts: the background and the count of blocks.
bool SetUpShow(HWND showWindow, BLOCKSET* set)
{
    BLOCK head;
    if (!GetHeaderBlock(BlockList(showWindow), set, &head))
        return false;
    set->backgroundColour = head.head.backgroundColour;
    if (set->backgroundBrush == nullptr)
        set->backgroundBrush = CreateSolidBrush(set->backgroundColour);
    set->blockCount = static_cast<int32_t>(SendMessageA(BlockList(showWindow), LB_GETCOUNT, 0, 0));
    return true;
}

}  // namespace

void StartShow(HWND window)
{
    PLAYSTATE* play = AttachPlayState(window);
    BLOCKSET* set = play ? LockBlockSet(play->showWindow) : nullptr;
    if (set) {
        if (!IsPrimary(play) || SetUpShow(window, set)) {
            RECT screen{};
            GetClientRect(window, &screen);
            play->displayWidth = screen.right - screen.left;
            play->displayHeight = screen.bottom - screen.top;
            play->applet = IsPrimary(play) ? &appletRecord : nullptr;
            if (IsPrimary(play))
                std::memset(&appletRecord, 0, sizeof appletRecord);
            play->savedScreen = nullptr;
            play->current = -1;
            if (play->role != SCREEN_FOLLOWS)
                ShuffleShow(set, play, true);
            play->current = StartingPlace(set, play);
            std::memset(&play->block, 0, sizeof play->block);
            std::memset(&play->status, 0, sizeof play->status);
            play->showHeld = 1;
            // The music plays under the whole show, from its start.
            if (IsPrimary(play) && play->music == nullptr)
                play->music = StartMusic(set, window, PlayerRandom);
            // A screen that follows the primary one waits for its first
            // block: the slide the primary shows now, if it shows one.
            if (play->role != SCREEN_FOLLOWS) {
                PostStep(play, STEP_NEXTBLOCK);
            } else if (const PLAYSTATE* primary = PlayStateOf(play->showWindow)) {
                if (primary->block.tag == TAG_IMAG || primary->block.tag == TAG_TEXT)
                    PostMessageA(window, WM_FOLLOWBLOCK,
                                 static_cast<WPARAM>(PlayedBlock(set, primary, primary->current)), 0);
            }
        }
        UnlockBlockSet(play->showWindow);
    }
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

void FollowBlock(HWND window, WPARAM index)
{
    PLAYSTATE* play = PlayStateOf(window);
    if (play == nullptr || play->role != SCREEN_FOLLOWS)
        return;
    BLOCKSET* set = LockBlockSet(play->showWindow);
    if (set == nullptr)
        return;
    if (static_cast<int32_t>(index) >= 0 && static_cast<int32_t>(index) < set->blockCount) {
        play->followNext = static_cast<int32_t>(index);
        NextBlock(window, set, play);
    }
    UnlockBlockSet(play->showWindow);
}

void EndShow(HWND window)
{
    PLAYSTATE* play = PlayStateOf(window);
    if (play == nullptr)
        return;
    ReleaseCurrentBlock(window, play);
    EndMusic(play->music);
    EndMovingPicture(play->movedBefore);
    EndReadAhead(play);
    HeapRelease(play->playOrder);
    RemovePropA(window, PLAY_PROPERTY);
    HeapRelease(play);
}

LRESULT EraseShowBackground(HWND window, HDC dc)
{
    RECT client;
    GetClientRect(window, &client);
    // Before the show has started (or when none could be loaded) there is no
    // show brush yet: the window keeps its class's black.
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const PLAYSTATE* play = PlayStateOf(window);
    const HWND showWindow = play ? play->showWindow : window;
    BLOCKSET* set = LockBlockSet(showWindow);
    if (set && set->backgroundBrush)
        brush = set->backgroundBrush;
    FillRect(dc, &client, brush);
    if (set)
        UnlockBlockSet(showWindow);
    return 1;
}

bool HandleShowTimer(HWND window, WPARAM id, LPARAM mark)
{
    PLAYSTATE* play = PlayStateOf(window);
    // A step that a block before the current one posted (the next block, the
    // slide done, the advance after one cycle, which posts id 0): passed
    // over. Real timers go with their block.
    const bool posted = id == STEP_NEXTBLOCK || id == STEP_SLIDEDONE || id == 0;
    if (play && posted && play->role == SCREEN_FOLLOWS && mark != play->generation)
        return true;
    BLOCKSET* set = play ? LockBlockSet(play->showWindow) : nullptr;
    if (set == nullptr)
        return true;
    BLOCK& block = play->block;
    const bool slide = block.tag == TAG_IMAG || block.tag == TAG_TEXT;
    bool handled = true;
    if (id == TIMER_ANIMATION) {
        PostStep(play, STEP_NEXTBLOCK);
        sequencerTimers.kill(window, TIMER_ANIMATION);
    } else if (id == TIMER_IDLE) {
        sequencerTimers.kill(window, TIMER_IDLE);
        PostStep(play, STEP_NEXTBLOCK);
    } else if (id == block.cellTimer && slide) {
        CellTick(window, set, play);
    } else if (id == block.secondTimer && block.tag == TAG_IMAG) {
        STATUS& status = play->status;
        if (status.holdLeft > 0 && status.phase == PHASE_WAIT)
            --status.holdLeft;
    } else if (id == block.advanceTimer && slide) {
        Kill(window, &block.advanceTimer);
        PostStep(play, STEP_NEXTBLOCK);
    } else if (id == STEP_SLIDEDONE) {
        SlideDone(play);
    } else if (id == STEP_NEXTBLOCK) {
        NextBlock(window, set, play);
    } else {
        handled = false;
    }
    UnlockBlockSet(play->showWindow);
    ReportAppletFailure(window);
    return handled;
}

bool MusicCompleted(HWND window, WPARAM device, LPARAM header)
{
    PLAYSTATE* play = PlayStateOf(window);
    return play && MusicBufferDone(play->music, static_cast<uintptr_t>(device), reinterpret_cast<const void*>(header));
}

void SoundCompleted(HWND window)
{
    PLAYSTATE* play = PlayStateOf(window);
    if (play == nullptr || !IsPrimary(play) || LockBlockSet(window) == nullptr)
        return;
    BLOCK& block = play->block;
    if (block.tag == TAG_SOND && (block.sond.flags & SOND_HOLD) && !APPLETSoundPlaying()) {
        // Once: a late completion of an earlier sound must not move it again.
        block.sond.flags &= ~SOND_HOLD;
        PostStep(play, STEP_NEXTBLOCK);
    }
    UnlockBlockSet(window);
}

void RunAppletStep(HWND window)
{
    PLAYSTATE* play = PlayStateOf(window);
    if (play == nullptr || !IsPrimary(play) || LockBlockSet(window) == nullptr)
        return;
    APPLET* applet = play->applet;
    // A step that outlived its applet does nothing.
    if (play->block.tag == TAG_APPL && applet && applet->lineoffsets) {
        // Posted steps come before timers: the animations get their own
        // pass, so that their frame timers keep firing.
        UpdateAllAnimations(window);
        if (APPLETProcessLine(applet, window) != 0) {
            PostStep(play, STEP_NEXTBLOCK);
        } else if (AbortCheckDue(play) && appletHost->checkAbort(window)) {
            PostStep(play, STEP_NEXTBLOCK);
        } else {
            PostMessageA(window, WM_APPLETSTEP, 0, 0);
        }
    }
    UnlockBlockSet(window);
}
