/*
 * Raises a shared flag around a modal run and keeps m_Window on the dialog while it has a window,
 * on the owner otherwise.
 */
#include "framework/Dialog.h"

static int* s_pInModal = nullptr;

void CDialog::SetInModalFlag(int* flag)
{
    s_pInModal = flag;
}

void CDialog::ForgetInModalFlag(int* flag)
{
    if (s_pInModal == flag)
        s_pInModal = nullptr;
}

CDialog::CDialog(CWindow* owner, WORD templateId) : CDialogCore(owner, templateId)
{
    m_Window.Attach(OwnerHwnd());
}

int CDialog::DoModal()
{
    if (s_pInModal)
        *s_pInModal = 1;
    int result = CDialogCore::DoModal();
    // Tested again, since the flag may be forgotten while the dialog runs.
    if (s_pInModal)
        *s_pInModal = 0;
    return result;
}

void CDialog::OnWindowChanged(HWND hwnd)
{
    m_Window.Attach(hwnd ? hwnd : OwnerHwnd());
}
