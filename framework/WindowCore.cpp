/*
 * Ties a C++ object to a system window through the window's user data. MakeWindow stores the
 * object's pointer there, WindowProc reads it back to reach the listeners, and the destructor
 * clears it. Messages that no listener handles, or that arrive while no object is attached, go to
 * DefWindowProcA.
 */
#include "framework/WindowCore.h"

CWindowCore::CWindowCore() : m_hWnd(NULL), m_CreateStruct(), m_dwStyle(0)
{
}

CWindowCore::~CWindowCore()
{
    // The system may reuse a handle after its window is gone, so the pointer is cleared only where
    // it still names this object.
    if (m_hWnd && IsWindow(m_hWnd) &&
        reinterpret_cast<CWindowCore*>(GetWindowLongPtrA(m_hWnd, GWLP_USERDATA)) == this)
        SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
}

LONG CWindowCore::SetStyle(LONG v)
{
    return SetLong(GWL_STYLE, v);
}

LONG CWindowCore::SetExStyle(LONG v)
{
    return SetLong(GWL_EXSTYLE, v);
}

BOOL CWindowCore::IsVisible()
{
    return IsWindowVisible(m_hWnd);
}

LONG CWindowCore::SetLong(int index, LONG v)
{
    // Returns the previous value, so 0 can also mean that the old value was 0.
    return SetWindowLongA(m_hWnd, index, v);
}

BOOL CWindowCore::SetPos(HWND after, int x, int y, int cx, int cy, UINT flags)
{
    return SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

BOOL CWindowCore::SetMenu(HMENU menu)
{
    return ::SetMenu(m_hWnd, menu);
}

BOOL CWindowCore::Show(int cmd)
{
    return ShowWindow(m_hWnd, cmd);
}

BOOL CWindowCore::SetForeground()
{
    return SetForegroundWindow(m_hWnd);
}

BOOL CWindowCore::Update()
{
    return UpdateWindow(m_hWnd);
}

HWND CWindowCore::SetFocus()
{
    return ::SetFocus(m_hWnd);
}

int CWindowCore::MakeWindow()
{
    m_dwStyle = static_cast<DWORD>(m_CreateStruct.style);
    m_hWnd = CreateWindowExA(m_CreateStruct.dwExStyle, m_CreateStruct.lpszClass,
                             m_CreateStruct.lpszName, static_cast<DWORD>(m_CreateStruct.style),
                             m_CreateStruct.x, m_CreateStruct.y, m_CreateStruct.cx,
                             m_CreateStruct.cy, m_CreateStruct.hwndParent, m_CreateStruct.hMenu,
                             m_CreateStruct.hInstance, NULL);
    if (!m_hWnd)
        return 2;
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return 0;
}

LRESULT CALLBACK CWindowCore::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CWindowCore* self = reinterpret_cast<CWindowCore*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    LRESULT result = self->m_Listeners.Dispatch(hwnd, msg, wParam, lParam);
    if (result != 0)
        return result;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RetireMainWindow(HWND hwnd)
{
    ShowWindow(hwnd, SW_HIDE);
    // Writing WS_POPUP alone clears the other style bits, WS_VISIBLE among them, so the window is
    // hidden first.
    SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    // The flags make the call ignore the zero position and size, so only the topmost state
    // changes.
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The quit message goes to the calling thread, so this must run on the thread with the message
    // loop.
    PostQuitMessage(0);
}
