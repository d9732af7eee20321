#pragma once
#include <windows.h>

// The running program's main window and its message box, for every layer of the program. The
// application object registers them; lower floors (graphics, screens, sound) use them without
// knowing the application object.
typedef HWND (*MainHwndSource)();
typedef int (*AppMessageBoxSource)(const char* text, UINT flags);

// Null restores the defaults: no main window, and a plain box through ShowSystemMessageBox.
void SetAppServices(MainHwndSource mainHwnd, AppMessageBoxSource messageBox);

HWND GetMainHwnd();
int AppMessageBox(const char* text, UINT flags);

// The program's millisecond clock (GetTickCount until the application object registers its own).
typedef DWORD (*AppClockSource)();
void SetAppClock(AppClockSource clock);
DWORD AppTime();

// The application's MMX flag, handed to every surface (null until it is registered).
void SetAppMMXFlag(int* flag);
int* AppMMXFlag();
