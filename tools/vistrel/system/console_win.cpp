/*
 * Converts the UTF-16 command line to UTF-8 arguments and, at start, notes whether the console
 * belongs to the tool alone. EndConsole waits for a key only if StartConsole found it so.
 */
#include <windows.h>
#include <conio.h>
#include <shellapi.h>

#include <cstdio>

#include "system/console.h"

namespace {

bool ownConsole = false;

}  // namespace

std::vector<std::string> CommandLine(int, char**)
{
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        // n includes the terminating null, which pop_back then drops; when the conversion fails a
        // lone null is made and popped, giving an empty argument.
        std::string arg(n > 0 ? static_cast<size_t>(n) : 1, '\0');
        if (n > 0)
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
        arg.pop_back();
        args.push_back(arg);
    }
    LocalFree(wide);
    return args;
}

void StartConsole()
{
    SetConsoleOutputCP(CP_UTF8);
    // Only this process on its console, which a person types into:
    // Explorer made the console for it.
    DWORD processes[2], mode = 0;
    ownConsole = GetConsoleProcessList(processes, 2) == 1 && GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
}

void EndConsole()
{
    if (!ownConsole)
        return;
    std::fflush(stdout);
    std::fputs("\nPress any key to close this window.\n", stderr);
    _getch();
}
