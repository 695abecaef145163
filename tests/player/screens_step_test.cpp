// A show played on several monitors: the monitors beside the primary one
// get screen windows that play the pictures and texts fitted to themselves,
// each in an order of its own or the primary's slide, pass over sounds,
// applets and animations, and send their input to the saver window. The
// monitor layout is stood in for, with monitors left of and above the
// primary one; the timers are stood in for per window.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/memory.h"
#include "player/loaded_show.h"
#include "shell/covers.h"
#include "shell/screens.h"

namespace {

using namespace saver_fixture;

// Timers of every window, by window and id.
std::map<std::pair<HWND, UINT_PTR>, UINT> windowTimers;

UINT_PTR SetWindowTimer(HWND window, UINT_PTR id, UINT milliseconds)
{
    windowTimers[{window, id}] = milliseconds;
    return id;
}

BOOL KillWindowTimer(HWND window, UINT_PTR id) { return windowTimers.erase({window, id}) ? TRUE : FALSE; }

std::vector<RECT> layout;

int FakeLayout(RECT* rects, int max)
{
    int n = 0;
    for (const RECT& r : layout)
        if (n < max)
            rects[n++] = r;
    return n;
}

BOOL CALLBACK CollectScreen(HWND window, LPARAM data)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, ScreenClassName) == 0)
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

// Six pictures of their own colours, each shown for one cycle and fitted to
// the screen it plays on.
const COLORREF COLOURS[] = {RGB(200, 0, 0),   RGB(0, 200, 0),   RGB(0, 0, 200),
                            RGB(200, 200, 0), RGB(0, 200, 200), RGB(200, 0, 200)};

class Screens : public LoadedShow {
protected:
    void SetUp() override
    {
        LoadedShow::SetUp();
        sequencerTimers = {SetWindowTimer, KillWindowTimer, FakeNow};
        windowTimers.clear();
        realLayout = monitorLayout;
        monitorLayout = FakeLayout;
        // The primary, one left of it (negative coordinates), one above it
        // turned to portrait.
        layout = {RECT{0, 0, width, height}, RECT{-640, 100, 0, 580}, RECT{200, -800, 560, 0}};
    }

    void TearDown() override
    {
        DestroyWindow(window);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        EXPECT_TRUE(ScreenWindows().empty()) << "the screens go with the saver window";
        UnregisterScreenClass(GetModuleHandleA(nullptr));
        UnregisterCoverClass(GetModuleHandleA(nullptr));
        monitorLayout = realLayout;
        LoadedShow::TearDown();
    }

    // Writes the show (pictures of 400 x 300 fitted to each screen) with
    // the monitors setting, loads it and starts it on the primary screen.
    void Prepare(uint32_t monitors, int pictures = 6)
    {
        HeadFlags(monitors);
        for (int i = 0; i < pictures; ++i) {
            SCRIMAG header = Quick(1);
            header.flags |= IMAG_FIT;
            ShowWriteImage(&writer, header, ShowPaintDib(400, 300, nullptr, 24, [i](int, int) { return COLOURS[i]; }),
                           true);
        }
        Load();
        Start();
    }

    // ... and on the other monitors, as the saver opens them.
    void Play(uint32_t monitors, int pictures = 6)
    {
        Prepare(monitors, pictures);
        opened = OpenOtherMonitors(GetModuleHandleA(nullptr), window, ShowMonitors(window));
        Pump();
    }

    std::vector<HWND> ScreenWindows()
    {
        std::vector<HWND> found;
        EnumThreadWindows(GetCurrentThreadId(), CollectScreen, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    // A timer tick on one window, then whatever it posted.
    void TickOn(HWND on, UINT_PTR id)
    {
        SendMessageA(on, WM_TIMER, id, 0);
        Pump();
    }

    // Each window's cell timer, as they run side by side.
    void TickAll(UINT_PTR id)
    {
        TickOn(window, id);
        for (HWND screen : ScreenWindows())
            TickOn(screen, id);
    }

    // The list index of the block a window shows.
    static int32_t Showing(HWND on)
    {
        const PLAYSTATE* play = PlayStateOf(on);
        return play && play->block.tag == TAG_IMAG ? play->block.number : -1;
    }

    int (*realLayout)(RECT*, int) = nullptr;
    int opened = 0;
};

TEST_F(Screens, EachMonitorPlaysItsOwnPicturesFittedToItself)
{
    Play(HEAD_MONITORS_EACH);
    ASSERT_EQ(opened, 2);
    const std::vector<HWND> screens = ScreenWindows();
    ASSERT_EQ(screens.size(), 2u);
    for (HWND screen : screens) {
        RECT r{};
        GetWindowRect(screen, &r);
        const auto monitor = std::find_if(layout.begin(), layout.end(), [&](const RECT& m) { return EqualRect(&m, &r); });
        ASSERT_NE(monitor, layout.end()) << "a screen window covers a monitor of the layout";
        const PLAYSTATE* play = PlayStateOf(screen);
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->role, SCREEN_OWN);
        EXPECT_EQ(play->displayWidth, r.right - r.left);
        EXPECT_EQ(play->displayHeight, r.bottom - r.top);
        EXPECT_EQ(play->applet, nullptr) << "applets run on the primary screen alone";
        // The picture of 400 x 300 fitted to the screen: the portrait one
        // 360 wide, the other 640 x 480.
        const int width = r.right - r.left, height = r.bottom - r.top;
        const int fittedWidth = std::min(width, height * 4 / 3);
        EXPECT_EQ(play->status.width, fittedWidth);
        EXPECT_EQ(play->status.height, fittedWidth * 3 / 4);
    }
    // Each screen starts at its own place in the show: no two show the same
    // picture at once, cycle after cycle.
    for (int cycle = 0; cycle < 8; ++cycle) {
        std::vector<int32_t> shown{Showing(window)};
        for (HWND screen : screens)
            shown.push_back(Showing(screen));
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end()) << "cycle " << cycle;
        for (int tick = 0; tick < 3; ++tick)
            TickAll(TIMER_CELL);
        TickAll(TIMER_SECOND);
        for (int tick = 0; tick < 3; ++tick)
            TickAll(TIMER_CELL);
    }
    EXPECT_GE(Current(), 1);
}

