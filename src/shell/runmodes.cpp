/*
 * Picks one of four run modes from the command line and carries it out: the full-screen saver, the
 * settings dialog, the preview inside a parent window named on the command line, or the system's
 * password change. The full-screen mode registers the saver class and creates the topmost window
 * with its hidden block list. It loads the saver's own file into a BLOCKSET kept in the window's
 * user data, posts the show's start and opens the other monitors. It then runs the message loop
 * and tears the classes down afterwards. Settings and preview read only the file's HEAD block.
 */
#include "shell/runmodes.h"

#include <cstring>
#include <string>

#include "animation/animation.h"
#include "imaging/display.h"
#include "imaging/palette.h"
#include "imaging/reduce.h"
#include "platform/files.h"
#include "platform/guards.h"
#include "platform/system_guards.h"
#include "shell/cmdline.h"
#include "shell/configure.h"
#include "shell/covers.h"
#include "shell/messages.h"
#include "shell/preview.h"
#include "shell/saverwindow.h"
#include "shell/screens.h"
#include "show/blockstore.h"
#include "show/loader.h"

HINSTANCE hInst;
HWND hMainWindow;
const char szSaverAppName[] = "Screen Saver.VTL Screen Saver";
const char SaverClassName[] = "WindowsScreenSaverClass";

namespace {

// A hidden 1x1 child list box, not WS_VISIBLE, holds one item per block, with the block's memory
// handle as the item data. LBS_HASSTRINGS lets AppendBlock add a placeholder string.
constexpr DWORD BLOCKLIST_STYLE = WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY;
static_assert(BLOCKLIST_STYLE == 0x40A00041);

bool RegisterSaverClass(HINSTANCE instance, const char* name, WNDPROC proc, HCURSOR cursor)
{
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SAVER));
    wc.hCursor = cursor;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

WPARAM RunMessageLoop()
{
    MSG msg{};
    // GetMessageA answers -1 on failure; that ends the loop too rather than
    // spinning on it.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return msg.message == WM_QUIT ? msg.wParam : 0;
}

// The saver's own path, as UTF-8: it opens its own file from any folder.
void GetOwnPath(char (&path)[BLOCKSET_PATH]) { GetModulePathUtf8(hInst, path, BLOCKSET_PATH); }

int RunFullScreen(HINSTANCE instance)
{
    // The animation is initialised only after the class is registered, so a failed window creation
    // undoes both, in reverse order.
    if (!RegisterSaverClass(instance, SaverClassName, ScreenSaverProc, LoadCursorA(instance, MAKEINTRESOURCEA(IDC_SAVER))))
        return 0;
    InitializeAnimation();
    InstallSaverAppletHost();
    HWND window = CreateWindowExA(0, SaverClassName, szSaverAppName, WS_POPUP | WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr) {
        DeinitializeAnimation();
        UnregisterClassA(SaverClassName, instance);
        return 0;
    }
    hMainWindow = window;
    // The list must be this window's child with id BLOCKLIST_ID, because ShowMonitors and
    // FreeBlocks find it through GetDlgItem.
    HWND list = CreateWindowExA(0, "LISTBOX", "", BLOCKLIST_STYLE, 0, 0, 1, 1, window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(BLOCKLIST_ID)), instance, nullptr);

    char path[BLOCKSET_PATH];
    GetOwnPath(path);

    bool loaded = false;
    bool filled = false;
    // The BLOCKSET lives in movable global memory, so the window's user data holds only its
    // handle. LockBlockSet locks it whenever it is needed.
    GlobalBlockGuard mem(MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BLOCKSET)));
    if (mem) {
        GlobalLockGuard<BLOCKSET> set(mem.get());
        if (set) {
            std::memset(set.get(), 0, sizeof(BLOCKSET));
            // Both arrays are BLOCKSET_PATH bytes long.
            std::strcpy(set->fileName, path);
            loaded = LoadScrFile(list, set.get(), path) != 0;
            filled = true;
        }
    }
    // Unlocked now; a record that could not be locked is not attached.
    if (filled)
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(mem.release()));
    // The posted start is handled only once the loop runs, which is after the window is topmost
    // and the other monitors are open.
    if (loaded)
        PostMessageA(window, WM_STARTSHOW, 0, 0);

    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // The other monitors play the show, or are covered, as the show asks.
    OpenOtherMonitors(instance, window, loaded ? ShowMonitors(window) : 0);
    WPARAM result = RunMessageLoop();
    // These classes are unregistered only after the loop, when their windows, owned by the saver
    // window, are gone with it.
    UnregisterScreenClass(instance);
    UnregisterCoverClass(instance);
    DeinitializeAnimation();
    UnregisterClassA(SaverClassName, instance);
    return static_cast<int>(result);
}

