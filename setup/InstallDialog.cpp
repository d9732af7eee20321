/*
 * Lets the user choose the install folder and type, checks the choice and hands over to the copy
 * dialog. The setup.ini path, the starting folder and the default folder name come from the launch
 * dialog, which must have read them before this dialog opens. m_Destination holds the chosen path:
 * the browse button and the folder checkbox change it directly, while typed text enters it when
 * OnOK runs CheckDrive. The required size follows the install type and is compared with the free
 * space of the drive in m_Destination.
 */
#include "setup/InstallDialog.h"

#include <cstdio>
#include <vector>

#include "framework/Sjis.h"
#include "setup/CopyDialog.h"
#include "setup/LaunchDialog.h"
#include "setup/SetupApp.h"
#include "setup/SetupSeams.h"
#include "setup/common/Links.h"
#include "setup/common/Text.h"
#include "setup/resources/resource.h"

CInstallDialog::CInstallDialog(CWindow* owner)
    : CDialog(owner, kTemplate), m_bCreateFolder(1), m_nFreeBytes(0), m_nInstallType(0),
      m_nRequiredBytes(0)
{
}

void CInstallDialog::ShowDestination()
{
    if (HasWindow())
        SetDlgItemTextA(m_hDlg, IDC_DEST_EDIT, m_Destination.GetPath());
}

// Without a launch dialog the ini file name is empty and the path starts at C:\. The ini file and
// the install type must be set before UpdateSizeInfo, which reads both.
int CInstallDialog::OnInitDialog()
{
    CLaunchDialog* launch = GetLaunchDialog();
    m_Ini.SetFile(launch ? launch->m_Ini.GetFile().c_str() : "");
    std::string folder = launch ? launch->m_strDefaultFolder : std::string();

    // The same limit sizes the buffer in CheckDrive, which has one more byte for the terminator,
    // so typed text is not cut there.
    SendDlgItemMessageA(m_hDlg, IDC_DEST_EDIT, EM_LIMITTEXT, CPath::kMaxPath, 0);
    SetDlgItemTextA(m_hDlg, IDC_CREATE_FOLDER,
                    FormatText("フォルダ （%s） の作成(&D)", folder).c_str());
    CheckDlgButton(m_hDlg, IDC_CREATE_FOLDER, BST_CHECKED);
    m_bCreateFolder = 1;

    // A starting path "C:\Games" and a default folder "Foo" give "C:\Games\Foo\".
    std::string dest = launch ? launch->m_GamePath.Str() : std::string("C:\\");
    AddBackslash(&dest);
    dest += folder;
    AddBackslash(&dest);
    // When the joined path is refused, the starting path alone is used, so the edit field still
    // gets a destination.
    if (!m_Destination.Assign(dest))
        m_Destination.Assign(launch ? launch->m_GamePath.Str() : std::string("C:\\"));
    ShowDestination();

    // The same flag makes the launch dialog choose the template with the install types, so the
    // radio buttons are set only then.
    if (launch && launch->m_bMiniOffered)
        CheckRadioButton(m_hDlg, IDC_TYPE_FULL, IDC_TYPE_MINI, IDC_TYPE_FULL);
    m_nInstallType = 0;
    char drive = launch && !launch->m_GamePath.IsEmpty() ? launch->m_GamePath.Str()[0] : 'C';
    UpdateSizeInfo(drive);
    return CDialog::OnInitDialog();
}

// Refreshes the free space of the drive and looks up the required size for the current install
// type. A missing entry and an entry of "0" are treated alike: a message, then a required size of
// 0, which CheckFreeSpace passes on any drive.
void CInstallDialog::UpdateSizeInfo(char drive)
{
    m_nFreeBytes = CIniFile::GetDiskFreeBytes(drive);
    std::string size =
        m_Ini.GetProfileString("Init", m_nInstallType == 0 ? "FullSize" : "MiniSize", "0");
    if (size == "0") {
        Message("初期化ファイルのインストール容量指定がありません。", MB_ICONEXCLAMATION);
        m_nRequiredBytes = 0;
    } else {
        m_nRequiredBytes = ParseIniNumber(size);
    }
    char text[32];
    // The size is shown in millions of bytes, rounded down: 1234567890 shows as 1234. The space
    // check uses the exact byte count.
    std::snprintf(text, sizeof(text), "%llu", m_nRequiredBytes / 1000000ull);
    if (HasWindow())
        SetDlgItemTextA(m_hDlg, IDC_REQUIRED, text);
}

