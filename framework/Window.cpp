/*
 * Registers the window class, makes the main window and publishes its handle in g_hMainWnd.
 */
#include "framework/Window.h"

HWND g_hMainWnd = NULL;

// The icon of the programs' resources.
static const int kIconResource = 135;

bool CWindow::RegisterWindowClass(CREATESTRUCTA* cs)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    DescribeClass(&wc, cs, kIconResource);
    wc.hIconSm = wc.hIcon;
    return RegisterClassExA(&wc) != 0;
}

int CWindow::Create(CREATESTRUCTA* cs)
{
    m_CreateStruct = *cs;
    if (!RegisterWindowClass(&m_CreateStruct))
        return 1;
    int result = MakeWindow();
    // Set on failure too, when it becomes NULL; a failed registration returns earlier and leaves
    // it alone.
    g_hMainWnd = m_hWnd;
    return result;
}
