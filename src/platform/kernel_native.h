// What the native stand-in adds beyond the Win32 names: windows that hold a
// block list, and a screen size for the code that asks for one.
#pragma once

#include "platform/kernel.h"

// A window that keeps user data and child windows. With a parent it is a
// child that answers the list box messages, under the given identifier.
HWND NativeCreateWindow(HWND parent, int id);
// Destroys the window and its children.
void NativeDestroyWindow(HWND window);

// The size GetSystemMetrics reports for SM_CXSCREEN and SM_CYSCREEN; 0 x 0
// until set.
void NativeSetScreenSize(int width, int height);