int CInstallDialog::BrowseForFolder(std::string* out)
{
    return GetSetupSeams().browseForFolder(m_hDlg, out);
}

// With the limit of 239, a path of 230 characters takes a name of 8 (230 + 8 + 1 = 239) but not
// one of 9.
void CInstallDialog::AppendDefaultFolder(CPath* path)
{
    CLaunchDialog* launch = GetLaunchDialog();
    std::string name = launch ? launch->m_strDefaultFolder : std::string();
    // The folder and its backslash must fit: a longer path keeps the folder as it is.
    if (path->Str().size() + name.size() + 1 > kMaxAppendedPath)
        return;
    path->AppendDir(name.c_str());
}

// Position just behind the last backslash of text before end, stopping at a colon.
static size_t LastFolderStart(const std::string& text)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The second byte of a Shift-JIS character can have the value of a backslash, so both
        // bytes are skipped together and never taken for a separator.
        if (IsSjisLeadByte(c) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (c == '\\' || c == ':')
            start = i + 1;
    }
    return start;
}

// Undoes AppendDefaultFolder: with the name "Foo", "C:\Games\Foo\" loses its backslash, the last
// folder starts at 9, and "C:\Games\" remains.
void CInstallDialog::RemoveDefaultFolder(CPath* path)
{
    CLaunchDialog* launch = GetLaunchDialog();
    std::string name = launch ? launch->m_strDefaultFolder : std::string();
    std::string text = path->Str();
    DropBackslash(&text);
    size_t start = LastFolderStart(text);
    // The comparison ignores case and covers only the length of the name, so a last folder that
    // begins with it is removed too. The check for a backslash in front keeps a path with no
    // folder behind its drive as it is.
    if (start > 0 && text[start - 1] == '\\' && !name.empty() &&
        TextStartsWithNoCase(text.c_str() + start, name.c_str()))
        text.erase(start);
    AddBackslash(&text);
    path->Assign(text);
}

// Null tells CheckDrive to go on, and a text is shown before the drive is refused. Types without a
// case of their own, such as DRIVE_UNKNOWN, get the default text.
const char* CInstallDialog::DriveTypeMessage(UINT type)
{
    switch (type) {
    case DRIVE_FIXED:
        return nullptr;
    case DRIVE_NO_ROOT_DIR:
        return "インストール先ドライブのルートディレクトリが存在しません。";
    case DRIVE_REMOVABLE:
        return "インストール先ドライブはリムーバブルドライブです。";
    case DRIVE_REMOTE:
        return "インストール先ドライブはリモートドライブです。";
    case DRIVE_CDROM:
        return "インストール先ドライブはＲＯＭドライブです。";
    case DRIVE_RAMDISK:
        return "インストール先ドライブはＲＡＭドライブです。";
    default:
        return "インストール先ドライブの種類を判別できませんでした。";
    }
}

// A blank at the very end passes here. CheckDrive has already added a backslash to the path, so
// there a trailing blank is found as well: "\My Game \" gives 0.
int CInstallDialog::CheckPathBlanks(const std::string& path)
{
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsSjisLeadByte(c) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (c == ' ' && i + 1 < path.size() && path[i + 1] == '\\')
            return 0;
    }
    return 1;
}

