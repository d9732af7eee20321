#pragma once
#include <windows.h>

#include "framework/MessageListener.h"

// What the game's and the installers' top-level windows share: the handle, the creation block,
// the style and the listener list, the wrappers up to SetFocus (each returns what its Win32 call returns) and the window procedure that
// hands each message to the list. Each CWindow adds its own further wrappers and its class
// registration, and makes the window; the object is attached only once the window exists, so
// the creation messages go to the default procedure.
class CWindowCore {
public:
    // Detaches the object from the system window; the window itself is not destroyed.
    virtual ~CWindowCore();

    // 0 ok, 1 class registration failed, 2 window creation failed.
    virtual int Create(CREATESTRUCTA* cs) = 0;
    virtual LONG SetStyle(LONG v);
    virtual LONG SetExStyle(LONG v);
    virtual BOOL IsVisible();
    virtual LONG SetLong(int index, LONG v);
    virtual BOOL SetPos(HWND after, int x, int y, int cx, int cy, UINT flags);
    virtual BOOL SetMenu(HMENU menu);
    virtual BOOL Show(int cmd);
    virtual BOOL SetForeground();
    virtual BOOL Update();
    virtual HWND SetFocus();

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd;
    CREATESTRUCTA m_CreateStruct;
    DWORD m_dwStyle;
    CMessageListenerList m_Listeners;

protected:
    CWindowCore();

    // After the class is registered: keeps the block's style, makes the window from the
    // creation block and attaches this object to it. 0 ok, 2 the window was not made.
    int MakeWindow();

    // The class fields both windows register alike (WNDCLASSA or WNDCLASSEXA).
    template <class TWndClass>
    static void DescribeClass(TWndClass* wc, const CREATESTRUCTA* cs, int iconResource)
    {
        wc->style = CS_HREDRAW | CS_VREDRAW;
        wc->lpfnWndProc = WindowProc;
        wc->cbClsExtra = 0;
        wc->cbWndExtra = 4;
        wc->hInstance = cs->hInstance;
        wc->hIcon = LoadIconA(cs->hInstance, MAKEINTRESOURCEA(iconResource));
        wc->hCursor = LoadCursorA(NULL, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc->hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc->lpszMenuName = NULL;
        wc->lpszClassName = cs->lpszClass;
    }

private:
    CWindowCore(const CWindowCore&) = delete;
    CWindowCore& operator=(const CWindowCore&) = delete;
};

// What each program does to its main window on WM_DESTROY: hide it, leave it a bare popup that
// is not topmost, and post the quit message.
void RetireMainWindow(HWND hwnd);
