/*
 * Finds out what is installed, asks the user to confirm and then hands over to the delete dialog.
 * CreateModeless makes the window; OnInitDialog settles the Windows, program and source paths, and
 * ReadInstallInfo, which needs all three, looks up the registered folder and accepts it only if
 * its setup.ini opens. When that fails, EndQuietly sets m_bEnding and posts WM_CLOSE to the owner,
 * so the question stays hidden. RunAtExit is separate and starts the restart program.
 */
#include "uninst/UninstDialog.h"

#include <shellapi.h>

#include "setup/common/InstallFolder.h"
#include "setup/common/InstallKey.h"
#include "setup/common/InstallerMessage.h"
#include "setup/common/Text.h"
#include "uninst/CommandLine.h"
#include "uninst/DeleteDialog.h"
#include "uninst/UninstPaths.h"
#include "uninst/resources/resource.h"

CUninstDialog::ShellExecuteSink CUninstDialog::s_pfnShellExecute = ShellExecuteA;

namespace {

// A registered value may run to 1024 bytes; the message shows enough of it to be recognised.
const size_t kMaxShownFolder = 300;

// Tests by opening for reading, so a file that exists but can't be opened that way counts as
// absent.
bool FileOpens(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

std::string ModulePath()
{
    char path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    // GetModuleFileNameA returns the buffer size when the path was cut, so n == MAX_PATH is
    // treated like a failure and gives an empty string.
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    return path;
}

}

CUninstDialog::CUninstDialog(CWindow* owner)
    : CDialog(owner, IDD_UNINST), m_bWindowsNT(0), m_bInstalled(0), m_bMiniOffered(0),
      m_pDeleteDialog(nullptr), m_bEnding(false)
{
    SetInstallerCaption("アンインストール");
}

bool CUninstDialog::CreateModeless()
{
    // Cleared before the window is made, because ReadInstallInfo can set it through EndQuietly
    // during MakeModeless.
    m_bEnding = false;
    MarkOpen();
    if (!MakeModeless())
        return false;
    // Nothing installed: the program ends without showing the question.
    if (m_bEnding) {
        m_bVisible = 0;
        // Still a success: the WM_CLOSE already posted ends the program.
        return true;
    }
    ShowModeless();
    return true;
}

int CUninstDialog::OnInitDialog()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExA(&version)) {
        if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
            m_bWindowsNT = 0;
        else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT)
            m_bWindowsNT = 1;
    }
    char windows[MAX_PATH + 1] = {};
    UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
    std::string folder = (n > 0 && n < MAX_PATH) ? windows : "C:\\WINDOWS";
    AddBackslash(&folder);
    m_WindowsFolder.Assign(folder);

    std::string own = ModulePath();
    m_OwnPath.Assign(own);
    m_SourcePath.Assign(own);
    // The first CD-ROM drive whose setup.ini opens becomes the source; without one the source
    // stays the program's own path.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        char root[4] = {letter, ':', '\\', '\0'};
        if (GetDriveTypeA(root) != DRIVE_CDROM)
            continue;
        std::string ini = std::string(root) + "setup.ini";
        if (FileOpens(ini)) {
            m_SourcePath.Assign(ini);
            break;
        }
    }
    ReadInstallInfo();
    return CDialog::OnInitDialog();
}

void CUninstDialog::EndQuietly()
{
    m_bEnding = true;
    // Posted, not sent, so dialog creation can finish before the owner handles the close.
    if (OwnerHwnd())
        PostMessageA(OwnerHwnd(), WM_CLOSE, 0, 0);
}

int CUninstDialog::ReadInstallInfo()
{
    m_bInstalled = 0;
    m_strInstallFolder.clear();
    // The setup.ini beside the program goes first; the one in the source folder is the fallback.
    std::string ownIni = std::string(m_OwnPath.GetDir()) + "setup.ini";
    if (FileOpens(ownIni))
        m_Ini.SetFile(ownIni.c_str());
    else
        m_Ini.SetFile((std::string(m_SourcePath.GetDir()) + "setup.ini").c_str());

    m_strDefaultFolder = m_Ini.GetProfileString("Default", "Folder", "0");
    if (m_strDefaultFolder == "0")
        Message("デフォルトのインストール先が指定されていません。", MB_ICONEXCLAMATION);
    // A provisional value, replaced once the registered folder proves usable.
    m_InstallPath.Assign(m_WindowsFolder.GetDrive() + "\\Tarvo\\");

    m_bMiniOffered = m_Ini.GetProfileString("ItemMini", "1:1", "0") != "0";

    std::string subKey = m_Ini.GetProfileString("Reg", "SubKey", "0");
    if (subKey == "0")
        Message("レジストリのサブキーが指定されていません。", MB_ICONEXCLAMATION);
    std::string registered;
    // The name is checked first, so a malformed sub-key is never looked up in the registry.
    if (!IsConfinedSubKey(subKey) || !ReadInstallPath(subKey, &registered)) {
        EndQuietly();
        return 0;
    }

    std::string game = m_Ini.GetProfileString("ItemFull", "1:1", "0");
    if (game == "0")
        Message("フルインストールのファイルアイテムが指定されていません。", MB_ICONEXCLAMATION);
    // A registered folder that is no plain folder of a drive is not one of ours to empty; the
    // player is told, since setup offers to install again over such a registration.
    std::string folder;
    RegisteredFolderState state = CheckRegisteredFolder(registered, &folder);
    if (state != RFS_USABLE) {
        const char* format = state == RFS_LINK
                                 ? "登録されているインストール先フォルダ %s は別の場所へのリンクです。"
                                   "何も削除しません。"
                                 : "登録されているインストール先フォルダ %s が無効です。"
                                   "何も削除しません。";
        Message(FormatText(format, CutText(registered, kMaxShownFolder)).c_str(),
                MB_ICONEXCLAMATION);
        EndQuietly();
        return 0;
    }
    m_InstallPath.Assign(folder + game);
    m_SecondPath.Assign(folder + "setup.ini");
    // Only a setup.ini that opens in the folder counts as installed; the game file itself is not
    // tested here.
    if (FileOpens(m_SecondPath.Str())) {
        m_strInstallFolder = folder;
        m_bInstalled = 1;
        return 1;
    }
    m_InstallPath.Assign(folder);
    EndQuietly();
    return 0;
}

INT_PTR CUninstDialog::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_CONTINUE) {
        if (Message("削除してよろしいですか？", MB_ICONQUESTION | MB_OKCANCEL) == IDOK) {
            // Hidden before the delete dialog opens, so the two don't show together.
            if (m_bVisible)
                Show(false);
            if (m_pDeleteDialog)
                m_pDeleteDialog->CreateModeless();
        }
    }
    return CDialog::OnMessage(hwnd, msg, wParam, lParam);
}

void CUninstDialog::OnCancel()
{
    Close(0);
    if (OwnerHwnd())
        PostMessageA(OwnerHwnd(), WM_CLOSE, 0, 0);
}

// Does nothing without a restart path. The source path is quoted so that one with spaces arrives
// as one argument; the program starts in its own folder, or with NULL in the current one.
void CUninstDialog::RunAtExit()
{
    if (m_RestartPath.IsEmpty())
        return;
    std::string folder = m_RestartPath.GetDir();
    std::string parameter = QuoteArgument(m_SourcePath.Str());
    s_pfnShellExecute(NULL, "open", m_RestartPath.GetPath(), parameter.c_str(),
                      folder.empty() ? NULL : folder.c_str(), SW_SHOWNORMAL);
}
