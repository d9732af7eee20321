/*
 * Runs the deletion from the dialog's idle call and, at the end of the program, starts the batch
 * that finishes it. OnInitDialog builds the list of names or notes why it must be refused; OnIdle
 * then either reports the refusal or runs DeleteFiles, which pumps messages between files so that
 * a cancel can take effect. Files, registry keys and shortcuts go in that order, and m_bDone is
 * set only after the last step has passed. WriteSelfDeleteBatch relies on that flag and does
 * nothing without it.
 */
#include "uninst/DeleteDialog.h"

#include <shlobj.h>

#include <vector>

#include "setup/common/DialogList.h"
#include "setup/common/InstallKey.h"
#include "setup/common/Text.h"
#include "uninst/InstallRemoval.h"
#include "uninst/SelfDeleteBatch.h"
#include "uninst/UninstDialog.h"
#include "uninst/UninstPaths.h"
#include "uninst/resources/resource.h"

namespace {

const char kSignalText[] = "アンインストーラ";

// The deleting passes go on while the dialog is open and show each name in it.
class CDialogProgress : public IDeleteProgress {
public:
    explicit CDialogProgress(CDeleteDialog* dialog) : m_pDialog(dialog) {}
    // Pumping here is what lets the user cancel while files are being deleted: OnCancel closes the
    // dialog, and the answer turns false.
    bool KeepGoing() override { return m_pDialog->PumpMessage() != 0; }
    void ShowDeleting(const std::string& name) override
    {
        m_pDialog->SetStatus(name + " 削除中...");
    }

private:
    CDeleteDialog* m_pDialog;
};

// Creates path only when no file of that name is there; the text is written whole.
bool WriteNewFile(const std::string& path, const std::string& text, DWORD* error)
{
    // CREATE_NEW makes the test and the creation one step, so a file that appears after
    // ChooseBatchFiles has looked is not overwritten.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return false;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, NULL);
    CloseHandle(h);
    if (!ok || written != text.size()) {
        // Our own file, cut short: it must not run.
        DeleteFileA(path.c_str());
        *error = ERROR_WRITE_FAULT;
        return false;
    }
    return true;
}

}

CDeleteDialog::CDeleteDialog(CWindow* owner, CUninstDialog* confirmation)
    : CDialog(owner, IDD_DELETE), m_pCurrent(nullptr), m_bReady(0), m_bDone(0),
      m_pConfirmation(confirmation), m_pDialogs(nullptr), m_pFs(&m_Win32Fs)
{
}

int CDeleteDialog::OnInitDialog()
{
    m_Ini.SetFile(m_pConfirmation->m_Ini.GetFile().c_str());
    m_strRefused.clear();
    m_strLinkFolder.clear();
    m_List.Free();
    m_List.SetStopAtLinks(true);
    m_List.SetSkipUnfitHits(true);
    const std::string& folder = m_pConfirmation->GetInstallFolder();
    // For a linked install folder only its path is noted; the list is not built and stays empty.
    if (!folder.empty() && m_pFs->IsLink(FolderForRemoval(folder)))
        m_strLinkFolder = FolderForRemoval(folder);
    else if (!folder.empty() && !m_List.Build(m_Ini, "ItemFull", folder.c_str(), &m_strRefused) &&
        m_strRefused.empty())
        m_strRefused = "ItemFull";
    m_pCurrent = m_List.First();
    // Without an install folder OnIdle never starts the deletion.
    m_bReady = folder.empty() ? 0 : 1;
    return CDialog::OnInitDialog();
}

void CDeleteDialog::OnIdle()
{
    if (!m_hModeless || !HasWindow() || !m_bReady)
        return;
    if (!m_strRefused.empty() || !m_strLinkFolder.empty()) {
        // A list that names files outside the install folder, or an install folder that leads
        // elsewhere, deletes nothing at all.
        std::string text =
            m_strLinkFolder.empty()
                ? "削除するファイルの指定 " + m_strRefused + " が不正です。"
                : "インストール先フォルダ " + m_strLinkFolder +
                      " は別の場所へのリンクです。何も削除しません。";
        Message(text.c_str(), MB_ICONEXCLAMATION);
        m_strRefused.clear();
        m_strLinkFolder.clear();
        m_bReady = 0;
        m_List.Free();
        ShowConfirmation();
        Close(0);
        return;
    }
    DeleteFiles();
    OnOK();
}

int CDeleteDialog::PumpMessage()
{
    PumpDialogMessage(m_pDialogs, m_hDlg);
    Sleep(0);
    // Asked after the message is handled, since that message may have closed the window.
    return HasWindow() ? 1 : 0;
}

void CDeleteDialog::SetStatus(const std::string& text)
{
    if (HasWindow())
        SetDlgItemTextA(m_hDlg, IDC_DELETE_STATUS, text.c_str());
}

void CDeleteDialog::DeleteFiles()
{
    // The walk keeps its own copy of the names: a cancel meanwhile frees the list.
    std::vector<std::string> names;
    for (FileListNode* node = m_pCurrent; node; node = node->pNext)
        names.push_back(node->szName);
    // Up to 16 rounds of messages come before the first file goes, so the dialog can paint and an
    // early cancel still leaves everything in place.
    for (int i = 0; i < 16 && HasWindow(); ++i) {
        PumpMessage();
        Sleep(1);
    }
    CDialogProgress progress(this);
    const std::string folder = m_pConfirmation->GetInstallFolder();
    if (folder.empty() || !DeleteInstalledFiles(folder, names, *m_pFs, progress))
        return; // stopped: a cancelled uninstall is not finished
    // The start menu is touched only when the registry step passed; if either fails, m_bDone stays
    // 0 although the files have been dealt with already.
    if (UnregisterInstall() && RemoveStartMenu()) {
        Message("アンインストールは終了しました", MB_ICONINFORMATION);
        m_bDone = 1;
        if (OwnerHwnd())
            PostMessageA(OwnerHwnd(), WM_CLOSE, 0, 0);
    }
}

