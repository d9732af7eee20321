#include "framework/Dialog.h"

#include <commctrl.h>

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

CDialog::CDialog(CWindow* owner, WORD templateId)
    : m_pOwner(owner), m_nTemplateId(templateId), m_hDlg(NULL), m_hModeless(NULL)
{
    m_Window.Attach(OwnerHwnd());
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

int CDialog::DoModal()
{
    if (s_pInModal)
        *s_pInModal = 1;
    InitCommonControls();
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(m_nTemplateId),
                                     OwnerHwnd(), DialogProc, reinterpret_cast<LPARAM>(this));
    if (s_pInModal)
        *s_pInModal = 0;
    return static_cast<int>(result);
}

bool CDialog::CreateModeless()
{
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

int CDialog::CentredX(int screenWidth, int width)
{
    return ((screenWidth - width) / 2 + 4) & ~7;
}

int CDialog::CentredY(int screenHeight, int height)
{
    return (screenHeight - height) / 2;
}

int CDialog::OnInitDialog()
{
    RECT rc;
    if (m_hDlg && GetWindowRect(m_hDlg, &rc)) {
        int w = rc.right - rc.left;
        int h = rc.bottom - rc.top;
        MoveWindow(m_hDlg, CentredX(GetSystemMetrics(SM_CXSCREEN), w),
                   CentredY(GetSystemMetrics(SM_CYSCREEN), h), w, h, TRUE);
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
    m_Window.Attach(OwnerHwnd());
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
        CDialog* self = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
        if (self) {
            self->m_hDlg = hwnd;
            self->m_Window.Attach(hwnd);
        }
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
            self->m_Window.Attach(self->OwnerHwnd());
        }
    }
    return result;
}
