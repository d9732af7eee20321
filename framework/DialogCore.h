#pragma once
#include <windows.h>

#include "framework/WindowCore.h"

// What the game's and the installers' dialog bases share: one dialog resource shown modally or
// modelessly, its handles, centring, and the dialog messages turned into virtual operations.
class CDialogCore {
public:
    // A dialog still open is closed without calling into the derived object.
    virtual ~CDialogCore();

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

    // Left edge of a centred dialog: ((screen - width) / 2 + 4) with the low three bits cleared.
    static int CentredX(int screenWidth, int width);
    static int CentredY(int screenHeight, int height);

    HWND GetHwnd() const { return m_hDlg; }
    HWND OwnerHwnd() const { return m_pOwner ? m_pOwner->m_hWnd : NULL; }

    CWindowCore* m_pOwner;
    WORD m_nTemplateId;
    HWND m_hDlg;
    HWND m_hModeless;

protected:
    CDialogCore(CWindowCore* owner, WORD templateId);

    // The two halves of CreateModeless: make the window (false when it cannot be made), then
    // show it in front with the focus.
    bool MakeModeless();
    void ShowModeless();
    // The dialog's window came (its handle) or went (NULL, after Close or its destruction).
    virtual void OnWindowChanged(HWND) {}

private:
    CDialogCore(const CDialogCore&) = delete;
    CDialogCore& operator=(const CDialogCore&) = delete;
};
