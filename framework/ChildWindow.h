#pragma once
#include <windows.h>

// A child control of a window, subclassed so that a derived class sees its messages first.
class CChildWindow {
public:
    CChildWindow();
    // Destroys the control when it still exists.
    virtual ~CChildWindow();

    virtual void Destroy();
    // 0 ok, 2 the control could not be made.
    virtual int Create(HWND parent, CREATESTRUCTA* cs);
    virtual LONG SetStyle(LONG v) { return SetLong(GWL_STYLE, v); }
    virtual LONG SetExStyle(LONG v) { return SetLong(GWL_EXSTYLE, v); }
    virtual BOOL IsVisible() { return IsWindowVisible(m_hWnd); }
    virtual LONG SetLong(int index, LONG v) { return SetWindowLongA(m_hWnd, index, v); }
    virtual BOOL SetPos(HWND after, int x, int y, int cx, int cy, UINT flags)
    {
        return SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    // Shows or hides the control and enables it only while shown.
    virtual BOOL Show(int cmd);
    virtual BOOL SetForeground() { return SetForegroundWindow(m_hWnd); }
    virtual BOOL Update() { return UpdateWindow(m_hWnd); }
    virtual HWND SetFocus() { return ::SetFocus(m_hWnd); }
    virtual HWND GetFocus() { return ::GetFocus(); }
    virtual bool HasFocus() { return m_hWnd != NULL && GetFocus() == m_hWnd; }
    virtual BOOL GetClientRect(RECT* rc) { return ::GetClientRect(m_hWnd, rc); }
    virtual BOOL GetWindowRect(RECT* rc) { return ::GetWindowRect(m_hWnd, rc); }
    virtual BOOL ClientToScreen(POINT* pt) { return ::ClientToScreen(m_hWnd, pt); }
    virtual BOOL ScreenToClient(POINT* pt) { return ::ScreenToClient(m_hWnd, pt); }
    virtual BOOL Enable(bool enable) { return EnableWindow(m_hWnd, enable ? TRUE : FALSE); }
    virtual BOOL Move(int x, int y, int cx, int cy, BOOL repaint)
    {
        return MoveWindow(m_hWnd, x, y, cx, cy, repaint);
    }
    virtual void GetCreatePosition(POINT* pt);
    virtual void GetCreateSize(SIZE* size);
    // The control's own procedure unless a derived class handles the message.
    virtual LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND GetHwnd() const { return m_hWnd; }
    HWND GetParent() const { return m_hParent; }

protected:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    WNDPROC m_pfnPrevProc;
    HWND m_hWnd;
    HWND m_hParent;
    CREATESTRUCTA m_CreateStruct;
    DWORD m_dwStyle;

private:
    CChildWindow(const CChildWindow&) = delete;
    CChildWindow& operator=(const CChildWindow&) = delete;
};
