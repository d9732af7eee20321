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
// Asks, then goes back to the title as below with the scene reset.
void ReturnToTitle(HWND hwnd);
// Stops what plays, empties the backlog and starts the title script ("TITLE" at "START") with
// hwnd's caption. resetScene (the menu's return): the replay page, the batch, the full redraw,
// the sprites' display modes, the raster, the read colour and the colour filter are reset too;
// syncBattleEasy (the backtitle command): the battle-easy mark and variable follow the setting.
void GoBackToTitle(HWND hwnd, int resetScene, int syncBattleEasy);
