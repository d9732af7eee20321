#pragma once
#include <windows.h>

#include <string>

#include "setup/common/Dialog.h"
#include "setup/common/FileList.h"

// The copy dialog: copies the files of the chosen install type from the discs into the
// destination with progress and disc prompts, then writes the install key, the uninstall entry
// and the start-menu shortcuts.
class CCopyDialog : public CDialog {
public:
    static constexpr WORD kTemplate = 111;
    // How often the copy of a file lets the dialog take a message.
    static constexpr DWORD kPumpIntervalMs = 10;
    // How often the copy brings the file name, the bar and the percent up to date.
    static constexpr DWORD kShowIntervalMs = 50;

    explicit CCopyDialog(CWindow* owner);

    int OnInitDialog() override;
    void OnIdle() override;
    void OnOK() override;
    void OnCancel() override;

    // 1 every file copied, 0 stopped (cancelled or failed).
    int CopyFiles();
    int UpdateProgress(unsigned long long done, int last, bool final);
    int PumpMessage();
    int RegisterInstall();
    // 1 done, 0 no Group, -1 the group folder or a shortcut was not made (after its message).
    int CreateStartMenu();
    int CreateShortcut(const std::string& installFolder, const std::string& target,
                       const std::string& icon, const std::string& groupFolder,
                       const std::string& linkName);
    static int CreateShellLink(const std::string& target, const std::string& link,
                               const std::string& description, const std::string& icon,
                               const std::string& workingFolder);
    void FreeFileList();
    // Tells that the copy stops at link, a link in the destination.
    void ReportLink(const std::string& link);

    // The percent of done bytes of required (truncated, 0..100); 100 when final; 0 without a
    // required size.
    static int ProgressPercent(unsigned long long done, unsigned long long required, bool final);
    // A shortcut entry of section Start: target and name around the first comma; false when it
    // has no comma or a part would leave its folder.
    static bool SplitShortcut(const std::string& value, std::string* target, std::string* name);

    // The folder the files come from and the one they go to, each with a trailing backslash.
    std::string SourceFolder() const;
    std::string DestinationFolder() const;

    CFileList m_List;
    FileListNode* m_pCurrent;
    int m_bReady;
    int m_bCopying;
    int m_bListRefused;
    // Where the progress bar stands (0..100), as this dialog moved it.
    int m_nBarPosition;
    // 1 while the percent text is known to show 0 percent.
    int m_bZeroShown;
};
