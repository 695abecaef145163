// The applets' host on Windows. Its abort check is the saver window's, which
// the shell fills in when it installs the host (the applets sit below the
// shell); until then it never sees input.
#pragma once

#include "applet/host.h"

extern APPLETHOST windowsAppletHost;
