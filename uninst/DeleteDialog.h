#pragma once
#include <windows.h>

#include <string>

#include "setup/common/Dialog.h"
#include "setup/common/FileList.h"
#include "uninst/UninstFileSystem.h"

class CDialogList;
class CUninstDialog;

// The delete dialog: removes the installed files, the emptied folders, the install key, the
// uninstall entry and the shortcuts; once that is done the uninstaller may hand over to the
// self-deleting batch.
class CDeleteDialog : public CDialog {
public:
    CDeleteDialog(CWindow* owner, CUninstDialog* confirmation);

    int OnInitDialog() override;
    void OnIdle() override;
    void OnOK() override;
    void OnCancel() override;

    void DeleteFiles();
    int UnregisterInstall();
    int RemoveStartMenu();
    // 0 when the uninstall did not complete (nothing is written), else 1.
    int WriteSelfDeleteBatch();

    void SetDialogList(CDialogList* list) { m_pDialogs = list; }
    void SetFileSystem(IUninstFileSystem* fs) { m_pFs = fs ? fs : &m_Win32Fs; }
    // The folder that holds the start menu's program groups ("" asks the shell).
    void SetProgramsFolder(const std::string& folder) { m_strProgramsFolder = folder; }

    CFileList m_List;
    FileListNode* m_pCurrent;
    int m_bReady;
    int m_bDone;

    // One waiting message through the dialogs; 1 while this dialog still has its window.
    int PumpMessage();
    void SetStatus(const std::string& text);

private:
    void ShowConfirmation();
    std::string ProgramsFolder();

    CUninstDialog* m_pConfirmation;
    CDialogList* m_pDialogs;
    CWin32UninstFileSystem m_Win32Fs;
    IUninstFileSystem* m_pFs;
    std::string m_strProgramsFolder;
    std::string m_strRefused;
    std::string m_strLinkFolder;
};
