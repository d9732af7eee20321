/*
 * Runs the start menu of setup: it finds the disc, reads setup.ini and the registered install, and
 * enables the buttons that fit. OnInitDialog sets the Windows folder and the source path first,
 * because ReadInstallInfo takes its default drive from the one and the disc checks read the other.
 * Starting the game or the uninstaller only stores a path in m_RunAtExit and closes the owner
 * window. RunAtExit later launches that path, or reboots when DirectX setup asked for it.
 */
#include "setup/LaunchDialog.h"

#include <shellapi.h>

#include <cstdio>
#include <new>
#include <vector>

#include "setup/InstallDialog.h"
#include "setup/SetupApp.h"
#include "setup/SetupSeams.h"
#include "setup/common/FileHandle.h"
#include "setup/common/InstallFolder.h"
#include "setup/common/InstallKey.h"
#include "setup/common/Text.h"

CLaunchDialog::CLaunchDialog(CWindow* owner)
    : CDialog(owner, kTemplate), m_bNT(0), m_bInstalled(0), m_bReboot(0), m_bMiniOffered(0),
      m_nGameDisk(1), m_nInstDisk(1), m_bOneDisc(1)
{
}

// Gives an empty string on failure and also when the path fills the buffer, since a cut path would
// name the wrong file.
static std::string ModulePath()
{
    char module[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(NULL, module, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    return module;
}

// The structure size must be set before the call, or GetVersionExA fails. On failure m_bNT keeps
// its value, which the constructor set to 0.
void CLaunchDialog::DetectWindowsNT()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExA(&info))
        return;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        m_bNT = 0;
    else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT)
        m_bNT = 1;
}

// Callers append a backslash and a name: the source "E:\setup.ini" gives "E:", and the DirectX
// folder becomes "E:\DirectX9".
std::string CLaunchDialog::SourceFolder()
{
    std::string folder = m_SourcePath.GetDir();
    DropBackslash(&folder);
    return folder;
}

void CLaunchDialog::FindSourceDisc()
{
    std::string own = ModulePath();
    // Both paths start as this program's own, so without a matching disc its folder serves as the
    // source.
    m_SourcePath.Assign(own);
    m_LauncherPath.Assign(own);
    CPath beside(own.c_str());
    std::string besideIni = std::string(beside.GetDir()) + "setup.ini";
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        char root[4] = {letter, ':', '\\', '\0'};
        if (GetDriveTypeA(root) != DRIVE_CDROM)
            continue;
        std::string discIni = std::string(root) + "setup.ini";
        CFileHandle probe;
        // A drive counts as a CD-ROM even when it is empty or holds another disc, so opening
        // setup.ini decides whether it is worth reading.
        if (!probe.Open(discIni.c_str(), FILE_MODE_READ))
            continue;
        probe.Close();
        CIniFile ini;
        ini.SetOwner(OwnerHwnd());
        CFileHandle local;
        // The setup.ini beside this program takes precedence over the one on the disc, although
        // the disc must have one to get this far.
        ini.SetFile(local.Open(besideIni.c_str(), FILE_MODE_READ) ? besideIni.c_str()
                                                                   : discIni.c_str());
        local.Close();
        std::string size = ini.GetProfileString("Init", "FullSize", "0");
        if (TextEqualNoCase(size.c_str(), "0"))
            continue;
        m_SourcePath.Assign(discIni);
        std::string name = CPath(own.c_str()).GetFileName();
        // The launcher is the file on the disc with this program's name: running as
        // "C:\Temp\setup.exe" with the disc in E: gives "E:\setup.exe".
        m_LauncherPath.Assign(std::string(m_SourcePath.GetDir()) + name);
        break;
    }
}

