#include "setup/common/Window.h"

// The icon group of setup's and uninst's resources.
static const int kIconResource = 15;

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
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 4;
    wc.hInstance = cs->hInstance;
    wc.hIcon = LoadIconA(cs->hInstance, MAKEINTRESOURCEA(kIconResource));
    wc.hCursor = LoadCursorA(NULL, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = NULL;
    wc.lpszClassName = cs->lpszClass;
    return RegisterClassA(&wc) != 0;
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
