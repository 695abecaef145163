/*
 * Plays the show on the monitors beside the primary one. OpenOtherMonitors counts every non-empty
 * monitor rectangle that differs from the primary's and opens one topmost popup on each, owned by
 * the saver window. Each popup gets a play state from AttachScreenPlay and a posted WM_STARTSHOW.
 * ScreenProc then drives the show through the same StartShow, HandleShowTimer and
 * EraseShowBackground calls as the saver window. It forwards every key and mouse message to its
 * owner, which decides whether to close.
 */
#include "shell/screens.h"

#include "player/sequencer.h"
#include "shell/covers.h"
#include "show/blockstore.h"

const char ScreenClassName[] = "VistrelMonitorScreen";

LRESULT CALLBACK ScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The owner is looked up on every message; when it is null, input is swallowed rather than
    // forwarded.
    HWND saver = GetWindow(window, GW_OWNER);
    switch (message) {
    case WM_STARTSHOW:
        StartShow(window);
        return 0;
    case WM_TIMER:
        if (HandleShowTimer(window, wParam, lParam))
            return 0;
        break;
    case WM_FOLLOWBLOCK:
        FollowBlock(window, wParam);
        return 0;
    case WM_ERASEBKGND:
        return EraseShowBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_DESTROY:
        EndShow(window);
        break;
    case WM_MOUSEACTIVATE:
        // The saver window keeps the activation: its loss ends the show.
        return MA_NOACTIVATE;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
    // Input is posted to the saver window with its original parameters. Mouse coordinates in
    // lParam are relative to this window, but the saver window judges movement by GetCursorPos.
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (saver)
            PostMessageA(saver, message, wParam, lParam);
        return 0;
    default:
        if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
            if (saver)
                PostMessageA(saver, message, wParam, lParam);
            return 0;
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

uint32_t ShowMonitors(HWND saver)
{
    BLOCK head;
    if (GetHeaderBlock(GetDlgItem(saver, BLOCKLIST_ID), nullptr, &head) == 0)
        return 0;
    // Only the HEAD_MONITORS bits are passed on. A list without a HEAD block gives 0, which
    // OpenOtherMonitors takes as a request for covers.
    return head.head.flags & HEAD_MONITORS;
}

int OpenOtherMonitors(HINSTANCE instance, HWND saver, uint32_t monitors)
{
    if ((monitors & HEAD_MONITORS) == 0)
        return CoverOtherMonitors(instance, saver);
    RECT rects[MAX_MONITORS];
    const int count = monitorLayout(rects, MAX_MONITORS);
    // A monitor whose rectangle equals the primary one is skipped, because the saver window itself
    // covers it.
    const RECT primary{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    int others = 0;
    for (int i = 0; i < count; ++i)
        others += !EqualRect(&rects[i], &primary) && !IsRectEmpty(&rects[i]);
    if (others == 0)
        return 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = ScreenProc;
    wc.hInstance = instance;
    wc.lpszClassName = ScreenClassName;
    RegisterClassA(&wc);
    // Each plays the same slide as the primary screen when "same" is asked,
    // else its own (each wins when a show says both).
    const int32_t role = (monitors & HEAD_MONITORS_EACH) ? SCREEN_OWN : SCREEN_FOLLOWS;
    int opened = 0;
    for (int i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        if (EqualRect(&r, &primary) || IsRectEmpty(&r))
            continue;
        // WS_EX_NOACTIVATE and WS_EX_TOOLWINDOW keep each screen from taking activation or
        // appearing in the taskbar.
        HWND screen = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, ScreenClassName, "",
                                      WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top, saver,
                                      nullptr, instance, nullptr);
        if (screen == nullptr)
            continue;
        // opened is counted before attaching, so screens are numbered 1, 2, ... in the order they
        // open. A failed attach gives its number back to the next screen.
        ++opened;
        if (AttachScreenPlay(screen, saver, role, opened, others + 1) == nullptr) {
            DestroyWindow(screen);
            --opened;
            continue;
        }
        PostMessageA(screen, WM_STARTSHOW, 0, 0);
    }
    return opened;
}

void UnregisterScreenClass(HINSTANCE instance) { UnregisterClassA(ScreenClassName, instance); }
