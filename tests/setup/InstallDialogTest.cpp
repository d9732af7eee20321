/*
 * Exercises the install dialog from its string checks up to a live window. The first tests call
 * static helpers for path characters, drive types and folder creation, which need no window. The
 * larger ones fill the launcher through LaunchFrom, open the dialog modeless, type into its
 * controls and send it button commands, then compare m_Destination, the control texts and the
 * disk. CMessageBoxRecorder catches the message boxes and supplies the answers, and Choose plays
 * the folder browser with the path held in s_chosen.
 */
#include <gtest/gtest.h>

#include <string>

#include "setup/resources/resource.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"
#include "tests/setup/SetupFixture.h"

namespace {

// A scan byte by byte would take these trail bytes for a separator or a forbidden character, so
// the path tests use them as folder names.
const std::string kHyo = "\x95\x5C"; // 表: its trail byte is a backslash
const std::string kPo = "\x83\x7C";  // ポ: its trail byte is a bar

// The launcher as started from dir, whose setup.ini holds ini; its default folder "Sample".
void LaunchFrom(SetupDialogs* d, const CTempDir& dir, const std::string& ini)
{
    d->launch.m_GamePath.Assign(dir.Path() + "\\");
    d->launch.m_strDefaultFolder = "Sample";
    std::string path = dir.File("setup.ini");
    // A failed assertion here returns from this helper alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    ASSERT_TRUE(WriteFileBytes(path, ini));
    d->launch.m_Ini.SetFile(path.c_str());
}

TEST(InstallDialog, PathCharacters)
{
    // The paths come without their drive, so a colon anywhere is an error. A dot is refused even
    // inside a name. The empty path passes here; it is CheckDrive that turns an empty destination
    // down.
    struct Case {
        std::string dir;
        int ok;
    } cases[] = {
        {"\\Tarvo\\Game\\", 1},
        {"\\My Games\\Game\\", 1},         // a blank inside a name passes
        {"\\My Games \\Game\\", 0},        // a blank before a backslash does not
        {"\\Tarvo\\Game.1\\", 0},          // a dot
        {"\\a:b\\", 0},   {"\\a;b\\", 0},   {"\\a<b\\", 0},  {"\\a>b\\", 0}, {"\\a?b\\", 0},
        {"\\a|b\\", 0},   {"\\a*b\\", 0},   {"\\a/b\\", 0},  {"\\a\"b\\", 0},
        {"\\Tarvo\\\\Game\\", 0},           // two backslashes
        {"\\" + kHyo + "\\", 1},            // 表\ : the trail byte and the separator
        {"\\" + kHyo + "\\" + kHyo + "\\", 1},
        {"\\" + kPo + "\\", 1},             // ポ is no bar
        {"\\" + kHyo + " \\", 0},
        {"\\", 1},
        {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ok, CInstallDialog::CheckPathChars(c.dir)) << c.dir;
    // This check takes the whole path, drive included.
    EXPECT_EQ(1, CInstallDialog::CheckPathBlanks("C:\\a b\\"));
    EXPECT_EQ(0, CInstallDialog::CheckPathBlanks("C:\\a \\"));
}

// A null message means that the drive type is accepted; in this table that holds for DRIVE_FIXED
// alone.
TEST(InstallDialog, DriveTypes)
{
    struct Case {
        UINT type;
        const char* message;
    } cases[] = {
        {DRIVE_UNKNOWN, "インストール先ドライブの種類を判別できませんでした。"},
        {DRIVE_NO_ROOT_DIR, "インストール先ドライブのルートディレクトリが存在しません。"},
        {DRIVE_REMOVABLE, "インストール先ドライブはリムーバブルドライブです。"},
        {DRIVE_FIXED, nullptr},
        {DRIVE_REMOTE, "インストール先ドライブはリモートドライブです。"},
        {DRIVE_CDROM, "インストール先ドライブはＲＯＭドライブです。"},
        {DRIVE_RAMDISK, "インストール先ドライブはＲＡＭドライブです。"},
    };
    for (const Case& c : cases) {
        const char* got = CInstallDialog::DriveTypeMessage(c.type);
        if (!c.message)
            EXPECT_EQ(nullptr, got);
        else
            EXPECT_STREQ(c.message, got);
    }
}

TEST(InstallDialog, FolderBoxOffAndOnRestoresTheDestination)
{
    SetupDialogs d;
    d.launch.m_strDefaultFolder = "Sample";
    struct Case {
        std::string dest;
        std::string without;
    } cases[] = {
        {"C:\\Tarvo\\Sample\\", "C:\\Tarvo\\"},
        {"C:\\Tarvo\\sample\\", "C:\\Tarvo\\"},          // without regard to case
        {"C:\\Tarvo\\Other\\", "C:\\Tarvo\\Other\\"},    // not the default folder: kept
        {"C:\\" + kHyo + "\\Sample\\", "C:\\" + kHyo + "\\"},
        {"C:\\Sample\\", "C:\\"},
    };
    for (const Case& c : cases) {
        CPath path(c.dest.c_str());
        d.install.RemoveDefaultFolder(&path);
        EXPECT_EQ(c.without, path.Str()) << c.dest;
        if (c.without != c.dest) {
            d.install.AppendDefaultFolder(&path);
            EXPECT_EQ(std::string(c.without) + "Sample\\", path.Str()) << c.dest;
        }
    }
    // Near the limit the folder is not appended, so the path never passes 239 characters.
    for (size_t len = 225; len <= 240; ++len) {
        std::string base = "C:\\" + std::string(len - 4, 'a') + "\\";
        CPath path(base.c_str());
        d.install.AppendDefaultFolder(&path);
        bool appended = path.Str() != base;
        EXPECT_EQ(len + 7 <= CInstallDialog::kMaxAppendedPath, appended) << len;
        if (appended) {
            EXPECT_LE(path.Str().size(), CInstallDialog::kMaxAppendedPath) << len;
        }
    }
}

TEST(InstallDialog, CreateFoldersMakesTheChainAndNamesAFailure)
{
    CTempDir dir;
    // The chain is passed as drive and rest, so the temporary path is split after its letter and
    // colon. Its leading folders already exist, which must not count as a failure.
    std::string drive = dir.Path().substr(0, 2);
    std::string rest = dir.Path().substr(2) + "\\a\\" + kHyo + "\\c\\";
    std::string failed;
    ASSERT_TRUE(CInstallDialog::CreateFolderChain(drive, rest, &failed));
    DWORD attributes = GetFileAttributesA((dir.Path() + "\\a\\" + kHyo + "\\c").c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // A file in the way.
    ASSERT_TRUE(WriteFileBytes(dir.File("file"), "x"));
    EXPECT_FALSE(CInstallDialog::CreateFolderChain(drive, dir.Path().substr(2) + "\\file\\d\\",
                                                   &failed));
    // The name reported is the part that could not serve as a folder, without a trailing
    // backslash, and not the full path asked for.
    EXPECT_EQ(dir.File("file"), failed);
}

std::string s_chosen;
// An empty s_chosen acts as a cancel: 0 is returned and the path stays untouched.
int Choose(HWND, std::string* path)
{
    if (s_chosen.empty())
        return 0;
    *path = s_chosen;
    return 1;
}

TEST(InstallDialog, ChecksOfTheTypedDestination)
{
    SetupDialogs d;
    CTempDir dir;
    ASSERT_NO_FATAL_FAILURE(LaunchFrom(&d, dir, "[Init]\r\nFullSize=2500000\r\nMiniSize=1000\r\n"));
    CMessageBoxRecorder boxes;
    // The steps below share this window and m_Destination, so their order counts: later ones start
    // from what earlier ones left.
    ASSERT_TRUE(d.install.CreateModeless());
    HWND hwnd = d.install.GetHwnd();
    char text[300];
    GetDlgItemTextA(hwnd, IDC_DEST_EDIT, text, sizeof(text));
    EXPECT_EQ(dir.Path() + "\\Sample\\", text);
    GetDlgItemTextA(hwnd, IDC_REQUIRED, text, sizeof(text));
    EXPECT_STREQ("2", text); // 2500000 bytes, in millions, rounded down
    GetDlgItemTextA(hwnd, IDC_CREATE_FOLDER, text, sizeof(text));
    EXPECT_STREQ("フォルダ （Sample） の作成(&D)", text);
    EXPECT_EQ(2500000ull, d.install.m_nRequiredBytes);

    // The accepted path must come last, since the folder checks after the loop use the destination
    // it leaves. Messages are matched by their beginning, so an entry may hold just the first
    // words.
    struct Case {
        std::string typed;
        int ok;
        const char* message;
    } cases[] = {
        {"", 0, nullptr},
        {dir.Path() + "\\x.y\\", 0, "インストール先パス名 "},
        {"Q", 0, "インストール先ドライブのルートディレクトリが存在しません。"},
        // Relative to a drive's current folder, to this program's folder, or on a network.
        {"C:RelGame", 0, "インストール先パス名 C:RelGame\\ が無効です。"},
        {"RelGame", 0, "インストール先パス名 RelGame\\ が無効です。"},
        {"\\RelGame", 0, "インストール先パス名 \\RelGame\\ が無効です。"},
        {"\\\\server\\share\\Game", 0, "インストール先パス名 \\\\server\\share\\Game\\ が無効です。"},
        {dir.Path() + "\\ok", 1, nullptr},
    };
    for (const Case& c : cases) {
        boxes.Reset();
        SetDlgItemTextA(hwnd, IDC_DEST_EDIT, c.typed.c_str());
        EXPECT_EQ(c.ok, d.install.CheckDrive()) << c.typed;
        if (c.message) {
            ASSERT_EQ(1u, boxes.Boxes().size()) << c.typed;
            EXPECT_EQ(0u, boxes.Boxes()[0].text.find(c.message)) << boxes.Boxes()[0].text;
        } else {
            EXPECT_TRUE(boxes.Boxes().empty()) << c.typed;
        }
    }
    // "ok" got its backslash; the folder is missing: asked, and made on Yes.
    EXPECT_EQ(dir.Path() + "\\ok\\", d.install.m_Destination.Str());
    EXPECT_EQ(1, d.install.CheckFreeSpace());
    boxes.Reset();
    // No leaves the disk untouched and fails the check; Yes makes the folder. Both questions are
    // counted together below, as there is no reset between them.
    boxes.Answer(IDNO);
    EXPECT_EQ(0, d.install.CheckFolder());
    EXPECT_FALSE(FileExists(dir.File("ok")));
    boxes.Answer(IDYES);
    EXPECT_EQ(1, d.install.CheckFolder());
    EXPECT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION | MB_YESNO), boxes.Boxes()[1].flags);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.File("ok").c_str()));
    // An existing folder passes without a question.
    boxes.Reset();
    EXPECT_EQ(1, d.install.CheckFolder());
    EXPECT_TRUE(boxes.Boxes().empty());

    // The install type switches the size shown; the folder browser's choice gets the folder.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDC_TYPE_MINI, BN_CLICKED), 0);
    EXPECT_EQ(1, d.install.m_nInstallType);
    EXPECT_EQ(1000ull, d.install.m_nRequiredBytes);
    GetDlgItemTextA(hwnd, IDC_REQUIRED, text, sizeof(text));
    EXPECT_STREQ("0", text);
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDC_TYPE_FULL, BN_CLICKED), 0);
    EXPECT_EQ(0, d.install.m_nInstallType);
    EXPECT_EQ(2500000ull, d.install.m_nRequiredBytes);
    s_chosen = dir.Path() + "\\Chosen";
    // The real browser would wait for a user, so the call is redirected to Choose before the
    // button command is sent.
    GetSetupSeams().browseForFolder = Choose;
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDC_BROWSE, BN_CLICKED), 0);
    GetDlgItemTextA(hwnd, IDC_DEST_EDIT, text, sizeof(text));
    EXPECT_EQ(dir.Path() + "\\Chosen\\Sample\\", text);
    EXPECT_EQ(dir.Path() + "\\Chosen\\Sample\\", d.install.m_Destination.Str());
    // The folder box off, then browsing: the chosen folder alone.
    CheckDlgButton(hwnd, IDC_CREATE_FOLDER, BST_UNCHECKED);
    // A sent notification does not change the check mark, so the box is cleared first; the command
    // then takes Sample off the destination.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDC_CREATE_FOLDER, BN_CLICKED), 0);
    EXPECT_EQ(dir.Path() + "\\Chosen\\", d.install.m_Destination.Str());
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDC_BROWSE, BN_CLICKED), 0);
    EXPECT_EQ(dir.Path() + "\\Chosen\\", d.install.m_Destination.Str());
    // Nothing chosen: the destination stays.
    s_chosen.clear();
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDC_BROWSE, BN_CLICKED), 0);
    EXPECT_EQ(dir.Path() + "\\Chosen\\", d.install.m_Destination.Str());

    // More than the drive holds.
    d.install.m_nRequiredBytes = ~0ull;
    // The largest 64-bit number is more than a drive can have free. The last reset came before the
    // existing folder was checked, so the one box below also shows that browsing raised none.
    EXPECT_EQ(0, d.install.CheckFreeSpace());
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("ディスクの空き容量が足りません\n\rインストールを中止します", boxes.Boxes()[0].text);
    d.install.Close(0);
}

} // namespace

