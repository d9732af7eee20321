#pragma once
#include <windows.h>
#include <mmsystem.h>

#include "framework/MessageListener.h"
#include "framework/Mutex.h"
#include "setup/common/DialogList.h"
#include "setup/common/InstallerApp.h"
#include "setup/common/Path.h"
#include "setup/common/Window.h"

class CDeleteDialog;
class CUninstDialog;

enum UninstState {
    UNINST_RUNNING = 0,
    UNINST_QUIT = kInstallerQuit,
};

// The uninstaller's application object: the shared mutex, a hidden main window, the
// confirmation and delete dialogs and the loop that feeds them; at the end the restart of the
// launcher and the hand-over to the self-deleting batch.
class CUninstApp : public IMessageListener {
public:
    CUninstApp();
    ~CUninstApp() override;

    // The first argument behind the program name is the program to restart at the end.
    void ParseCommandLine(const char* commandLine);
    // 1 run the loop, 0 end now.
    int Init(HINSTANCE instance);
    void Run();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    CUninstDialog* GetUninstDialog() const { return m_pUninstDialog; }
    CDeleteDialog* GetDeleteDialog() const { return m_pDeleteDialog; }

    HINSTANCE m_hInstance;
    CWindow* m_pWindow;
    CMutex m_Mutex;
    CUninstDialog* m_pUninstDialog;
    CDeleteDialog* m_pDeleteDialog;
    int m_bCoarseTimer;
    TIMECAPS m_TimeCaps;
    int m_nState;
    CDialogList m_Dialogs;
    CPath m_RestartPath;

private:
    CUninstApp(const CUninstApp&) = delete;
    CUninstApp& operator=(const CUninstApp&) = delete;

    bool m_bTimerBegun;
};
