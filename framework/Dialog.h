#pragma once
#include <windows.h>

#include "framework/Window.h"
#include "framework/WindowHandle.h"

// One dialog resource shown modally or modelessly; the dialog messages become virtual operations.
class CDialog {
public:
    CDialog(CWindow* owner, WORD templateId);
    // A dialog still open is closed without calling into the derived object.
    virtual ~CDialog();

    virtual int DoModal();
    virtual bool CreateModeless();
    virtual void OnIdle() {}
    virtual void SetForeground();
    virtual void SetFocus();
    virtual void OnOK();
    virtual void OnCancel();
    // Centres the dialog; 0 so that the dialog manager leaves the focus alone.
    virtual int OnInitDialog();
    virtual void Close(int result);
    virtual INT_PTR OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // The application's flag that is 1 while a modal dialog runs (null: none).
    static void SetInModalFlag(int* flag);
    // Forgets the flag when it is this one (its owner goes away).
    static void ForgetInModalFlag(int* flag);
    // Left edge of a centred dialog: ((screen - width) / 2 + 4) with the low three bits cleared.
    static int CentredX(int screenWidth, int width);
    static int CentredY(int screenHeight, int height);

    HWND GetHwnd() const { return m_hDlg; }
    HWND OwnerHwnd() const { return m_pOwner ? m_pOwner->m_hWnd : NULL; }

    CWindowHandle m_Window;
    CWindow* m_pOwner;
    WORD m_nTemplateId;
    HWND m_hDlg;
    HWND m_hModeless;

private:
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;
};
