// The pause between two pictures as large as the screen (3840 x 2160 on
// the display the bench script starts), and between two phone photographs
// (4032 x 3024 JPEGs the player fits to the screen): what the saver's thread does from
// the end of one slide to the second picture fully drawn, handler by
// handler (between them the show waits its cell period, as it always
// does), with the second picture read ahead while the first waited, and
// read when its block starts; beside WIC decoding the picture alone and one
// bare BitBlt of a screenful, in the same run. The longest handler is the
// pause: nothing else is drawn, and no input is seen, while it runs. The saver's window procedure is driven message by message, its
// timers stood in for, as the tests drive it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "applet/host.h"
#include "effects/effect.h"
#include "imaging/jpeg.h"
#include "imaging/jpeg_wic.h"
#include "platform/guards.h"
#include "player/sequencer.h"
#include "player/slide.h"
#include "shell/messages.h"
#include "shell/saverwindow.h"
#include "show/blockstore.h"
#include "show/loader.h"
#include "show/payload.h"
#include "show/writer.h"
#include "support/wic_jpeg.h"
#include "wall_clock.h"

namespace {

UINT_PTR FakeSetTimer(HWND, UINT_PTR id, UINT) { return id; }
BOOL FakeKillTimer(HWND, UINT_PTR) { return TRUE; }
DWORD clockNow;
DWORD FakeNow() { return clockNow += 10; }

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

void Tick(HWND window, UINT_PTR id)
{
    SendMessageA(window, WM_TIMER, id, 0);
    Pump();
}

SCRIMAG Header()
{
    SCRIMAG h{};
    h.effectIn = h.effectOut = EFFECT_NONE;
    h.speed = 40;
    // The slide ends when its display time is up, in its wait.
    h.displayTime = 60;
    h.holdTime = 60;
    return h;
}

class Saver {
public:
    explicit Saver(const std::string& path)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ScreenSaverProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "VistrelPauseBench";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "bench", WS_POPUP | WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                  wc.hInstance, nullptr);
        HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_HASSTRINGS, 0, 0, 1, 1, window_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(BLOCKLIST_ID)), nullptr, nullptr);
        HGLOBAL mem = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BLOCKSET));
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(mem));
        loaded_ = LoadScrFile(list, LockBlockSet(window_), path.c_str()) != 0;
        UnlockBlockSet(window_);
        SendMessageA(window_, WM_STARTSHOW, 0, 0);
        Pump();
    }
    ~Saver()
    {
        DestroyWindow(window_);
        Pump();
        UnregisterClassA("VistrelPauseBench", GetModuleHandleA(nullptr));
    }

    bool loaded() const { return loaded_; }
    HWND window() const { return window_; }

    template <typename Look>
    auto Peek(Look look)
    {
        return look(PlayStateOf(window_));
    }

private:
    HWND window_ = nullptr;
    bool loaded_ = false;
};

// What the saver's thread does, in milliseconds, from the end of the first
// slide to the second picture drawn whole: the block change (the first
// slide's area restored, the second picture taken and the area under it
// saved), then the cell ticks that set up and draw it. The first slide
// waits `waitTicks` cell ticks before it ends (the read-ahead's time).
struct PAUSE {
    double change, setup, draw;
};

PAUSE Pause(const std::string& path, int waitTicks)
{
    Saver saver(path);
    if (!saver.loaded()) {
        std::printf("the show did not load\n");
        return {-1, -1, -1};
    }
    HWND window = saver.window();
    Tick(window, TIMER_CELL);   // setup
    Tick(window, TIMER_CELL);   // appear: the whole picture
    for (int i = 0; i < waitTicks; ++i)
        Tick(window, TIMER_CELL);
    GdiFlush();
    auto timed = [window](UINT_PTR id) {
        const double start = Now();
        Tick(window, id);
        GdiFlush();
        return 1000.0 * (Now() - start);
    };
    // The display time ends the slide in its wait.
    PAUSE pause;
    pause.change = timed(TIMER_ADVANCE);
    pause.setup = timed(TIMER_CELL);
    pause.draw = timed(TIMER_CELL);
    if (saver.Peek([](PLAYSTATE* play) { return play ? play->current : -1; }) != 2) {
        std::printf("the second picture did not start\n");
        return {-1, -1, -1};
    }
    return pause;
}

}  // namespace

