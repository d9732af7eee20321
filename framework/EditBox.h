#pragma once
#include <windows.h>

#include "framework/ChildWindow.h"

class CImeManager;

// The single-line field in which the player types the comment of a saved game. It enables the
// input method while it has the focus; Tab and Alt keys go on to the parent window.
class CEditBox : public CChildWindow {
public:
    CEditBox();
    ~CEditBox() override;

    void Destroy() override;
    // Emptied when hidden; given the keyboard focus when shown.
    BOOL Show(int cmd) override;
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Makes the hidden, disabled box with its font and input-method keeper; Create's result.
    virtual int CreateEdit(HWND parent, int x, int y, int cx, int cy, int id);

    // 1 while the input method composes text in the box.
    bool IsComposing() const;

private:
    HFONT m_hFont;
    CImeManager* m_pIme;
};
