/*
 * Runs one dialog template as a modal or modeless window and turns its messages into virtual
 * calls. Both ways of opening pass the object as the creation parameter; DialogProc stores it in
 * the user data at WM_INITDIALOG and hands messages to OnMessage from then on. OK and Cancel end
 * in Close, which clears the handles and reports the loss through OnWindowChanged.
 */
#include "framework/DialogCore.h"

#include <commctrl.h>

CDialogCore::CDialogCore(CWindowCore* owner, WORD templateId)
    : m_pOwner(owner), m_nTemplateId(templateId), m_hDlg(NULL), m_hModeless(NULL)
{
}

CDialogCore::~CDialogCore()
{
    HWND hwnd = m_hModeless ? m_hModeless : m_hDlg;
    if (hwnd && IsWindow(hwnd)) {
        // With the user data cleared first, DialogProc returns 0 for the messages DestroyWindow
        // sends, so no virtual call reaches an object that is being destroyed.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (m_hModeless)
            DestroyWindow(m_hModeless);
    }
}

int CDialogCore::DoModal()
{
    InitCommonControls();
    return static_cast<int>(DialogBoxParamA(GetModuleHandleA(NULL),
                                            MAKEINTRESOURCEA(m_nTemplateId), OwnerHwnd(),
                                            DialogProc, reinterpret_cast<LPARAM>(this)));
}

bool CDialogCore::MakeModeless()
{
    InitCommonControls();
    // m_hModeless is set only when CreateDialogParamA returns. OnInitDialog runs before that and
    // has to work with m_hDlg.
    m_hModeless = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(m_nTemplateId),
                                     OwnerHwnd(), DialogProc, reinterpret_cast<LPARAM>(this));
    return m_hModeless != NULL;
}

void CDialogCore::ShowModeless()
{
    ShowWindow(m_hModeless, SW_SHOWNORMAL);
    SetForegroundWindow(m_hModeless);
    ::SetFocus(m_hModeless);
}

bool CDialogCore::CreateModeless()
{
    if (!MakeModeless())
        return false;
    ShowModeless();
    return true;
}

void CDialogCore::SetForeground()
{
    SetForegroundWindow(m_hDlg);
}

void CDialogCore::SetFocus()
{
    ::SetFocus(m_hDlg);
}

void CDialogCore::OnOK()
{
    Close(1);
}

void CDialogCore::OnCancel()
{
    Close(0);
}

int CDialogCore::CentredX(int screenWidth, int width)
{
    // Adding 4 before the mask rounds to the nearest multiple of 8: a width of 650 on a screen of
    // 1024 gives 187, then 191, then 184.
    return ((screenWidth - width) / 2 + 4) & ~7;
}

int CDialogCore::CentredY(int screenHeight, int height)
{
    return (screenHeight - height) / 2;
}

int CDialogCore::OnInitDialog()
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

void CDialogCore::Close(int result)
{
    if (m_hModeless) {
        HWND hwnd = m_hModeless;
        // Both handles are cleared before DestroyWindow, so that WM_NCDESTROY finds no match in
        // DialogProc and the loss is not reported a second time.
        m_hModeless = NULL;
        m_hDlg = NULL;
        DestroyWindow(hwnd);
    } else if (m_hDlg) {
        EndDialog(m_hDlg, result);
        m_hDlg = NULL;
    }
    OnWindowChanged(NULL);
}

INT_PTR CDialogCore::OnMessage(HWND, UINT msg, WPARAM wParam, LPARAM)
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
        // Windows uses the low four bits of this wParam itself, so they are masked off before the
        // comparison.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            OnCancel();
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

INT_PTR CALLBACK CDialogCore::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
        if (CDialogCore* self = reinterpret_cast<CDialogCore*>(lParam)) {
            // The handle must be set before OnMessage runs below, because OnInitDialog centres the
            // window through it.
            self->m_hDlg = hwnd;
            self->OnWindowChanged(hwnd);
        }
    }
    CDialogCore* self = reinterpret_cast<CDialogCore*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // Some messages, WM_SETFONT among them, come before WM_INITDIALOG has stored the object.
    if (!self)
        return 0;
    INT_PTR result = self->OnMessage(hwnd, msg, wParam, lParam);
    // A window that goes without Close (its owner destroyed) leaves no stale handle behind.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (self->m_hDlg == hwnd || self->m_hModeless == hwnd) {
            self->m_hDlg = NULL;
            self->m_hModeless = NULL;
            self->OnWindowChanged(NULL);
        }
    }
    return result;
}
