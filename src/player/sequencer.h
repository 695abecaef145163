// The show-running half of the saver window: it walks the loaded blocks in
// list order, forever, driven by window timers and by step messages the
// window posts to itself.
#pragma once

#include "platform/kernel.h"
#include "player/messages.h"
#include "player/play.h"
#include "show/block.h"

// The window timers the sequencer sets and the clock it reads; tests stand in
// for them to drive the show tick by tick.
struct SEQUENCERTIMERS {
    UINT_PTR (*set)(HWND window, UINT_PTR id, UINT milliseconds);
    BOOL (*kill)(HWND window, UINT_PTR id);
    DWORD (*now)();   // milliseconds, as GetTickCount counts them
};

// Between applet lines the abort check runs once this many milliseconds
// have passed since the last one: it asks the message queue twice, which
// can cost more than the line itself, while input still ends the saver
// within a few milliseconds.
constexpr DWORD ABORT_CHECK_INTERVAL_MS = 10;
extern SEQUENCERTIMERS sequencerTimers;

// WM_CREATE of the saver window: its screen's play state (the primary
// screen's), made once and kept with the window; none without the memory.
PLAYSTATE* AttachPlayState(HWND window);
// The same for the window of another screen, which plays the show of the
// saver window `showWindow` as `role` (ScreenRole) says, as screen `index`
// of `count`.
PLAYSTATE* AttachScreenPlay(HWND window, HWND showWindow, int32_t role, int32_t index, int32_t count);
// WM_STARTSHOW: the window's screen starts the show from its first block.
void StartShow(HWND window);
// The window's end: what its screen plays is released (the current block,
// what is read ahead, the play order) and the play state goes.
void EndShow(HWND window);
// What the window's screen plays; none before its show started.
PLAYSTATE* PlayStateOf(HWND window);
// WM_ERASEBKGND: the show's background; always 1.
LRESULT EraseShowBackground(HWND window, HDC dc);
// WM_TIMER: the sequencer's timers and posted steps (`mark`, the lParam,
// tells a step of the current block from one of a block before it). False
// for any other id, which gets default processing.
bool HandleShowTimer(HWND window, WPARAM id, LPARAM mark);
// WM_FOLLOWBLOCK on a screen that shows the primary screen's slide: it
// starts the block at list index `index`.
void FollowBlock(HWND window, WPARAM index);
// WM_APPLETSTEP: runs the next line of the running applet, then posts the
// next step, or the next block when the applet has ended or input was seen.
void RunAppletStep(HWND window);
// After a sound's completion: a sound block that holds the show moves it on
// once its sound has ended.
void SoundCompleted(HWND window);
// A wave output's completion (MM_WOM_DONE): true when it was one of the
// show's music's buffers, which is filled again (player/music.h).
bool MusicCompleted(HWND window, WPARAM device, LPARAM header);
// Releases what the current block holds (timers, slide picture, font,
// effect state, applet, saved screen area), as a block does when it ends.
void ReleaseCurrentBlock(HWND window, PLAYSTATE* play);
