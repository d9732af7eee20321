/*
 * Parses the command line, then calls Run only if Init returned 1.
 */
#include <windows.h>

#include "uninst/UninstApp.h"

static CUninstApp s_app;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    s_app.ParseCommandLine(GetCommandLineA());
    if (s_app.Init(instance) == 1)
        s_app.Run();
    return 0;
}
