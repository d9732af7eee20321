#pragma once
#include <windows.h>

#include "framework/MessageListener.h"

// The installer programs' top-level window: its procedure hands each message to the listener
// list once the window exists (creation messages go to the default procedure).
class CWindow {
public:
    CWindow();
    // Detaches the object from the system window; the window itself is not destroyed.
    virtual ~CWindow();

    // 0 ok, 1 class registration failed, 2 window creation failed.
    virtual int Create(CREATESTRUCTA* cs);
    virtual LONG SetStyle(LONG v) { return SetLong(GWL_STYLE, v); }
    virtual LONG SetExStyle(LONG v) { return SetLong(GWL_EXSTYLE, v); }
    virtual BOOL IsVisible() { return IsWindowVisible(m_hWnd); }
    virtual LONG SetLong(int index, LONG v) { return SetWindowLongA(m_hWnd, index, v); }
    virtual BOOL SetPos(HWND after, int x, int y, int cx, int cy, UINT flags)
    {
        return SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    virtual BOOL SetMenu(HMENU menu) { return ::SetMenu(m_hWnd, menu); }
    virtual BOOL Show(int cmd) { return ShowWindow(m_hWnd, cmd); }
    virtual BOOL SetForeground() { return SetForegroundWindow(m_hWnd); }
    virtual BOOL Update() { return UpdateWindow(m_hWnd); }
    virtual HWND SetFocus() { return ::SetFocus(m_hWnd); }
    virtual BOOL GetClientRect(RECT* rc) { return ::GetClientRect(m_hWnd, rc); }
    virtual BOOL GetWindowRect(RECT* rc) { return ::GetWindowRect(m_hWnd, rc); }
    virtual BOOL ClientToScreen(POINT* pt) { return ::ClientToScreen(m_hWnd, pt); }
    virtual BOOL ScreenToClient(POINT* pt) { return ::ScreenToClient(m_hWnd, pt); }
    virtual bool RegisterWindowClass(CREATESTRUCTA* cs);

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd;
    CREATESTRUCTA m_CreateStruct;
    DWORD m_dwStyle;
    CMessageListenerList m_Listeners;

private:
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;
};
