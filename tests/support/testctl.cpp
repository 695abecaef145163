// A small Windows helper for the end-to-end tests: it runs under wine64 in
// the same prefix as the saver and looks at the saver's windows from inside.
//   testctl info CLASS     prints "left top right bottom exstyle style" of the
//                          first window of that class, or "none"
//   testctl close CLASS    posts WM_CLOSE to it; exit code 0 when posted
//   testctl command CLASS ID  posts WM_COMMAND with that id to it
//   testctl caption CLASS  prints its window text
//   testctl boxtext CLASS  prints the caption and the text of a message box
//   testctl unicode CLASS [ID]  prints its window text (or its child ID's)
//                          as the system holds it in Unicode, in UTF-8
//   testctl foreground CLASS  exit code 0 when that window is the foreground
//                          window (it has been activated)
//   testctl dpi CLASS      prints the DPI awareness of that window's thread
//                          (0 unaware, 1 system, 2 per monitor; -1 invalid)
//   testctl dpi            prints the DPI awareness of testctl itself
//   testctl monitors       prints each monitor's rectangle, one a line
//   testctl cursor         prints where Windows has the cursor: "x y"
//   testctl metrics        prints the screen width and height
//   testctl preview SCR    opens a window of the settings page's size and
//                          runs SCR /p inside it until the window is closed
#define _WIN32_WINNT 0x0A00
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The preview host: a 152 x 112 client area, as the display settings page
// gives its preview; the saver draws into a child of it.
int Preview(const char* saver)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "VistrelPreviewHost";
    RegisterClassA(&wc);
    RECT r{0, 0, 152, 112};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "Preview", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 100, 100,
                                r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    if (host == nullptr)
        return 1;
    std::string line = std::string("\"") + saver + "\" /p " + std::to_string(reinterpret_cast<UINT_PTR>(host));
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
        return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(host)));
    std::fflush(stdout);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // The saver's window went with the host; give it a moment, then end it.
    if (WaitForSingleObject(process.hProcess, 2000) == WAIT_TIMEOUT)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

}  // namespace

BOOL CALLBACK PrintMonitor(HMONITOR, HDC, RECT* r, LPARAM)
{
    std::printf("%ld %ld %ld %ld\n", r->left, r->top, r->right, r->bottom);
    return TRUE;
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "metrics") == 0) {
        std::printf("%d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "command") == 0) {
        HWND target = FindWindowA(argv[2], nullptr);
        return target && PostMessageA(target, WM_COMMAND, std::atoi(argv[3]), 0) ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "dpi") == 0) {
        std::printf("%d\n", static_cast<int>(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext())));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "cursor") == 0) {
        POINT p{};
        GetCursorPos(&p);
        std::printf("%ld %ld\n", p.x, p.y);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "monitors") == 0) {
        EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "preview") == 0)
        return Preview(argv[2]);
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[1], "unicode") == 0))
        return 2;
    HWND window = FindWindowA(argv[2], nullptr);
    if (std::strcmp(argv[1], "info") == 0) {
        if (window == nullptr) {
            std::printf("none\n");
            return 1;
        }
        RECT r;
        GetWindowRect(window, &r);
        std::printf("%ld %ld %ld %ld %08lx %08lx\n", r.left, r.top, r.right, r.bottom,
                    static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)),
                    static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)));
        return 0;
    }
    if (std::strcmp(argv[1], "caption") == 0) {
        char text[512] = {};
        if (window == nullptr)
            return 1;
        GetWindowTextA(window, text, sizeof text);
        std::printf("%s\n", text);
        return 0;
    }
    if (std::strcmp(argv[1], "unicode") == 0) {
        if (window == nullptr)
            return 1;
        HWND of = argc > 3 ? GetDlgItem(window, std::atoi(argv[3])) : window;
        // A control's text in another process comes by WM_GETTEXT only.
        wchar_t wide[1024] = {};
        SendMessageW(of, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(wide));
        char utf8[4096] = {};
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
        std::printf("%s\n", utf8);
        return 0;
    }
    if (std::strcmp(argv[1], "boxtext") == 0) {
        char caption[256] = {}, text[1024] = {};
        if (window == nullptr)
            return 1;
        GetWindowTextA(window, caption, sizeof caption);
        GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
        std::printf("%s: %s\n", caption, text);
        return 0;
    }
    if (std::strcmp(argv[1], "dpi") == 0) {
        if (window == nullptr)
            return 1;
        std::printf("%d\n", static_cast<int>(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window))));
        return 0;
    }
    if (std::strcmp(argv[1], "foreground") == 0)
        return window && GetForegroundWindow() == window ? 0 : 1;
    if (std::strcmp(argv[1], "close") == 0)
        return window && PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
    return 2;
}
