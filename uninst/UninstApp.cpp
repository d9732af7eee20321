#include "uninst/UninstApp.h"

#include <new>

#include "setup/common/InstallerMessage.h"
#include "uninst/CommandLine.h"
#include "uninst/DeleteDialog.h"
#include "uninst/UninstDialog.h"

namespace {

const char kCaption[] = "アンインストール";
const char kWindowName[] = "Uninst";

}

CUninstApp::CUninstApp()
    : m_hInstance(NULL), m_pWindow(nullptr), m_pUninstDialog(nullptr), m_pDeleteDialog(nullptr),
      m_bCoarseTimer(0), m_TimeCaps(), m_nState(UNINST_RUNNING), m_bTimerBegun(false)
{
}

CUninstApp::~CUninstApp()
{
    delete m_pWindow;
    m_pWindow = nullptr;
    m_Dialogs.Clear();
    delete m_pUninstDialog;
    m_pUninstDialog = nullptr;
    delete m_pDeleteDialog;
    m_pDeleteDialog = nullptr;
    if (m_bTimerBegun) {
        timeEndPeriod(m_TimeCaps.wPeriodMin);
        m_bTimerBegun = false;
    }
    m_Mutex.Release();
}

void CUninstApp::ParseCommandLine(const char* commandLine)
{
    m_RestartPath.Assign(FirstArgument(commandLine));
}

void CUninstApp::CentreWindow(const CREATESTRUCTA& cs)
{
    RECT rc = {0, 0, cs.cx, cs.cy};
    AdjustWindowRectEx(&rc, static_cast<DWORD>(cs.style), cs.hMenu != NULL, cs.dwExStyle);
    int w = rc.right - rc.left;
    int h = rc.bottom - rc.top;
    int dx = GetSystemMetrics(SM_CXSCREEN) - w;
    int dy = GetSystemMetrics(SM_CYSCREEN) - h;
    int x = (dx > 1 ? dx : 1) / 2;
    int y = (dy > 1 ? dy : 1) / 2;
    m_pWindow->SetPos(HWND_NOTOPMOST, x, y, w, h, 0);
}

int CUninstApp::Init(HINSTANCE instance)
{
    SetInstallerCaption(kCaption);
    if (!m_Mutex.Create(kSingleInstanceMutexName))
        return 0;
    m_hInstance = instance;
    if (timeGetDevCaps(&m_TimeCaps, sizeof(m_TimeCaps)) == TIMERR_NOERROR) {
        m_bCoarseTimer = m_TimeCaps.wPeriodMin > 9 ? 1 : 0;
        if (m_TimeCaps.wPeriodMin < 10 && timeBeginPeriod(m_TimeCaps.wPeriodMin) == TIMERR_NOERROR)
            m_bTimerBegun = true;
    }

    m_pWindow = new (std::nothrow) CWindow();
    if (!m_pWindow) {
        InstallerMessageBox(NULL, "Window Class の作成に失敗しました", MB_ICONEXCLAMATION);
        return 0;
    }
    m_pWindow->m_Listeners.Add(this);
    CREATESTRUCTA cs = {};
    cs.hInstance = instance;
    cs.style = WS_POPUP;
    cs.lpszName = kWindowName;
    cs.lpszClass = kWindowName;
    if (m_pWindow->Create(&cs) != 0) {
        InstallerMessageBox(NULL, "ウィンドウの作成に失敗しました。", MB_ICONEXCLAMATION);
        return 0;
    }
    CentreWindow(cs);
    m_pWindow->Show(SW_SHOW);

    m_pUninstDialog = new (std::nothrow) CUninstDialog(m_pWindow);
    if (!m_pUninstDialog) {
        InstallerMessageBox(m_pWindow->m_hWnd, "起動Dialog Class の作成に失敗しました",
                            MB_ICONEXCLAMATION);
        return 0;
    }
    if (!m_RestartPath.IsEmpty())
        m_pUninstDialog->m_RestartPath = m_RestartPath;
    m_Dialogs.Add(m_pUninstDialog);
    m_pDeleteDialog = new (std::nothrow) CDeleteDialog(m_pWindow, m_pUninstDialog);
    if (!m_pDeleteDialog) {
        InstallerMessageBox(m_pWindow->m_hWnd, "削除Dialog Class の作成に失敗しました",
                            MB_ICONEXCLAMATION);
        return 0;
    }
    m_pDeleteDialog->SetDialogList(&m_Dialogs);
    m_pUninstDialog->SetDeleteDialog(m_pDeleteDialog);
    m_Dialogs.Add(m_pDeleteDialog);

    m_pUninstDialog->CreateModeless();
    return 1;
}

void CUninstApp::Run()
{
    while (true) {
        MSG msg;
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE) && !m_Dialogs.IsDialogMessageAll(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(GetActiveWindow() ? 0 : 30);
        if (m_nState == UNINST_QUIT)
            break;
        m_Dialogs.IdleAll();
    }
    m_Mutex.Release();
    if (m_pUninstDialog)
        m_pUninstDialog->RunAtExit();
    Sleep(100);
    if (m_pDeleteDialog)
        m_pDeleteDialog->WriteSelfDeleteBatch();
}

LRESULT CUninstApp::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_DESTROY:
        ShowWindow(hwnd, SW_HIDE);
        SetWindowLongA(hwnd, GWL_STYLE, WS_POPUP);
        SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        PostQuitMessage(0);
        m_nState = UNINST_QUIT;
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 1;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        return wParam == HTSYSMENU ? 1 : 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFFF) {
        case 0xF030:
        case 0xF032:
        case 0xF140:
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}
