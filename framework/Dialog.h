#pragma once
#include <windows.h>

#include "framework/DialogCore.h"
#include "framework/Window.h"
#include "framework/WindowHandle.h"

// The game's dialog base: a modal dialog sets the application's in-modal flag, and m_Window
// owns message boxes (the dialog while it is open, the owner otherwise).
class CDialog : public CDialogCore {
public:
    CDialog(CWindow* owner, WORD templateId);

    int DoModal() override;

    // The application's flag that is 1 while a modal dialog runs (null: none).
    static void SetInModalFlag(int* flag);
    // Forgets the flag when it is this one (its owner goes away).
    static void ForgetInModalFlag(int* flag);

    CWindowHandle m_Window;

protected:
    void OnWindowChanged(HWND hwnd) override;
};
