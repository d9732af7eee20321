#pragma once
#include <windows.h>

#include "framework/EditBox.h"

// The save/load screen with its comment edit box.
class CSaveLoadScreen {
public:
    // Makes the hidden comment box as a child of the main window; 1.
    int CreateCommentEdit(HWND hwnd);
    // Puts the comment box back at its place, the menu bar's height higher while the full-screen
    // menu bar is shown.
    void RepositionCommentEdit(int menuShown);

    CEditBox m_CommentEdit;
};
