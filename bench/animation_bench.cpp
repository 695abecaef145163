// The time of one animation tick with a transparent frame of 64 x 64,
// 256 x 256 and 1920 x 1080 (the window the frame's size), beside one plain
// BitBlt of the frame onto the same window, and the mask alone, in the same
// run: the first tick of a frame, which makes its device bitmaps, and the
// ticks after it. Runs under wine64 on a display at least 1920 x 1080.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "animation/animation.h"
#include "imaging/composite_gdi.h"
#include "imaging/dib.h"
#include "imaging/mask.h"
#include "platform/guards.h"
#include "show/blockstore.h"
#include "show/writer.h"
#include "wall_clock.h"

namespace {

// NoTimer sets no timer and only returns the id it was given, and NoKill only reports success;
// with this pair installed as the animation's timers at 47, the ticks measured below are the
// WM_TIMER messages that main sends to the child itself.
UINT_PTR NoTimer(HWND, UINT_PTR id, UINT) { return id; }
BOOL NoKill(HWND, UINT_PTR) { return TRUE; }

// Dispatches every message already queued for this thread without waiting, so that creating,
// painting and starting windows is finished before a clock is read.
void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

// A frame with a magenta ring around a pattern: about a quarter transparent.
ShowBytes Frame(int width, int height)
{
    return ShowPaintDib(width, height, nullptr, 24, [width, height](int x, int y) -> COLORREF {
        const bool edge = x < width / 8 || x >= width - width / 8 || y < height / 8 || y >= height - height / 8;
        return edge ? RGB(255, 0, 255) : RGB(x & 255, y & 255, (x ^ y) & 255);
    });
}

}  // namespace

int main()
{
    animationTimers = {NoTimer, NoKill};
    InitializeAnimation();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "VistrelAnimationBench";
    RegisterClassA(&wc);
    // The parent covers the whole screen so that the 1920 x 1080 frame fits inside it; WS_VISIBLE,
    // UpdateWindow and Pump get it painted before the first measurement.
    HWND parent = CreateWindowExA(0, wc.lpszClassName, "bench", WS_POPUP | WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                  wc.hInstance, nullptr);
    UpdateWindow(parent);
    Pump();
    std::printf("animation tick with a transparent frame (ms), screen %d x %d\n", GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
    std::printf("%-11s %10s %10s %10s %10s %14s\n", "frame", "first", "tick", "mask", "BitBlt", "tick / BitBlt");
    struct Size {
        int width, height;
    };
    // Each block gets its own number, one more than the last, and AnimationChildId turns that
    // number into the dialog id used to find the child at 84.
    int16_t number = 0;
    for (const Size size : {Size{64, 64}, Size{256, 256}, Size{1920, 1080}}) {
        SHOWFRAME frame{};
        frame.record.frameFlags = ANIMFRAME_TRANSPARENT;
        // Magenta is the colour that Frame paints its ring with, so the ring is the part the
        // animation treats as transparent.
        frame.record.transparentColour = RGB(255, 0, 255);
        frame.record.delay = 1;
        frame.dib = Frame(size.width, size.height);
        const ShowBytes payload = ShowAnimationPayload(size.width, size.height, 0, {frame, frame});
        BLOCK block;
        CreateBlock(nullptr, nullptr, &block, TAG_ANIM, MovableAlloc(GMEM_MOVEABLE, payload.size()), 0);
        // The payload is copied into the block's movable allocation through a lock that the guard
        // releases at the end of this statement.
        std::memcpy(GlobalLockGuard<uint8_t>(block.payload).get(), payload.data(), payload.size());
        block.number = number++;
        block.anim.position = POSITION_TOP_LEFT;
        // A failed start ends the run with exit code 1, after the rows of the earlier sizes have
        // already been printed.
        if (!AddAnimBlock(parent, nullptr, &block)) {
            std::printf("%dx%d: the animation did not start\n", size.width, size.height);
            return 1;
        }
        Pump();
        HWND child = GetDlgItem(parent, AnimationChildId(block.number));
        const double started = Now();
        // The WM_TIMER goes straight to the child's window procedure, and GdiFlush makes GDI
        // finish its queued drawing before the clock is read, so the drawing counts in the time.
        SendMessageA(child, WM_TIMER, 1, 0);
        GdiFlush();
        const double first = 1000.0 * (Now() - started);
        const double tick = PerCall([child] { SendMessageA(child, WM_TIMER, 1, 0); }, 0.3, 2000);

        GlobalBlockGuard dib(MovableAlloc(GMEM_MOVEABLE, frame.dib.size()));
        // The lock on this copy of the frame's DIB is held for the rest of the loop body, so the
        // mask and the device bitmap are both built from the same header pointer.
        GlobalLockGuard<BITMAPINFOHEADER> header(dib.get());
        std::memcpy(header.get(), frame.dib.data(), frame.dib.size());
        const double mask =
            PerCall([&header] { MovableFree(CreateTransparencyMask(header.get(), RGB(255, 0, 255))); }, 0.3, 2000);

        HDC dc = GetDC(child);
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateDeviceBitmap(dc, header.get());
        // The bitmap stays selected only while blitting; it is deselected at 103 before
        // DeleteObject, then the memory DC is deleted and the window DC released.
        HGDIOBJ previous = SelectObject(memory, bitmap);
        const double blit =
            PerCall([&] { BitBlt(dc, 0, 0, size.width, size.height, memory, 0, 0, SRCCOPY); }, 0.3, 2000);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(child, dc);

        char name[32];
        std::snprintf(name, sizeof name, "%dx%d", size.width, size.height);
        // The last column is tick divided by BitBlt; for example, 2.0 ms against 0.5 ms prints
        // 4.0.
        std::printf("%-11s %10.3f %10.3f %10.3f %10.3f %14.1f\n", name, first, tick, mask, blit, tick / blit);
        // The animation is ended before its block's payload is freed on the next line.
        SendMessageA(child, ANIM_END, 0, 0);
        MovableFree(block.payload);
    }
    // Destroying the parent also destroys any child windows still left under it.
    DestroyWindow(parent);
    DeinitializeAnimation();
    return 0;
}
