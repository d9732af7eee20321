#pragma once
#include <windows.h>

// One window handle that owns message boxes.
class CWindowHandle {
public:
    CWindowHandle() : m_hWnd(NULL) {}
    int Attach(HWND hwnd)
    {
        m_hWnd = hwnd;
        return 1;
    }
    HWND GetHwnd() const { return m_hWnd; }
    // Caption "メッセージ" when caption is null.
    int ShowMessageBox(const char* text, const char* caption, UINT flags);

private:
    HWND m_hWnd;
};

// ShellExecuteA(NULL, "open", file, parameters, folder, show).
HINSTANCE ShellOpen(const char* file, const char* parameters, const char* folder, int show);
