// A saver window for driving the show message by message: the window's
// timers are stood in for, so every cell, second and advance tick is sent by
// the test, and the posted steps are pumped in queue order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "applet/applet.h"
#include "applet/host.h"
#include "effects/effect.h"
#include "imaging/dib.h"
#include "platform/guards.h"
#include "player/sequencer.h"
#include "player/slide.h"
#include "shell/messages.h"
#include "shell/saverwindow.h"
#include "show/blockstore.h"

namespace saver_fixture {

inline std::map<UINT_PTR, UINT> timers;  // id -> period of every running timer

inline UINT_PTR FakeSetTimer(HWND, UINT_PTR id, UINT milliseconds)
{
    timers[id] = milliseconds;
    return id;
}

inline BOOL FakeKillTimer(HWND, UINT_PTR id) { return timers.erase(id) ? TRUE : FALSE; }

// A clock that moves on by `clockStep` milliseconds whenever it is read.
inline DWORD clockNow;
inline DWORD clockStep = ABORT_CHECK_INTERVAL_MS;
inline DWORD FakeNow() { return clockNow += clockStep; }

constexpr COLORREF BACKGROUND = RGB(16, 32, 64);

// A 24-bit picture whose pixel (x, y) tells its own coordinates, or one
// plain colour.
inline HGLOBAL Picture(int width, int height, COLORREF plain = CLR_INVALID)
{
    return PaintDib(width, height, nullptr, 24, [plain](int x, int y) {
        return plain != CLR_INVALID ? plain : RGB(x & 255, y & 255, (x >> 8) | ((y >> 8) << 4));
    });
}

struct Step {
    UINT message;
    WPARAM wParam;
};

class Sequencer : public testing::Test {
protected:
    void SetUp() override
    {
        realTimers = sequencerTimers;
        sequencerTimers = {FakeSetTimer, FakeKillTimer, FakeNow};
        timers.clear();
        clockNow = 0;
        clockStep = ABORT_CHECK_INTERVAL_MS;
        InstallSaverAppletHost();
        WNDCLASSA wc{};
        wc.lpfnWndProc = ScreenSaverProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "VistrelSequencerTest";
        RegisterClassA(&wc);
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
        window = CreateWindowExA(WS_EX_TOPMOST, "VistrelSequencerTest", "sequencer", WS_POPUP | WS_VISIBLE, 0, 0,
                                 width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_HASSTRINGS, 0, 0, 1, 1, window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(BLOCKLIST_ID)), nullptr, nullptr);
        HGLOBAL mem = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BLOCKSET));
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(mem));
        BLOCK head;
        CreateBlock(nullptr, nullptr, &head, TAG_HEAD, nullptr, 0);
        head.head.backgroundColour = BACKGROUND;
        AppendBlock(list, Set(), &head);
        Unlock();
        Pump();
    }

    void TearDown() override
    {
        DestroyWindow(window);
        // The window's destroy handler ends the message loop it thinks it runs.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassA("VistrelSequencerTest", GetModuleHandleA(nullptr));
        sequencerTimers = realTimers;
        appletHost = &nullAppletHost;
    }

    BLOCKSET* Set() { return LockBlockSet(window); }
    void Unlock() { UnlockBlockSet(window); }
    // What the window's screen plays; the show must have started.
    PLAYSTATE* Play() { return PlayStateOf(window); }

    // Appends a picture block; the list owns the picture from then on.
    void AddPicture(HGLOBAL picture, int effectIn, int effectOut, int displayTime, int holdTime = 0,
                    int position = 0, int x = 0, int y = 0)
    {
        BLOCK block;
        CreateBlock(nullptr, nullptr, &block, TAG_IMAG, picture, 0);
        block.imag.flags = BLOCK_VALID;
        block.imag.effectIn = effectIn;
        block.imag.effectOut = effectOut;
        block.imag.displayTime = displayTime;
        block.imag.holdTime = holdTime;
        block.imag.speed = 40;
        block.imag.position = position;
        block.imag.x = x;
        block.imag.y = y;
        AppendBlock(list, Set(), &block);
        Unlock();
    }

    // A text block: the header's fields as given, the text, its 16 zeros.
    void AddText(SCRTEXT header, const char* text)
    {
        BLOCK block;
        CreateBlock(nullptr, nullptr, &block, TAG_TEXT, nullptr, 0);
        header.tag = TAG_TEXT;
        header.flags |= BLOCK_VALID;
        block.text = header;
        const size_t length = std::strlen(text);
        block.payload = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length + 17);
        std::memcpy(GlobalLockGuard<char>(block.payload).get(), text, length);
        AppendBlock(list, Set(), &block);
        Unlock();
    }

    // A sound block that lets the show move on at once.
    void AddSound()
    {
        BLOCK block;
        CreateBlock(nullptr, nullptr, &block, TAG_SOND, MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 20), 0);
        block.sond.flags = BLOCK_VALID;
        block.sond.kind = TAG_WAVE;
        AppendBlock(list, Set(), &block);
        Unlock();
    }

    // An applet block with its script (and the zero byte the loader adds).
    void AddApplet(const std::string& script, int32_t stackSize = 0)
    {
        BLOCK block;
        CreateBlock(nullptr, nullptr, &block, TAG_APPL, nullptr, 0);
        block.appl.flags = BLOCK_VALID;
        block.appl.stackSize = stackSize;
        block.payload = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, script.size() + 1);
        std::memcpy(GlobalLockGuard<char>(block.payload).get(), script.data(), script.size());
        AppendBlock(list, Set(), &block);
        Unlock();
    }

    // Handles every posted message, in queue order, up to `limit` of them;
    // the steps seen are kept. A close request is kept, not handled, so the
    // window stays for the test to look at.
    void Pump(int limit = 10000)
    {
        MSG msg;
        for (int guard = 0; guard < limit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
            if (msg.message == WM_TIMER || msg.message == WM_COMMAND || msg.message == WM_APPLETSTEP ||
                msg.message == WM_CLOSEREQUEST)
                steps.push_back({msg.message, msg.wParam});
            if (msg.message != WM_CLOSEREQUEST)
                DispatchMessageA(&msg);
        }
    }

    int Seen(UINT message) const
    {
        int n = 0;
        for (const Step& s : steps)
            n += s.message == message;
        return n;
    }

    void Start()
    {
        SendMessageA(window, WM_STARTSHOW, 0, 0);
        Pump();
    }

    void Tick(UINT_PTR id)
    {
        steps.clear();
        SendMessageA(window, WM_TIMER, id, 0);
        Pump();
    }

    int Posted(WPARAM step) const
    {
        int n = 0;
        for (const Step& s : steps)
            n += s.message == WM_TIMER && s.wParam == step;
        return n;
    }

    int Current()
    {
        const PLAYSTATE* play = Play();
        return play ? play->current : -1;
    }

    STATUS Status()
    {
        const PLAYSTATE* play = Play();
        return play ? play->status : STATUS{};
    }

    COLORREF Pixel(int x, int y)
    {
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return c;
    }

    void Paint(RECT r, COLORREF colour)
    {
        HDC dc = GetDC(window);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
    }

    // True when every pixel of the rectangle has the colour.
    bool AreaIs(RECT r, COLORREF colour)
    {
        HDC dc = GetDC(window);
        bool same = true;
        for (int y = r.top; y < r.bottom && same; y += 3)
            for (int x = r.left; x < r.right && same; x += 3)
                same = GetPixel(dc, x, y) == colour;
        ReleaseDC(window, dc);
        return same;
    }

    SEQUENCERTIMERS realTimers{};
    HWND window = nullptr;
    HWND list = nullptr;
    int width = 0, height = 0;
    std::vector<Step> steps;
};


// Whether a block's failure to start was posted (WM_COMMAND 1).
inline bool PostedFailure(const std::vector<Step>& steps)
{
    for (const Step& s : steps)
        if (s.message == WM_COMMAND && s.wParam == 1)
            return true;
    return false;
}

inline bool Is800x600() { return GetSystemMetrics(SM_CXSCREEN) == 800 && GetSystemMetrics(SM_CYSCREEN) == 600; }

}  // namespace saver_fixture
