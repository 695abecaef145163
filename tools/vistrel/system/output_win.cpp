// Interrupts on Windows: Ctrl-C, Ctrl-Break and closing the console window
// remove the temporary file; the tool then ends as it would have.
#include <windows.h>

#include <cstring>

#include "system/output.h"

namespace {

// The path, kept where the console's handler thread may read it.
char pending[4096];
volatile LONG havePending = 0;

BOOL WINAPI OnConsoleEvent(DWORD)
{
    if (InterlockedCompareExchange(&havePending, 0, 0))
        DeleteFileA(pending);
    return FALSE;
}

}  // namespace

void RemoveOnInterrupt(const std::string& path)
{
    static const bool installed = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != FALSE;
    (void)installed;
    InterlockedExchange(&havePending, 0);
    if (path.empty() || path.size() >= sizeof pending)
        return;
    std::memcpy(pending, path.c_str(), path.size() + 1);
    InterlockedExchange(&havePending, 1);
}
