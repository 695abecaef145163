// A host that records every operation the applets ask of it, for native
// tests and fuzzing: objects are numbered handles that it counts, pixels
// come from a small canvas, and input arrives when a test says so.
#pragma once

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
    long liveObjects = 0;      // objects created and not deleted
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

// The recording host's state; Reset clears it.
RECORDINGHOST& RecordingHost();
void ResetRecordingHost();
extern const APPLETHOST recordingAppletHost;
