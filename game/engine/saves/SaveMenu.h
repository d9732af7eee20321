#pragma once

// The save and load items of the menu and the core's flags that let the keys Z and X and the
// window buttons open the save and load screens. Each does nothing while the script's text mode
// is not 0.
// The engine core's flags that the items move with (null: none).
void SetSaveLoadFlags(int* saveAllowed, int* loadAllowed);
void GetSaveLoadFlags(int** saveAllowed, int** loadAllowed);
void EnableSaveMenu();
void DisableSaveMenu();
void EnableLoadMenu();
void DisableLoadMenu();

// The menu items of the save slots and of the load slots.
const unsigned SAVE_MENU_FIRST = 32781;
const unsigned LOAD_MENU_FIRST = 32881;
const unsigned SLOT_MENU_COUNT = 100;