int CLaunchDialog::OnInitDialog()
{
    DetectWindowsNT();
    char windows[MAX_PATH + 2] = {};
    UINT n = GetWindowsDirectoryA(windows, MAX_PATH + 1);
    // GetWindowsDirectoryA returns 0 on failure and the needed size when the buffer is too small;
    // both cases use the fixed folder instead.
    std::string win = (n > 0 && n <= MAX_PATH) ? windows : "C:\\WINDOWS";
    AddBackslash(&win);
    m_WindowsDir.Assign(win);
    FindSourceDisc();
    ReadInstallInfo();
    return CDialog::OnInitDialog();
}

// Reads the settings from the setup.ini beside this program, then looks for a registered install.
// Missing entries bring a message but do not stop the reading. m_GamePath ends as the game's file
// when it is installed, and otherwise as a folder that the install dialog starts from.
int CLaunchDialog::ReadInstallInfo()
{
    std::string own = ModulePath();
    m_Ini.SetOwner(OwnerHwnd());
    m_Ini.SetFile((std::string(CPath(own.c_str()).GetDir()) + "setup.ini").c_str());
    // Cleared first, so that only a successful check further down sets it again.
    m_bInstalled = 0;

    m_strDefaultFolder = m_Ini.GetProfileString("Default", "Folder", "0");
    if (m_strDefaultFolder == "0")
        Message("デフォルトのインストール先が指定されていません。", MB_ICONEXCLAMATION);

    std::string root = m_WindowsDir.GetDrive();
    if (root.empty())
        root = "C:";
    // The default lies on the drive of the Windows folder and stays in place unless a usable
    // registered folder is found.
    m_GamePath.Assign(root + "\\Tarvo\\");

    // The mask keeps the low 31 bits, so the value fits an int and is not negative: 4294967295
    // becomes 2147483647.
    m_nGameDisk = static_cast<int>(
        ParseIniNumber(m_Ini.GetProfileString("Init", "GameDisk", "1")) & 0x7FFFFFFF);
    m_nInstDisk = static_cast<int>(
        ParseIniNumber(m_Ini.GetProfileString("Init", "InstDisk", "1")) & 0x7FFFFFFF);
    // Equal numbers mean that one disc serves both purposes, and CheckDiskId then passes without
    // reading a disc.
    m_bOneDisc = (m_nGameDisk == m_nInstDisk) ? 1 : 0;

    m_bMiniOffered = m_Ini.GetProfileString("ItemMini", "1:1", "0") != "0" ? 1 : 0;
    // The template must be set before the install dialog is created, which happens on the install
    // button.
    if (GetInstallDialog())
        GetInstallDialog()->m_nTemplateId =
            m_bMiniOffered ? CInstallDialog::kTemplateWithTypes : CInstallDialog::kTemplate;

    m_strGameProgram = m_Ini.GetProfileString("ItemFull", "1:1", "0");
    if (m_strGameProgram == "0")
        Message("フルインストールのファイルアイテムが指定されていません。", MB_ICONEXCLAMATION);

    std::string subKey = m_Ini.GetProfileString("Reg", "SubKey", "0");
    std::string registered, installed;
    if (subKey == "0") {
        Message("レジストリのサブキーが指定されていません。", MB_ICONEXCLAMATION);
    } else if (ReadInstallPath(subKey, &registered) && !registered.empty() &&
               // A folder the uninstaller would refuse holds no install of ours: installing again
               // is the way to mend its registration, so the install button stays.
               CheckRegisteredFolder(registered, &installed) == RFS_USABLE) {
        m_strGameProgram = m_Ini.GetProfileString("ItemFull", "1:1", "0");
        if (m_strGameProgram == "0")
            Message("フルインストールのファイルアイテムが指定されていません。",
                    MB_ICONEXCLAMATION);
        // The uninstaller path is set as soon as the folder is usable, but its button also needs
        // the game file to be there.
        m_UninstPath.Assign(installed + "Uninst.exe");
        CFileHandle game;
        std::string gamePath = installed + m_strGameProgram;
        // The program started at the end is one of the install folder's own files.
        if (IsConfinedName(m_strGameProgram) && m_GamePath.Assign(gamePath) &&
            game.Open(gamePath.c_str(), FILE_MODE_READ)) {
            m_bInstalled = 1;
        } else {
            // The condition may already have put the game's file into m_GamePath before the open
            // failed, so the folder is assigned again.
            m_GamePath.Assign(installed);
        }
    }
    UpdateButtons();
    return m_bInstalled;
}

