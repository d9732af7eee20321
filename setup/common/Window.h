#pragma once
#include <windows.h>

#include "framework/WindowCore.h"

// The installer programs' top-level window: its procedure hands each message to the listener
// list once the window exists (creation messages go to the default procedure). It has no
// GetFocus wrapper.
class CWindow : public CWindowCore {
public:
    CWindow() {}

    int Create(CREATESTRUCTA* cs) override;
    virtual BOOL GetClientRect(RECT* rc) { return ::GetClientRect(m_hWnd, rc); }
    virtual BOOL GetWindowRect(RECT* rc) { return ::GetWindowRect(m_hWnd, rc); }
    virtual BOOL ClientToScreen(POINT* pt) { return ::ClientToScreen(m_hWnd, pt); }
    virtual BOOL ScreenToClient(POINT* pt) { return ::ScreenToClient(m_hWnd, pt); }
    virtual bool RegisterWindowClass(CREATESTRUCTA* cs);
};
