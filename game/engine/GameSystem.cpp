#include "game/engine/GameSystem.h"

int RunStartupChecks(HWND, HINSTANCE)
{
    // The display check, the settings, global variables, read marks and the menu arrive with the
    // game-system start-up.
    return 1;
}

void InitGameSystem(HWND, const char*)
{
    // Filled by the game-system start-up.
}

void ShutdownGameSystem()
{
    // Filled by the game-system shut-down.
}
