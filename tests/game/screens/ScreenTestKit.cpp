/*
 * Gives screen tests a real but invisible window and a screen that records what it shows. The
 * window procedure finds its test window through the handle's user data and offers messages to
 * that object's listener list, which Open hands to the screen. Present notes the time and one
 * pixel before it passes the picture on, so a test can follow a fade frame by frame.
 */
#include "ScreenTestKit.h"

#include <cstring>

namespace {

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null for messages sent while CreateWindowExA is still running, and again during destruction;
    // those get the default handling.
    CScreenTestWindow* self =
        reinterpret_cast<CScreenTestWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && self->m_Listeners.Dispatch(hwnd, msg, wParam, lParam))
        return 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

CScreenTestWindow::CScreenTestWindow()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &TestWindowProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "VelmoraScreenTestWindow";
        RegisterClassA(&wc);
        registered = true;
    }
    m_hWnd = CreateWindowExA(0, "VelmoraScreenTestWindow", "screen", WS_POPUP, 0, 0, 800, 600,
                             NULL, NULL, GetModuleHandleA(NULL), NULL);
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CScreenTestWindow::~CScreenTestWindow()
{
    if (IsWindow(m_hWnd)) {
        // Cleared first, since DestroyWindow sends messages at once and the listeners must not get
        // them from an object being destroyed.
        SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    MSG msg;
    // Emptied without dispatch: the queue belongs to the thread, so a leftover message could reach
    // a later test.
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    }
}

CProbeScreen::CProbeScreen() : m_Desc() {}

CProbeScreen::~CProbeScreen()
{
    m_View.AttachBits(0, 0, 32, nullptr);
}

bool CProbeScreen::Open(CScreenTestWindow* window)
{
    if (m_Buffer.Create(window->m_hWnd, SCREEN_WIDTH, SCREEN_HEIGHT, 32, SURFACE_DIB, nullptr, 0) !=
        SURFACE_OK)
        return false;
    m_Desc.dc = m_Buffer.GetDC();
    m_Desc.bits = m_Buffer.GetPixels();
    m_Desc.width = SCREEN_WIDTH;
    m_Desc.height = SCREEN_HEIGHT;
    m_Desc.bitsPerPixel = 32;
    if (!Attach(&m_Desc, window->m_hWnd, nullptr, &window->m_Listeners))
        return false;
    MakeView(&m_View, &m_Desc);
    Init();
    // Drops the "init" just recorded, so a test sees only later calls.
    m_calls.clear();
    return true;
}

void CProbeScreen::Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc)
{
    Shown s;
    s.time = GetScreenLinks()->Now();
    std::memcpy(s.pixel, m_View.PixelAt(m_nProbeX, m_nProbeY), 4);
    m_shown.push_back(s);
    PresentWithMenuShift(sx, sy, w, h, dx, dy, hdc);
    if (m_onPresent)
        m_onPresent();
}

int CProbeScreen::NavigationTarget(int hover, unsigned key)
{
    // On an empty table size() - 1 wraps round, which the check below catches before a row is
    // read.
    size_t row = hover == SCREEN_NO_HOVER ? m_navigation.size() - 1 : static_cast<size_t>(hover);
    if (m_navigation.empty() || row >= m_navigation.size())
        return SCREEN_NO_HOVER;
    int column = key == KEY_UP ? 0 : key == KEY_DOWN ? 1 : key == KEY_LEFT ? 2 : 3;
    return m_navigation[row][column];
}

void FillBytes(CSurface* surface, BYTE b, BYTE g, BYTE r, BYTE a)
{
    for (int y = 0; y < surface->GetHeight(); ++y) {
        BYTE* p = surface->PixelAt(0, y);
        for (int x = 0; x < surface->GetWidth(); ++x, p += 4) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = a;
        }
    }
}