// Expects the folder part without the drive, since a colon is among the refused characters. A
// period is refused too, so "\Game1.0\" gives 0.
int CInstallDialog::CheckPathChars(const std::string& directory)
{
    static const char kBad[] = ".:;<>?|*/\"";
    if (!CheckPathBlanks(directory))
        return 0;
    bool lastBackslash = false;
    for (size_t i = 0; i < directory.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(directory[i]);
        if (IsSjisLeadByte(c) && i + 1 < directory.size()) {
            ++i;
            // A two-byte character whose second byte equals a backslash is part of a name, so a
            // real backslash after it does not count as a second one.
            lastBackslash = false;
            continue;
        }
        for (const char* b = kBad; *b; ++b)
            if (c == static_cast<unsigned char>(*b))
                return 0;
        if (c == '\\') {
            if (lastBackslash)
                return 0;
            lastBackslash = true;
        } else {
            lastBackslash = false;
        }
    }
    return 1;
}

bool CInstallDialog::IsAbsoluteDestination(const std::string& path)
{
    // The length is tested first, so the three characters read below exist.
    if (path.size() < 3)
        return false;
    char letter = path[0];
    bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    return isLetter && path[1] == ':' && path[2] == '\\';
}

// Reads the typed text, normalizes it and stores it in m_Destination, which the later checks use.
// Empty text fails without a message.
int CInstallDialog::CheckDrive()
{
    char text[CPath::kMaxPath + 1] = {};
    GetDlgItemTextA(m_hDlg, IDC_DEST_EDIT, text, sizeof(text));
    std::string dest = text;
    if (dest.empty())
        return 0;
    // A single letter is taken as a drive: "D" becomes "D:" and then "D:\".
    if (dest.size() == 1)
        dest += ':';
    AddBackslash(&dest);
    // Only a drive, a backslash and the folders: "C:Game" or "Game" would name a folder below
    // whatever folder this program runs in.
    if (!IsAbsoluteDestination(dest) || !m_Destination.Assign(dest)) {
        Message(FormatText("インストール先パス名 %s が無効です。不正な文字列が使用されています。",
                           dest)
                    .c_str(),
                MB_ICONINFORMATION);
        return 0;
    }
    // GetDriveTypeA expects the root with its backslash, such as "D:\".
    std::string root = m_Destination.GetDrive() + "\\";
    const char* problem = DriveTypeMessage(GetDriveTypeA(root.c_str()));
    if (problem) {
        Message(problem, MB_ICONINFORMATION);
        return 0;
    }
    if (!CheckPathChars(m_Destination.GetDirPart())) {
        Message(FormatText("インストール先パス名 %s が無効です。不正な文字列が使用されています。",
                       m_Destination.Str())
                    .c_str(),
                MB_ICONINFORMATION);
        return 0;
    }
    return 1;
}

// Must run after CheckDrive has stored the typed path. An exact fit passes.
int CInstallDialog::CheckFreeSpace()
{
    // The drive that was typed, not the one the dialog opened with.
    char drive = m_Destination.IsEmpty() ? 'C' : m_Destination.Str()[0];
    m_nFreeBytes = CIniFile::GetDiskFreeBytes(drive);
    if (m_nFreeBytes >= m_nRequiredBytes)
        return 1;
    Message("ディスクの空き容量が足りません\n\rインストールを中止します", MB_ICONEXCLAMATION);
    return 0;
}

int CInstallDialog::CheckFolder()
{
    std::string folder = m_Destination.Str();
    DropBackslash(&folder);
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && m_Destination.GetDirPart() != "\\" &&
        IsLink(folder)) {
        // Its files would land wherever it leads.
        Message(FormatText("インストール先フォルダ「%s」は別の場所へのリンクです。", folder).c_str(),
                MB_ICONINFORMATION);
        return 0;
    }
    // A plain file of that name does not count as the folder: the question follows, and creating
    // the folder then fails with its message.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 1;
    // The root of a drive has no folder to create, so it passes without the question.
    if (m_Destination.GetDirPart() == "\\")
        return 1;
    if (Message(FormatText("指定のインストール先フォルダ「%s」が存在しません、新規に作成しますか？",
                       m_Destination.Str())
                    .c_str(),
                MB_ICONQUESTION | MB_YESNO) != IDYES)
        return 0;
    return CreateFolders(m_Destination.GetDirPart());
}