int CDeleteDialog::UnregisterInstall()
{
    SetStatus("レジストリの登録を削除しています。");
    std::string subKey = m_Ini.GetProfileString("Reg", "SubKey", "0");
    // The default "0" marks a missing SubKey; IsConfinedSubKey must accept any other value before
    // it becomes part of a key path under HKEY_LOCAL_MACHINE.
    if (subKey == "0" || !IsConfinedSubKey(subKey)) {
        Message("初期化ファイルのレジストリ指定で失敗しました。", MB_ICONEXCLAMATION);
        return 0;
    }
    // The results are not looked at, so a key that is already gone does not fail the uninstall.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, InstallKeyPath(subKey).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKeyPath(subKey).c_str());
    return 1;
}

std::string CDeleteDialog::ProgramsFolder()
{
    if (!m_strProgramsFolder.empty())
        return m_strProgramsFolder;
    char path[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathA(OwnerHwnd(), path, CSIDL_PROGRAMS, FALSE))
        return std::string();
    std::string folder = path;
    DropBackslash(&folder);
    return folder;
}

int CDeleteDialog::RemoveStartMenu()
{
    SetStatus("スタートメニューの登録を削除しています。");
    std::string group = m_Ini.GetProfileString("Start", "Group", "0");
    std::vector<IniEntry> entries;
    // Group itself can be among these keys; RemoveShortcuts skips it. With Group=Demo, a value of
    // "app.exe,Tool" stands for Demo\Tool.LNK.
    for (const std::string& key : m_Ini.GetKeyNames("Start"))
        entries.push_back({key, m_Ini.GetProfileString("Start", key.c_str(), "")});
    if (group == "0" || !RemoveShortcuts(ProgramsFolder(), group, entries, *m_pFs)) {
        Message("初期化ファイルのショートカット指定で失敗しました。", MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

void CDeleteDialog::ShowConfirmation()
{
    m_pConfirmation->ShowHidden();
}

void CDeleteDialog::OnOK()
{
    m_bReady = 0;
    m_List.Free();
    // It pointed into the list just freed.
    m_pCurrent = nullptr;
    ShowConfirmation();
    Close(1);
}

void CDeleteDialog::OnCancel()
{
    if (Message("アンインストールを中止しますか？", MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    Message("アンインストールは中止されました", MB_OK);
    m_bReady = 0;
    m_List.Free();
    m_pCurrent = nullptr;
    ShowConfirmation();
    Close(0);
}

int CDeleteDialog::WriteSelfDeleteBatch()
{
    if (!m_bDone)
        return 0;
    const std::string folder = m_pConfirmation->GetInstallFolder();
    // The drive part, "C:" for "C:\App\"; the batch goes to the root, since it cannot lie in the
    // folder it has to remove.
    const std::string drive = folder.substr(0, 2);
    SelfDeleteBatchPaths paths;
    paths.folder = folder;
    paths.target = folder + FileNamePart(m_pConfirmation->m_OwnPath.Str());
    KeepLinks(&paths, *m_pFs);
    bool written = false;
    int number = 0;
    // Each pass starts at number and gets back the one chosen. If Delete.bat turns up before it
    // can be created, number goes from 0 to 1 and the search resumes at Delete1; any other error
    // ends the loop.
    while (!written && ChooseBatchFiles(drive, *m_pFs, &paths.batch, &paths.signal, number,
                                        &number)) {
        DWORD error = 0;
        written = WriteNewFile(paths.batch, BuildSelfDeleteBatch(paths), &error);
        if (!written && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
        // Taken between the look and the creation: the next free number.
        ++number;
    }
    if (!written)
        return 1; // nothing runs, so there is nothing to wait for

    std::string commandLine = "\"" + paths.batch + "\"";
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    // Started suspended so that its thread priority can be lowered before its first line runs, and
    // in the root, because a working directory inside the install folder would block the rmdir.
    if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE,
                        CREATE_SUSPENDED | IDLE_PRIORITY_CLASS, NULL, "\\", &si, &pi)) {
        DeleteFileA(paths.batch.c_str());
        return 1;
    }
    SetThreadPriority(pi.hThread, THREAD_PRIORITY_IDLE);
    // The batch counts tries, not time: with it idle and this process raised, the uninstaller is
    // likelier to end before the tries run out.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    CloseHandle(pi.hProcess);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);

    if (m_pConfirmation->m_bWindowsNT) {
        DWORD error = 0;
        // The batch tests only whether this file exists, so the text in it does not matter.
        WriteNewFile(paths.signal, kSignalText, &error);
    }
    Sleep(100);
    // A successful open ends the wait early; otherwise the tries run out and the uninstaller goes
    // on to its end anyway.
    for (int i = 0; i < SignalWaitTries(m_pConfirmation->m_bWindowsNT != 0); ++i) {
        HANDLE h = CreateFileA(paths.signal.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            break;
        }
        Sleep(100);
    }
    return 1;
}