TEST_F(Screens, SameMonitorsShowThePrimarySlide)
{
    Play(HEAD_MONITORS_SAME);
    ASSERT_EQ(opened, 2);
    const std::vector<HWND> screens = ScreenWindows();
    std::vector<int32_t> seen;
    for (int cycle = 0; cycle < 8; ++cycle) {
        const int32_t primary = Showing(window);
        seen.push_back(primary);
        for (HWND screen : screens) {
            EXPECT_EQ(PlayStateOf(screen)->role, SCREEN_FOLLOWS);
            EXPECT_EQ(Showing(screen), primary) << "cycle " << cycle;
        }
        for (int tick = 0; tick < 3; ++tick)
            TickAll(TIMER_CELL);
        TickAll(TIMER_SECOND);
        for (int tick = 0; tick < 3; ++tick)
            TickAll(TIMER_CELL);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_GE(std::unique(seen.begin(), seen.end()) - seen.begin(), 4) << "the show moved on, and they with it";
}

TEST_F(Screens, OtherMonitorsPassOverSoundsAndApplets)
{
    HeadFlags(HEAD_MONITORS_EACH);
    ShowWriteSound(&writer, SoundHeader(), ShowBytes(64, 0x80));
    ShowWriteApplet(&writer, AppletHeader(), {}, {}, "sleep(10)\n", false);
    Play(HEAD_MONITORS_EACH, 2);
    ASSERT_EQ(opened, 2);
    for (int cycle = 0; cycle < 12; ++cycle) {
        for (HWND screen : ScreenWindows()) {
            const uint32_t tag = PlayStateOf(screen)->block.tag;
            EXPECT_TRUE(tag == 0 || tag == TAG_IMAG || tag == TAG_HEAD) << "block " << std::hex << tag;
        }
        TickAll(TIMER_CELL);
        TickAll(TIMER_SECOND);
        TickAll(TIMER_CELL);
    }
}

TEST_F(Screens, InputOnAnotherMonitorEndsTheSaver)
{
    Play(HEAD_MONITORS_EACH);
    const std::vector<HWND> screens = ScreenWindows();
    ASSERT_FALSE(screens.empty());
    steps.clear();
    SendMessageA(screens.back(), WM_KEYDOWN, 'A', 0);
    Pump();
    EXPECT_EQ(Seen(WM_CLOSEREQUEST), 1) << "the key reached the saver window, which asks to close";
}

TEST_F(Screens, StoredShowsCoverTheOtherMonitors)
{
    Play(0);
    EXPECT_EQ(opened, 2) << "covers";
    EXPECT_TRUE(ScreenWindows().empty());
}

TEST_F(Screens, EndingAScreenReleasesWhatItHeld)
{
    Prepare(HEAD_MONITORS_EACH);
    const int primaryHolds = LiveMovableBlocks();
    const size_t primaryTimers = windowTimers.size();
    ASSERT_EQ(OpenOtherMonitors(GetModuleHandleA(nullptr), window, ShowMonitors(window)), 2);
    Pump();
    // The screens' pictures come, wait (reading the next ahead) and go.
    for (int tick = 0; tick < 4; ++tick)
        for (HWND screen : ScreenWindows()) {
            TickOn(screen, TIMER_CELL);
            TickOn(screen, TIMER_SECOND);
        }
    ASSERT_GT(LiveMovableBlocks(), primaryHolds);
    for (HWND screen : ScreenWindows())
        DestroyWindow(screen);
    EXPECT_EQ(LiveMovableBlocks(), primaryHolds) << "movable blocks left behind by a screen";
    EXPECT_EQ(windowTimers.size(), primaryTimers) << "timers of a screen left running";
}

}  // namespace
