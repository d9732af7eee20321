#pragma once
#include <windows.h>

// The main menu (resource 104), loaded by the start-up checks.
extern HMENU g_hMenu;
// 1 while the menu bar is attached to the window in full-screen mode.
extern int g_menuBarShown;

// Switches between window and full screen; persist 1 rewrites the window mode in system.dat.
void ToggleFullScreen(HWND hwnd, int persist);

// Paints the main window from the game picture.
void PaintMainWindow(HWND hwnd);
// Opens the backlog view (menu item and key C).
void OpenBacklog(HWND hwnd);
// Skips to the next choice (menu item and key V).
void SkipToNextChoice(HWND hwnd);
