/*
 * Raises the system timer's resolution where it can and undoes that later; a minimum of 1 ms is
 * begun and returns 0.
 */
#include "framework/TimerPeriod.h"

int BeginTimerPeriod(TIMECAPS* caps, bool* begun)
{
    if (timeGetDevCaps(caps, sizeof(*caps)) != TIMERR_NOERROR) {
        caps->wPeriodMin = 10;
        caps->wPeriodMax = 10;
    }
    int coarse = (caps->wPeriodMin >= 10) ? 1 : 0;
    // On failure *begun is left untouched, so the caller must have set it to false.
    if (!coarse && timeBeginPeriod(caps->wPeriodMin) == TIMERR_NOERROR)
        *begun = true;
    return coarse;
}

void EndTimerPeriod(const TIMECAPS& caps, bool* begun)
{
    if (*begun) {
        timeEndPeriod(caps.wPeriodMin);
        *begun = false;
    }
}
