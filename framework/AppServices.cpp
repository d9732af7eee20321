#include "framework/AppServices.h"

#include "framework/MessageBox.h"

static MainHwndSource s_mainHwnd = nullptr;
static AppMessageBoxSource s_messageBox = nullptr;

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
    if (s_messageBox)
        return s_messageBox(text, flags);
    return ShowSystemMessageBox(GetMainHwnd(), text, "", flags ? flags : MB_OK);
}
