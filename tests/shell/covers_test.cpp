// Monitors beside the primary one get cover windows in the show's
// background that pass input on to the saver window; the monitor layout is
// stood in for.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/guards.h"
#include "shell/covers.h"
#include "shell/messages.h"
#include "shell/saverwindow.h"
#include "show/blockstore.h"

namespace {

// The rectangles FakeLayout reports; each test sets them before covering.
std::vector<RECT> layout;

// Copies at most max rectangles from layout and returns how many. Any beyond max are dropped, and
// an empty layout returns 0.
int FakeLayout(RECT* rects, int max)
{
    int n = 0;
    for (const RECT& r : layout)
        if (n < max)
            rects[n++] = r;
    return n;
}

// Collects windows whose class name equals CoverClassName. It always returns TRUE so the
// enumeration visits every window of the thread.
BOOL CALLBACK CollectCover(HWND window, LPARAM data)
{
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, CoverClassName) == 0)
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

class Covers : public testing::Test {
protected:
    void SetUp() override
    {
        // The real layout function is kept so TearDown can put it back.
        realLayout = monitorLayout;
        monitorLayout = FakeLayout;
        W = GetSystemMetrics(SM_CXSCREEN);
        H = GetSystemMetrics(SM_CYSCREEN);
        WNDCLASSA wc{};
        wc.lpfnWndProc = ScreenSaverProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VistrelCoversTest";
        RegisterClassA(&wc);
        saver = CreateWindowExA(0, wc.lpszClassName, "saver", WS_POPUP, 0, 0, W, H, nullptr, nullptr, wc.hInstance,
                                nullptr);
        // A zeroed BLOCKSET in GWLP_USERDATA is where LockBlockSet finds the show's state, here
        // only its background brush.
        HGLOBAL mem = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BLOCKSET));
        SetWindowLongPtrA(saver, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(mem));
        brush = CreateSolidBrush(RGB(30, 60, 90));
        LockBlockSet(saver)->backgroundBrush = brush;
        UnlockBlockSet(saver);
    }

    void TearDown() override
    {
        // The brush is detached from the block set before the window goes. The test deletes it
        // itself afterwards.
        LockBlockSet(saver)->backgroundBrush = nullptr;
        UnlockBlockSet(saver);
        DestroyWindow(saver);
        MSG msg;
        // Pending messages are drained before checking that no cover window remains.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        EXPECT_TRUE(CoverWindows().empty()) << "the covers go with the saver window";
        UnregisterCoverClass(GetModuleHandleA(nullptr));
        UnregisterClassA("VistrelCoversTest", GetModuleHandleA(nullptr));
        DeleteObject(brush);
        monitorLayout = realLayout;
    }

    std::vector<HWND> CoverWindows()
    {
        std::vector<HWND> found;
        // Covers are looked for only among this thread's windows, where CoverOtherMonitors created
        // them.
        EnumThreadWindows(GetCurrentThreadId(), CollectCover, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    int (*realLayout)(RECT*, int) = nullptr;
    int W = 0, H = 0;
    HWND saver = nullptr;
    HBRUSH brush = nullptr;
};

TEST_F(Covers, OneMonitorGetsNoCover)
{
    // A single monitor is the primary one, so no cover is made and 0 is returned.
    layout = {RECT{0, 0, W, H}};
    EXPECT_EQ(CoverOtherMonitors(GetModuleHandleA(nullptr), saver), 0);
    EXPECT_TRUE(CoverWindows().empty());
}

// Side by side, to the left with negative coordinates, and above.
TEST_F(Covers, EveryOtherMonitorIsCovered)
{
    // The primary screen plus three others: one to its right, one to its left with negative
    // coordinates, and one above.
    layout = {RECT{0, 0, W, H}, RECT{W, 0, W + 640, 480}, RECT{-1024, 100, 0, 868}, RECT{0, -600, 800, 0}};
    ASSERT_EQ(CoverOtherMonitors(GetModuleHandleA(nullptr), saver), 3);
    const std::vector<HWND> covers = CoverWindows();
    ASSERT_EQ(covers.size(), 3u);
    std::vector<RECT> placed;
    for (HWND cover : covers) {
        RECT r;
        GetWindowRect(cover, &r);
        placed.push_back(r);
        // Each cover is owned by the saver window, topmost and visible.
        EXPECT_EQ(GetWindow(cover, GW_OWNER), saver);
        EXPECT_TRUE(GetWindowLongA(cover, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_TRUE(GetWindowLongA(cover, GWL_STYLE) & WS_VISIBLE);
    }
    // Index 0 is the primary screen and needs no cover. Each other rectangle must match one cover
    // in any order.
    for (size_t i = 1; i < layout.size(); ++i) {
        bool found = false;
        for (const RECT& r : placed)
            found = found || EqualRect(&r, &layout[i]);
        EXPECT_TRUE(found) << "no cover at " << layout[i].left << ", " << layout[i].top;
    }
}

TEST_F(Covers, PaintedInTheShowsBackground)
{
    // A 64 x 48 second monitor, so the cover fits a small memory bitmap.
    layout = {RECT{0, 0, W, H}, RECT{W, 0, W + 64, 48}};
    ASSERT_EQ(CoverOtherMonitors(GetModuleHandleA(nullptr), saver), 1);
    HWND cover = CoverWindows().at(0);
    // Painted into a memory canvas of its size.
    HDC screen = GetDC(cover);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 48);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // The cover erases into the given device context with the show's brush and returns 1. Both
    // corners show the whole 64 x 48 area filled.
    EXPECT_EQ(SendMessageA(cover, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0), 1);
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(30, 60, 90));
    EXPECT_EQ(GetPixel(memory, 63, 47), RGB(30, 60, 90));
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(cover, screen);
}

// Input on a cover reaches the saver window as it came; a click does not
// take the activation from it.
TEST_F(Covers, InputGoesToTheSaverWindow)
{
    layout = {RECT{0, 0, W, H}, RECT{W, 0, W + 64, 48}};
    ASSERT_EQ(CoverOtherMonitors(GetModuleHandleA(nullptr), saver), 1);
    HWND cover = CoverWindows().at(0);
    MSG msg;
    // The saver's queue is emptied so only messages passed on from the cover are seen.
    while (PeekMessageA(&msg, saver, 0, 0, PM_REMOVE)) {
    }
    const UINT messages[] = {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_MOUSEWHEEL};
    // wParam 0x41 and lParam (5, 6) mark the forwarded copies. Each is posted to the saver
    // unchanged and in order.
    for (UINT m : messages)
        SendMessageA(cover, m, 0x41, MAKELPARAM(5, 6));
    std::vector<UINT> seen;
    while (PeekMessageA(&msg, saver, 0, 0, PM_REMOVE))
        if (msg.wParam == 0x41 && msg.lParam == MAKELPARAM(5, 6))
            seen.push_back(msg.message);
    EXPECT_EQ(seen, std::vector<UINT>(std::begin(messages), std::end(messages)));
    // A click on the cover answers MA_NOACTIVATE, so the cover never takes activation from the
    // saver.
    EXPECT_EQ(SendMessageA(cover, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(saver), 0), MA_NOACTIVATE);
}

}  // namespace