// Starting and uninstalling need an install, and installing needs none, so the install button is
// the opposite of the other two.
void CLaunchDialog::UpdateButtons()
{
    if (!HasWindow())
        return;
    EnableWindow(GetDlgItem(m_hDlg, IDC_LAUNCH_START_GAME), m_bInstalled ? TRUE : FALSE);
    EnableWindow(GetDlgItem(m_hDlg, IDC_LAUNCH_UNINSTALL), m_bInstalled ? TRUE : FALSE);
    EnableWindow(GetDlgItem(m_hDlg, IDC_LAUNCH_INSTALL), m_bInstalled ? FALSE : TRUE);
}

// Splits the text at '=' and line ends and takes the piece after "Num" as the number.
// "[Disk]\r\nNum=2\r\n" gives "[Disk]", "Num" and "2", so the result is 2. Case is ignored, and a
// zero byte ends the text.
int CLaunchDialog::ParseDiskId(const char* data, size_t size, int* number)
{
    bool numberNext = false;
    size_t pos = 0;
    while (data && pos < size && data[pos] != '\0') {
        size_t start = pos;
        while (pos < size && data[pos] != '=' && data[pos] != '\n' && data[pos] != '\0')
            ++pos;
        std::string text(data + start, pos - start);
        // Splitting at the line feed leaves the carriage return of a Windows line end on the
        // piece; without this step "Num\r" would not match.
        if (text.size() >= 2 && text.back() == '\r')
            text.erase(text.size() - 1);
        if (pos < size && (data[pos] == '=' || data[pos] == '\n'))
            ++pos;
        if (numberNext) {
            int value = 0;
            bool digits = false;
            for (char c : text) {
                // Stops at the first character that is not a digit, and once the value has six
                // digits, so it cannot overflow: "1234567" gives 123456.
                if (c < '0' || c > '9' || value > 99999)
                    break;
                value = value * 10 + (c - '0');
                digits = true;
            }
            if (digits) {
                *number = value;
                return 1;
            }
            // A piece without a leading digit ends the wait for a number, but it is still compared
            // with "Num" itself below.
            numberNext = false;
        }
        if (TextEqualNoCase(text.c_str(), "Num"))
            numberNext = true;
    }
    return 0;
}

// Repeats until the disc passes or the user cancels. With number null the disc must carry the
// number disc; otherwise a disc with any number passes and the number is handed back. For a single
// disc it returns at once and leaves number untouched.
int CLaunchDialog::CheckDiskId(int disc, int* number)
{
    if (m_bOneDisc)
        return 1;
    std::string file = std::string(m_SourcePath.GetDir()) + "disk_id.ini";
    for (;;) {
        CFileHandle handle;
        if (handle.Open(file.c_str(), FILE_MODE_READ)) {
            unsigned long long size = 0;
            handle.GetSize64(&size);
            // A disc's disk_id.ini is a few bytes; anything huge is no such file.
            char* data = size <= (1u << 20) ? new (std::nothrow) char[size + 1] : nullptr;
            if (!data) {
                // Without the file's text the disc cannot be told: it does not pass.
                Message("メモリ確保に失敗しました。\nCheckDiskId()", MB_ICONINFORMATION);
                return 0;
            }
            DWORD got = handle.Read(data, static_cast<DWORD>(size));
            // The buffer has one byte more than the file size, so the terminator fits even after a
            // full read.
            data[got] = '\0';
            int found = 0;
            bool passed = false;
            if (ParseDiskId(data, got, &found)) {
                if (number) {
                    *number = found;
                    passed = true;
                } else {
                    passed = (found == disc);
                }
            }
            delete[] data;
            if (passed)
                return 1;
        }
        char text[64];
        std::snprintf(text, sizeof(text), "Disc%02d をセットして下さい。", disc);
        if (Message(text, MB_ICONINFORMATION | MB_OKCANCEL) != IDOK)
            return 0;
        // Gives the drive half a second after the disc change before the file is opened again.
        Sleep(500);
    }
}

