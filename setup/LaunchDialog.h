#pragma once
#include <windows.h>

#include <string>

#include "setup/common/Dialog.h"
#include "setup/common/Path.h"

enum LaunchCommandId {
    IDC_LAUNCH_INSTALL = 3,
    IDC_LAUNCH_START_GAME = 1041,
    IDC_LAUNCH_DIRECTX = 1042,
    IDC_LAUNCH_DEMO_MOVIE = 1043,
    IDC_LAUNCH_UNINSTALL = 1044,
};

// Results of the DirectX setup library's entry.
enum DirectXResult {
    DX_RESULT_USER_CANCELLED = -14,
    DX_RESULT_SUCCESS = 0,
    DX_RESULT_RESTART = 1,
    DX_RESULT_NO_ENTRY = 255,
};

// setup's first dialog: finds the source disc, reads whether the game is installed and starts
// the game, the install, the uninstaller, DirectX or the demo folder.
class CLaunchDialog : public CDialog {
public:
    static constexpr WORD kTemplate = 118;
    static constexpr DWORD kDirectXFlags = 0x10018;
    static constexpr DWORD kDirectXTestFlag = 0x20000;

    explicit CLaunchDialog(CWindow* owner);

    int OnInitDialog() override;
    INT_PTR OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

    // Finds the source disc: the first CD-ROM drive whose setup.ini counts (its install size,
    // read from the setup.ini beside this program when there is one, is not "0").
    void FindSourceDisc();
    // 1 installed, 0 not.
    int ReadInstallInfo();
    // 1 when the disc may be used, 0 when the player cancelled.
    int CheckDiskId(int disc, int* number);
    void UpdateButtons();
    void DetectWindowsNT();
    int StartGame();
    void SetupDirectX();
    void OpenDemoFolder();
    void RunAtExit();

    // The number that disk_id.ini gives, from its bytes: 1 and the number when a "Num" entry
    // has one, else 0.
    static int ParseDiskId(const char* data, size_t size, int* number);
    // Loads root\dsetup.dll and runs its test call, then the installation when that passes.
    // The result of the entry (DX_RESULT_NO_ENTRY without one); loaded tells whether the library
    // loaded at all.
    static int CallDirectXSetup(HWND owner, const std::string& root, bool* loaded);

    // The folder of the source path, without a trailing backslash.
    std::string SourceFolder();

    int m_bNT;
    CPath m_WindowsDir;
    CPath m_SourcePath;
    CPath m_LauncherPath;
    std::string m_strDefaultFolder;
    CPath m_GamePath;
    CPath m_UninstPath;
    std::string m_strGameProgram;
    CPath m_RunAtExit;
    int m_bInstalled;
    int m_bReboot;
    int m_bMiniOffered;
    int m_nGameDisk;
    int m_nInstDisk;
    int m_bOneDisc;
};

// Enables the shutdown privilege of this process; failures end silently.
void EnableShutdownPrivilege();
