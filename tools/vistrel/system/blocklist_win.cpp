#include <windows.h>

#include "show/blockstore.h"
#include "system/blocklist.h"

const char BLOCKLIST_FAILURE[] = "Windows makes no windows here (no desktop, or no display under Wine)";

HWND CreateBlockList(HWND* owner)
{
    // Never shown: a window only to own the list, which keeps the blocks
    // in the loader's order (no sorting).
    *owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleA(nullptr),
                             nullptr);
    if (*owner == nullptr)
        return nullptr;
    return CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_HASSTRINGS | LBS_NOTIFY, 0, 0, 1, 1, *owner,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(BLOCKLIST_ID)), GetModuleHandleA(nullptr),
                           nullptr);
}

void DestroyBlockList(HWND owner)
{
    if (owner)
        DestroyWindow(owner);
}
