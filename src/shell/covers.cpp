/*
 * Covers each monitor other than the primary with a borderless topmost window owned by the saver
 * window. Each cover paints in the show's background brush, or black, hides the cursor and posts
 * keyboard and mouse input to its owner, so input on any monitor reaches the saver.
 * CoverOtherMonitors registers the class before its first cover and counts the covers it opens.
 * Monitor rectangles come through monitorLayout, which can be replaced. RepaintCovers invalidates
 * one saver's covers, and UnregisterCoverClass removes the class.
 */
#include "shell/covers.h"

#include <utility>

#include "show/blockstore.h"

const char CoverClassName[] = "VistrelMonitorCover";

namespace {

// Returning FALSE stops the enumeration once MAX_MONITORS rectangles are held; data is the array
// and its count.
BOOL CALLBACK AddMonitor(HMONITOR, HDC, RECT* rect, LPARAM data)
{
    auto* list = reinterpret_cast<std::pair<RECT*, int>*>(data);
    if (list->second >= MAX_MONITORS)
        return FALSE;
    list->first[list->second++] = *rect;
    return TRUE;
}

// Monitors beyond MAX_MONITORS, or beyond max, are left uncovered.
int SystemMonitors(RECT* rects, int max)
{
    RECT all[MAX_MONITORS];
    std::pair<RECT*, int> list{all, 0};
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&list));
    const int n = list.second < max ? list.second : max;
    for (int i = 0; i < n; ++i)
        rects[i] = all[i];
    return n;
}

bool IsCover(HWND window)
{
    // A longer class name is cut to the buffer and so cannot equal CoverClassName, which fits.
    char name[32] = {};
    return GetClassNameA(window, name, sizeof name) > 0 && lstrcmpA(name, CoverClassName) == 0;
}

BOOL CALLBACK RepaintCover(HWND window, LPARAM saver)
{
    // Only covers owned by this saver are repainted.
    if (IsCover(window) && GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(saver))
        InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

}  // namespace

// A replacement must fill at most max rectangles and return how many it filled.
int (*monitorLayout)(RECT* rects, int max) = SystemMonitors;

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND saver = GetWindow(window, GW_OWNER);
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        // The block set is locked only for the brush lookup and unlocked before returning.
        BLOCKSET* set = saver ? LockBlockSet(saver) : nullptr;
        if (set && set->backgroundBrush)
            brush = set->backgroundBrush;
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        if (set)
            UnlockBlockSet(saver);
        return 1;
    }
    case WM_MOUSEACTIVATE:
        // The saver window keeps the activation: its loss ends the show.
        return MA_NOACTIVATE;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (saver)
            PostMessageA(saver, message, wParam, lParam);
        return 0;
    default:
        // Input is posted, not sent, so the cover returns at once.
        if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
            if (saver)
                PostMessageA(saver, message, wParam, lParam);
            return 0;
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int CoverOtherMonitors(HINSTANCE instance, HWND saver)
{
    RECT monitors[MAX_MONITORS];
    const int count = monitorLayout(monitors, MAX_MONITORS);
    // A monitor is skipped as primary only when its rectangle equals the screen at the origin
    // exactly; empty rectangles are skipped too.
    const RECT primary{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    int opened = 0;
    for (int i = 0; i < count; ++i) {
        const RECT& r = monitors[i];
        if (EqualRect(&r, &primary) || IsRectEmpty(&r))
            continue;
        if (opened == 0) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = CoverProc;
            wc.hInstance = instance;
            wc.lpszClassName = CoverClassName;
            RegisterClassA(&wc);
        }
        // Only covers that were created are counted, and the class is registered before the first
        // one.
        if (CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, CoverClassName, "",
                            WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top, saver, nullptr,
                            instance, nullptr))
            ++opened;
    }
    return opened;
}

// Only top-level windows of the calling thread are visited, so covers must be created on the
// saver's thread.
void RepaintCovers(HWND saver) { EnumThreadWindows(GetCurrentThreadId(), RepaintCover, reinterpret_cast<LPARAM>(saver)); }

void UnregisterCoverClass(HINSTANCE instance) { UnregisterClassA(CoverClassName, instance); }
