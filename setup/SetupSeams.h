#pragma once
#include <windows.h>

#include <string>

class CFileHandle;

// The calls of setup that a test must not make for real: restarting Windows, the shell's folder
// browser (it waits for a person), opening the demo folder in the shell, and the copy's writes
// (a full disk cannot be had for a test).
struct SetupSeams {
    BOOL (*exitWindows)(UINT flags, DWORD reason);
    // 1 and the chosen folder's path, or 0 when nothing was chosen.
    int (*browseForFolder)(HWND owner, std::string* path);
    HINSTANCE (*openFolder)(const char* folder);
    // Bytes written of count; fewer when the write failed.
    DWORD (*writeFile)(CFileHandle* file, const void* buffer, DWORD count);
};

// The seams in use; a test replaces members and puts them back.
SetupSeams& GetSetupSeams();
// The real calls.
SetupSeams DefaultSetupSeams();
