#include "game/screens/SaveLoadScreen.h"

int CSaveLoadScreen::CreateCommentEdit(HWND)
{
    // The comment box arrives with the save/load screen.
    return 1;
}
