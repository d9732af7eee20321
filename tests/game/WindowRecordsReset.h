#pragma once
#include "game/graphics/WindowRecords.h"

// Frees the windows, buttons, gauges and backlog records a test made; no window is current.
inline void FreeWindowRecords()
{
    FreeWindows();
    FreeButtons();
    FreeGauges();
    FreeBacklogRecords();
    g_curWindow = -1;
}