// For drive "D:" and directory "\A\B\" this makes "D:\A" and then "D:\A\B". Parents come first
// because CreateDirectoryA makes only the last folder of a path. Folders made before a failure
// stay.
bool CInstallDialog::CreateFolderChain(const std::string& drive, const std::string& directory,
                                       std::string* failed)
{
    // Starts behind the leading backslash, which would otherwise yield the bare drive as a folder
    // to create.
    for (size_t i = 1; i < directory.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(directory[i]);
        if (IsSjisLeadByte(c) && i + 1 < directory.size()) {
            ++i;
            continue;
        }
        if (c != '\\')
            continue;
        std::string path = drive + directory.substr(0, i);
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (!CreateDirectoryA(path.c_str(), NULL)) {
            if (failed)
                *failed = path;
            return false;
        }
    }
    return true;
}

// The drive comes from m_Destination, so the directory passed in must belong to that path.
int CInstallDialog::CreateFolders(const std::string& directory)
{
    std::string failed;
    if (CreateFolderChain(m_Destination.GetDrive(), directory, &failed))
        return 1;
    Message(FormatText("指定のインストール先フォルダ「%s」が作成できません。", failed).c_str(),
            MB_OK);
    return 0;
}

void CInstallDialog::OnCommand(WORD id)
{
    switch (id) {
    case IDC_BROWSE: {
        std::string chosen;
        if (!BrowseForFolder(&chosen))
            break;
        CLaunchDialog* launch = GetLaunchDialog();
        AddBackslash(&chosen);
        // The default folder is added only while the checkbox is on, so the browsed path agrees
        // with what the checkbox shows.
        if (m_bCreateFolder && launch)
            chosen += launch->m_strDefaultFolder;
        AddBackslash(&chosen);
        // A refused path leaves the previous destination, its text and its sizes unchanged.
        if (!m_Destination.Assign(chosen))
            break;
        ShowDestination();
        UpdateSizeInfo(chosen[0]);
        break;
    }
    case IDC_TYPE_FULL:
    case IDC_TYPE_MINI:
        CheckRadioButton(m_hDlg, IDC_TYPE_FULL, IDC_TYPE_MINI, id);
        m_nInstallType = (id == IDC_TYPE_FULL) ? 0 : 1;
        // The other type has another required size, so the figures are read again for the current
        // drive.
        UpdateSizeInfo(m_Destination.IsEmpty() ? 'C' : m_Destination.Str()[0]);
        break;
    case IDC_CREATE_FOLDER:
        // The button has already switched when its click arrives, so its state here is the new
        // one: checked adds the folder, unchecked removes it.
        if (IsDlgButtonChecked(m_hDlg, IDC_CREATE_FOLDER) == BST_CHECKED) {
            AppendDefaultFolder(&m_Destination);
            m_bCreateFolder = 1;
        } else {
            RemoveDefaultFolder(&m_Destination);
            m_bCreateFolder = 0;
        }
        ShowDestination();
        break;
    default:
        break;
    }
}

INT_PTR CInstallDialog::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Other notifications, such as those of the edit field, carry a different high word and are
    // kept from OnCommand. OK and Cancel are left to the base class.
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != IDOK &&
        LOWORD(wParam) != IDCANCEL)
        OnCommand(LOWORD(wParam));
    return CDialog::OnMessage(hwnd, msg, wParam, lParam);
}

void CInstallDialog::OnOK()
{
    if (Message("インストールしてよろしいですか？", MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
        return;
    // The order matters: CheckDrive fills m_Destination for the other two, and CheckFolder comes
    // last because it may create folders. The first failure ends the chain and leaves the dialog
    // open for another try.
    if (!CheckDrive() || !CheckFreeSpace() || !CheckFolder())
        return;
    CLaunchDialog* launch = GetLaunchDialog();
    if (launch && launch->m_bVisible)
        launch->Show(false);
    // This dialog is hidden before the copy dialog appears and is closed with result 1 afterwards.
    Show(false);
    if (GetCopyDialog())
        GetCopyDialog()->CreateModeless();
    Close(1);
}

void CInstallDialog::OnCancel()
{
    Message("インストールは中止されました", MB_ICONINFORMATION);
    Close(0);
}
