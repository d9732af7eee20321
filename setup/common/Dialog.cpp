/*
 * Keeps the enabled and visible flags in step with the dialog window while CDialogCore does the
 * opening. Both ways of opening set the flags first, so they already hold while the core creates
 * the window.
 */
#include "setup/common/Dialog.h"

#include "setup/common/InstallerMessage.h"

CDialog::CDialog(CWindow* owner, WORD templateId)
    : CDialogCore(owner, templateId), m_bEnabled(1), m_bVisible(0)
{
    m_Ini.SetOwner(OwnerHwnd());
}

int CDialog::Message(const char* text, UINT flags) const
{
    return InstallerMessageBox(OwnerHwnd(), text, flags);
}

void CDialog::MarkOpen()
{
    m_bVisible = 1;
    m_bEnabled = 1;
}

int CDialog::DoModal()
{
    MarkOpen();
    return CDialogCore::DoModal();
}

bool CDialog::CreateModeless()
{
    MarkOpen();
    return CDialogCore::CreateModeless();
}

void CDialog::Enable(int flag)
{
    // Any nonzero flag counts as 1, so it compares correctly with m_bEnabled. An unchanged state
    // returns early and does not take the focus again.
    int want = flag ? 1 : 0;
    if (want == m_bEnabled || !HasWindow())
        return;
    EnableWindow(m_hDlg, want ? TRUE : FALSE);
    m_bEnabled = want;
    if (want) {
        SetForeground();
        SetFocus();
    }
}

void CDialog::Show(bool show)
{
    if (!HasWindow())
        return;
    ShowWindow(m_hDlg, show ? SW_SHOW : SW_HIDE);
    m_bVisible = show ? 1 : 0;
}

void CDialog::ShowHidden()
{
    if (!HasWindow() || m_bVisible)
        return;
    Show(true);
    SetForeground();
    SetFocus();
}
