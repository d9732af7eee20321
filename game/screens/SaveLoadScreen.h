#pragma once
#include <windows.h>

// The save/load screen with its comment edit box.
class CSaveLoadScreen {
public:
    // Makes the hidden comment box as a child of the main window; 1.
    int CreateCommentEdit(HWND hwnd);
};
