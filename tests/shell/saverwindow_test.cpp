// The saver window's input, close and password handling, driven with sent
// messages; the password check goes through a PASSWORD.CPL built by the
// tests, and the registry value the check reads is set here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "platform/guards.h"
#include "player/sequencer.h"
#include "shell/messages.h"
#include "shell/runmodes.h"
#include "shell/saverwindow.h"
#include "show/blockstore.h"

namespace {

// Holds the sequencer's fake timers as a map from id to interval. Setting a timer again replaces
// its interval, and killing it erases it, so the map's size is the number of live timers.
std::map<UINT_PTR, UINT> timers;
UINT_PTR FakeSetTimer(HWND, UINT_PTR id, UINT ms)
{
    timers[id] = ms;
    return id;
}
BOOL FakeKillTimer(HWND, UINT_PTR id) { return timers.erase(id) ? TRUE : FALSE; }
// The sequencer's clock always reads 0.
DWORD FakeNow() { return 0; }

// The stub's controls, through a reference of our own that keeps it loaded.
struct Stub {
    // PASSWORD.CPL is loaded by name, so the search finds the copy beside the test executable. The
    // reset sets the answer back to TRUE, the call count to 0 and clears any message to send
    // during the check.
    Stub() : module(LoadLibraryA("PASSWORD.CPL"))
    {
        if (module) {
            setAnswer = reinterpret_cast<void (*)(BOOL)>(reinterpret_cast<void*>(GetProcAddress(module, "StubSetAnswer")));
            sendDuring = reinterpret_cast<void (*)(HWND, UINT, WPARAM)>(
                reinterpret_cast<void*>(GetProcAddress(module, "StubSendDuring")));
            calls = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "StubCalls")));
            reset = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "StubReset")));
            reset();
        }
    }
    ~Stub()
    {
        if (module)
            FreeLibrary(module);
    }
    HMODULE module;
    void (*setAnswer)(BOOL) = nullptr;
    // The message the check sends to the window while it runs.
    void (*sendDuring)(HWND, UINT, WPARAM) = nullptr;
    int (*calls)() = nullptr;
    void (*reset)() = nullptr;
};

// Writes ScreenSaveUsePassword under HKCU\Control Panel\Desktop with the given type. A null data
// pointer deletes the value instead. RegCreateKeyA opens the key, or creates it if it is missing.
void SetPasswordValue(DWORD type, const void* data, DWORD size)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &key), ERROR_SUCCESS);
    if (data)
        RegSetValueExA(key, "ScreenSaveUsePassword", 0, type, static_cast<const BYTE*>(data), size);
    else
        RegDeleteValueA(key, "ScreenSaveUsePassword");
    RegCloseKey(key);
}

// The value is stored as a 4-byte REG_DWORD.
void UsePassword(DWORD value) { SetPasswordValue(REG_DWORD, &value, 4); }

class SaverWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // The real sequencer timers are saved and replaced with fakes, so the window starts no
        // real timers; TearDown puts the real ones back.
        realTimers = sequencerTimers;
        sequencerTimers = {FakeSetTimer, FakeKillTimer, FakeNow};
        timers.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = ScreenSaverProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VistrelSaverWindowTest";
        RegisterClassA(&wc);
        // Never shown, so never activated: no reference position is taken
        // unless a test activates it.
        window = CreateWindowExA(0, wc.lpszClassName, "saver", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        hMainWindow = window;
        // A list box child with BLOCKLIST_ID is created, as the full-screen mode's own window has
        // one.
        CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_HASSTRINGS, 0, 0, 1, 1, window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(BLOCKLIST_ID)), nullptr, nullptr);
        // A zeroed BLOCKSET in movable memory is stored in GWLP_USERDATA, where LockBlockSet finds
        // it.
        HGLOBAL mem = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BLOCKSET));
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(mem));
        UsePassword(0);
        Drain();
    }

    void TearDown() override
    {
        if (IsWindow(window))
            DestroyWindow(window);
        Drain();
        UnregisterClassA("VistrelSaverWindowTest", GetModuleHandleA(nullptr));
        sequencerTimers = realTimers;
        SetPasswordValue(0, nullptr, 0);
    }

    // Takes every pending message of the thread out of its queue, unhandled
    // but for paints, which stay until a window is painted.
    void Drain()
    {
        MSG msg;
        // Paints are dispatched because an unvalidated WM_PAINT never leaves the queue and would
        // keep this loop from ending.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_PAINT)
                DispatchMessageA(&msg);
    }

    // How many messages of this kind wait for the window; they are taken.
    int Taken(UINT message)
    {
        int n = 0;
        MSG msg;
        // Only messages of this one kind for this window are removed; everything else stays
        // queued.
        while (PeekMessageA(&msg, window, message, message, PM_REMOVE))
            ++n;
        return n;
    }

    // The cursor is put somewhere; the real moves that makes are dropped.
    void Cursor(int x, int y)
    {
        // SetCursorPos makes real mouse-move messages; they are dropped so that only the moves a
        // test sends are handled.
        SetCursorPos(x, y);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        }
    }

    // Sends `message` to the window while a password check runs (a check
    // that refuses, so the window stays) and says how many close requests
    // it gave.
    int RequestsWhileVerifying(UINT message, WPARAM wParam = 0)
    {
        // Returns -1 when the stub cannot be loaded. Otherwise the password is switched on and the
        // check refuses, and while the stub's VerifyScreenSavePwd runs, it sends the given message
        // to the window. Password use is switched off again before anything else, and the failure
        // notice is removed so that only close requests are counted.
        Stub stub;
        if (stub.module == nullptr)
            return -1;
        UsePassword(1);
        stub.setAnswer(FALSE);
        stub.sendDuring(window, message, wParam);
        SendMessageA(window, WM_CLOSEREQUEST, 0, 0);
        UsePassword(0);
        Taken(WM_PASSWORDFAILED);
        return Taken(WM_CLOSEREQUEST);
    }

    SEQUENCERTIMERS realTimers{};
    HWND window = nullptr;
};

struct InputCase {
    const char* name;
    UINT message;
    bool requestsClose;
};

// Shift as the key: the default handling of a system key must not enter a
// menu loop that waits for input.
constexpr WPARAM KEY = VK_SHIFT;

// Key and button presses ask to close; releases and characters do not.
const InputCase inputs[] = {
    {"key_down", WM_KEYDOWN, true},          {"system_key_down", WM_SYSKEYDOWN, true},
    {"left_button", WM_LBUTTONDOWN, true},   {"right_button", WM_RBUTTONDOWN, true},
    {"middle_button", WM_MBUTTONDOWN, true}, {"key_up", WM_KEYUP, false},
    {"system_key_up", WM_SYSKEYUP, false},   {"left_button_up", WM_LBUTTONUP, false},
    {"character", WM_CHAR, false},
};

TEST_F(SaverWindow, InputRequestsTheCloseAtOnce)
{
    for (const InputCase& c : inputs) {
        SendMessageA(window, c.message, KEY, 0);
        EXPECT_EQ(Taken(WM_CLOSEREQUEST), c.requestsClose ? 1 : 0) << c.name;
        EXPECT_EQ(RequestsWhileVerifying(c.message, KEY), 0) << c.name << " while verifying";
    }
}

TEST_F(SaverWindow, FirstMouseMoveOnlyRecordsThePosition)
{
    // The window has never been activated, so the first move only records (50, 60) as the
    // reference; the second move finds no change.
    Cursor(50, 60);
    SendMessageA(window, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 0);
    SendMessageA(window, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 0) << "no movement from (50, 60)";
    Cursor(51, 60);
    // A one-pixel move arriving during a password check asks for nothing, but the same move
    // afterwards asks for a close.
    EXPECT_EQ(RequestsWhileVerifying(WM_MOUSEMOVE), 0) << "while verifying";
    SendMessageA(window, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 1) << "one pixel is enough";
}

