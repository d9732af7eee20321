/*
 * Runs setup in two stages. Started without the relaunch argument, Init copies the program and
 * setup.ini to the temporary folder, starts that copy with the argument and returns 0; the copy
 * goes on to build the window and the dialogs. Run needs an Init that returned 1, and then
 * alternates message handling with the dialogs' idle work until m_nState becomes SETUP_QUIT. The
 * dialogs are reached through the global object, whose pointers stay null until Init has created
 * them.
 */
#include "setup/SetupApp.h"

#include <shellapi.h>

#include <new>

#include "framework/ProgramArgument.h"
#include "framework/TimerPeriod.h"
#include "setup/CopyDialog.h"
#include "setup/InstallDialog.h"
#include "setup/LaunchDialog.h"
#include "setup/common/InstallerApp.h"
#include "setup/common/InstallerMessage.h"
#include "setup/common/Path.h"
#include "setup/common/Text.h"

CSetupApp g_setupApp;

static const char kWindowClass[] = "Setup";
static const char kRelaunchArgument[] = "H_Disk";

CLaunchDialog* GetLaunchDialog()
{
    return g_setupApp.m_pLaunch;
}

CInstallDialog* GetInstallDialog()
{
    return g_setupApp.m_pInstall;
}

CCopyDialog* GetCopyDialog()
{
    return g_setupApp.m_pCopy;
}

CSetupApp::CSetupApp()
    : m_hInstance(NULL), m_pWindow(nullptr), m_pLaunch(nullptr), m_pInstall(nullptr),
      m_pCopy(nullptr), m_bCoarseTimer(0), m_TimeCaps(), m_nState(SETUP_RUNNING),
      m_bTimerPeriodBegun(false)
{
}

CSetupApp::~CSetupApp()
{
    // The list holds bare pointers, so it is emptied before the dialogs it points to are deleted.
    m_Dialogs.Clear();
    delete m_pWindow;
    m_pWindow = nullptr;
    delete m_pLaunch;
    m_pLaunch = nullptr;
    delete m_pInstall;
    m_pInstall = nullptr;
    delete m_pCopy;
    m_pCopy = nullptr;
    EndTimerPeriod(m_TimeCaps, &m_bTimerPeriodBegun);
    m_Mutex.Release();
}

std::string CSetupApp::FirstArgument(const char* commandLine)
{
    return FirstNonEmptyArgument(commandLine);
}

