#include "game/screens/MainMenu.h"

HMENU g_hMenu = NULL;
int g_menuBarShown = 0;

void ToggleFullScreen(HWND, int)
{
    // The display switch arrives with the main menu's commands.
}
