#include <windows.h>

#include "blocklist.h"
#include "show/blockstore.h"
#include "widepath_win.h"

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

std::string LoaderPath(const std::string& path)
{
    std::wstring wide = WidePath(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        BOOL lacked = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lacked);
        if (n > 0 && !lacked) {
            std::string ansi(static_cast<size_t>(n), '\0');
            WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi.data(), n, nullptr, nullptr);
            ansi.pop_back();
            return ansi;
        }
        // The short name keeps to the code page where the system makes them.
        wchar_t shortName[MAX_PATH];
        const DWORD length = GetShortPathNameW(wide.c_str(), shortName, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            break;
        wide.assign(shortName, length);
    }
    return path;
}
