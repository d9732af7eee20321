/*
 * Runs a modal screen inside the main window: a nested loop handles one message, lets the screen
 * do a frame and then calls the handler of a held key. A run goes Attach, Start, Detach; in
 * between, m_bRunning keeps the loop alive, and m_nResult is both the return value and, at -1, a
 * stop on drawing. A close request ends the loop and is passed on to the window by Detach. The
 * rest supports the screens with picture loading, work surfaces and a temporary renderer font.
 */
#include "game/screens/Screen.h"

#include <cstring>

#include "framework/MessageBox.h"
#include "game/core/Settings.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/PictureFile.h"
#include "game/graphics/Surface.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ScreenLinks.h"

namespace {
const char kScreenFontFace[] = "ＭＳ ゴシック";
} // namespace

CScreen::CScreen()
    : m_hWnd(NULL), m_bRunning(0), m_nResult(-1), m_nMouseX(0), m_nMouseY(0), m_bClosing(0),
      m_pListeners(nullptr), m_pKeys(nullptr), m_Back(), m_pButtons(nullptr), m_nButtons(0),
      m_nHover(SCREEN_NO_HOVER), m_nLastDrawnHover(SCREEN_NO_HOVER), m_SavedFont(),
      m_bSavedFontValid(false), m_hScreenFont(NULL), m_hPrevFont(NULL)
{
    BuildFadeTable(m_FadeTable);
}

void CScreen::ReportScreenPicture(const char* name)
{
    DWORD size = 0;
    BYTE* image = ReadGraphicFile(name, &size);
    delete[] image;
    ReportPictureError(name, image != nullptr);
}

int CScreen::LoadScreenBmp(const char* name, CSurface* dst)
{
    if (LoadBmp24File(name, dst))
        return 1;
    ReportScreenPicture(name);
    return 0;
}

int CScreen::LoadScreenPxl(const char* name, CSurface* dst)
{
    if (LoadPxlFile(name, dst))
        return 1;
    ReportScreenPicture(name);
    return 0;
}

CScreen::~CScreen()
{
    if (m_hScreenFont)
        DeleteObject(m_hScreenFont);
}

int CScreen::Attach(const ScreenBufferDesc* back, HWND hwnd, CKeyManager* keys,
                    CMessageListenerList* listeners)
{
    if (m_bClosing == 1)
        return 0;
    m_hWnd = hwnd;
    if (back)
        m_Back = *back;
    else
        std::memset(&m_Back, 0, sizeof(m_Back));
    m_pKeys = keys;
    m_pListeners = listeners;
    if (m_pListeners)
        m_pListeners->Add(this);
    return 1;
}

void CScreen::Detach()
{
    if (m_pListeners)
        m_pListeners->Remove(this);
    // OnMessage only noted the close, so it is posted again here, after Remove, when this screen
    // no longer listens.
    if (m_bClosing == 1)
        PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
}

int CScreen::PumpMessages()
{
    MSG msg;
    // Takes at most one message and does not wait for one, so frames go on while the queue is
    // empty.
    if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // A main window that went away without the screen seeing WM_CLOSE ends the screen too, so
    // that nothing draws into a window that no longer exists.
    if (!IsWindow(m_hWnd)) {
        m_nResult = -1;
        m_bRunning = 0;
        m_bClosing = 1;
        return 0;
    }
    CScreenLinks* links = GetScreenLinks();
    links->UpdateMenuBar(m_hWnd);
    links->Pause(GetActiveWindow() ? 0 : 30);
    return m_bRunning;
}

int CScreen::IsKeyDown(unsigned code)
{
    // The point goes in and comes back through the pointer, so polling keys is also what refreshes
    // the position that the hover test uses.
    POINT pt = {m_nMouseX, m_nMouseY};
    int down = GetScreenLinks()->IsKey(m_pKeys, code, &pt);
    m_nMouseX = pt.x;
    m_nMouseY = pt.y;
    return down;
}

void CScreen::WaitKeyRelease(unsigned code)
{
    if (!IsKeyDown(code))
        return;
    while (PumpMessages() && IsKeyDown(code)) {
    }
}

int CScreen::Start()
{
    m_nMouseX = 0;
    m_nMouseY = 0;
    // Init or an earlier step must have set m_bRunning to 1, or the loop ends at its first pump.
    Init();
    return EventLoop();
}

int CScreen::EventLoop()
{
    typedef void (CScreen::*Handler)();
    struct Binding {
        unsigned code;
        Handler handler;
    };
    // The order is a priority: with KEY_OK and KEY_UP both held, only OnDecide runs in this pass.
    // A held key calls its handler again on the next pass unless the handler waits for the
    // release.
    static const Binding kOrder[] = {
        {KEY_OK, &CScreen::OnDecide},   {KEY_CANCEL, &CScreen::OnCancel},
        {KEY_UP, &CScreen::OnUp},       {KEY_DOWN, &CScreen::OnDown},
        {KEY_LEFT, &CScreen::OnLeft},   {KEY_RIGHT, &CScreen::OnRight},
        {KEY_CTRL, &CScreen::OnCtrl},
    };
    while (PumpMessages()) {
        Frame();
        for (const Binding& b : kOrder) {
            if (IsKeyDown(b.code)) {
                (this->*b.handler)();
                break;
            }
        }
    }
    return m_nResult;
}

