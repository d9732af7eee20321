#pragma once
#include <windows.h>

// The menu commands that reach into the engine (the settings handlers are in MainMenu.h).

// Appends one item per listed face to the font popup, the current face checked.
void AppendFontItems(HMENU menu);
void SelectFontFromMenu(HWND hwnd, UINT id);
void SaveGameFromMenu(HWND hwnd, UINT id);
void LoadGameFromMenu(HWND hwnd, UINT id);
// The slot of a save (first 32781) or load (first 32881) item, or -1.
int MenuIdToSlot(UINT id, UINT first);
void ShowAboutDialog(HWND hwnd);
void ShowSoundDialog(HWND hwnd);
void ShowAutoTextDialog(HWND hwnd);
void RunScriptFromDialog(HWND hwnd);
void ReturnToTitle(HWND hwnd);