TEST_F(SaverWindow, ActivationTakesTheReferenceAnew)
{
    Cursor(70, 80);
    SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    SendMessageA(window, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 0) << "still at the reference";
    Cursor(71, 80);
    SendMessageA(window, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 1) << "the first move after activation already counts";
    Cursor(90, 90);
    SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    SendMessageA(window, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 0) << "a new activation takes a new reference";
    // Deactivating with lParam naming the window itself must ask for a close once; deactivating
    // with lParam 0 must not.
    SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 1);
    SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 0);
}

TEST_F(SaverWindow, SystemCommandsCannotCloseOrRestartIt)
{
    // The system uses the low four bits of a system command's wParam internally, so SC_CLOSE | 2
    // must be treated as SC_CLOSE. None of the three commands may return nonzero, destroy the
    // window or queue a WM_CLOSE.
    for (WPARAM command : {WPARAM{SC_SCREENSAVE}, WPARAM{SC_CLOSE}, WPARAM{SC_CLOSE | 2}}) {
        EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, command, 0), 0);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ(Taken(WM_CLOSE), 0);
    }
}

TEST_F(SaverWindow, WithoutPasswordTheRequestCloses)
{
    Stub stub;
    ASSERT_NE(stub.module, nullptr) << "the tests' PASSWORD.CPL is missing";
    // Covers three cases: a REG_DWORD 0, a REG_SZ of "0" stored with 2 bytes (the character and
    // its terminator), and no value at all. In each, the request closes the window without calling
    // the stub.
    for (int variant = 0; variant < 3; ++variant) {
        if (variant == 0)
            UsePassword(0);
        if (variant == 1)
            SetPasswordValue(REG_SZ, "0", 2);  // as Windows NT keeps it
        if (variant == 2)
            SetPasswordValue(0, nullptr, 0);
        SendMessageA(window, WM_CLOSEREQUEST, 0, 0);
        EXPECT_EQ(Taken(WM_CLOSE), 1) << variant;
        EXPECT_EQ(stub.calls(), 0) << variant;
    }
}

TEST_F(SaverWindow, AcceptedPasswordCloses)
{
    Stub stub;
    ASSERT_NE(stub.module, nullptr);
    UsePassword(1);
    SendMessageA(window, WM_CLOSEREQUEST, 0, 0);
    EXPECT_EQ(stub.calls(), 1);
    EXPECT_EQ(Taken(WM_CLOSE), 1);
    EXPECT_EQ(Taken(WM_PASSWORDFAILED), 0);
    // A REG_SZ of "1" also turns the check on, so the stub is called a second time.
    SetPasswordValue(REG_SZ, "1", 2);
    SendMessageA(window, WM_CLOSEREQUEST, 0, 0);
    EXPECT_EQ(stub.calls(), 2);
    EXPECT_EQ(Taken(WM_CLOSE), 1);
}

TEST_F(SaverWindow, RefusedPasswordGoesOnAndDiscardsQueuedInput)
{
    Stub stub;
    ASSERT_NE(stub.module, nullptr);
    UsePassword(1);
    stub.setAnswer(FALSE);
    // The stub sends a second close request during the check. The posted key, move and button are
    // queued before the request and must all be thrown away once the check refuses.
    stub.sendDuring(window, WM_CLOSEREQUEST, 0);
    PostMessageA(window, WM_KEYDOWN, 'X', 0);
    PostMessageA(window, WM_MOUSEMOVE, 0, 0);
    PostMessageA(window, WM_LBUTTONDOWN, 0, 0);
    SendMessageA(window, WM_CLOSEREQUEST, 0, 0);
    EXPECT_EQ(stub.calls(), 1) << "the request sent during the check was dropped";
    EXPECT_EQ(Taken(WM_PASSWORDFAILED), 1);
    EXPECT_EQ(Taken(WM_CLOSE), 0);
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 0);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
    EXPECT_TRUE(IsWindow(window));
    SendMessageA(window, WM_KEYDOWN, KEY, 0);
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 1) << "input counts again after the check";
}

