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
//   testctl drawcaption W H SCREENH TEXT OUT.bmp [nofallback]  a mid-grey
//                          picture of W x H with TEXT ("utf8:" and hex
//                          digits for UTF-8) drawn over it as the player
//                          draws a caption on a screen SCREENH high, as a
//                          BMP file; nofallback: in Arial alone
//   testctl firstpicture SCR MS  runs SCR /s (its background black), prints
//                          the milliseconds until the screen shows a
//                          picture, then after MS more of playing the
//                          saver's peak working set and commit in MiB
#define _WIN32_WINNT 0x0A00
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/dib.h"
#include "platform/guards.h"
#include "player/caption.h"
#include "player/letters.h"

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

// The whole screen, copied into memory.
class ScreenCopy {
public:
    ScreenCopy() : width_(GetSystemMetrics(SM_CXSCREEN)), height_(GetSystemMetrics(SM_CYSCREEN))
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC screen = GetDC(nullptr);
        memory_ = CreateCompatibleDC(screen);
        bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
        old_ = SelectObject(memory_, bitmap_);
        ReleaseDC(nullptr, screen);
        Take();
    }
    ~ScreenCopy()
    {
        SelectObject(memory_, old_);
        DeleteObject(bitmap_);
        DeleteDC(memory_);
    }
    void Take()
    {
        HDC screen = GetDC(nullptr);
        BitBlt(memory_, 0, 0, width_, height_, screen, 0, 0, SRCCOPY);
        GdiFlush();
        ReleaseDC(nullptr, screen);
    }
    size_t count() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }
    uint32_t at(size_t i) const { return pixels_[i] & 0xFFFFFF; }

private:
    int width_, height_;
    HDC memory_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    uint32_t* pixels_ = nullptr;
};

// Whether some pixel shows something other than what was there before and
// other than a black background.
bool PictureShown(const ScreenCopy& before, ScreenCopy& now)
{
    now.Take();
    for (size_t i = 0; i < now.count(); ++i)
        if (now.at(i) != before.at(i) && now.at(i) != 0)
            return true;
    return false;
}

double Milliseconds(LARGE_INTEGER from)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int FirstPicture(const char* saver, int playMs)
{
    const ScreenCopy before;
    ScreenCopy now;
    std::string line = std::string("\"") + saver + "\" /s";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER started;
    QueryPerformanceCounter(&started);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
        return 1;
    double first = -1;
    while (first < 0 && Milliseconds(started) < 120000 &&
           WaitForSingleObject(process.hProcess, 2) == WAIT_TIMEOUT)
        if (PictureShown(before, now))
            first = Milliseconds(started);
    if (first >= 0) {
        std::printf("first picture %.0f ms\n", first);
        std::fflush(stdout);
        WaitForSingleObject(process.hProcess, static_cast<DWORD>(playMs));
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        if (K32GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory))
            std::printf("peak working set %.1f MiB, peak commit %.1f MiB\n",
                        static_cast<double>(memory.PeakWorkingSetSize) / (1 << 20),
                        static_cast<double>(memory.PeakPagefileUsage) / (1 << 20));
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return first >= 0 ? 0 : 1;
}

// The player's own caption over a plain picture, written as a BMP file.
// TEXT "utf8:" and hexadecimal digits is UTF-8 (a command line reaches
// the program in the system's code page).
int DrawCaptionFile(int width, int height, int screenHeight, const char* text, const char* out)
{
    std::string caption = text;
    bool utf8 = false;
    if (caption.rfind("utf8:", 0) == 0) {
        std::string decoded;
        for (size_t i = 5; i + 1 < caption.size(); i += 2)
            decoded += static_cast<char>(std::strtoul(caption.substr(i, 2).c_str(), nullptr, 16));
        caption = decoded;
        utf8 = true;
    }
    GlobalBlockGuard plain(CreateDib(width, height, nullptr, 24));
    {
        GlobalLockGuard<BITMAPINFOHEADER> dib(plain.get());
        if (!dib)
            return 1;
        std::memset(DibPixels(dib.get()), 128, static_cast<size_t>(DibStride(width, 24)) * static_cast<size_t>(height));
    }
    GlobalBlockGuard captioned(DrawCaption(plain.get(), CAPTIONTEXT{caption.c_str(), utf8}, screenHeight));
    GlobalLockGuard<BITMAPINFOHEADER> dib(captioned.get());
    if (!dib)
        return 1;
    const uint64_t bytes = DibBytes(dib.get());
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfSize = static_cast<DWORD>(sizeof file + bytes);
    file.bfOffBits = sizeof file + sizeof(BITMAPINFOHEADER);
    FILE* f = std::fopen(out, "wb");
    if (f == nullptr)
        return 1;
    const bool written = std::fwrite(&file, sizeof file, 1, f) == 1 &&
                         std::fwrite(dib.get(), 1, static_cast<size_t>(bytes), f) == bytes;
    return std::fclose(f) == 0 && written ? 0 : 1;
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
    if (argc == 8 && std::strcmp(argv[1], "drawcaption") == 0 && std::strcmp(argv[7], "nofallback") == 0)
        fontFallback = false;
    if ((argc == 7 || argc == 8) && std::strcmp(argv[1], "drawcaption") == 0)
        return DrawCaptionFile(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argv[6]);
    if (argc == 4 && std::strcmp(argv[1], "firstpicture") == 0)
        return FirstPicture(argv[2], std::atoi(argv[3]));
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
