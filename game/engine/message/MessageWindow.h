#pragma once

// The current message window's index, -1 when there is none.
extern int g_curWindow;

// 1 when at least one message window of the script is shown.
int AnyMessageWindowShown();

// Lets the message-window drawing reach the engine core: its full-redraw flag, its text-window
// parts and the cursor. Called by the core's start-up.
void InstallWindowDrawHost();
