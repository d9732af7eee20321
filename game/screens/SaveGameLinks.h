#pragma once
#include <windows.h>

// Saved games themselves are written and read elsewhere; until that lands these report failure
// and change nothing, so no screen or menu item ever claims a save or load that did not happen.

// The comment that SaveGame stores with the slot (at most 31 bytes and its NUL).
const int SAVE_COMMENT_SIZE = 32;
extern char g_saveComment[SAVE_COMMENT_SIZE];

// Saves the game into slot (0-99) with a width x height thumbnail (null: none); 1 done.
int SaveGame(int slot, const BYTE* pixels, int width, int height);
// Loads the game of slot (0-99); 1 done.
int LoadGame(int slot, int mode);
