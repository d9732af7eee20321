#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "framework/MessageListener.h"
#include "framework/Mutex.h"
#include "setup/common/DialogList.h"
#include "setup/common/InstallerApp.h"
#include "setup/common/Window.h"

class CLaunchDialog;
class CInstallDialog;
class CCopyDialog;

enum SetupState {
    SETUP_RUNNING = 0,
    SETUP_QUIT = kInstallerQuit, // the main window was destroyed
};

// The application object of setup: the shared mutex, the copy to the temporary folder and the
// relaunch from there, the hidden main window, the three dialogs and the message loop.
class CSetupApp : public IMessageListener {
public:
    CSetupApp();
    ~CSetupApp() override;

    // 1 run the loop, 0 end now.
    int Init(HINSTANCE instance, const char* commandLine);
    // 0 started, 1 copy failed, 2 attribute change failed, 3 start failed, 4 old copy not deleted.
    int RelaunchFromTemp();
    // 0, or 1 copy failed, 2 attribute change failed, 4 old target not deleted. A target still
    // in use (the copy of an earlier run that is just ending) is waited for up to waitMs.
    static int CopyFileReplacing(const char* source, const char* target,
                                 DWORD waitMs = kOldCopyWaitMs);
    static const DWORD kOldCopyWaitMs = 10000;
    void Run();
    // One pass of the loop's message step: 1 when a message was taken.
    int PumpOne();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The first non-empty argument after the program name, or empty.
    static std::string FirstArgument(const char* commandLine);
    // Quotes a program argument (inner quotes doubled).
    static std::string Quote(const std::string& text);

    HWND GetMainHwnd() const { return m_pWindow ? m_pWindow->m_hWnd : NULL; }
    int MessageBox(const char* text, UINT flags) const;
    void CentreWindow(CREATESTRUCTA* cs);

    HINSTANCE m_hInstance;
    CWindow* m_pWindow;
    CMutex m_Mutex;
    CLaunchDialog* m_pLaunch;
    CInstallDialog* m_pInstall;
    CCopyDialog* m_pCopy;
    int m_bCoarseTimer;
    TIMECAPS m_TimeCaps;
    int m_nState;
    CDialogList m_Dialogs;
    std::string m_strArgument;

private:
    void OnClose(HWND hwnd);

    bool m_bTimerPeriodBegun;
};

extern CSetupApp g_setupApp;

CLaunchDialog* GetLaunchDialog();
CInstallDialog* GetInstallDialog();
CCopyDialog* GetCopyDialog();
