// A host that records every operation the applets ask of it, for native
// tests and fuzzing: objects are numbered handles whose lives it tracks (a
// handle deleted or drawn with when it is not live is a misuse), pixels
// come from a small canvas, and input arrives when a test says so.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "applet/host.h"

struct HOSTCALL {
    std::string op;            // the operation's name in the host record
    std::vector<long> args;    // its integer arguments, in order
    std::string text;          // text it was given, if any
};

struct RECORDINGHOST {
    std::vector<HOSTCALL> calls;
    bool keepCalls = true;     // false: count objects and input, keep no calls
    std::set<long> live;       // objects created and not deleted
    std::vector<std::string> misuses;  // "deleteObject 0x1003": a handle that was not live
    long created = 0;
    long abortChecks = 0;
    long abortAfter = -1;      // checkAbort answers 1 from this check on (-1: never)
    long slept = 0;            // milliseconds asked for in all
    int screenBits = 24;
    int drawTextResult = 1;
    int textWidth = 8;         // per character, for print and measure
    int textHeight = 16;
    bool failCapture = false;
};

// What is wrong with the objects so far: the handles still live and the
// misuses, in words; empty when every object was deleted once and none was
// used when not live.
std::string RecordingHostProblems();

// The recording host's state; Reset clears it.
RECORDINGHOST& RecordingHost();
void ResetRecordingHost();
extern const APPLETHOST recordingAppletHost;