int CLaunchDialog::StartGame()
{
    // The default button answers Enter even while it is greyed: no game, nothing to start.
    if (!m_bInstalled || !CheckDiskId(m_nGameDisk, nullptr))
        return 0;
    // The game is not started here: the path is kept for RunAtExit, and OnCancel asks the owner
    // window to close.
    m_RunAtExit = m_GamePath;
    OnCancel();
    return 1;
}

int CLaunchDialog::CallDirectXSetup(HWND owner, const std::string& root, bool* loaded)
{
    typedef int(WINAPI * SetupA)(HWND, LPSTR, DWORD);
    typedef int(WINAPI * SetupW)(HWND, LPWSTR, DWORD);
    std::string dll = root + "\\dsetup.dll";
    HMODULE lib = LoadLibraryA(dll.c_str());
    *loaded = lib != NULL;
    if (!lib)
        return DX_RESULT_NO_ENTRY;
    // The ANSI entry is preferred, and the wide one is looked up only when it is missing. With
    // neither, the result stays DX_RESULT_NO_ENTRY.
    SetupA a = reinterpret_cast<SetupA>(reinterpret_cast<void*>(GetProcAddress(lib, "DirectXSetupA")));
    SetupW w = a ? nullptr
                 : reinterpret_cast<SetupW>(
                       reinterpret_cast<void*>(GetProcAddress(lib, "DirectXSetupW")));
    // The entries take writable strings, so each gets its own copy of the path. The wide buffer is
    // zero-filled and has one element to spare, so it stays terminated even if the conversion
    // fails.
    std::vector<char> narrow(root.begin(), root.end());
    narrow.push_back('\0');
    std::vector<wchar_t> wide(MAX_PATH + 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, root.c_str(), -1, wide.data(), MAX_PATH);
    int result = DX_RESULT_NO_ENTRY;
    // The first round adds the test flag (0x30018) and the second installs (0x10018). The second
    // is reached only when the first returned 0.
    for (DWORD flags : {kDirectXFlags | kDirectXTestFlag, kDirectXFlags}) {
        if (a)
            result = a(owner, narrow.data(), flags);
        else if (w)
            result = w(owner, wide.data(), flags);
        else
            break;
        // A test call that does not pass is the result.
        if (result != 0)
            break;
    }
    // The entry pointers become invalid here, so the library is released only after the last call.
    FreeLibrary(lib);
    return result;
}

// A library that did not load gets an extra message of its own; a missing entry ends in the
// general failure text. A cancelled setup stays silent, as the user already knows.
void CLaunchDialog::SetupDirectX()
{
    std::string root = SourceFolder() + "\\DirectX9";
    bool loaded = false;
    int result = CallDirectXSetup(m_hDlg, root, &loaded);
    if (!loaded) {
        Message("dsetup.dllのロードに失敗しました。", MB_ICONEXCLAMATION);
        Message("DirectXのインストールに失敗しました。", MB_ICONEXCLAMATION);
        return;
    }
    if (result == DX_RESULT_USER_CANCELLED)
        return;
    if (result == DX_RESULT_SUCCESS) {
        Message("DirectXが正常にインストールされました。", MB_ICONINFORMATION);
    } else if (result == DX_RESULT_RESTART) {
        if (Message("DirectXが正常にインストールされました。\n再起動しますか？",
                    MB_ICONINFORMATION | MB_OKCANCEL) == IDOK) {
            // The reboot is only noted here. The owner window is asked to close, and RunAtExit
            // carries the reboot out.
            m_bReboot = 1;
            PostMessageA(OwnerHwnd(), WM_CLOSE, 0, 0);
        }
    } else {
        Message("DirectXのインストールに失敗しました。", MB_ICONEXCLAMATION);
    }
}

