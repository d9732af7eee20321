/*
 * Thin forwards to system calls: message boxes take the attached window as owner, while ShellOpen
 * passes no owner window.
 */
#include "framework/WindowHandle.h"

#include <shellapi.h>

#include "framework/MessageBox.h"

int CWindowHandle::ShowMessageBox(const char* text, const char* caption, UINT flags)
{
    return ShowSystemMessageBox(m_hWnd, text, caption ? caption : "メッセージ", flags);
}

HINSTANCE ShellOpen(const char* file, const char* parameters, const char* folder, int show)
{
    return ShellExecuteA(NULL, "open", file, parameters, folder, show);
}
