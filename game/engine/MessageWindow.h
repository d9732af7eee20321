#pragma once

// 1 when at least one message window of the script is shown.
int AnyMessageWindowShown();

// Lets the message-window drawing reach the engine core: its full-redraw flag, its text-window
// parts and the cursor. Called by the core's start-up.
void InstallWindowDrawHost();
