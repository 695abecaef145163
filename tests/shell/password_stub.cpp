// A stand-in for the system's PASSWORD.CPL, built by the tests: its answer
// and what it does during the check are set by the test that loads it.
#include <windows.h>

#include "shell/messages.h"

namespace {

BOOL answer = TRUE;
int calls = 0;
HWND during = nullptr;
UINT duringMessage = 0;
WPARAM duringWParam = 0;

}  // namespace

extern "C" {

__declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND)
{
    ++calls;
    // Input, or a second request, while the check runs.
    if (during)
        SendMessageA(during, duringMessage, duringWParam, 0);
    return answer;
}

__declspec(dllexport) void StubSetAnswer(BOOL value) { answer = value; }
__declspec(dllexport) void StubSendDuring(HWND window, UINT message, WPARAM wParam)
{
    during = window;
    duringMessage = message;
    duringWParam = wParam;
}
__declspec(dllexport) int StubCalls() { return calls; }
__declspec(dllexport) void StubReset()
{
    answer = TRUE;
    calls = 0;
    during = nullptr;
}
}
