/*
 * Supplies plain Win32 defaults for the screens' clock, cursor and text, and keeps the one current
 * set of links. GetScreenLinks never returns null, because a null passed to SetScreenLinks selects
 * the built-in object. Installed links are not owned here and must outlive their use.
 */
#include "game/screens/ScreenLinks.h"

#include <mmsystem.h>

#include "framework/AppServices.h"

namespace {
CScreenLinks s_builtInLinks;
CScreenLinks* s_pLinks = &s_builtInLinks;
} // namespace

DWORD CScreenLinks::Now()
{
    return timeGetTime();
}

int CScreenLinks::IsKey(CKeyManager*, unsigned, POINT*)
{
    return 0;
}

void CScreenLinks::MoveCursorTo(int x, int y)
{
    POINT pt = {x, y};
    HWND hwnd = GetMainHwnd();
    if (hwnd)
        ClientToScreen(hwnd, &pt);
    SetCursorPos(pt.x, pt.y);
}

void CScreenLinks::UpdateMenuBar(HWND) {}

void CScreenLinks::DrawText(HDC dc, void*, int x, int y, const char* text, COLORREF colour)
{
    if (!dc || !text)
        return;
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF previous = SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, lstrlenA(text));
    SetTextColor(dc, previous);
    SetBkMode(dc, mode);
    // GDI may batch its drawing; the flush completes it before anyone touches the bitmap's pixels
    // directly.
    GdiFlush();
}

CScreenLinks* SetScreenLinks(CScreenLinks* links)
{
    CScreenLinks* previous = s_pLinks;
    s_pLinks = links ? links : &s_builtInLinks;
    return previous;
}

CScreenLinks* GetScreenLinks()
{
    return s_pLinks;
}