void CLaunchDialog::OpenDemoFolder()
{
    std::string folder = SourceFolder() + "\\demo";
    HINSTANCE result = GetSetupSeams().openFolder(folder.c_str());
    // By the ShellExecute convention a value of 32 or less means failure; the folder is then tried
    // once more, without a message.
    if (reinterpret_cast<INT_PTR>(result) <= 32)
        GetSetupSeams().openFolder(folder.c_str());
}

INT_PTR CLaunchDialog::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDC_LAUNCH_INSTALL:
            if (CheckDiskId(m_nInstDisk, nullptr)) {
                // This dialog is disabled before the install dialog opens, so its buttons cannot
                // start a second action meanwhile.
                Enable(0);
                if (GetInstallDialog())
                    GetInstallDialog()->CreateModeless();
            }
            break;
        case IDC_LAUNCH_START_GAME:
            StartGame();
            break;
        case IDC_LAUNCH_DIRECTX:
            if (Message("DirectX 9.0c をインストールしますか？",
                        MB_ICONINFORMATION | MB_OKCANCEL) == IDOK &&
                CheckDiskId(m_nInstDisk, nullptr))
                SetupDirectX();
            break;
        case IDC_LAUNCH_DEMO_MOVIE:
            if (CheckDiskId(m_nInstDisk, nullptr))
                OpenDemoFolder();
            break;
        case IDC_LAUNCH_UNINSTALL:
            // Tested here as well as on the button, like in StartGame, because m_UninstPath is
            // meaningful only with an install.
            if (m_bInstalled) {
                m_RunAtExit = m_UninstPath;
                OnCancel();
            }
            break;
        default:
            break;
        }
    }
    return CDialog::OnMessage(hwnd, msg, wParam, lParam);
}

void CLaunchDialog::OnOK()
{
    Close(1);
    // Posted rather than sent, so the owner handles the close only after the current message is
    // finished. OnCancel does the same with result 0.
    PostMessageA(OwnerHwnd(), WM_CLOSE, 0, 0);
}

void CLaunchDialog::OnCancel()
{
    Close(0);
    PostMessageA(OwnerHwnd(), WM_CLOSE, 0, 0);
}

// Windows grants a reboot only to a process with this privilege enabled, and it is normally
// present but disabled. It must therefore run before the exitWindows call.
void EnableShutdownPrivilege()
{
    HANDLE token = NULL;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token))
        return;
    TOKEN_PRIVILEGES privileges = {};
    // If the lookup fails there is no identifier to enable, so the adjustment is skipped and the
    // token is still closed.
    if (LookupPrivilegeValueA(NULL, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, NULL, NULL);
    }
    CloseHandle(token);
}

// Needs the choice made earlier in m_bReboot or m_RunAtExit. A reboot takes precedence, so a
// stored program is not started then. With neither set, nothing happens.
void CLaunchDialog::RunAtExit()
{
    if (m_bReboot) {
        EnableShutdownPrivilege();
        GetSetupSeams().exitWindows(EWX_REBOOT, 0);
        return;
    }
    if (m_RunAtExit.IsEmpty())
        return;
    // The launcher path may hold blanks: it goes to the program as one quoted argument.
    std::string parameter = CSetupApp::Quote(m_LauncherPath.Str());
    // The program runs with its own folder as the working folder, so it does not inherit the one
    // setup was started from.
    std::string folder = m_RunAtExit.GetDir();
    ShellExecuteA(NULL, "open", m_RunAtExit.GetPath(), parameter.c_str(), folder.c_str(),
                  SW_HIDE);
}
