/*
 * Keeps the application's callbacks and flag pointer in file statics; the accessors call through
 * them and fall back to a plain Win32 answer while a callback is null.
 */
#include "framework/AppServices.h"

#include "framework/MessageBox.h"

static MainHwndSource s_mainHwnd = nullptr;
static AppMessageBoxSource s_messageBox = nullptr;
static AppClockSource s_clock = nullptr;
static int* s_pMMXFlag = nullptr;

void SetAppServices(MainHwndSource mainHwnd, AppMessageBoxSource messageBox)
{
    s_mainHwnd = mainHwnd;
    s_messageBox = messageBox;
}

HWND GetMainHwnd()
{
    return s_mainHwnd ? s_mainHwnd() : NULL;
}

int AppMessageBox(const char* text, UINT flags)
{
    // A registered box gets the flags unchanged, 0 included.
    if (s_messageBox)
        return s_messageBox(text, flags);
    return ShowSystemMessageBox(GetMainHwnd(), text, "", flags ? flags : MB_OK);
}

void SetAppClock(AppClockSource clock)
{
    s_clock = clock;
}

DWORD AppTime()
{
    return s_clock ? s_clock() : GetTickCount();
}

void SetAppMMXFlag(int* flag)
{
    s_pMMXFlag = flag;
}

int* AppMMXFlag()
{
    return s_pMMXFlag;
}
