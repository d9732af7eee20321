#pragma once
#include <windows.h>

// 1 when the game may start; 0 (after its message) when start-up must end.
int RunStartupChecks(HWND hwnd, HINSTANCE instance);
// Locks, archives, sound, virtual screens, buffers, tables and the first script.
void InitGameSystem(HWND hwnd, const char* voiceArchive);
// Undoes InitGameSystem after the main loop.
void ShutdownGameSystem();
