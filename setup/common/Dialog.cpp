#include "setup/common/Dialog.h"

#include <commctrl.h>

#include "setup/common/InstallerMessage.h"

CDialog::CDialog(CWindow* owner, WORD templateId)
    : m_pOwner(owner), m_nTemplateId(templateId), m_hDlg(NULL), m_hModeless(NULL), m_bEnabled(1),
      m_bVisible(0)
{
    m_Ini.SetOwner(OwnerHwnd());
}

CDialog::~CDialog()
{
    HWND hwnd = m_hModeless ? m_hModeless : m_hDlg;
    if (hwnd && IsWindow(hwnd)) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (m_hModeless)
            DestroyWindow(m_hModeless);
    }
}

int CDialog::Message(const char* text, UINT flags) const
{
    return InstallerMessageBox(OwnerHwnd(), text, flags);
}

int CDialog::DoModal()
{
    m_bVisible = 1;
    m_bEnabled = 1;
    InitCommonControls();
    return static_cast<int>(DialogBoxParamA(GetModuleHandleA(NULL),
                                            MAKEINTRESOURCEA(m_nTemplateId), OwnerHwnd(),
                                            DialogProc, reinterpret_cast<LPARAM>(this)));
}

bool CDialog::CreateModeless()
{
    m_bVisible = 1;
    m_bEnabled = 1;
    InitCommonControls();
    m_hModeless = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(m_nTemplateId),
                                     OwnerHwnd(), DialogProc, reinterpret_cast<LPARAM>(this));
    if (!m_hModeless)
        return false;
    ShowWindow(m_hModeless, SW_SHOWNORMAL);
    SetForegroundWindow(m_hModeless);
    ::SetFocus(m_hModeless);
    return true;
}

void CDialog::SetForeground()
{
    SetForegroundWindow(m_hDlg);
}

void CDialog::SetFocus()
{
    ::SetFocus(m_hDlg);
}

void CDialog::OnOK()
{
    Close(1);
}

void CDialog::OnCancel()
{
    Close(0);
}

int CDialog::OnInitDialog()
{
    RECT rc;
    if (m_hDlg && GetWindowRect(m_hDlg, &rc)) {
        int w = rc.right - rc.left;
        int h = rc.bottom - rc.top;
        int x = ((GetSystemMetrics(SM_CXSCREEN) - w) / 2 + 4) & ~7;
        int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
        MoveWindow(m_hDlg, x, y, w, h, TRUE);
    }
    return 0;
}

void CDialog::Close(int result)
{
    if (m_hModeless) {
        HWND hwnd = m_hModeless;
        m_hModeless = NULL;
        m_hDlg = NULL;
        DestroyWindow(hwnd);
    } else if (m_hDlg) {
        EndDialog(m_hDlg, result);
        m_hDlg = NULL;
    }
}

void CDialog::Enable(int flag)
{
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

INT_PTR CDialog::OnMessage(HWND, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return 1;
        }
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            OnCancel();
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
        if (CDialog* self = reinterpret_cast<CDialog*>(lParam))
            self->m_hDlg = hwnd;
    }
    CDialog* self = reinterpret_cast<CDialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self)
        return 0;
    INT_PTR result = self->OnMessage(hwnd, msg, wParam, lParam);
    // A window that goes without Close (its owner destroyed) leaves no stale handle behind.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (self->m_hDlg == hwnd || self->m_hModeless == hwnd) {
            self->m_hDlg = NULL;
            self->m_hModeless = NULL;
        }
    }
    return result;
}
