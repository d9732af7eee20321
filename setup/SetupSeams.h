#pragma once
#include <windows.h>

#include <string>

// The calls of setup that a test must not make for real: restarting Windows, the shell's folder
// browser (it waits for a person) and opening the demo folder in the shell.
struct SetupSeams {
    BOOL (*exitWindows)(UINT flags, DWORD reason);
    // 1 and the chosen folder's path, or 0 when nothing was chosen.
    int (*browseForFolder)(HWND owner, std::string* path);
    HINSTANCE (*openFolder)(const char* folder);
};

// The seams in use; a test replaces members and puts them back.
SetupSeams& GetSetupSeams();
// The real calls.
SetupSeams DefaultSetupSeams();
