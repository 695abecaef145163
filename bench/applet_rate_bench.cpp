// Applet lines per second in the real saver window, beside the rate at which
// a bare window handles messages it posts to itself, in the same run. Each
// applet line is a posted WM_APPLETSTEP plus the line and the abort check;
// the bare window only re-posts. Runs under wine64.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "applet/applet.h"
#include "applet/host.h"
#include "platform/guards.h"
#include "player/messages.h"
#include "player/sequencer.h"
#include "shell/saverwindow.h"
#include "show/blockstore.h"
#include "wall_clock.h"

namespace {

// Each rate is measured over this many seconds.
constexpr double SECONDS = 2.0;
constexpr UINT BARE_STEP = WM_USER + 1;


// Pumps the thread's messages for SECONDS.
void PumpFor(double seconds)
{
    // Polls the queue with PeekMessage rather than waiting, so the clock is checked on every pass,
    // even when nothing is queued.
    const double end = Now() + seconds;
    MSG msg;
    while (Now() < end)
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
}

// Shared between BareProc, which counts, and BareRate, which resets it before each run.
long bareCount;

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Each BARE_STEP posts the next one, so one is always queued and each message handled stands
    // for one post.
    if (message == BARE_STEP) {
        ++bareCount;
        PostMessageA(window, BARE_STEP, 0, 0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The class is registered and unregistered here, so BareRate can run twice in one process.
double BareRate()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = BareProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VistrelBareRate";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "bare", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    bareCount = 0;
    PostMessageA(window, BARE_STEP, 0, 0);
    const double start = Now();
    PumpFor(SECONDS);
    const double rate = bareCount / (Now() - start);
    DestroyWindow(window);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
    return rate;
}

// The saver window with a show of one applet that counts its loops.
double AppletRate()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = ScreenSaverProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "VistrelAppletRate";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "saver", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    // The list box, found by its BLOCKLIST_ID, and a zeroed BLOCKSET in GWLP_USERDATA are what
    // AppendBlock and LockBlockSet are given below.
    HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_HASSTRINGS, 0, 0, 1, 1, window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(BLOCKLIST_ID)), nullptr, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BLOCKSET))));
    InstallSaverAppletHost();
    BLOCK head, applet;
    CreateBlock(nullptr, nullptr, &head, TAG_HEAD, nullptr, 0);
    // Each append is made while the block set is locked and is followed by UnlockBlockSet; the
    // head block goes in before the applet.
    AppendBlock(list, LockBlockSet(window), &head);
    UnlockBlockSet(window);
    const std::string script = "declareint(@n)\n:top\ninc(@n)\ngoto(:top)\n";
    CreateBlock(nullptr, nullptr, &applet, TAG_APPL, nullptr, 0);
    applet.payload = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, script.size() + 1);
    std::memcpy(GlobalLockGuard<char>(applet.payload).get(), script.data(), script.size());
    AppendBlock(list, LockBlockSet(window), &applet);
    UnlockBlockSet(window);

    PostMessageA(window, WM_STARTSHOW, 0, 0);
    // This brief pump lets the show start and declare @n before the first count is read.
    PumpFor(0.2);
    // Scans the playing applet's variables for the one named n; it returns 0 if there is none.
    const auto loops = [&] {
        const APPLET* record = PlayStateOf(window)->applet;
        int32_t n = 0;
        for (int i = 0; i < record->variablecount; ++i)
            if (record->variables[i].name == APPLETMakeVariableName("n"))
                n = APPLETGetIntFromValue(&record->variables[i]);
        return n;
    };
    // For example, n going from 1000 to 201000 over 2 s gives 3 * 200000 / 2 = 300000 lines per
    // second.
    const int32_t before = loops();
    const double start = Now();
    PumpFor(SECONDS);
    // Three lines a loop: the label line, inc and goto.
    const double rate = 3.0 * (loops() - before) / (Now() - start);
    DestroyWindow(window);
    MSG msg;
    // Drains whatever is still queued, so none of it is left when BareRate runs again.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
    return rate;
}

}  // namespace

int main()
{
    // The bare rate is measured before and after the applet, and the ratio uses their mean; for
    // example, 400000 and 380000 average 390000.
    const double bare = BareRate();
    const double lines = AppletRate();
    const double bareAgain = BareRate();
    std::printf("bare window, posted messages handled per second: %.0f and %.0f\n", bare, bareAgain);
    std::printf("applet lines per second in the saver window:     %.0f\n", lines);
    std::printf("ratio lines / posted messages: %.2f\n", lines / ((bare + bareAgain) / 2));
    return 0;
}
