/*
 * Makes the loader's window and block list as native windows: a parent, then a child carrying
 * BLOCKLIST_ID.
 */
#include "system/blocklist.h"

#include "platform/kernel_native.h"
#include "show/blockstore.h"

const char BLOCKLIST_FAILURE[] = "out of memory";

HWND CreateBlockList(HWND* owner)
{
    *owner = NativeCreateWindow(nullptr, 0);
    return NativeCreateWindow(*owner, BLOCKLIST_ID);
}

void DestroyBlockList(HWND owner) { NativeDestroyWindow(owner); }

