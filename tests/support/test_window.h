// A saver window with its hidden block list, for the block store and applet
// tests: a real window and list box on Windows, the stand-in natively (with
// a screen of 800 x 600, the virtual display's).
#pragma once

#include "platform/kernel.h"
#include "platform/memory.h"

struct TestWindow {
    HWND window = nullptr;
    HWND list = nullptr;

    TestWindow();
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
};
