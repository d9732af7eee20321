/*
 * Wraps a child control and routes its messages through a virtual WindowProc. Create stores the
 * object in the window's user data and then swaps the window procedure; SubclassProc finds the
 * object there and calls WindowProc, whose base form passes on to the control's former procedure.
 * WM_NCDESTROY undoes the link and clears the handle, whether Destroy or the end of the parent
 * brought it about.
 */
#include "framework/ChildWindow.h"

#include <cstring>

CChildWindow::CChildWindow()
    : m_pfnPrevProc(nullptr), m_hWnd(NULL), m_hParent(NULL), m_CreateStruct(), m_dwStyle(0)
{
}

CChildWindow::~CChildWindow()
{
    if (m_hWnd)
        CChildWindow::Destroy();
}

void CChildWindow::Destroy()
{
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    m_hWnd = NULL;
}

int CChildWindow::Create(HWND parent, CREATESTRUCTA* cs)
{
    if (!cs)
        return 2;
    m_hParent = parent;
    m_CreateStruct = *cs;
    m_dwStyle = static_cast<DWORD>(cs->style);
    HWND hwnd = CreateWindowExA(cs->dwExStyle, cs->lpszClass, cs->lpszName,
                                static_cast<DWORD>(cs->style), cs->x, cs->y, cs->cx, cs->cy,
                                parent, cs->hMenu, cs->hInstance, NULL);
    if (!hwnd)
        return 2;
    m_hWnd = hwnd;
    // The user data has to be in place before the procedure is swapped, because SubclassProc takes
    // its object from there. Messages sent during CreateWindowExA go to the control's own
    // procedure and never reach WindowProc.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pfnPrevProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CChildWindow::SubclassProc));
    return 0;
}

BOOL CChildWindow::Show(int cmd)
{
    BOOL result = ShowWindow(m_hWnd, cmd);
    // Only 0 (SW_HIDE) disables the control; other show commands enable it.
    Enable(cmd != 0);
    return result;
}

void CChildWindow::GetCreatePosition(POINT* pt)
{
    pt->x = m_CreateStruct.x;
    pt->y = m_CreateStruct.y;
}

void CChildWindow::GetCreateSize(SIZE* size)
{
    size->cx = m_CreateStruct.cx;
    size->cy = m_CreateStruct.cy;
}

LRESULT CChildWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcA(m_pfnPrevProc, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK CChildWindow::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CChildWindow* self = reinterpret_cast<CChildWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg != WM_NCDESTROY)
        return self->WindowProc(hwnd, msg, wParam, lParam);
    // The control goes away (also with its parent): the object lets go of it, so that it never
    // works on a handle that may already name another window.
    WNDPROC previous = self->m_pfnPrevProc;
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    if (self->m_hWnd == hwnd)
        self->m_hWnd = NULL;
    return CallWindowProcA(previous, hwnd, msg, wParam, lParam);
}
