/*
 * Drives the launch dialog from setup.ini and the registered folder through the disc check and the
 * DirectX setup to the program or restart that is left for the exit. No user is needed: a recorder
 * answers the message boxes, replaceable functions stand before the shell and the restart, and
 * temporary folders play the discs. Further tests cover the enable flag of the install dialog and
 * the setup program's arguments, window messages and copying of itself. Two tests write setup.ini
 * beside the test program and share one registry subkey, so they must not run at the same time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "setup/common/InstallKey.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"
#include "tests/setup/SetupFixture.h"

// Gives a path below the build directory with backslashes throughout. It serves for files as well
// as folders: "standins/dsetup/dsetup.dll" ends in "standins\dsetup\dsetup.dll".
std::string BuildFolder(const std::string& relative)
{
    std::string path = HostPath(VELMORA_BUILD_DIR "/" + relative);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

namespace {

// The rows pin down that the section line may be missing, that the case of the key does not
// matter, that a value without digits counts as not found, and that 99999999999, too large for an
// int, comes out as 999999. The row with a NUL inside gives its length, 5 + 1 + 6 = 12, because a
// std::string made from the bare literal would end at the NUL.
TEST(LaunchDialog, DiskIdTable)
{
    struct Case {
        std::string text;
        int found;
        int number;
    } cases[] = {
        {"[ID]\r\nNum=2\r\n", 1, 2},
        {"[ID]\nNum=3", 1, 3},
        {"[id]\nnum=12\n", 1, 12},
        {"[ID]\r\nNum=\r\n", 0, 0},
        {"[ID]\r\nNum=x\r\n", 0, 0},
        {"[ID]\r\nName=2\r\n", 0, 0},
        {"", 0, 0},
        {"[ID]\r\nNu", 0, 0},
        {std::string("[ID]\n\0Num=2\n", 12), 0, 0},
        {"Num=4\n", 1, 4},
        {"Num = 5\n", 0, 0}, // the key's text is "Num " with its blank
        {"[ID]\nNum=99999999999\n", 1, 999999},
    };
    for (const Case& c : cases) {
        int number = 0;
        EXPECT_EQ(c.found, CLaunchDialog::ParseDiskId(c.text.data(), c.text.size(), &number))
            << c.text;
        // The number is compared just for rows that are found; for the others nothing is promised
        // about it.
        if (c.found) {
            EXPECT_EQ(c.number, number) << c.text;
        }
    }
}

TEST(LaunchDialog, DiscCheckAsksUntilTheDiscIsThereOrCancelled)
{
    SetupDialogs d;
    CTempDir disc;
    // The path names setup.ini, but what counts is its folder: disk_id.ini is looked for beside
    // it.
    d.launch.m_SourcePath.Assign(disc.File("setup.ini"));

    // One disc: nothing is read or asked.
    d.launch.m_bOneDisc = 1;
    {
        CMessageBoxRecorder boxes;
        EXPECT_EQ(1, d.launch.CheckDiskId(2, nullptr));
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    d.launch.m_bOneDisc = 0;
    {
        // No disk_id.ini: asked, cancelled.
        CMessageBoxRecorder boxes;
        boxes.Answer(IDCANCEL);
        EXPECT_EQ(0, d.launch.CheckDiskId(2, nullptr));
        ASSERT_EQ(1u, boxes.Boxes().size());
        // The disc number is padded to two digits, so 2 is shown as 02.
        EXPECT_EQ("Disc02 をセットして下さい。", boxes.Boxes()[0].text);
        EXPECT_EQ("インストール", boxes.Boxes()[0].caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION | MB_OKCANCEL), boxes.Boxes()[0].flags);
    }
    ASSERT_TRUE(WriteFileBytes(disc.File("disk_id.ini"), "[ID]\r\nNum=1\r\n"));
    {
        // The wrong disc: asked again after OK, then cancelled.
        CMessageBoxRecorder boxes;
        // The disc in the drive never changes here, so OK leads back to the same question and the
        // queued cancel is what ends the asking.
        boxes.Answer(IDOK);
        boxes.Answer(IDCANCEL);
        EXPECT_EQ(0, d.launch.CheckDiskId(2, nullptr));
        EXPECT_EQ(2u, boxes.Boxes().size());
        // The right one passes, and a number out takes whatever disc is there.
        boxes.Reset();
        EXPECT_EQ(1, d.launch.CheckDiskId(1, nullptr));
        int number = 0;
        EXPECT_EQ(1, d.launch.CheckDiskId(7, &number));
        EXPECT_EQ(1, number);
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    // A file whose text cannot be held never passes, even with the right number in it.
    ASSERT_TRUE(WriteFileBytes(disc.File("disk_id.ini"),
                               "[ID]\r\nNum=1\r\n" + std::string(3 << 20, ' ')));
    {
        CMessageBoxRecorder boxes;
        EXPECT_EQ(0, d.launch.CheckDiskId(1, nullptr));
        // One box, and not the question for the disc: this failure ends the check at once instead
        // of asking again.
        ASSERT_EQ(1u, boxes.Boxes().size());
        EXPECT_EQ("メモリ確保に失敗しました。\nCheckDiskId()", boxes.Boxes()[0].text);
    }
}

// One run of the DirectX setup. The lines of results are what the library answers, the first to
// the test call and the second to the install call; log lists the calls that must have been made,
// with A or W for the entry used.
struct DxCase {
    const char* what;
    const char* variant;
    const char* results;
    int expected;
    const char* log;
};

// The test call comes first, and in these rows the install call follows just when it answers 0.
// Otherwise its answer is handed back as it is: with "7\n0\n" the result is 7, the second line is
// never used and the log holds a single call. With "0\n-9\n" both calls are made and -9 is
// returned.
TEST(LaunchDialog, DirectXSetupResults)
{
    const DxCase cases[] = {
        {"cancelled in the test call", "dsetup", "-14\n0\n", -14, "A 30018\n"},
        {"installed", "dsetup", "0\n0\n", 0, "A 30018\nA 10018\n"},
        {"restart asked by the test call", "dsetup", "1\n0\n", 1, "A 30018\n"},
        {"install call fails", "dsetup", "0\n-9\n", -9, "A 30018\nA 10018\n"},
        {"other test result", "dsetup", "7\n0\n", 7, "A 30018\n"},
        {"wide entry only", "dsetupw", "0\n1\n", 1, "W 30018\nW 10018\n"},
    };
    for (const DxCase& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir disc;
        std::string root = disc.File("DirectX9");
        ASSERT_TRUE(CreateDirectoryA(root.c_str(), NULL));
        ASSERT_TRUE(CopyFileA(BuildFolder(std::string("standins/") + c.variant + "/dsetup.dll")
                                  .c_str(),
                              (root + "\\dsetup.dll").c_str(), FALSE));
        ASSERT_TRUE(WriteFileBytes(root + "\\dsetup.result", c.results));
        bool loaded = false;
        EXPECT_EQ(c.expected, CLaunchDialog::CallDirectXSetup(NULL, root, &loaded));
        EXPECT_TRUE(loaded);
        std::string log;
        ASSERT_TRUE(ReadFileBytes(root + "\\dsetup.log", &log));
        // Each line names the entry, the flags and the root folder it was given.
        std::string expected;
        // The root folder is known only at run time, so the table leaves it out and it is added
        // here to each line: "A 30018" becomes "A 30018 " and the path. Each line in the table
        // must end in a newline, or strchr returns NULL and the loop has no end to go to.
        for (const char* p = c.log; *p;) {
            const char* end = strchr(p, '\n');
            expected += std::string(p, end) + " " + root + "\n";
            p = end + 1;
        }
        EXPECT_EQ(expected, log);
    }
    // Starts as true, the opposite of what is expected, so that the call has to clear it itself.
    // In the rows above it starts as false for the same reason.
    bool loaded = true;
    CTempDir empty;
    EXPECT_EQ(DX_RESULT_NO_ENTRY, CLaunchDialog::CallDirectXSetup(NULL, empty.Path(), &loaded));
    EXPECT_FALSE(loaded);
}

BOOL s_rebootFlags = 0;
// Takes the place of the function that ends Windows and keeps flags + 1 instead of the flags. A
// call with flags 0 would otherwise look like no call at all; EWX_REBOOT, which is 2, is kept as
// 3.
BOOL RecordExit(UINT flags, DWORD)
{
    s_rebootFlags = static_cast<BOOL>(flags) + 1;
    return TRUE;
}

// Follows one result from the library to the box shown, then to m_bReboot and at last to the
// restart at the exit. A cancelled setup (-14) shows nothing. For 1 the box asks, and just OK sets
// m_bReboot; the rows for 1 have one line because the install call is not reached.
TEST(LaunchDialog, DirectXMessagesAndTheRestart)
{
    struct Case {
        const char* results;
        int answer;
        std::vector<std::string> texts;
        int reboot;
    } cases[] = {
        {"-14\n", IDOK, {}, 0},
        {"0\n0\n", IDOK, {"DirectXが正常にインストールされました。"}, 0},
        {"1\n", IDOK, {"DirectXが正常にインストールされました。\n再起動しますか？"}, 1},
        {"1\n", IDCANCEL, {"DirectXが正常にインストールされました。\n再起動しますか？"}, 0},
        {"3\n", IDOK, {"DirectXのインストールに失敗しました。"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.results);
        SetupDialogs d;
        CTempDir disc;
        std::string root = disc.File("DirectX9");
        ASSERT_TRUE(CreateDirectoryA(root.c_str(), NULL));
        ASSERT_TRUE(CopyFileA(BuildFolder("standins/dsetup/dsetup.dll").c_str(),
                              (root + "\\dsetup.dll").c_str(), FALSE));
        ASSERT_TRUE(WriteFileBytes(root + "\\dsetup.result", c.results));
        d.launch.m_SourcePath.Assign(disc.File("setup.ini"));
        CMessageBoxRecorder boxes;
        // Queued for each row, also for the one that shows no box; there it stays unused and goes
        // with the recorder.
        boxes.Answer(c.answer);
        d.launch.SetupDirectX();
        ASSERT_EQ(c.texts.size(), boxes.Boxes().size());
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(c.texts[i], boxes.Boxes()[i].text);
        EXPECT_EQ(c.reboot, d.launch.m_bReboot);
        // The record is static and would still hold the last row's value. The replacement has to
        // be in place before RunAtExit, so that a restart is noted and not carried out.
        s_rebootFlags = 0;
        GetSetupSeams().exitWindows = RecordExit;
        d.launch.RunAtExit();
        EXPECT_EQ(c.reboot ? EWX_REBOOT + 1 : 0, s_rebootFlags);
    }
    // No library on the disc: two messages.
    SetupDialogs d;
    CTempDir disc;
    d.launch.m_SourcePath.Assign(disc.File("setup.ini"));
    CMessageBoxRecorder boxes;
    d.launch.SetupDirectX();
    // The first box names the library that did not load; the second is the same general text that
    // a failing result such as 3 brings.
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("dsetup.dllのロードに失敗しました。", boxes.Boxes()[0].text);
    EXPECT_EQ("DirectXのインストールに失敗しました。", boxes.Boxes()[1].text);
}

const char kSubKey[] = "VelmoraLaunchTest";

// Leads one dialog through five states in order: no key, a registered folder without the game, the
// same folder with it, a game name that leaves the folder, and a setup.ini without the needed
// entries. Each step builds on the key and files of the one before, so they cannot be reordered
// freely.
TEST(LaunchDialog, InstallInfoFromSetupIniAndTheKey)
{
    SetupDialogs d;
    CTempDir dir;
    // ReadInstallInfo reads the setup.ini beside this program: the test's own folder.
    char module[MAX_PATH];
    GetModuleFileNameA(NULL, module, MAX_PATH);
    std::string ini = std::string(CPath(module).GetDir()) + "setup.ini";
    ASSERT_TRUE(WriteFileBytes(ini, std::string("[Default]\r\nFolder=Sample\r\n[Init]\r\n"
                                                "GameDisk=1\r\nInstDisk=2\r\n[ItemFull]\r\n"
                                                "1:1=game.exe\r\n[ItemMini]\r\n1:1=game.exe\r\n"
                                                "[Reg]\r\nSubKey=") +
                                        kSubKey + "\r\n"));
    // setup.ini lies beside the test program, where a later test would read it, so it is removed
    // together with the key however the test ends.
    struct Cleanup {
        std::string ini;
        ~Cleanup()
        {
            DeleteFileA(ini.c_str());
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, InstallKeyPath(kSubKey).c_str());
        }
    } cleanup{ini};
    d.launch.m_WindowsDir.Assign("D:\\WINDOWS\\");
    CMessageBoxRecorder boxes;
    EXPECT_EQ(0, d.launch.ReadInstallInfo());
    EXPECT_EQ("D:\\Tarvo\\", d.launch.m_GamePath.Str());
    EXPECT_EQ("Sample", d.launch.m_strDefaultFolder);
    // GameDisk and InstDisk differ (1 and 2), so this is no single disc; a setup.ini with neither
    // counts as one disc, as the end of the test shows. The ItemMini section is what offers the
    // small install and so selects the template with the types.
    EXPECT_EQ(0, d.launch.m_bOneDisc);
    EXPECT_EQ(1, d.launch.m_bMiniOffered);
    EXPECT_EQ(CInstallDialog::kTemplateWithTypes, d.install.m_nTemplateId);
    EXPECT_TRUE(boxes.Boxes().empty());

    // A registered folder without the game: not installed, the folder kept.
    std::string folder = dir.Path() + "\\";
    // Registered without a closing backslash; the paths below are expected with one.
    ASSERT_TRUE(WriteInstallKey(kSubKey, dir.Path(), 0, "game.exe"));
    EXPECT_EQ(0, d.launch.ReadInstallInfo());
    EXPECT_EQ(folder, d.launch.m_GamePath.Str());
    EXPECT_EQ(folder + "Uninst.exe", d.launch.m_UninstPath.Str());
    // With the game there: installed.
    ASSERT_TRUE(WriteFileBytes(folder + "game.exe", "MZ"));
    EXPECT_EQ(1, d.launch.ReadInstallInfo());
    // m_GamePath has two meanings: the program's full path when the game is installed, and
    // otherwise the folder to install into.
    EXPECT_EQ(folder + "game.exe", d.launch.m_GamePath.Str());
    // A game program named outside the folder is none to start, even where the file is there.
    std::string base = dir.Path().substr(dir.Path().find_last_of('\\') + 1);
    // The name goes up one folder and back down into the same one, so it leads to the game.exe
    // that was just accepted. The file is there, and the name alone is the ground for refusing it.
    ASSERT_TRUE(WriteFileBytes(ini, std::string("[Default]\r\nFolder=Sample\r\n[ItemFull]\r\n"
                                                "1:1=..\\") +
                                        base + "\\game.exe\r\n[Reg]\r\nSubKey=" + kSubKey +
                                        "\r\n"));
    EXPECT_EQ(0, d.launch.ReadInstallInfo());
    EXPECT_EQ(folder, d.launch.m_GamePath.Str());

    // Missing keys are named.
    ASSERT_TRUE(WriteFileBytes(ini, "[Init]\r\n"));
    EXPECT_EQ(0, d.launch.ReadInstallInfo());
    // The recorder has been listening since before the first read, so three boxes in all also mean
    // that no earlier step raised one.
    ASSERT_EQ(3u, boxes.Boxes().size());
    EXPECT_EQ("デフォルトのインストール先が指定されていません。", boxes.Boxes()[0].text);
    EXPECT_EQ("フルインストールのファイルアイテムが指定されていません。", boxes.Boxes()[1].text);
    EXPECT_EQ("レジストリのサブキーが指定されていません。", boxes.Boxes()[2].text);
    // After the first read both values were the other way round, so a read decides them afresh and
    // does not keep the last answer.
    EXPECT_EQ(CInstallDialog::kTemplate, d.install.m_nTemplateId);
    EXPECT_EQ(1, d.launch.m_bOneDisc);
}

// Registered folders that the uninstaller refuses: whatever they lead to, the game counts as not
// installed, so that the install button is there, and the install is offered under the default
// root. Each one leads to a folder that holds the game program.
TEST(LaunchDialog, AFolderTheUninstallerRefusesIsNoInstall)
{
    SetupDialogs d;
    char module[MAX_PATH];
    GetModuleFileNameA(NULL, module, MAX_PATH);
    std::string ini = std::string(CPath(module).GetDir()) + "setup.ini";
    ASSERT_TRUE(WriteFileBytes(ini, std::string("[Default]\r\nFolder=Sample\r\n[ItemFull]\r\n"
                                                "1:1=game.exe\r\n[Reg]\r\nSubKey=") +
                                        kSubKey + "\r\n"));
    CTempDir current;
    CTempDir theirs;
    char previous[MAX_PATH + 1] = {};
    ASSERT_NE(0u, GetCurrentDirectoryA(MAX_PATH, previous));
    // Declared after the two temporary folders and therefore destroyed before them. That order
    // matters: Windows does not remove a folder that is the current one of a process, so the
    // previous current folder has to be back first.
    struct Cleanup {
        std::string ini;
        std::string previous;
        ~Cleanup()
        {
            SetCurrentDirectoryA(previous.c_str());
            DeleteFileA(ini.c_str());
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, InstallKeyPath(kSubKey).c_str());
            RemoveTree("C:\\VelmoraLaunchRel");
        }
    } cleanup{ini, previous};
    // Relative names resolve below the current folder (on drive C:), root-relative ones below
    // C:\; the game program is there in both.
    ASSERT_EQ('C', current.Path()[0] & ~0x20);
    ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));
    ASSERT_TRUE(CreateDirectoryA(current.File("VelmoraLaunchRel").c_str(), NULL));
    ASSERT_TRUE(WriteFileBytes(current.File("VelmoraLaunchRel\\game.exe"), "MZ"));
    ASSERT_TRUE(CreateDirectoryA("C:\\VelmoraLaunchRel", NULL));
    ASSERT_TRUE(WriteFileBytes("C:\\VelmoraLaunchRel\\game.exe", "MZ"));
    ASSERT_TRUE(WriteFileBytes(theirs.File("game.exe"), "MZ"));
    const std::string link = current.File("linked");
    ASSERT_TRUE(PlantLink(link, theirs.Path()));
    d.launch.m_WindowsDir.Assign("D:\\WINDOWS\\");

    const std::string cases[] = {
        "C:VelmoraLaunchRel\\",
        "C:VelmoraLaunchRel",
        "VelmoraLaunchRel\\",
        "\\VelmoraLaunchRel\\",
        link + "\\",
        link,
    };
    CMessageBoxRecorder boxes;
    for (const std::string& registered : cases) {
        ASSERT_TRUE(WriteInstallKey(kSubKey, registered, 0, "game.exe"));
        EXPECT_EQ(0, d.launch.ReadInstallInfo()) << registered;
        EXPECT_EQ(0, d.launch.m_bInstalled) << registered;
        // The default root, not the registered folder. A usable folder that merely lacks the game
        // is kept as the place to install into; a refused one is dropped altogether.
        EXPECT_EQ("D:\\Tarvo\\", d.launch.m_GamePath.Str()) << registered;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    // The same folder registered in full is the install.
    ASSERT_TRUE(WriteInstallKey(kSubKey, current.File("VelmoraLaunchRel"), 0, "game.exe"));
    // Shows that the refusals above came from the way the path was written: the same folder and
    // the same game.exe now pass.
    EXPECT_EQ(1, d.launch.ReadInstallInfo());
    EXPECT_EQ(current.File("VelmoraLaunchRel\\game.exe"), d.launch.m_GamePath.Str());
    EXPECT_EQ(current.File("VelmoraLaunchRel\\Uninst.exe"), d.launch.m_UninstPath.Str());
}

// FirstArgument skips leading blanks and an empty pair of quotes, keeps the case of the letters
// and reads a doubled quote inside quotes as one: "a""b" gives a"b. Quote has to undo nothing but
// itself: what it wraps, blanks included, must come back from FirstArgument unchanged.
TEST(SetupApp, ArgumentsQuotingAndTheReplacingCopy)
{
    struct Case {
        const char* line;
        const char* first;
    } cases[] = {
        {"H_Disk", "H_Disk"},     {"  h_disk  x", "h_disk"}, {"\"\" \"C:\\a b\\s.exe\"", "C:\\a b\\s.exe"},
        {"", ""},                 {"\"a\"\"b\"", "a\"b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.first, CSetupApp::FirstArgument(c.line)) << c.line;
    EXPECT_EQ("\"C:\\My Disc\\setup.exe\"", CSetupApp::Quote("C:\\My Disc\\setup.exe"));
    EXPECT_EQ("C:\\My Disc\\setup.exe",
              CSetupApp::FirstArgument(CSetupApp::Quote("C:\\My Disc\\setup.exe").c_str()));

    CTempDir dir;
    std::string source = dir.File("src.exe"), target = dir.File("setup.exe");
    ASSERT_TRUE(WriteFileBytes(source, "new"));
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    // Windows refuses to delete or overwrite a read-only file, so the copy must clear the
    // attribute first. Afterwards only the archive attribute may be left.
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(0, CSetupApp::CopyFileReplacing(source.c_str(), target.c_str()));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(target, &bytes));
    EXPECT_EQ("new", bytes);
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesA(target.c_str()));
    // Results are 0 for a finished copy and 1 for a source that is missing.
    EXPECT_EQ(1, CSetupApp::CopyFileReplacing(dir.File("missing").c_str(), target.c_str()));
}

// 0xF032 differs from 0xF030 only in the low four bits, which Windows uses for itself in
// WM_SYSCOMMAND, so both have to be answered alike. The non-client clicks answer 1 on the system
// menu and 0 on the caption, which leaves dragging alone.
TEST(SetupApp, MainWindowMessages)
{
    struct Case {
        UINT msg;
        WPARAM wParam;
        LRESULT result;
    } cases[] = {
        {WM_SYSCOMMAND, 0xF030, 1}, {WM_SYSCOMMAND, 0xF032, 1}, {WM_SYSCOMMAND, 0xF140, 1},
        {WM_SYSCOMMAND, SC_MINIMIZE, 0}, {WM_NCLBUTTONDOWN, HTSYSMENU, 1},
        {WM_NCLBUTTONDBLCLK, HTSYSMENU, 1}, {WM_NCLBUTTONDOWN, HTCAPTION, 0}, {WM_PAINT, 0, 0},
    };
    CSetupApp app;
    for (const Case& c : cases)
        EXPECT_EQ(c.result, app.OnMessage(NULL, c.msg, c.wParam, 0)) << c.msg << " " << c.wParam;
}

} // namespace

namespace {

std::vector<std::string> s_opened;
int s_openResult = 42;
// Notes each folder and answers with the number set by the row, cast to the HINSTANCE in which the
// shell returns its result.
HINSTANCE RecordOpen(const char* folder)
{
    s_opened.push_back(folder);
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(s_openResult));
}

// The shell reports success with a value above 32, so 33 and 32 stand on either side of the
// border: 33 ends after one call, 32 brings a second. There is no third, even though the second
// fails as well.
TEST(LaunchDialog, DemoFolderIsOpenedOnceMoreWhenTheShellFails)
{
    SetupDialogs d;
    GetSetupSeams().openFolder = RecordOpen;
    d.launch.m_SourcePath.Assign("T:\\setup.ini");
    struct Case {
        int result;
        size_t calls;
    } cases[] = {{42, 1}, {33, 1}, {32, 2}, {2, 2}};
    for (const Case& c : cases) {
        s_opened.clear();
        s_openResult = c.result;
        d.launch.OpenDemoFolder();
        ASSERT_EQ(c.calls, s_opened.size()) << c.result;
        for (const std::string& folder : s_opened)
            EXPECT_EQ("T:\\demo", folder);
    }
}

// The dialog goes by its own flag and never asks the window. That is why the test changes the
// window directly in between: a call that agrees with the flag must leave the window as it is,
// even when the two no longer match.
TEST(InstallerDialog, EnableChangesOnlyWhatDiffersAndShowFollowsTheFlag)
{
    SetupDialogs d;
    CMessageBoxRecorder boxes;
    CTempDir dir;
    d.launch.m_GamePath.Assign(dir.Path() + "\\");
    // Enabling or showing a dialog without a window changes nothing.
    d.install.Enable(0);
    EXPECT_EQ(1, d.install.m_bEnabled);
    ASSERT_TRUE(d.install.CreateModeless());
    HWND hwnd = d.install.GetHwnd();
    EXPECT_EQ(1, d.install.m_bVisible);
    d.install.Enable(0);
    EXPECT_EQ(0, d.install.m_bEnabled);
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    // Enabled behind the dialog's back: Enable (0) sees no change and leaves it.
    EnableWindow(hwnd, TRUE);
    d.install.Enable(0);
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    d.install.Enable(1);
    EXPECT_EQ(1, d.install.m_bEnabled);
    EnableWindow(hwnd, FALSE);
    d.install.Enable(1); // already enabled by its flag: nothing done
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    d.install.Show(false);
    EXPECT_EQ(0, d.install.m_bVisible);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // The handle was saved earlier, so that the window itself can be checked once the dialog has
    // let go of it.
    d.install.Close(0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(d.install.HasWindow());
}

} // namespace

namespace {

// Starting the game launches nothing at once: the path is put into m_RunAtExit for the end of the
// program. Both paths are filled from the beginning, so it is m_bInstalled alone that holds the
// two actions back.
TEST(LaunchDialog, StartAndUninstallDoNothingWithoutAnInstall)
{
    SetupDialogs d;
    d.launch.m_GamePath.Assign("C:\\Tarvo\\");
    d.launch.m_UninstPath.Assign("C:\\Tarvo\\Uninst.exe");
    d.launch.m_bInstalled = 0;
    EXPECT_EQ(0, d.launch.StartGame());
    d.launch.OnMessage(NULL, WM_COMMAND, MAKEWPARAM(IDC_LAUNCH_UNINSTALL, BN_CLICKED), 0);
    EXPECT_TRUE(d.launch.m_RunAtExit.IsEmpty());
    d.launch.m_bInstalled = 1;
    d.launch.m_GamePath.Assign("C:\\Tarvo\\game.exe");
    EXPECT_EQ(1, d.launch.StartGame());
    EXPECT_EQ("C:\\Tarvo\\game.exe", d.launch.m_RunAtExit.Str());
    // There is one slot for the exit, and the later request replaces the earlier: the uninstaller
    // takes the place of the game.
    d.launch.OnMessage(NULL, WM_COMMAND, MAKEWPARAM(IDC_LAUNCH_UNINSTALL, BN_CLICKED), 0);
    EXPECT_EQ("C:\\Tarvo\\Uninst.exe", d.launch.m_RunAtExit.Str());
}

} // namespace

namespace {

// Handed to the thread by address, so it must outlive the thread; the thread closes the handle,
// not the test.
struct HeldFile {
    HANDLE handle;
    DWORD holdMs;
};

DWORD WINAPI LetGoLater(LPVOID parameter)
{
    HeldFile* held = static_cast<HeldFile*>(parameter);
    Sleep(held->holdMs);
    CloseHandle(held->handle);
    return 0;
}

// The copy of an earlier run still holds its program file for a moment (it sleeps before it
// ends): the new copy waits for it, within a bound, instead of giving up at once.
TEST(SetupApp, AnOldCopyStillEndingIsWaitedFor)
{
    CTempDir dir;
    std::string source = dir.File("src.exe"), target = dir.File("setup.exe");
    ASSERT_TRUE(WriteFileBytes(source, "new"));
    // In the first row the file is free after 600 ms, well within the 10000 ms allowed, and is
    // replaced. In the second it is held for 3000 ms but waited for only 300, so the copy returns
    // 4 and the old file stays.
    struct Case {
        DWORD holdMs;
        DWORD waitMs;
        int result;
        const char* after;
    } cases[] = {
        {600, 10000, 0, "new"},
        {3000, 300, 4, "old"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(target, "old"));
        // Open as a running program's file is: no one may delete it meanwhile.
        HeldFile held = {CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                                     OPEN_EXISTING, 0, NULL),
                         c.holdMs};
        ASSERT_NE(INVALID_HANDLE_VALUE, held.handle);
        // Makes sure that the open handle really blocks deletion; otherwise the first row would
        // pass without any waiting.
        ASSERT_FALSE(DeleteFileA(target.c_str()));
        HANDLE thread = CreateThread(NULL, 0, LetGoLater, &held, 0, NULL);
        ASSERT_TRUE(thread != NULL);
        EXPECT_EQ(c.result, CSetupApp::CopyFileReplacing(source.c_str(), target.c_str(), c.waitMs));
        // In the second row the copy gives up long before the file is let go. Without this wait
        // the file could still be held when it is read or written next, and held would go out of
        // scope under the running thread.
        WaitForSingleObject(thread, 10000);
        CloseHandle(thread);
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(target, &bytes));
        // Held longer than the bound: given up before the file was free.
        EXPECT_EQ(c.after, bytes);
    }
}

} // namespace
