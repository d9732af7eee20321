/*
 * Owns the uninstaller's window, its two dialogs and the single-instance mutex, and carries the
 * program from start to hand-over. ParseCommandLine has to come before Init, which copies the
 * restart path into the first dialog. Init opens only that dialog, and Run alternates messages and
 * idle calls until m_nState is UNINST_QUIT. After the loop Run calls WriteSelfDeleteBatch, which
 * starts nothing unless the delete dialog finished its work.
 */
#include "uninst/UninstApp.h"

#include <new>

#include "framework/TimerPeriod.h"
#include "setup/common/InstallerApp.h"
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
    // Emptied first, because the list was given pointers to the dialogs deleted next.
    m_Dialogs.Clear();
    delete m_pUninstDialog;
    m_pUninstDialog = nullptr;
    delete m_pDeleteDialog;
    m_pDeleteDialog = nullptr;
    EndTimerPeriod(m_TimeCaps, &m_bTimerBegun);
    m_Mutex.Release();
}

void CUninstApp::ParseCommandLine(const char* commandLine)
{
    m_RestartPath.Assign(FirstArgument(commandLine));
}

int CUninstApp::Init(HINSTANCE instance)
{
    SetInstallerCaption(kCaption);
    // Taken before any window exists, so an instance that fails here shows none.
    if (!m_Mutex.Create(kSingleInstanceMutexName))
        return 0;
    m_hInstance = instance;
    m_bCoarseTimer = BeginTimerPeriod(&m_TimeCaps, &m_bTimerBegun);

    CREATESTRUCTA cs;
    // From here on a failure just returns 0; what was made so far is left to the destructor.
    if (!CreateInstallerWindow(&m_pWindow, instance, kWindowName, this, &cs))
        return 0;
    CentreInstallerWindow(m_pWindow, cs);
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
    // The links between the dialogs must be in place before CreateModeless opens the first one.
    m_pDeleteDialog->SetDialogList(&m_Dialogs);
    m_pUninstDialog->SetDeleteDialog(m_pDeleteDialog);
    m_Dialogs.Add(m_pDeleteDialog);

    m_pUninstDialog->CreateModeless();
    return 1;
}

void CUninstApp::Run()
{
    while (true) {
        PumpDialogMessage(&m_Dialogs);
        // Without an active window each pass rests 30 ms to spare the processor.
        Sleep(GetActiveWindow() ? 0 : 30);
        if (m_nState == UNINST_QUIT)
            break;
        m_Dialogs.IdleAll();
    }
    // Released before the wait for the batch, which can last about 30 seconds, so that a new
    // instance is not kept out meanwhile.
    m_Mutex.Release();
    if (m_pUninstDialog)
        m_pUninstDialog->RunAtExit();
    Sleep(100);
    if (m_pDeleteDialog)
        m_pDeleteDialog->WriteSelfDeleteBatch();
}

LRESULT CUninstApp::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    // Closing destroys the window at once.
    if (msg == WM_CLOSE) {
        DestroyWindow(hwnd);
        return 1;
    }
    return AnswerInstallerWindow(hwnd, msg, wParam, &m_nState);
}
