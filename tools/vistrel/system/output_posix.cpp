// Interrupts on Linux: SIGINT, SIGTERM and SIGHUP remove the temporary file
// and then end the tool as the signal would.
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "system/output.h"

namespace {

// The path, kept where a signal handler may read it.
char pending[4096];
volatile sig_atomic_t havePending = 0;

void OnSignal(int signal)
{
    if (havePending)
        unlink(pending);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

}  // namespace

void RemoveOnInterrupt(const std::string& path)
{
    static const bool installed = [] {
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            signal(s, OnSignal);
        return true;
    }();
    (void)installed;
    havePending = 0;
    if (path.empty() || path.size() >= sizeof pending)
        return;
    std::memcpy(pending, path.c_str(), path.size() + 1);
    havePending = 1;
}
