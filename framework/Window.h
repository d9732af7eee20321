#pragma once
#include <windows.h>
#include "framework/WindowCore.h"

// The main window of game; valid from its creation until it is destroyed.
extern HWND g_hMainWnd;

// The game's top-level window: its window procedure hands each message to the listener list.
class CWindow : public CWindowCore {
public:
    CWindow() {}

    int Create(CREATESTRUCTA* cs) override;
    virtual HWND GetFocus() { return ::GetFocus(); }
    virtual BOOL GetClientRect(RECT* rc) { return ::GetClientRect(m_hWnd, rc); }
    virtual BOOL GetWindowRect(RECT* rc) { return ::GetWindowRect(m_hWnd, rc); }
    virtual BOOL ClientToScreen(POINT* pt) { return ::ClientToScreen(m_hWnd, pt); }
    virtual BOOL ScreenToClient(POINT* pt) { return ::ScreenToClient(m_hWnd, pt); }
    virtual bool RegisterWindowClass(CREATESTRUCTA* cs);
};