TEST_F(SaverWindow, MissingPasswordLibraryCloses)
{
    char own[MAX_PATH];
    GetModuleFileNameA(nullptr, own, MAX_PATH);
    std::string dir(own);
    dir.resize(dir.find_last_of('\\') + 1);
    const std::string library = dir + "PASSWORD.CPL", aside = dir + "PASSWORD.CPL.aside";
    // The library is moved aside from the executable's directory and put back before the
    // expectation, so that a failing EXPECT does not leave it missing for later tests.
    ASSERT_TRUE(MoveFileA(library.c_str(), aside.c_str()));
    UsePassword(1);
    SendMessageA(window, WM_CLOSEREQUEST, 0, 0);
    MoveFileA(aside.c_str(), library.c_str());
    // With no library to load, the request closes the window as if no password were set.
    EXPECT_EQ(Taken(WM_CLOSE), 1);
}

TEST_F(SaverWindow, CheckForAbort)
{
    Cursor(20, 20);
    PostMessageA(window, WM_MOUSEMOVE, 0, 0);
    // CheckForAbort handles the queued messages itself, and its result is 1 only when they
    // produced a close request.
    EXPECT_EQ(CheckForAbort(window), 0) << "the first move only records";
    PostMessageA(window, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(CheckForAbort(window), 0) << "no movement from (20, 20)";
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 0);
    Cursor(20, 21);
    PostMessageA(window, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(CheckForAbort(window), 1);
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 1);
    // Key releases count here.
    PostMessageA(window, WM_KEYUP, 'A', 0);
    EXPECT_EQ(CheckForAbort(window), 1);
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 1);
    // A button goes to the window, which asks to close by itself.
    PostMessageA(window, WM_RBUTTONDOWN, 0, 0);
    // The button press is dispatched to the window, which queues the request itself, so
    // CheckForAbort returns 0.
    EXPECT_EQ(CheckForAbort(window), 0);
    EXPECT_EQ(Taken(WM_CLOSEREQUEST), 1);
    EXPECT_EQ(CheckForAbort(window), 0) << "nothing pending";
}

TEST_F(SaverWindow, DestroyLeavesNothingBehind)
{
    // A show with a picture slide running: timers, a status bitmap, the
    // saved screen area and the show's brush.
    BLOCKSET* set = LockBlockSet(window);
    BLOCK head, image;
    CreateBlock(nullptr, set, &head, TAG_HEAD, nullptr, 0);
    AppendBlock(GetDlgItem(window, BLOCKLIST_ID), set, &head);
    HGLOBAL picture = CreateDib(30, 20, nullptr, 24);
    CreateBlock(nullptr, set, &image, TAG_IMAG, picture, 0);
    // A display time of 9 keeps the picture slide running, so its timers and bitmaps are still
    // live when the window is destroyed.
    image.imag.displayTime = 9;
    AppendBlock(GetDlgItem(window, BLOCKLIST_ID), set, &image);
    UnlockBlockSet(window);
    SendMessageA(window, WM_STARTSHOW, 0, 0);
    MSG msg;
    // Dispatches the work the start queued for this window before the timer ticks are sent.
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    SendMessageA(window, WM_TIMER, TIMER_CELL, 0);
    SendMessageA(window, WM_TIMER, TIMER_CELL, 0);
    set = LockBlockSet(window);
    const HBRUSH brush = set->backgroundBrush;
    UnlockBlockSet(window);
    const PLAYSTATE* play = PlayStateOf(window);
    ASSERT_NE(play, nullptr);
    const HBITMAP saved = play->savedScreen;
    const HBITMAP bitmap = play->status.bitmap;
    const HGLOBAL slidePicture = play->status.picture;
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(bitmap, nullptr);
    // Three fake timers are live at this point.
    EXPECT_EQ(timers.size(), 3u);

    DestroyWindow(window);
    EXPECT_TRUE(timers.empty());
    // A GDI object that has been deleted has no type, and GlobalSize returns 0 for a handle that
    // has been freed.
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(GetObjectType(saved), 0u);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(GlobalSize(slidePicture), 0u);
    EXPECT_EQ(GlobalSize(picture), 0u);
    // WM_QUIT belongs to the thread rather than the window, so a peek filtered by the window finds
    // none; the thread-wide peek that follows must find it.
    EXPECT_EQ(Taken(WM_QUIT), 0);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the destroy ends the loop";
}

}  // namespace
