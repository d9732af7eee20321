/*
 * Makes, places and answers for the main window that the installer programs share. Creation leaves
 * the window at size 0 and fills the caller's block; the caller then puts the client size into
 * that block and hands it to the centring step. After that the message function reports the
 * window's end through the caller's state variable.
 */
#include "setup/common/InstallerApp.h"

#include <new>

#include "setup/common/InstallerMessage.h"

bool CreateInstallerWindow(CWindow** window, HINSTANCE instance, const char* name,
                           IMessageListener* app, CREATESTRUCTA* cs)
{
    *window = new (std::nothrow) CWindow;
    if (!*window) {
        InstallerMessageBox(NULL, "Window Class の作成に失敗しました", MB_ICONEXCLAMATION);
        return false;
    }
    (*window)->m_Listeners.Add(app);
    *cs = CREATESTRUCTA();
    cs->hInstance = instance;
    // WS_POPUP is the top bit, and the style field is a signed LONG.
    cs->style = static_cast<LONG>(WS_POPUP);
    cs->lpszName = name;
    cs->lpszClass = name;
    // Create returns 0 for success, so any other value is the failure.
    if ((*window)->Create(cs) != 0) {
        InstallerMessageBox(NULL, "ウィンドウの作成に失敗しました。", MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CentreInstallerWindow(CWindow* window, const CREATESTRUCTA& cs)
{
    // The block holds the client size; the call below grows it by whatever frame and menu the
    // style asks for, and the outer size is the difference of the edges.
    RECT rc = {0, 0, cs.cx, cs.cy};
    AdjustWindowRectEx(&rc, static_cast<DWORD>(cs.style), cs.hMenu != NULL, cs.dwExStyle);
    int w = rc.right - rc.left;
    int h = rc.bottom - rc.top;
    RECT desk;
    // Without a work area the whole screen is used.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &desk, 0)) {
        desk.left = desk.top = 0;
        desk.right = GetSystemMetrics(SM_CXSCREEN);
        desk.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    int dw = desk.right - desk.left;
    int dh = desk.bottom - desk.top;
    // With 1024 free and a width of 640, x is 384 / 2 = 192. A window wider than the area gives 1
    // / 2 = 0, so x never turns negative.
    int x = (dw - w > 1 ? dw - w : 1) / 2;
    int y = (dh - h > 1 ? dh - h : 1) / 2;
    window->SetPos(HWND_NOTOPMOST, x, y, w, h, 0);
}

LRESULT AnswerInstallerWindow(HWND hwnd, UINT msg, WPARAM wParam, int* state)
{
    switch (msg) {
    case WM_DESTROY:
        RetireMainWindow(hwnd);
        *state = kInstallerQuit;
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        return wParam == HTSYSMENU ? 1 : 0;
    case WM_SYSCOMMAND:
        // Maximising and the screen saver have no place in the installers.
        return (wParam == 0xF030 || wParam == 0xF032 || wParam == 0xF140) ? 1 : 0;
    default:
        return 0;
    }
}
