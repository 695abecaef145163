// Control flow: jumps, conditional jumps, subroutines, loops, the end of the
// script and waiting. Jumps only set the line that runs next; markers of do
// and gosub wait on the value stack for while and return.
#include "applet/functions.h"
#include "applet/host.h"

namespace {

constexpr ARGSPEC LABEL_ONLY{1, 1, "l"};
constexpr ARGSPEC CONDITION_AND_LABEL{2, 2, "il"};
constexpr ARGSPEC NONE{0, 0, ""};
constexpr ARGSPEC ONE_INTEGER{1, 1, "i"};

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

// goto(:label): the label's line runs next.
int APPLETGoTo(APPLET* applet, HWND)
{
    APPLETCALL call(applet, LABEL_ONLY);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    return call.Result(JumpTo(applet, call.Label(0)));
}

// if(c, :label): jumps when c is not 0; the label is looked up only then.
int APPLETIf(APPLET* applet, HWND)
{
    APPLETCALL call(applet, CONDITION_AND_LABEL);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const int32_t condition = call.Int(0);
    const uint32_t label = call.Label(1);
    if (condition)
        JumpTo(applet, label);
    return call.Result(condition);
}

// gosub(:label): leaves a return marker, then jumps.
int APPLETGoSub(APPLET* applet, HWND)
{
    APPLETCALL call(applet, LABEL_ONLY);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const uint32_t label = call.Label(0);
    VALUE marker;
    APPLETMakeValue(&marker, VALUE_RETURN, applet->nextline, 0);
    APPLETPush(applet, &marker);
    return call.Result(JumpTo(applet, label));
}

// return(): back to the line after the gosub whose marker is on top.
int APPLETReturn(APPLET* applet, HWND)
{
    APPLETCALL call(applet, NONE);
    if (call.Failed())
        return call.Failed();
    const bool accepted = call.Accepted();
    VALUE marker;
    if (APPLETTakeTop(applet, &marker)) {
        if (!(marker.type & VALUE_RETURN)) {
            APPLETRecord(applet, APPLET_STACK_CORRUPTED);
            APPLETDropValue(applet, &marker);
        } else if (accepted && applet->errorcode == APPLET_OK)
            applet->nextline = APPLETGetIntFromValue(&marker);
    }
    return call.Result(1);
}

// do(): leaves a loop marker naming the line after it.
int APPLETDo(APPLET* applet, HWND)
{
    APPLETCALL call(applet, NONE);
    if (call.Failed())
        return call.Failed();
    call.Accepted();
    VALUE marker;
    APPLETMakeValue(&marker, VALUE_DO, applet->nextline, 0);
    APPLETPush(applet, &marker);
    return call.Result(1);
}

// while(c): takes the loop marker; while c is not 0 the do line runs again.
int APPLETWhile(APPLET* applet, HWND)
{
    APPLETCALL call(applet, ONE_INTEGER);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const int32_t condition = call.Int(0);
    VALUE marker;
    if (APPLETTakeTop(applet, &marker)) {
        if (!(marker.type & VALUE_DO)) {
            APPLETRecord(applet, APPLET_WHILE_BEFORE_DO);
            APPLETDropValue(applet, &marker);
        } else if (condition && applet->errorcode == APPLET_OK)
            applet->nextline = APPLETGetIntFromValue(&marker) - 1;
    }
    return call.Result(condition);
}

// end(): the applet stops as if its last line had run.
int APPLETFunctionEnd(APPLET* applet, HWND)
{
    APPLETCALL call(applet, NONE);
    if (call.Failed())
        return call.Failed();
    if (call.Accepted())
        applet->errorcode = APPLET_STOP;
    return call.Result(1);
}

// sleep(ms): waits in slices, ending early on input or when the window goes.
int APPLETSleep(APPLET* applet, HWND window)
{
    APPLETCALL call(applet, ONE_INTEGER);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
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
    return call.Result(1);
}

namespace {

const APPLETFUNCTION rows[] = {
    Builtin("goto", APPLETGoTo, LABEL_ONLY),
    Builtin("if", APPLETIf, CONDITION_AND_LABEL),
    Builtin("gosub", APPLETGoSub, LABEL_ONLY),
    Builtin("return", APPLETReturn, NONE),
    Builtin("do", APPLETDo, NONE),
    Builtin("while", APPLETWhile, ONE_INTEGER),
    Builtin("end", APPLETFunctionEnd, NONE),
    Builtin("sleep", APPLETSleep, ONE_INTEGER),
};

}  // namespace

const APPLETFAMILY appletFlowFunctions = {rows, sizeof rows / sizeof rows[0]};
