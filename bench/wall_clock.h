// Timing for the benchmarks that run under wine: the performance counter,
// and the average time of a call repeated for a while (GDI work flushed
// after each call, so that it is counted).
#pragma once

#include <windows.h>

// Seconds on the performance counter.
inline double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Milliseconds per call of `op`: one call to warm up, then calls until
// `seconds` have passed or `maxCalls` were made.
template <typename Op>
double PerCall(Op op, double seconds = 0.2, int maxCalls = 1000)
{
    op();
    GdiFlush();
    int calls = 0;
    const double start = Now();
    double elapsed = 0;
    do {
        op();
        GdiFlush();
        ++calls;
        elapsed = Now() - start;
    } while (elapsed < seconds && calls < maxCalls);
    return 1000.0 * elapsed / calls;
}
