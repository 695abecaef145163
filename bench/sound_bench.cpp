// The start of a 10 MB wave sound under wine64 (APPLETPlaySound: checking,
// the private copy, opening the device and handing it the buffer) beside one
// plain copy of the same bytes, in the same run. Needs a wave device: the
// bench script points ALSA's output at a file.
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "applet/sound.h"
#include "applet/sound_winmm.h"
#include "imaging/dib.h"
#include "platform/guards.h"
#include "show/format.h"

namespace {

// Seconds on the performance counter; the frequency is queried again on each call.
double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Every message reaches the applet handler first and then default handling, whatever the handler
// did.
LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    APPLETHandleMessage(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main()
{
    // The winmm device has to be chosen before any sound starts.
    soundDevice = &winmmSoundDevice;
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VistrelSoundBench";
    RegisterClassA(&wc);
    // A hidden 1 x 1 popup gives APPLETPlaySound a window to work with.
    HWND window = CreateWindowExA(0, wc.lpszClassName, "sound", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance,
                                  nullptr);
    constexpr size_t BYTES = 10u << 20;
    const SOUNDFORMAT format{1, 2, 44100, 44100 * 4, 4, 16};
    // The block holds the format header followed by 10,485,760 sample bytes, filled with i * 31
    // cut to a byte.
    HGLOBAL wave = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof format + BYTES);
    {
        GlobalLockGuard<uint8_t> data(wave);
        std::memcpy(data.get(), &format, sizeof format);
        for (size_t i = 0; i < BYTES; ++i)
            data.get()[sizeof format + i] = static_cast<uint8_t>(i * 31);
    }
    // The vector is allocated and zeroed once, outside the rounds, so the timed memcpy writes into
    // pages already in use.
    std::vector<uint8_t> target(sizeof format + BYTES);
    // Each result starts at 1e9 seconds, so the first round's time replaces it, and the least of
    // the five rounds is kept.
    double copy = 1e9, duplicate = 1e9, start = 1e9;
    for (int round = 0; round < 5; ++round) {
        {
            GlobalLockGuard<uint8_t> data(wave);
            const double t = Now();
            std::memcpy(target.data(), data.get(), target.size());
            copy = std::min(copy, Now() - t);
        }
        {
            const double t = Now();
            // Only the duplication is timed; freeing the new block is not.
            HGLOBAL fresh = DuplicateObject(wave);
            duplicate = std::min(duplicate, Now() - t);
            MovableFree(fresh);
        }
        const double t = Now();
        const int started = APPLETPlaySound(window, wave, TAG_WAVE);
        start = std::min(start, Now() - t);
        // A start that fails means no wave device opened, and the bench ends with 1.
        if (!started) {
            std::printf("no wave device: set ALSA_CONFIG_PATH (scripts/bench does)\n");
            return 1;
        }
        // The sound is ended before the next round, so each round starts it afresh.
        APPLETEndSounds(window);
    }
    std::printf("start of a 10 MB wave:                  %7.2f ms\n", 1000 * start);
    std::printf("one copy into a new movable block:      %7.2f ms (ratio %.2f)\n", 1000 * duplicate,
                start / duplicate);
    std::printf("one copy into memory already in use:    %7.2f ms\n", 1000 * copy);
    // Derived, not measured: with a 12 ms start and an 8 ms duplicate it prints 4 ms. The two
    // minima may come from different rounds.
    std::printf("the rest (checks, device open, write):  %7.2f ms\n", 1000 * (start - duplicate));
    MovableFree(wave);
    DestroyWindow(window);
    return 0;
}