namespace {

TEST(InstallDialog, OnlyAnAbsoluteDestination)
{
    struct Case {
        const char* path;
        bool absolute;
    } cases[] = {
        {"C:\\", true},          {"C:\\Game\\", true}, {"z:\\a\\b\\", true},
        {"C:RelGame\\", false},  {"C:", false},        {"RelGame\\", false},
        {"\\RelGame\\", false}, {"\\\\srv\\x\\", false}, {"1:\\x\\", false},
        {":\\x\\", false},      {"", false},          {"C:/Game/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.absolute, CInstallDialog::IsAbsoluteDestination(c.path)) << c.path;
}

// A typed drive-relative destination is refused with its message before anything is made.
TEST(InstallDialog, ADriveRelativeDestinationMakesNothing)
{
    SetupDialogs d;
    CTempDir dir;
    ASSERT_NO_FATAL_FAILURE(LaunchFrom(&d, dir, "[Init]\r\nFullSize=1000\r\n"));
    CMessageBoxRecorder boxes;
    ASSERT_TRUE(d.install.CreateModeless());
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    // A path such as C:RelGame is resolved against the drive's current folder, so the temporary
    // folder is made current to keep the outcome within reach of the checks below.
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    SetDlgItemTextA(d.install.GetHwnd(), IDC_DEST_EDIT, "C:RelGame");
    boxes.Reset();
    // Answers are given in the order the boxes would come. IDYES would agree to making the folder
    // if that question were asked.
    boxes.Answer(IDOK);  // install?
    boxes.Answer(IDYES); // make the folder?
    d.install.OnOK();
    // Restored before the assertions, as a failing one may leave the test early and a current
    // folder cannot be deleted.
    SetCurrentDirectoryA(current);
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("インストールしてよろしいですか？", boxes.Boxes()[0].text);
    EXPECT_EQ("インストール先パス名 C:RelGame\\ が無効です。不正な文字列が使用されています。",
              boxes.Boxes()[1].text);
    EXPECT_TRUE(d.install.HasWindow()) << "the dialog stays open for a correction";
    // The copy dialog staying closed shows that OnOK stopped at the failed check.
    EXPECT_FALSE(d.copy.HasWindow());
    EXPECT_FALSE(FileExists(dir.File("RelGame")));
    d.install.Close(0);
}

// A destination folder that is a link is refused: its files would land where it leads.
TEST(InstallDialog, ADestinationThatIsALinkIsRefused)
{
    SetupDialogs d;
    CTempDir dir;
    CTempDir user;
    ASSERT_TRUE(PlantLink(dir.File("Game"), user.Path()));
    // CheckFolder works from m_Destination, set here directly, so no window is needed. The link
    // leads to an existing folder, which shows that existence alone is not enough to pass.
    d.install.m_Destination.Assign(dir.File("Game") + "\\");
    CMessageBoxRecorder boxes;
    EXPECT_EQ(0, d.install.CheckFolder());
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("インストール先フォルダ「" + dir.File("Game") + "」は別の場所へのリンクです。",
              boxes.Boxes()[0].text);
    // A real folder passes.
    boxes.Reset();
    ASSERT_TRUE(CreateDirectoryA(dir.File("Real").c_str(), NULL));
    d.install.m_Destination.Assign(dir.File("Real") + "\\");
    EXPECT_EQ(1, d.install.CheckFolder());
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace
