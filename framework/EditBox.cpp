/*
 * Builds a hidden edit control with a Shift-JIS font and an input-method helper on top of
 * CChildWindow. CreateEdit makes the control first, because the font and the helper are both
 * attached to its handle. WindowProc then switches the input method with the focus, posts Tab and
 * Alt keys to the parent, and shows the remaining messages to the helper before the control's own
 * procedure gets them.
 */
#include "framework/EditBox.h"

#include <cstring>
#include <new>

#include "framework/AppServices.h"
#include "framework/ImeManager.h"

namespace {
const char kEditFace[] = "ＭＳ ゴシック";
// A box that cannot take the focus (its window hidden by the system, say) is not asked forever.
const int kFocusTries = 8;
} // namespace

CEditBox::CEditBox() : m_hFont(NULL), m_pIme(nullptr) {}

CEditBox::~CEditBox()
{
    // The control goes first, so that it never paints with a font that is already deleted.
    CEditBox::Destroy();
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = NULL;
}

void CEditBox::Destroy()
{
    delete m_pIme;
    // Cleared before the control goes, because DestroyWindow still sends messages through
    // WindowProc, which tests this pointer.
    m_pIme = nullptr;
    CChildWindow::Destroy();
}

int CEditBox::CreateEdit(HWND parent, int x, int y, int cx, int cy, int id)
{
    CREATESTRUCTA cs;
    std::memset(&cs, 0, sizeof(cs));
    cs.lpCreateParams = NULL;
    cs.hInstance = GetModuleHandleA(NULL);
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
    cs.hwndParent = parent;
    cs.cy = cy;
    cs.cx = cx;
    cs.y = y;
    cs.x = x;
    cs.style = static_cast<LONG>(WS_CHILD | WS_TABSTOP);
    cs.lpszName = NULL;
    cs.lpszClass = "edit";
    cs.dwExStyle = 0;
    int result = Create(parent, &cs);
    if (result != 0)
        return result;
    // The style has no WS_VISIBLE, so the control starts hidden; this call also disables it.
    Show(0);
    // The font outlives Destroy, so a further CreateEdit uses it again.
    if (!m_hFont) {
        m_hFont = CreateFontA(16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH, kEditFace);
    }
    SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
    SendMessageA(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    delete m_pIme;
    m_pIme = new (std::nothrow) CImeManager;
    // Without a helper the box still counts as made and 0 is returned; the other methods test
    // m_pIme before using it.
    if (!m_pIme)
        AppMessageBox("IME Class の作成に失敗しました", 0);
    else
        m_pIme->Init(m_hWnd);
    return 0;
}

BOOL CEditBox::Show(int cmd)
{
    if (cmd == 0 && m_hWnd)
        SendMessageA(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    BOOL result = CChildWindow::Show(cmd);
    if (cmd != 0 && m_hWnd) {
        for (int i = 0; i < kFocusTries && GetFocus() != m_hWnd; ++i)
            SetFocus();
    }
    return result;
}

bool CEditBox::IsComposing() const
{
    return m_pIme && m_pIme->IsComposing();
}

LRESULT CEditBox::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Taken before the helper sees the message, so that the test below catches the very message
    // that ends a composition and has the box redrawn.
    bool wasComposing = IsComposing();
    switch (msg) {
    case WM_SETFOCUS:
        GetImeCalls()->EnableIme(hwnd, TRUE);
        break;
    case WM_KILLFOCUS:
        // Switched off for the parent's window, whereas WM_SETFOCUS switches it on for the
        // control's own.
        GetImeCalls()->EnableIme(m_hParent, FALSE);
        break;
    case WM_KEYDOWN:
        if (wParam == VK_TAB) {
            PostMessageA(m_hParent, msg, wParam, lParam);
            // Returning here keeps this key press from both the helper and the edit control.
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Alt keys belong to the main window, both edges: the full-screen menu bar comes on
        // Alt's release.
        PostMessageA(m_hParent, msg, wParam, lParam);
        return 0;
    default:
        break;
    }
    if (m_pIme) {
        m_pIme->OnMessage(hwnd, msg, wParam, lParam);
        if (wasComposing && !m_pIme->IsComposing())
            InvalidateRect(hwnd, NULL, FALSE);
    }
    return CChildWindow::WindowProc(hwnd, msg, wParam, lParam);
}
