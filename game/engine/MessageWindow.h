#pragma once

// The current message window's index, -1 when there is none.
extern int g_curWindow;

// 1 when at least one message window of the script is shown.
int AnyMessageWindowShown();