// A"B becomes "A""B". Going byte by byte is enough for Shift-JIS text, as a quote is never the
// second byte of a character.
std::string CSetupApp::Quote(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Before the main window exists the owner is NULL, as with the messages about a failed relaunch.
int CSetupApp::MessageBox(const char* text, UINT flags) const
{
    return InstallerMessageBox(GetMainHwnd(), text, flags);
}

// Deletes path; while it is in use, tries again until waitMs have passed.
static bool DeleteWhenFree(const char* path, DWORD waitMs)
{
    // The unsigned difference of two tick counts stays right when the counter wraps: from
    // 0xFFFFFFF0 to 0x10 gives 32 ms. One attempt is made even when waitMs is 0.
    DWORD start = GetTickCount();
    for (;;) {
        if (DeleteFileA(path))
            return true;
        DWORD error = GetLastError();
        // Only these two errors can mean a file in use; with another error, waiting would not
        // help.
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
            return false;
        if (GetTickCount() - start >= waitMs)
            return false;
        Sleep(50);
    }
}

int CSetupApp::CopyFileReplacing(const char* source, const char* target, DWORD waitMs)
{
    if (GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES) {
        // Replaces all attributes, read-only included, because DeleteFileA refuses a read-only
        // file.
        if (!SetFileAttributesA(target, FILE_ATTRIBUTE_ARCHIVE))
            return 2;
        // The launcher that started the uninstaller, which restarts this program, may still be
        // ending: its program file is free a moment later.
        if (!DeleteWhenFree(target, waitMs))
            return 4;
    }
    if (!CopyFileA(source, target, FALSE))
        return 1;
    // CopyFileA carries the source's attributes over, so a read-only source would leave a
    // read-only copy.
    if (!SetFileAttributesA(target, FILE_ATTRIBUTE_ARCHIVE))
        return 2;
    return 0;
}

int CSetupApp::RelaunchFromTemp()
{
    char module[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(NULL, module, MAX_PATH);
    // A return of MAX_PATH means that the path was cut; a cut path would name the wrong file.
    if (n == 0 || n >= MAX_PATH)
        return 1;
    char temp[MAX_PATH + 1] = {};
    n = GetTempPathA(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH)
        return 1;
    std::string tempFolder = temp;
    AddBackslash(&tempFolder);

    CPath source(module);
    std::string target = tempFolder + source.GetFileName();
    int result = CopyFileReplacing(module, target.c_str());
    if (result != 0)
        return result;
    // The file name is appended directly, so GetDir has to end in a backslash. The copy runs from
    // the temporary folder, which is why setup.ini goes with it.
    std::string iniSource = std::string(source.GetDir()) + "setup.ini";
    std::string iniTarget = tempFolder + "setup.ini";
    result = CopyFileReplacing(iniSource.c_str(), iniTarget.c_str());
    if (result != 0)
        return result;

    // The copy takes the mutex as soon as it starts.
    m_Mutex.Release();
    HINSTANCE started = ShellExecuteA(NULL, "open", target.c_str(), kRelaunchArgument,
                                      tempFolder.c_str(), SW_SHOWNORMAL);
    // ShellExecuteA reports success with a value above 32; the handle is no real instance.
    return reinterpret_cast<INT_PTR>(started) > 32 ? 0 : 3;
}

void CSetupApp::CentreWindow(CREATESTRUCTA* cs)
{
    CentreInstallerWindow(m_pWindow, *cs);
}

int CSetupApp::Init(HINSTANCE instance, const char* commandLine)
{
    // Taken before anything else, in both stages. This is why the first stage must release the
    // mutex before it starts the copy: the copy would otherwise end here.
    if (!m_Mutex.Create(kSingleInstanceMutexName))
        return 0;
    m_strArgument = FirstArgument(commandLine);

    if (!TextEqualNoCase(m_strArgument.c_str(), kRelaunchArgument)) {
        // Indexed by the result of RelaunchFromTemp, so the order must follow its codes; entry 0
        // stands for success and is not shown.
        static const char* const kRelaunchMessages[] = {
            nullptr,
            "setup.exeのコピーに失敗しました。",
            "アトリビュートの変更に失敗しました。",
            "setup.exeの起動に失敗しました。",
            "前回のsetup.exeの削除に失敗しました。",
        };
        int result = RelaunchFromTemp();
        if (result >= 1 && result <= 4)
            MessageBox(kRelaunchMessages[result], MB_OK);
        // The first stage ends here whether or not the copy started; Run is not entered.
        return 0;
    }

    m_hInstance = instance;
    m_bCoarseTimer = BeginTimerPeriod(&m_TimeCaps, &m_bTimerPeriodBegun);

    CREATESTRUCTA cs;
    if (!CreateInstallerWindow(&m_pWindow, instance, kWindowClass, this, &cs))
        return 0;
    CentreWindow(&cs);
    m_pWindow->Show(SW_SHOW);

    m_pLaunch = new (std::nothrow) CLaunchDialog(m_pWindow);
    if (!m_pLaunch) {
        MessageBox("起動Dialog Class の作成に失敗しました", MB_OK);
        return 0;
    }
    // Each dialog joins the list as soon as it exists, and that order is the order in which
    // messages are offered and idle work is done. If a later step fails, the destructor deletes
    // what was made so far.
    m_Dialogs.Add(m_pLaunch);
    m_pInstall = new (std::nothrow) CInstallDialog(m_pWindow);
    if (!m_pInstall) {
        MessageBox("インストールDialog Class の作成に失敗しました", MB_OK);
        return 0;
    }
    m_Dialogs.Add(m_pInstall);
    m_pCopy = new (std::nothrow) CCopyDialog(m_pWindow);
    if (!m_pCopy) {
        MessageBox("コピーDialog Class の作成に失敗しました", MB_OK);
        return 0;
    }
    m_Dialogs.Add(m_pCopy);

    m_pWindow->SetForeground();
    m_pWindow->SetFocus();
    // Only the launch dialog gets its window here; the other two are objects without one until
    // they are opened.
    if (!m_pLaunch->CreateModeless())
        return 0;
    return 1;
}

int CSetupApp::PumpOne()
{
    return PumpDialogMessage(&m_Dialogs);
}

void CSetupApp::Run()
{
    for (;;) {
        PumpOne();
        Sleep(0);
        // Tested right after the message step, so no idle work starts once the quit state is set.
        if (m_nState == SETUP_QUIT)
            break;
        m_Dialogs.IdleAll();
        // While the install or copy dialog is open, the launch dialog is left as it is; messages
        // and idle work go on.
        if ((m_pInstall && m_pInstall->HasWindow()) || (m_pCopy && m_pCopy->HasWindow()))
            continue;
        // No other dialog is open and the launch dialog is still disabled, so it gets its input
        // back. Enable sets m_bEnabled to 1, which keeps this step from repeating on each pass.
        if (m_pLaunch && !m_pLaunch->m_bEnabled) {
            m_pWindow->SetForeground();
            m_pWindow->SetFocus();
            if (m_pLaunch->HasWindow())
                m_pLaunch->Enable(1);
        }
    }
    // Released before RunAtExit, so the mutex is no longer held while the exit work runs.
    m_Mutex.Release();
    if (m_pLaunch)
        m_pLaunch->RunAtExit();
    Sleep(500);
}

void CSetupApp::OnClose(HWND hwnd)
{
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    // DestroyWindow sends its messages before it returns, so OnMessage is entered again from here
    // and AnswerInstallerWindow receives m_nState for them.
    DestroyWindow(hwnd);
}

LRESULT CSetupApp::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_CLOSE) {
        OnClose(hwnd);
        // Handled: the window is gone, nothing is left for the default procedure.
        return 1;
    }
    return AnswerInstallerWindow(hwnd, msg, wParam, &m_nState);
}
