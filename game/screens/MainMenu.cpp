#include "game/screens/MainMenu.h"

HMENU g_hMenu = NULL;
int g_menuBarShown = 0;

void ToggleFullScreen(HWND, int)
{
    // The display switch arrives with the main menu's commands.
}

void PaintMainWindow(HWND)
{
    // Painting the game picture arrives with the main menu's commands; until then the window's
    // default painting validates it.
}

void OpenBacklog(HWND)
{
    // The backlog view arrives with the main menu's commands.
}

void SkipToNextChoice(HWND)
{
    // Skipping arrives with the main menu's commands.
}
