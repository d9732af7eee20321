#include "setup/CopyDialog.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "setup/InstallDialog.h"
#include "setup/LaunchDialog.h"
#include "setup/SetupApp.h"
#include "setup/SetupSeams.h"
#include "setup/common/FileHandle.h"
#include "setup/common/InstallKey.h"
#include "setup/common/Links.h"
#include "setup/common/Path.h"
#include "setup/common/Text.h"
#include "setup/resources/resource.h"

CCopyDialog::CCopyDialog(CWindow* owner)
    : CDialog(owner, kTemplate), m_pCurrent(nullptr), m_bReady(0), m_bCopying(0),
      m_bListRefused(0), m_nBarPosition(0), m_bZeroShown(0)
{
}

std::string CCopyDialog::SourceFolder() const
{
    CLaunchDialog* launch = GetLaunchDialog();
    if (!launch)
        return std::string();
    std::string folder = launch->SourceFolder();
    AddBackslash(&folder);
    return folder;
}

std::string CCopyDialog::DestinationFolder() const
{
    CInstallDialog* install = GetInstallDialog();
    if (!install)
        return std::string();
    CPath dest = install->m_Destination;
    std::string folder = dest.GetDir();
    AddBackslash(&folder);
    return folder;
}

int CCopyDialog::OnInitDialog()
{
    SendDlgItemMessageA(m_hDlg, IDC_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendDlgItemMessageA(m_hDlg, IDC_PROGRESS, PBM_SETPOS, 0, 0);
    m_nBarPosition = 0;
    m_bZeroShown = 0;
    CLaunchDialog* launch = GetLaunchDialog();
    m_Ini.SetFile(launch ? launch->m_Ini.GetFile().c_str() : "");
    CInstallDialog* install = GetInstallDialog();
    const char* section = (install && install->m_nInstallType == 1) ? "ItemMini" : "ItemFull";
    std::string refused;
    m_bListRefused = 0;
    if (!m_List.Build(m_Ini, section, SourceFolder().c_str(), &refused)) {
        Message(FormatText("インストールするファイルの指定 %s が不正です。", refused).c_str(),
                MB_ICONEXCLAMATION);
        m_bListRefused = 1;
    }
    m_pCurrent = m_List.First();
    m_bReady = 1;
    return CDialog::OnInitDialog();
}

void CCopyDialog::OnIdle()
{
    if (!m_hModeless || !m_bReady)
        return;
    if (m_bListRefused) {
        // Nothing is copied from a list that names files outside the install folder.
        m_bReady = 0;
        CDialog* launch = GetLaunchDialog();
        FreeFileList();
        if (launch && launch->HasWindow() && !launch->m_bVisible)
            launch->Show(true);
        Close(0);
        return;
    }
    CopyFiles();
    OnOK();
}

int CCopyDialog::PumpMessage()
{
    PumpDialogMessage(&g_setupApp.m_Dialogs);
    Sleep(0);
    return HasWindow() ? 1 : 0;
}

int CCopyDialog::ProgressPercent(unsigned long long done, unsigned long long required, bool final)
{
    if (final)
        return 100;
    if (required == 0)
        return 0;
    double percent = static_cast<double>(done) * 100.0 / static_cast<double>(required);
    if (percent <= 0.0)
        return 0;
    if (percent >= 100.0)
        return 100;
    return static_cast<int>(percent);
}

int CCopyDialog::UpdateProgress(unsigned long long done, int last, bool final)
{
    CInstallDialog* install = GetInstallDialog();
    unsigned long long required = install ? install->m_nRequiredBytes : 0;
    int percent = ProgressPercent(done, required, final);
    // The bar is advanced by percent - last, but only where that moves it: a bar at its end
    // (more bytes than setup.ini said) or a percent not yet changed would take a delta that
    // changes nothing, and each one repaints the bar, at a cost far above a chunk's copy.
    int bar = m_nBarPosition + (percent - last);
    if (bar > 100)
        bar = 100;
    if (bar < 0)
        bar = 0;
    if (bar != m_nBarPosition && HasWindow())
        SendDlgItemMessageA(m_hDlg, IDC_PROGRESS, PBM_DELTAPOS,
                            static_cast<WPARAM>(bar - m_nBarPosition), 0);
    m_nBarPosition = bar;
    // Only the final update shows 100.
    if (!final && percent > 99)
        percent = 99;
    if (percent == last && percent != 0)
        return percent;
    char text[32];
    std::snprintf(text, sizeof(text), "%d%%　完了", percent);
    if (percent == 0 && last == 0 && HasWindow()) {
        // The text is read back once; until the percent moves it stays what it was.
        if (m_bZeroShown)
            return 0;
        char shown[32] = {};
        GetDlgItemTextA(m_hDlg, IDC_PERCENT, shown, sizeof(shown));
        if (std::strcmp(shown, text) == 0) {
            m_bZeroShown = 1;
            return 0;
        }
    }
    if (HasWindow()) {
        SetDlgItemTextA(m_hDlg, IDC_PERCENT, text);
        m_bZeroShown = percent == 0 ? 1 : 0;
    }
    return percent;
}

void CCopyDialog::ReportLink(const std::string& link)
{
    Message(FormatText("インストール先の %s は別の場所へのリンクです。インストールを中止します。", link)
                .c_str(),
            MB_ICONERROR);
}

int CCopyDialog::CopyFiles()
{
    // From here on the list is walked: a cancel meanwhile leaves it to the end of the walk.
    m_bCopying = 1;
    for (int i = 0; i < 16 && HasWindow(); ++i) {
        PumpMessage();
        Sleep(1);
    }
    std::string source = SourceFolder();
    std::string dest = DestinationFolder();
    DWORD chunk = source.empty() ? 0 : m_Ini.GetBytesPerSector(source[0]);
    char* buffer = chunk ? new (std::nothrow) char[chunk] : nullptr;
    if (!buffer) {
        // No chunk to copy with: a zero size would never move on.
        m_bCopying = 0;
        Message("インストールに失敗しました。", MB_ICONERROR);
        return 0;
    }
    unsigned long long done = 0;
    int last = 0;
    int completed = 1;
    DWORD lastPump = GetTickCount();
    // What the dialog shows (the file's name, the bar and the percent) is brought up to date at
    // most every kShowIntervalMs, and at once before a message box: each change repaints, and a
    // fast disc would otherwise spend its time on repaints nobody can follow.
    DWORD lastShown = GetTickCount() - kShowIntervalMs;
    std::string status;
    auto show = [&](bool now) {
        DWORD tick = GetTickCount();
        if (!now && tick - lastShown < kShowIntervalMs)
            return;
        lastShown = tick;
        if (!status.empty() && HasWindow())
            SetDlgItemTextA(m_hDlg, IDC_STATUS, status.c_str());
        status.clear();
        last = UpdateProgress(done, last, false);
    };
    CFileHandle in, out;
    for (FileListNode* node = m_pCurrent; node; node = node->pNext) {
        m_pCurrent = node;
        if (!PumpMessage()) {
            completed = 0;
            break;
        }
        status = FormatText("%s 転送中...", node->szName);
        show(false);
        std::string from = source + node->szName;
        std::string to = dest + node->szName;
        // A link in the destination would take the file somewhere else.
        std::string link = FindLinkOnTheWay(dest, node->szName, true, true);
        if (!link.empty()) {
            show(true);
            ReportLink(link);
            completed = 0;
            break;
        }
        bool cancelled = false;
        bool prompted = false;
        while (!in.Open(from.c_str(), FILE_MODE_READ)) {
            char text[64];
            std::snprintf(text, sizeof(text), "Disc%d をセットして下さい。", node->nDisc);
            prompted = true;
            show(true);
            if (Message(text, MB_ICONINFORMATION | MB_OKCANCEL) != IDOK || !HasWindow()) {
                Message("インストールは中止されました", MB_OK);
                cancelled = true;
                break;
            }
            Sleep(500);
        }
        if (cancelled) {
            completed = 0;
            break;
        }
        // While the prompt waited, anything could have been put in the target's place: it is
        // looked at once more before the target is opened.
        if (prompted && !(link = FindLinkOnTheWay(dest, node->szName, true, true)).empty()) {
            in.Close();
            ReportLink(link);
            completed = 0;
            break;
        }
        unsigned long long size = 0;
        if (!in.GetSize64(&size)) {
            show(true);
            Message("インストールに失敗しました。", MB_ICONERROR);
            completed = 0;
            break;
        }
        CFileHandle existing;
        unsigned long long existingSize = 0;
        if (existing.Open(to.c_str(), FILE_MODE_READ) && existing.GetSize64(&existingSize) &&
            existingSize == size) {
            existing.Close();
            in.Close();
            done += size;
            show(false);
            continue;
        }
        existing.Close();
        // An old file that shares its bytes with another name (a hard link) would pass the new
        // bytes on to it: that name goes and the file is made anew. A file link in its place
        // meanwhile would take its target with the name, so it is looked for once more.
        if (HasOtherNames(to) && (IsLink(to) || !DeleteFileA(to.c_str()))) {
            show(true);
            Message("インストールに失敗しました。", MB_ICONERROR);
            completed = 0;
            break;
        }
        if (!out.Open(to.c_str(), FILE_MODE_CREATE)) {
            CPath target(to.c_str());
            CInstallDialog::CreateFolderChain(target.GetDrive(), target.GetDirPart(), nullptr);
            if (!out.Open(to.c_str(), FILE_MODE_CREATE)) {
                show(true);
                Message("インストールに失敗しました。", MB_ICONERROR);
                completed = 0;
                break;
            }
        }
        unsigned long long copied = 0;
        bool failed = false;
        bool stopped = false;
        for (;;) {
            DWORD got = in.Read(buffer, chunk);
            if (got == 0)
                break;
            if (GetSetupSeams().writeFile(&out, buffer, got) != got) {
                failed = true;
                break;
            }
            copied += got;
            done += got;
            show(false);
            // The dialog takes its messages every few milliseconds rather than after each chunk:
            // a chunk is one sector, and a pass through the message queue costs far more than
            // copying it. A cancel is seen as soon.
            DWORD now = GetTickCount();
            if (now - lastPump >= kPumpIntervalMs) {
                lastPump = now;
                if (!PumpMessage()) {
                    stopped = true;
                    break;
                }
            }
        }
        in.Close();
        out.Close();
        // An empty file is copied whole by creating it; a short read is a failure.
        if (stopped || failed || copied != size) {
            // A file cut short must not pass for an installed one.
            DeleteFileA(to.c_str());
            if (!stopped) {
                show(true);
                Message("インストールに失敗しました。", MB_ICONERROR);
            }
            completed = 0;
            break;
        }
    }
    if (completed) {
        m_pCurrent = nullptr;
        UpdateProgress(0, 0, true);
        int registered = RegisterInstall();
        int shortcuts = registered ? CreateStartMenu() : 0;
        if (registered && shortcuts) {
            Message("インストールは終了しました", MB_ICONINFORMATION);
            if (GetLaunchDialog())
                GetLaunchDialog()->ReadInstallInfo();
        } else {
            completed = 0;
        }
    }
    m_bCopying = 0;
    delete[] buffer;
    return completed;
}

int CCopyDialog::RegisterInstall()
{
    if (HasWindow())
        SetDlgItemTextA(m_hDlg, IDC_STATUS, "レジストリに登録しています。");
    std::string subKey = m_Ini.GetProfileString("Reg", "SubKey", "0");
    if (subKey == "0") {
        Message("初期化ファイルのレジストリ指定で失敗しました。", MB_ICONEXCLAMATION);
        return 0;
    }
    CInstallDialog* install = GetInstallDialog();
    std::string folder = DestinationFolder();
    std::string exe = m_Ini.GetProfileString("ItemFull", "1:1", "0");
    if (!WriteInstallKey(subKey, folder, install ? install->m_nInstallType : 0, exe)) {
        Message("レジストリへの登録に失敗しました。", MB_ICONERROR);
        return 0;
    }
    std::string displayName = m_Ini.GetProfileString("Reg", "DisplayName", "0");
    if (displayName == "0") {
        Message("初期化ファイルのレジストリ指定で失敗しました。", MB_ICONEXCLAMATION);
        return 0;
    }
    if (!WriteUninstallEntry(subKey, displayName, folder + "Uninst.exe")) {
        Message("レジストリへの登録に失敗しました。", MB_ICONERROR);
        return 0;
    }
    return 1;
}

bool CCopyDialog::SplitShortcut(const std::string& value, std::string* target, std::string* name)
{
    size_t comma = value.find(',');
    if (comma == std::string::npos)
        return false;
    *target = value.substr(0, comma);
    *name = value.substr(comma + 1);
    // The link's name is one file of the group folder; the target a file of the install folder.
    if (!CFileList::IsConfinedName(*target) || !CFileList::IsConfinedName(*name))
        return false;
    CPath plain(name->c_str());
    return plain.GetDirPart().empty();
}

int CCopyDialog::CreateStartMenu()
{
    if (HasWindow())
        SetDlgItemTextA(m_hDlg, IDC_STATUS, "スタートメニューに登録しています。");
    std::string group = m_Ini.GetProfileString("Start", "Group", "0");
    if (group == "0" || !CFileList::IsConfinedName(group)) {
        Message("初期化ファイルのショートカット指定で失敗しました。", MB_ICONEXCLAMATION);
        return 0;
    }
    char programs[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathA(OwnerHwnd(), programs, CSIDL_PROGRAMS, FALSE)) {
        Message(FormatText("指定のインストール先フォルダ %s が作成できません。", group).c_str(),
                MB_OK);
        return -1;
    }
    std::string groupFolder = std::string(programs) + "\\" + group;
    DWORD attributes = GetFileAttributesA(groupFolder.c_str());
    if ((attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) &&
        !CreateDirectoryA(groupFolder.c_str(), NULL)) {
        Message(
            FormatText("指定のインストール先フォルダ %s が作成できません。", groupFolder).c_str(),
            MB_OK);
        return -1;
    }
    std::string installFolder = DestinationFolder();
    DropBackslash(&installFolder);
    int result = 1;
    for (const std::string& key : m_Ini.GetKeyNames("Start")) {
        if (TextEqualNoCase(key.c_str(), "Group"))
            continue;
        std::string value = m_Ini.GetProfileString("Start", key.c_str(), "");
        std::string target, name;
        if (!SplitShortcut(value, &target, &name)) {
            Message("初期化ファイルのショートカット指定で失敗しました。", MB_ICONEXCLAMATION);
            result = -1;
            continue;
        }
        if (!CreateShortcut(installFolder, target, target, groupFolder, name + ".LNK")) {
            Message(FormatText("ショートカット %s の作成に失敗しました。", name).c_str(),
                    MB_ICONEXCLAMATION);
            result = -1;
        }
    }
    return result;
}

int CCopyDialog::CreateShortcut(const std::string& installFolder, const std::string& target,
                                const std::string& icon, const std::string& groupFolder,
                                const std::string& linkName)
{
    std::string targetPath = installFolder + "\\" + target;
    std::string linkPath = groupFolder + "\\" + linkName;
    std::string iconPath = installFolder + "\\" + icon;
    // The shortcut is saved over an old one: never through a link, nor into a second name.
    if (!FindLinkOnTheWay(groupFolder, linkName, true, true).empty() ||
        (HasOtherNames(linkPath) && !DeleteFileA(linkPath.c_str())))
        return 0;
    return CreateShellLink(targetPath, linkPath, target, iconPath, installFolder);
}

int CCopyDialog::CreateShellLink(const std::string& target, const std::string& link,
                                 const std::string& description, const std::string& icon,
                                 const std::string& workingFolder)
{
    HRESULT com = CoInitialize(NULL);
    IShellLinkA* shellLink = nullptr;
    IPersistFile* file = nullptr;
    int ok = 0;
    std::string folder = workingFolder;
    if (folder.size() == 2 && folder[1] == ':')
        folder += '\\';
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&shellLink))) &&
        SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(shellLink->SetPath(target.c_str())) &&
        SUCCEEDED(shellLink->SetDescription(description.c_str())) &&
        SUCCEEDED(shellLink->SetIconLocation(icon.c_str(), 0)) &&
        SUCCEEDED(shellLink->SetWorkingDirectory(folder.c_str()))) {
        wchar_t wide[MAX_PATH + 1] = {};
        if (MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH) > 0 &&
            SUCCEEDED(file->Save(wide, TRUE)))
            ok = 1;
    }
    if (file)
        file->Release();
    if (shellLink)
        shellLink->Release();
    if (SUCCEEDED(com))
        CoUninitialize();
    return ok;
}

void CCopyDialog::FreeFileList()
{
    // The copy walks the list: it is freed once the walk has ended.
    if (m_bCopying)
        return;
    m_List.Free();
    m_pCurrent = nullptr;
}

static void ShowLauncher()
{
    if (CLaunchDialog* launch = GetLaunchDialog())
        launch->ShowHidden();
}

void CCopyDialog::OnOK()
{
    m_bReady = 0;
    FreeFileList();
    ShowLauncher();
    Close(1);
}

void CCopyDialog::OnCancel()
{
    if (Message("インストールを中止しますか？", MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    Message("インストールは中止されました", MB_OK);
    m_bReady = 0;
    FreeFileList();
    ShowLauncher();
    Close(0);
}
