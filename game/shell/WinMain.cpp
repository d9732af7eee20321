/*
 * Runs the main loop only after a successful start-up, and shuts down regardless.
 */
#include <windows.h>

#include "game/engine/KVT.h"
#include "game/shell/GameApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    if (g_app.Init(instance, commandLine) == 1 && GetCore())
        GetCore()->MainLoop();
    g_app.Exit();
    return 0;
}
