/*
 * Turns the performance counter into seconds; the frequency is queried once, so only differences
 * between readings matter.
 */
#pragma once
#include <windows.h>

// Seconds on the performance counter.
inline double BenchNow()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(frequency.QuadPart);
}
