#pragma once
#include <windows.h>

#include <string>

#include "setup/common/Dialog.h"
#include "setup/common/Path.h"

class CDeleteDialog;

// The confirmation dialog: reads the installation and asks before the delete dialog starts.
// When nothing is installed it ends the program without showing itself.
class CUninstDialog : public CDialog {
public:
    CUninstDialog(CWindow* owner);

    bool CreateModeless() override;
    int OnInitDialog() override;
    INT_PTR OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

    // 1 installed; 0 when the install key, its Path or the install folder's setup.ini is missing
    // (WM_CLOSE is then posted to the main window and the program ends without a message), and
    // 0 when the registered folder is none to empty (the program says so, then ends alike).
    int ReadInstallInfo();
    // Starts the program to restart, when one was given, with the source path as its argument.
    void RunAtExit();

    void SetDeleteDialog(CDeleteDialog* dialog) { m_pDeleteDialog = dialog; }
    // The install folder ("X:\dir\"), valid once ReadInstallInfo returned 1.
    const std::string& GetInstallFolder() const { return m_strInstallFolder; }

    // The program's way of starting another program (ShellExecuteA); a test puts its own.
    typedef HINSTANCE(WINAPI* ShellExecuteSink)(HWND, const char*, const char*, const char*,
                                          const char*, int);
    static ShellExecuteSink s_pfnShellExecute;

    int m_bWindowsNT;
    CPath m_WindowsFolder;
    CPath m_SourcePath;
    CPath m_OwnPath;
    std::string m_strDefaultFolder;
    CPath m_InstallPath;
    CPath m_SecondPath;
    CPath m_RestartPath;
    int m_bInstalled;
    int m_bMiniOffered;

private:
    void EndQuietly();

    std::string m_strInstallFolder;
    CDeleteDialog* m_pDeleteDialog;
    bool m_bEnding;
};
