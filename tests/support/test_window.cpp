/*
 * Creates the saver window and a child list box carrying BLOCKLIST_ID, through Win32 on Windows
 * and the native kernel layer elsewhere, and destroys the parent window at the end of the scope.
 */
#include "support/test_window.h"

#include "show/blockstore.h"

#ifdef _WIN32

TestWindow::TestWindow()
{
    window = CreateWindowExA(0, "STATIC", "test saver", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY, 0, 0, 1,
                           1, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(BLOCKLIST_ID)),
                           GetModuleHandleA(nullptr), nullptr);
}

// Destroying the parent also destroys the list box, its child.
TestWindow::~TestWindow() { DestroyWindow(window); }

#else
#include "platform/kernel_native.h"

TestWindow::TestWindow()
{
    window = NativeCreateWindow(nullptr, 0);
    list = NativeCreateWindow(window, BLOCKLIST_ID);
    // The size of the virtual display the Windows tests run on.
    NativeSetScreenSize(800, 600);
}

TestWindow::~TestWindow() { NativeDestroyWindow(window); }

#endif