int RunConfiguration(HINSTANCE instance)
{
    char path[BLOCKSET_PATH];
    GetOwnPath(path);
    BLOCK block;
    if (!LoadHeaderBlock(nullptr, &block, path, nullptr))
        return 0;
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_CONFIGURE), nullptr, ScreenSaverConfigureDialog,
                    reinterpret_cast<LPARAM>(&block));
    // The modal dialog works on the block's address, so the block's handles are freed only after
    // it returns.
    DestroyBlock(&block);
    return 0;
}

int RunPreview(HINSTANCE instance, const char* commandLine)
{
    const std::string className = std::string("WindowsScreenSaverPreviewClass") + szSaverAppName;
    auto parent = reinterpret_cast<HWND>(GetWindowArgument(commandLine));
    if (parent == nullptr)
        return 0;
    RECT rect{};
    // The preview fills its parent: the size comes from the parent's screen rectangle, and the
    // child is placed at (0, 0).
    GetWindowRect(parent, &rect);
    if (!RegisterSaverClass(instance, className.c_str(), PreviewProc, nullptr))
        return 0;

    char path[BLOCKSET_PATH];
    GetOwnPath(path);
    BLOCK block;
    bool loaded = LoadHeaderBlock(nullptr, &block, path, nullptr) != 0;
    // On a display of 8 bits or fewer, the preview picture is dithered to the standard palette.
    // The original is freed only when a reduced copy was made; otherwise the block keeps the
    // original.
    if (loaded && block.payload && devicebits <= 8) {
        uint8_t palette[PALETTE_BYTES];
        int depth = 8;
        GetDefaultPalette(palette, &depth, PALETTE_STANDARD);
        if (HGLOBAL reduced = DitherDib(block.payload, palette, depth, 0)) {
            MovableFree(block.payload);
            block.payload = reduced;
        }
    }

    HWND window = CreateWindowExA(0, className.c_str(), szSaverAppName, WS_CHILD | WS_VISIBLE, 0, 0,
                                  rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance,
                                  loaded ? &block : nullptr);
    WPARAM result = 0;
    if (window)
        result = RunMessageLoop();
    UnregisterClassA(className.c_str(), instance);
    if (loaded)
        DestroyBlock(&block);
    return static_cast<int>(result);
}

int RunPasswordChange(const char* commandLine)
{
    auto window = reinterpret_cast<HWND>(GetWindowArgument(commandLine));
    if (window == nullptr)
        window = GetForegroundWindow();
    LibraryGuard library("MPR.DLL");
    if (!library) {
        MessageBoxA(window, "Error loading library", "Message", MB_ICONINFORMATION);
        return 0;
    }
    // The change function is looked up by name at run time. Its result is not checked, and this
    // mode returns 0 in every case.
    auto change = library.Find<DWORD(WINAPI*)(LPCSTR, HWND, UINT, UINT)>("PwdChangePasswordA");
    if (change == nullptr) {
        MessageBoxA(window, "Damaged library", "Message", MB_ICONINFORMATION);
        return 0;
    }
    change("SCRSAVE", window, 0, 0);
    return 0;
}

}  // namespace

// RUNMODE_NONE, like any value not listed, returns 0 without opening a window.
int CreateScreenSaverWindow(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    switch (GetRunMode(commandLine)) {
    case RUNMODE_SAVER: return RunFullScreen(instance);
    case RUNMODE_CONFIGURE: return RunConfiguration(instance);
    case RUNMODE_PREVIEW: return RunPreview(instance, commandLine);
    case RUNMODE_PASSWORD: return RunPasswordChange(commandLine);
    case RUNMODE_NONE: break;
    }
    return 0;
}
