#include "game/screens/MainMenu.h"

#include "game/graphics/VirtualScreen.h"

HMENU g_hMenu = NULL;
int g_menuBarShown = 0;

void ToggleFullScreen(HWND, int)
{
    // The display switch arrives with the main menu's commands.
}

void PaintMainWindow(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    PresentRect(0, 0, 0, 0, 800, 600, dc);
    EndPaint(hwnd, &ps);
}

void OpenBacklog(HWND)
{
    // The backlog view arrives with the main menu's commands.
}

void SkipToNextChoice(HWND)
{
    // Skipping arrives with the main menu's commands.
}
