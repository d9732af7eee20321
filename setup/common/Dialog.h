#pragma once
#include <windows.h>

#include "setup/common/IniFile.h"
#include "setup/common/Window.h"

// The installer programs' dialog base: one dialog resource, modal or modeless, with its own
// reader of setup.ini (whose message boxes the owner window owns) and enabled and visible flags.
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

    // Enables or disables the open dialog; enabling brings it to the front with the focus.
    void Enable(int flag);
    // Shows or hides the open dialog (the visible flag follows).
    void Show(bool show);

    HWND GetHwnd() const { return m_hDlg; }
    bool HasWindow() const { return m_hDlg != NULL && IsWindow(m_hDlg); }
    HWND OwnerHwnd() const { return m_pOwner ? m_pOwner->m_hWnd : NULL; }
    // The program's message box, owned by the owner window.
    int Message(const char* text, UINT flags) const;

    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    CIniFile m_Ini;
    CWindow* m_pOwner;
    WORD m_nTemplateId;
    HWND m_hDlg;
    HWND m_hModeless;
    int m_bEnabled;
    int m_bVisible;

private:
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;
};
