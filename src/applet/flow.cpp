// Control flow: jumps, conditional jumps, subroutines, loops, the end of the
// script and waiting. Jumps only set the line that runs next; markers of do
// and gosub wait on the value stack for while and return.
#include "applet/functions.h"
#include "applet/host.h"

namespace {

constexpr ARGSPEC LABEL_ONLY{1, 1, "l"};
constexpr ARGSPEC CONDITION_AND_LABEL{2, 2, "il"};

// A slice of sleep: between slices the abort check runs.
constexpr int32_t SLEEP_SLICE_MS = 100;

// Looks the label up and makes it the next line; its line index, or 0.
int32_t JumpTo(APPLET* applet, uint32_t label)
{
    VALUE record;
    if (APPLETFindLabel(applet, &record, label) != APPLET_OK)
        return 0;
    applet->nextline = APPLETGetIntFromValue(&record);
    return applet->nextline;
}

}  // namespace

int32_t APPLETGoTo(APPLETCALL& call, HWND) { return JumpTo(call.applet(), call.Label(0)); }

// The label is looked up only when the condition holds.
int32_t APPLETIf(APPLETCALL& call, HWND)
{
    const int32_t condition = call.Int(0);
    const uint32_t label = call.Label(1);
    if (condition)
        JumpTo(call.applet(), label);
    return condition;
}

int32_t APPLETGoSub(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    const uint32_t label = call.Label(0);
    VALUE marker;
    APPLETMakeValue(&marker, VALUE_RETURN, applet->nextline, 0);
    APPLETPush(applet, &marker);
    return JumpTo(applet, label);
}

// The marker comes off even when the count is refused; only an accepted
// call with no error on its line jumps back.
int32_t APPLETReturn(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    VALUE marker;
    if (APPLETPopSaved(applet, &marker)) {
        if (!(marker.type & VALUE_RETURN)) {
            APPLETRecord(applet, APPLET_STACK_CORRUPTED);
            APPLETReleaseValue(applet, &marker);
        } else if (call.CountAccepted() && applet->errorcode == APPLET_OK)
            applet->nextline = APPLETGetIntFromValue(&marker);
    }
    return 1;
}

int32_t APPLETDo(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    VALUE marker;
    APPLETMakeValue(&marker, VALUE_DO, applet->nextline, 0);
    APPLETPush(applet, &marker);
    return 1;
}

int32_t APPLETWhile(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    const int32_t condition = call.Int(0);
    VALUE marker;
    if (APPLETPopSaved(applet, &marker)) {
        if (!(marker.type & VALUE_DO)) {
            APPLETRecord(applet, APPLET_WHILE_BEFORE_DO);
            APPLETReleaseValue(applet, &marker);
        } else if (condition && applet->errorcode == APPLET_OK)
            applet->nextline = APPLETGetIntFromValue(&marker) - 1;
    }
    return condition;
}

int32_t APPLETFunctionEnd(APPLETCALL& call, HWND)
{
    call.applet()->errorcode = APPLET_STOP;
    return 1;
}

// Waits in slices, with the abort check between them.
int32_t APPLETSleep(APPLETCALL& call, HWND window)
{
    int32_t left = call.Int(0);
    if (left < 0)
        left = 0;
    const APPLETHOST* host = appletHost;
    while (left > 0 && IsWindow(window) && !host->checkAbort(window)) {
        if (left <= SLEEP_SLICE_MS) {
            host->sleep(static_cast<unsigned>(left));
            break;
        }
        host->sleep(SLEEP_SLICE_MS);
        left -= SLEEP_SLICE_MS;
    }
    return 1;
}

namespace {

const APPLETFUNCTION rows[] = {
    Builtin("goto", APPLETGoTo, LABEL_ONLY, 0, "goto(:label): the label's line runs next",
            BUILTIN_JUMPS | BUILTIN_STOPS),
    Builtin("if", APPLETIf, CONDITION_AND_LABEL, 0, "if(c, :label): jumps to the label when c is not 0",
            BUILTIN_ENDS_LOOP),
    Builtin("gosub", APPLETGoSub, LABEL_ONLY, 0, "gosub(:label): leaves a return marker, then jumps",
            BUILTIN_JUMPS | BUILTIN_RETURNS_HERE),
    Builtin("return", APPLETReturn, NO_ARGUMENTS, 1, "return(): back to the line after the gosub whose marker is on top",
            BUILTIN_WORKS_WHEN_REFUSED | BUILTIN_RETURNS),
    Builtin("do", APPLETDo, NO_ARGUMENTS, 1, "do(): leaves a loop marker naming the line after it",
            BUILTIN_WORKS_WHEN_REFUSED | BUILTIN_OPENS_LOOP),
    Builtin("while", APPLETWhile, ONE_INTEGER, 0, "while(c): takes the loop marker; while c is not 0 the do line runs again",
            BUILTIN_CLOSES_LOOP | BUILTIN_ENDS_LOOP),
    Builtin("end", APPLETFunctionEnd, NO_ARGUMENTS, 1, "end(): the applet stops as if its last line had run",
            BUILTIN_STOPS | BUILTIN_ENDS_LOOP),
    Builtin("sleep", APPLETSleep, ONE_INTEGER, 0, "sleep(ms): waits, ending early on input or when the window goes",
            BUILTIN_ENDS_LOOP),
};

}  // namespace

const APPLETFAMILY appletFlowFunctions = {rows, sizeof rows / sizeof rows[0]};
