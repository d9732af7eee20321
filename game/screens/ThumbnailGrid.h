#pragma once
#include "game/screens/Screen.h"

// The page of the CG album and the scene replay: ten page tabs, the return button and 16
// thumbnail slots in a 4 × 4 grid.
const int GRID_BUTTONS = 27;
const int GRID_TABS = 10;
const int GRID_RETURN = 10;
const int GRID_FIRST_SLOT = 11;
const int GRID_SLOTS = 16;

extern const ScreenButton kGridButtons[GRID_BUTTONS];

// Enables the tabs below the page count, the return button and the slots that have an item.
void SetGridEnabled(ScreenButton* buttons, int page, int pageCount, int itemCount);
// The target of a cursor key from the hover index on a page, SCREEN_NO_HOVER when the key
// leads nowhere or to a button that is not enabled.
int GridNavigationTarget(const ScreenButton* buttons, int page, int hover, unsigned key);

// Global-variable look-up of the lists' seen marks: a node of g_globalVars of this name, in any
// letter case.
bool IsGlobalVariableName(const char* name, void* context);

enum ListReadResult {
    LISTREAD_OK,
    LISTREAD_MISSING,   // in neither place, or its bytes could not be read
    LISTREAD_NO_MEMORY, // no memory for its image
};
// A list file read whole: the file of that name in the program folder, else the script
// archive's entry; *image (new[]) and its size when the result is LISTREAD_OK.
ListReadResult ReadListFile(const char* name, BYTE** image, DWORD* size);
// Where the list images' memory comes from (new[] of that many bytes, null when there is none);
// null puts the ordinary allocation back. Returns the previous one.
typedef BYTE* (*ListImageAllocator)(size_t size);
ListImageAllocator SetListImageAllocator(ListImageAllocator allocator);
// The integer value of the global variable of this name (any letter case); false when there is
// none or it holds no integer.
bool FindGlobalInt(const char* name, int* value);