void CScreen::Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc)
{
    // The constructor leaves m_nResult at -1, so a screen must set another value before anything
    // shows.
    if (m_nResult == -1 || !m_Back.dc || !IsWindow(m_hWnd))
        return;
    CLockGuard guard(&m_Lock);
    HDC target = hdc;
    if (!target)
        target = GetDC(m_hWnd);
    if (!target)
        return;
    BitBlt(target, dx, dy, w, h, m_Back.dc, sx, sy, SRCCOPY);
    if (!hdc)
        ReleaseDC(m_hWnd, target);
}

void CScreen::PresentWithMenuShift(int sx, int sy, int w, int h, int, int, HDC hdc)
{
    // The passed target position is ignored: the picture lands at its source position, raised by
    // the menu bar. With a bar of 20 pixels, sy 100 lands at 80.
    int dy = sy;
    if (g_settings.windowed != 1 && g_menuBarShown == 1)
        dy = sy - GetSystemMetrics(SM_CYMENU);
    // The qualified call skips overrides, so an override of Present can use this method without
    // calling itself.
    CScreen::Present(sx, sy, w, h, sx, dy, hdc ? hdc : GetScreenLinks()->WindowDC());
}

void CScreen::PresentAll()
{
    Present(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, NULL);
}

LRESULT CScreen::OnMessage(HWND hwnd, UINT msg, WPARAM, LPARAM)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint marks the area as painted even when Present returns early; otherwise Windows
        // would keep sending WM_PAINT.
        HDC dc = BeginPaint(hwnd, &ps);
        Present(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                ps.rcPaint.bottom - ps.rcPaint.top, ps.rcPaint.left, ps.rcPaint.top, dc);
        EndPaint(hwnd, &ps);
        break;
    }
    case WM_CLOSE:
        m_nResult = -1;
        m_bRunning = 0;
        m_bClosing = 1;
        break;
    default:
        break;
    }
    return 0;
}

void CScreen::MakeView(CSurface* view, const ScreenBufferDesc* desc)
{
    if (!view)
        return;
    if (!desc || !desc->bits) {
        view->AttachBits(0, 0, 32, nullptr);
        return;
    }
    view->AttachBits(desc->width, desc->height, desc->bitsPerPixel, desc->bits);
}

int CScreen::CreateWorkSurfaces(const WorkSurface* list, int count)
{
    for (int i = 0; i < count; ++i) {
        const WorkSurface& w = list[i];
        int made = w.surface->Create(m_hWnd, w.width, w.height, 32, SURFACE_HEAP,
                                     GetScreenLinks()->MmxFlag(), 0);
        if (made != SURFACE_OK) {
            ShowSystemMessageBox(m_hWnd, w.failMessage, "メッセージ", MB_OK);
            // i + 1 includes the surface that failed: at i = 2, entries 0 to 2 are released.
            ReleaseWorkSurfaces(list, i + 1);
            return 0;
        }
    }
    return 1;
}

void CScreen::ReleaseWorkSurfaces(const WorkSurface* list, int count)
{
    for (int i = 0; i < count; ++i)
        list[i].surface->Release();
}

void CScreen::SelectScreenFont(int height)
{
    // A font still selected from an earlier call goes back first.
    if (m_hScreenFont)
        RestoreScreenFont();
    CScreenLinks* links = GetScreenLinks();
    LOGFONTA font;
    std::memset(&font, 0, sizeof(font));
    m_bSavedFontValid = links->GetAntiFont(&m_SavedFont);
    if (m_bSavedFontValid)
        font = m_SavedFont;
    else
        font.lfCharSet = SHIFTJIS_CHARSET;
    // The renderer's current font, if there is one, lends its weight and other attributes; only
    // height and face are replaced.
    font.lfHeight = height;
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    std::memcpy(font.lfFaceName, kScreenFontFace,
                sizeof(kScreenFontFace) < LF_FACESIZE ? sizeof(kScreenFontFace) : LF_FACESIZE - 1);
    m_hScreenFont = CreateFontIndirectA(&font);
    m_hPrevFont = (m_hScreenFont && m_Back.dc) ? SelectObject(m_Back.dc, m_hScreenFont) : NULL;
    links->SetAntiFont(&font, m_Back.dc);
}

void CScreen::RestoreScreenFont()
{
    // The previous font goes back into the DC first, because a font should not be deleted while it
    // is still selected.
    if (m_hPrevFont && m_Back.dc)
        SelectObject(m_Back.dc, m_hPrevFont);
    m_hPrevFont = NULL;
    if (m_hScreenFont)
        DeleteObject(m_hScreenFont);
    m_hScreenFont = NULL;
    if (m_bSavedFontValid) {
        // The renderer keeps four times the height it was given.
        m_SavedFont.lfHeight /= 4;
        GetScreenLinks()->SetAntiFont(&m_SavedFont, m_Back.dc);
        // Cleared so that a second call does not divide the height again, from 96 to 24 and then
        // to 6.
        m_bSavedFontValid = false;
    }
}
