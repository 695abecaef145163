// Applet blocks in the show: one line per WM_APPLETSTEP with the abort check
// between lines, the next block when the applet ends or fails, the "Message"
// box when it cannot start, and the record cleared when the block ends.
#include <gtest/gtest.h>

#include <string>

#include "applet/applet.h"
#include "player/saver_fixture.h"

namespace {

using namespace saver_fixture;

class AppletStep : public Sequencer {
protected:
    APPLET Record()
    {
        const APPLET applet = *Play()->applet;
        return applet;
    }

    // Runs `n` applet lines, handling what they post.
    void Lines(int n)
    {
        steps.clear();
        for (int i = 0; i < n; ++i) {
            SendMessageA(window, WM_APPLETSTEP, 0, 0);
            MSG msg;
            // Take the step the line posted; keep anything else.
            while (PeekMessageA(&msg, window, WM_APPLETSTEP, WM_APPLETSTEP, PM_REMOVE))
                steps.push_back({msg.message, msg.wParam});
        }
    }
};

TEST_F(AppletStep, OneLinePerStepUntilTheEnd)
{
    AddApplet("declareint(@x)\ninc(@x)\ninc(@x)\n");
    AddPicture(Picture(20, 20, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NONE, 1);
    SendMessageA(window, WM_STARTSHOW, 0, 0);
    Pump(2);  // the HEAD block, then the applet block starts
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(Seen(WM_APPLETSTEP), 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, window, WM_APPLETSTEP, WM_APPLETSTEP, PM_REMOVE)) << "the first step is posted";
    EXPECT_NE(Record().lineoffsets, nullptr);
    Lines(3);
    EXPECT_EQ(Record().nextline, 3);
    EXPECT_EQ(Seen(WM_APPLETSTEP), 3) << "each line that ran posts the next step";
    Lines(1);
    EXPECT_EQ(Seen(WM_APPLETSTEP), 0);
    Pump();
    EXPECT_EQ(Current(), 2) << "past its last line the applet ends and the picture starts";
    EXPECT_EQ(Record().lineoffsets, nullptr) << "the record is cleared";
    EXPECT_EQ(Record().font, nullptr);
}

TEST_F(AppletStep, ErrorStopsItSilentlyAndTheShowGoesOn)
{
    AddApplet("abs(1)\nnosuchfunction(2)\nabs(3)\n");
    AddPicture(Picture(20, 20, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NONE, 1);
    Start();
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(Posted(STEP_NEXTBLOCK), 3) << "HEAD, the applet's end, and none after the picture started";
    Tick(TIMER_CELL);
    Tick(TIMER_CELL);
    EXPECT_EQ(Pixel(width / 2, height / 2), RGB(0, 255, 0));
}

TEST_F(AppletStep, EndlessAppletEndsOnAKey)
{
    AddApplet("declareint(@n)\n:top\ninc(@n)\ngoto(:top)\n");
    Start();
    EXPECT_EQ(Current(), 1);
    EXPECT_GT(Seen(WM_APPLETSTEP), 5000) << "the pump ran thousands of lines";
    EXPECT_EQ(Seen(WM_CLOSEREQUEST), 0);
    steps.clear();
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    Pump(50);
    EXPECT_EQ(Seen(WM_CLOSEREQUEST), 1) << "the abort check between lines saw the key";
    // The step already queued ran one more line; its abort check posted the
    // close request and, in place of the next step, the next block.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[0].message, WM_APPLETSTEP);
    EXPECT_EQ(steps[1].message, WM_CLOSEREQUEST);
    EXPECT_EQ(steps[2].message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(steps[2].wParam, STEP_NEXTBLOCK);
}

// The check runs once ABORT_CHECK_INTERVAL_MS have passed since the last:
// with a clock that moves 1 ms a reading, every tenth line.
TEST_F(AppletStep, AbortCheckRunsAfterItsInterval)
{
    AddApplet(":top\ngoto(:top)\n");
    SendMessageA(window, WM_STARTSHOW, 0, 0);
    Pump(2);
    MSG msg;
    PeekMessageA(&msg, window, WM_APPLETSTEP, WM_APPLETSTEP, PM_REMOVE);
    clockStep = 1;
    // The key waits in the queue; only the abort check takes it out.
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    int lines = 0;
    bool requested = false;
    while (!requested && lines < 100) {
        Lines(1);
        ++lines;
        requested = PeekMessageA(&msg, window, WM_CLOSEREQUEST, WM_CLOSEREQUEST, PM_REMOVE);
    }
    EXPECT_TRUE(requested);
    EXPECT_EQ(lines, static_cast<int>(ABORT_CHECK_INTERVAL_MS)) << "the check after ten readings of 1 ms";
}

TEST_F(AppletStep, SleepEndsOnInput)
{
    AddApplet("sleep(100000)\n");
    SendMessageA(window, WM_STARTSHOW, 0, 0);
    Pump(2);
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    const DWORD before = GetTickCount();
    Pump(1);
    EXPECT_LT(GetTickCount() - before, 1000u) << "the key ended the sleep at once";
}

// The box of a start failure: its text, closed as soon as it shows.
std::string boxText;
HHOOK boxHook;

LRESULT CALLBACK CloseTheBox(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        auto box = reinterpret_cast<HWND>(wParam);
        char className[64] = {}, caption[64] = {}, text[256] = {};
        GetClassNameA(box, className, sizeof className);
        GetWindowTextA(box, caption, sizeof caption);
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        if (std::string(className) == "#32770")
            boxText = std::string(caption) + ": " + text;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(boxHook, code, wParam, lParam);
}

TEST_F(AppletStep, StartFailureShowsTheMessageOnceAndMovesOn)
{
    AddApplet(":loop1\n:loop2\n");
    AddPicture(Picture(20, 20, RGB(0, 255, 0)), EFFECT_NONE, EFFECT_NONE, 1);
    boxText.clear();
    boxHook = SetWindowsHookExA(WH_CBT, CloseTheBox, nullptr, GetCurrentThreadId());
    Start();
    EXPECT_EQ(boxText, "Message: Label previously declared");
    EXPECT_EQ(Current(), 2) << "after the box the show went on";
    // The next pass skips the applet without a box.
    boxText.clear();
    Tick(STEP_NEXTBLOCK);
    Tick(STEP_NEXTBLOCK);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(boxText, "");
    UnhookWindowsHookEx(boxHook);
}

TEST_F(AppletStep, DestroyingTheWindowFreesTheApplet)
{
    AddApplet("declarestring($s,\"held\")\ndo()\n:top\ngoto(:top)\n");
    SendMessageA(window, WM_STARTSHOW, 0, 0);
    Pump(20);
    const APPLET running = Record();
    ASSERT_NE(running.font, nullptr);
    DestroyWindow(window);
    EXPECT_EQ(GetObjectType(running.font), 0u) << "the applet's font was deleted";
    EXPECT_EQ(GetObjectType(running.pen), 0u);
}

}  // namespace
