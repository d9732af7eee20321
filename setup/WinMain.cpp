/*
 * Enters the message loop only when Init returns 1; the exit code is 0 either way.
 */
#include <windows.h>

#include "setup/SetupApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    if (g_setupApp.Init(instance, commandLine) == 1)
        g_setupApp.Run();
    return 0;
}
