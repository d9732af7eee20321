#include "framework/Window.h"

HWND g_hMainWnd = NULL;

// The icon of the programs' resources.
static const int kIconResource = 135;

CWindow::CWindow() : m_hWnd(NULL), m_CreateStruct(), m_dwStyle(0)
{
}

CWindow::~CWindow()
{
    if (m_hWnd && IsWindow(m_hWnd) &&
        reinterpret_cast<CWindow*>(GetWindowLongPtrA(m_hWnd, GWLP_USERDATA)) == this)
        SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
}

bool CWindow::RegisterWindowClass(CREATESTRUCTA* cs)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 4;
    wc.hInstance = cs->hInstance;
    wc.hIcon = LoadIconA(cs->hInstance, MAKEINTRESOURCEA(kIconResource));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorA(NULL, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = NULL;
    wc.lpszClassName = cs->lpszClass;
    return RegisterClassExA(&wc) != 0;
}

int CWindow::Create(CREATESTRUCTA* cs)
{
    m_CreateStruct = *cs;
    if (!RegisterWindowClass(&m_CreateStruct))
        return 1;
    m_dwStyle = static_cast<DWORD>(m_CreateStruct.style);
    m_hWnd = CreateWindowExA(m_CreateStruct.dwExStyle, m_CreateStruct.lpszClass,
                             m_CreateStruct.lpszName, static_cast<DWORD>(m_CreateStruct.style),
                             m_CreateStruct.x, m_CreateStruct.y, m_CreateStruct.cx,
                             m_CreateStruct.cy, m_CreateStruct.hwndParent, m_CreateStruct.hMenu,
                             m_CreateStruct.hInstance, NULL);
    g_hMainWnd = m_hWnd;
    if (!m_hWnd)
        return 2;
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return 0;
}

LRESULT CALLBACK CWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CWindow* self = reinterpret_cast<CWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    LRESULT result = self->m_Listeners.Dispatch(hwnd, msg, wParam, lParam);
    if (result != 0)
        return result;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
