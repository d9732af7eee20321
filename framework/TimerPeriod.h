#pragma once
#include <windows.h>
#include <mmsystem.h>

// The programs' timer: reads the timer's capabilities (10 ms both when they cannot be read) and,
// when the minimum period is under 10 ms, begins that period (*begun tells whether it was).
// Returns the coarse-timer flag: 1 when the minimum period is 10 ms or more.
int BeginTimerPeriod(TIMECAPS* caps, bool* begun);
// Ends the period when it was begun.
void EndTimerPeriod(const TIMECAPS& caps, bool* begun);
