#pragma once
#include <windows.h>

#include <string>

#include "setup/common/Dialog.h"
#include "setup/common/Path.h"

// The install-destination dialog: the folder, the install type and the space needed; on
// confirmation the drive, the path, the free space and the folder are checked before the copy
// dialog takes over.
class CInstallDialog : public CDialog {
public:
    static constexpr WORD kTemplate = 113;
    static constexpr WORD kTemplateWithTypes = 119;
    // The destination with the default folder appended stays within this many characters.
    static constexpr size_t kMaxAppendedPath = 239;

    explicit CInstallDialog(CWindow* owner);

    int OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    INT_PTR OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(WORD id);

    void UpdateSizeInfo(char drive);
    int CheckDrive();
    // A drive letter, a colon and a backslash lead the path.
    static bool IsAbsoluteDestination(const std::string& path);
    int CheckFreeSpace();
    int CheckFolder();
    int CreateFolders(const std::string& directory);
    int BrowseForFolder(std::string* out);
    void AppendDefaultFolder(CPath* path);
    void RemoveDefaultFolder(CPath* path);

    // 0 when the folder part holds one of . : ; < > ? | * / ", a blank before a backslash, or
    // two backslashes in a row (two-byte characters are whole characters); else 1.
    static int CheckPathChars(const std::string& directory);
    // 0 when a blank stands directly before a backslash.
    static int CheckPathBlanks(const std::string& path);
    // Creates drive + each folder of directory up to every backslash; the path that failed.
    static bool CreateFolderChain(const std::string& drive, const std::string& directory,
                                  std::string* failed);
    // The message of a drive type that cannot take the install (null for a fixed drive).
    static const char* DriveTypeMessage(UINT type);

    int m_bCreateFolder;
    unsigned long long m_nFreeBytes;
    int m_nInstallType;
    CPath m_Destination;
    unsigned long long m_nRequiredBytes;

private:
    void ShowDestination();
};
