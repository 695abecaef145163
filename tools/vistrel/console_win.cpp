#include <windows.h>
#include <conio.h>

#include <cstdio>

#include "console.h"

namespace {

bool ownConsole = false;

}  // namespace

void StartConsole()
{
    SetConsoleOutputCP(CP_UTF8);
    // Only this process on its console: Explorer made the console for it.
    DWORD processes[2];
    ownConsole = GetConsoleProcessList(processes, 2) == 1;
}

void EndConsole()
{
    if (!ownConsole)
        return;
    std::fflush(stdout);
    std::fputs("\nPress any key to close this window.\n", stderr);
    _getch();
}
