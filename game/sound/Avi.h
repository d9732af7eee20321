#pragma once
#include <windows.h>
#include <mmsystem.h>

// AVI movies through MCI: an "avivideo" child window over the main window's client area.

extern MCIDEVICEID g_aviDevice; // 0 while no AVI is open

// Paths longer than an MCI element name takes are refused, never cut.
const size_t AVI_PATH_MAX = 255;

// Plays the file in the main window; 0.
int PlayAvi(const char* path);
// Opens, places and plays; *device stays 0 when the file does not open or cannot be placed.
void OpenAvi(MCIDEVICEID* device, HWND parent, const char* path);
// 0 when no AVI is open or it was stopped and closed; else the MCI error of the failing step.
MCIERROR StopAvi();