int main()
{
    sequencerTimers = {FakeSetTimer, FakeKillTimer, FakeNow};
    InstallSaverAppletHost();
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    std::printf("pause between two pictures of %d x %d (ms)\n", width, height);

    GlobalBlockGuard first(GrainyPicture(width, height)), second(GrainyPicture(width, height));
    const ShowBytes jpeg1 = EncodeJpegWithWic(first.get(), 0.9f), jpeg2 = EncodeJpegWithWic(second.get(), 0.9f);
    if (jpeg1.empty() || jpeg2.empty()) {
        std::printf("WIC made no JPEG\n");
        return 1;
    }
    char directory[MAX_PATH];
    GetTempPathA(sizeof directory, directory);
    // A phone's photographs, kept as they were taken, for the player to fit
    // to the screen.
    GlobalBlockGuard phone1(GrainyPicture(4032, 3024)), phone2(GrainyPicture(4032, 3024));
    const ShowBytes phoneJpeg1 = EncodeJpegWithWic(phone1.get(), 0.9f), phoneJpeg2 = EncodeJpegWithWic(phone2.get(), 0.9f);
    struct Kind {
        const char* name;
        bool jpeg;
        bool phone;
    };
    for (const Kind kind : {Kind{"JPEG", true, false}, Kind{"deflated DIB", false, false},
                            Kind{"JPEG 4032x3024", true, true}}) {
        SHOWWRITER writer{};
        ShowWriterBegin(&writer);
        ShowWriteHead(&writer, ShowDefaultHead("pause", RGB(0, 0, 0)));
        for (HGLOBAL dib : {first.get(), second.get()}) {
            SCRIMAG header = Header();
            if (kind.phone) {
                header.flags |= IMAG_JPEG | IMAG_FIT;
                ShowWriteImage(&writer, header, dib == first.get() ? phoneJpeg1 : phoneJpeg2, false);
            } else if (kind.jpeg) {
                header.flags |= IMAG_JPEG;
                ShowWriteImage(&writer, header, dib == first.get() ? jpeg1 : jpeg2, false);
            } else {
                GlobalLockGuard<uint8_t> bytes(dib);
                ShowWriteImage(&writer, header, ShowBytes(bytes.get(), bytes.get() + GlobalSize(dib)), true);
            }
        }
        const ShowBytes show = ShowWriterFinish(&writer);
        const std::string path = std::string(directory) + "vistrel-pause-bench.scr";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("MZ a stand-in for the player", f);
        std::fwrite(show.data(), 1, show.size(), f);
        std::fclose(f);
        // Read ahead: enough wait ticks for the whole payload, a megabyte
        // each, and its decoding.
        const struct {
            const char* name;
            int waitTicks;
        } ways[] = {{"read ahead", 64}, {"read at start", 0}};
        for (const auto& way : ways) {
            const PAUSE p = Pause(path, way.waitTicks);
            std::printf("%-15s %-14s block change %6.1f  setup %6.1f  draw %6.1f  longest %6.1f  (%.1f MiB stored)\n",
                        kind.name, way.name, p.change, p.setup, p.draw, std::max({p.change, p.setup, p.draw}),
                        static_cast<double>(show.size()) / (1 << 20));
        }
        std::remove(path.c_str());
    }

    // References: WIC alone, and one bare BitBlt of a screenful.
    jpegDecoder = &wicJpegDecoder;
    const double decode = PerCall([&] { MovableFree(DecodeJpegPicture(jpeg1.data(), jpeg1.size())); }, 1.0, 10);
    const double phoneDecode =
        PerCall([&] { MovableFree(DecodeJpegPicture(phoneJpeg1.data(), phoneJpeg1.size())); }, 1.0, 10);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const double blit = PerCall([&] { BitBlt(screen, 0, 0, width, height, memory, 0, 0, SRCCOPY); }, 1.0, 50);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    std::printf("reference       WIC decode alone %8.1f (4032x3024: %.1f)   bare BitBlt %8.1f\n", decode, phoneDecode,
                blit);
    return 0;
}
