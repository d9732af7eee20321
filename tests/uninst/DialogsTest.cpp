/*
 * Runs the uninstaller's dialogs on real temporary folders and real keys under HKEY_LOCAL_MACHINE,
 * while message boxes and the shell call go to recorders. The first fixture registers a folder and
 * checks what ReadInstallInfo makes of it; the second adds the delete dialog, which works on what
 * the first dialog has read, so a full run registers, reads and then deletes. The tests share one
 * owner window and one sub-key, so keys and waiting close messages are cleared before and after
 * each test.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "FakeFileSystem.h"
#include "setup/common/InstallKey.h"
#include "setup/common/Window.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"
#include "uninst/DeleteDialog.h"
#include "uninst/UninstDialog.h"

namespace {

// The tests create and delete the keys built from this name, so it must never be the sub-key of a
// real install.
const char kSubKey[] = "VelmoraUninstUnitTest";

// A hidden owner window that collects the WM_CLOSE the dialogs post to end the program.
CWindow* OwnerWindow()
{
    // Made on first use and kept until the process ends, because the dialogs of every test take
    // the same window as their owner.
    static CWindow* s_window = nullptr;
    if (!s_window) {
        s_window = new CWindow();
        CREATESTRUCTA cs = {};
        cs.hInstance = GetModuleHandleA(NULL);
        cs.style = WS_POPUP;
        cs.lpszName = "UninstTestOwner";
        cs.lpszClass = "UninstTestOwner";
        s_window->Create(&cs);
    }
    return s_window;
}

// Takes all waiting WM_CLOSE messages off the queue and tells whether there was one. They are not
// dispatched, so the owner window lives on, and a second call gives false until a dialog posts
// again.
bool TakeClose()
{
    MSG msg;
    bool posted = false;
    while (PeekMessageA(&msg, OwnerWindow()->m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE))
        posted = true;
    return posted;
}

// The results are ignored, since a key that is not there is a normal case.
void DeleteKeys()
{
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, InstallKeyPath(kSubKey).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKeyPath(kSubKey).c_str());
}

// Also opens a key that exists already and makes missing parent keys on the way. NULL means
// failure; otherwise the caller must close the handle.
HKEY CreateKey(const std::string& path)
{
    HKEY key = NULL;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key,
                        NULL) != ERROR_SUCCESS)
        return NULL;
    return key;
}

// Lists three files and one start menu group. Some tests search this text for "[ItemFull]",
// "[Start]" and "1:3=setup.ini" to put a longer list in, so those parts must keep their spelling.
std::string SetupIni(const std::string& subKey)
{
    return "[Default]\r\nFolder=Sample\r\n[Reg]\r\nSubKey=" + subKey +
           "\r\nDisplayName=Sample\r\n[ItemFull]\r\n1:1=game.exe\r\n1:2=Uninst.exe\r\n"
           "1:3=setup.ini\r\n[Start]\r\nGroup=SampleGroup\r\n1=game.exe,Sample\r\n";
}

class UninstDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteKeys();
        TakeClose();
        // An empty path means that the folder could not be made; the files written below would
        // then land in the root of the current drive.
        ASSERT_FALSE(m_Own.Path().empty());
        ASSERT_FALSE(m_Installed.Path().empty());
        ASSERT_TRUE(WriteFileBytes(m_Own.File("setup.ini"), SetupIni(kSubKey)));
        m_Dialog.m_OwnPath.Assign(m_Own.File("Uninst.exe"));
        // The source is the uninstaller's own path here; tests that need another source assign it
        // themselves.
        m_Dialog.m_SourcePath.Assign(m_Own.File("Uninst.exe"));
        m_Dialog.m_WindowsFolder.Assign("C:\\windows\\");
    }
    void TearDown() override
    {
        DeleteKeys();
        TakeClose();
    }
    // A null path makes the key without its Path value, which is a case of its own for
    // ReadInstallInfo.
    void Register(const char* path)
    {
        HKEY key = CreateKey(InstallKeyPath(kSubKey));
        ASSERT_NE(nullptr, key);
        if (path) {
            ASSERT_TRUE(WriteRegistryText(key, "Path", path));
        }
        RegCloseKey(key);
    }

    // The install registered at folder and found by the uninstaller.
    void RegisterAndRead(const std::string& folder)
    {
        // A failed ASSERT leaves only the function it stands in, so a fatal failure in Register
        // has to be passed on explicitly.
        ASSERT_NO_FATAL_FAILURE(Register(folder.c_str()));
        ASSERT_EQ(1, m_Dialog.ReadInstallInfo());
    }

    // Members are destroyed in reverse order, so the dialog goes before the two folders are
    // removed.
    CTempDir m_Own;
    CTempDir m_Installed;
    CUninstDialog m_Dialog{OwnerWindow()};
};

// Not installed: the program ends silently, without a message.
TEST_F(UninstDialogs, QuietExits)
{
    struct Case {
        const char* what;
        bool key;
        std::string path; // "" with key: no Path value
        bool setupIni;
    };
    const std::string folder = m_Installed.Path() + "\\";
    const Case cases[] = {
        {"no install key", false, "", false},
        {"no Path", true, "", false},
        {"no setup.ini in the folder", true, folder, false},
    };
    // The cases share one dialog and one folder, so the key and the installed setup.ini of the
    // case before must go first.
    for (const Case& c : cases) {
        DeleteKeys();
        DeleteFileA(m_Installed.File("setup.ini").c_str());
        if (c.setupIni) {
            ASSERT_TRUE(WriteFileBytes(m_Installed.File("setup.ini"), SetupIni(kSubKey)));
        }
        if (c.key)
            Register(c.path.empty() ? nullptr : c.path.c_str());
        CMessageBoxRecorder boxes;
        EXPECT_EQ(0, m_Dialog.ReadInstallInfo()) << c.what;
        EXPECT_EQ(0, m_Dialog.m_bInstalled) << c.what;
        // TakeClose also removes the message, so the next case cannot pass on an old one.
        EXPECT_TRUE(TakeClose()) << c.what;
        EXPECT_TRUE(boxes.Boxes().empty()) << c.what;
        EXPECT_TRUE(m_Dialog.GetInstallFolder().empty()) << c.what;
    }
}

// A registered folder that the uninstaller refuses (as setup's launcher does, which then offers
// to install again): the program says so, naming the folder, removes nothing and ends.
TEST_F(UninstDialogs, RefusedFoldersAreNamedBeforeTheEnd)
{
    // This folder holds a setup.ini and a game of its own, so the link to it can be refused only
    // for being a link and not for a missing file.
    CTempDir theirs;
    ASSERT_TRUE(WriteFileBytes(theirs.File("setup.ini"), SetupIni(kSubKey)));
    ASSERT_TRUE(WriteFileBytes(theirs.File("game.exe"), "theirs"));
    const std::string link = m_Installed.File("Game");
    ASSERT_TRUE(PlantLink(link, theirs.Path()));
    // The folder that steps out and back leads to an install with its setup.ini.
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("setup.ini"), SetupIni(kSubKey)));
    const std::string name = m_Installed.Path().substr(m_Installed.Path().rfind('\\') + 1);
    const std::string stepping = m_Installed.Path() + "\\..\\" + name + "\\";
    // 3 + 400 + 1 = 404 characters, well over MAX_PATH (260). The message is expected to stop
    // after "C:\" and 297 letters.
    const std::string tooLong = "C:\\" + std::string(400, 'a') + "\\";
    struct Case {
        std::string path;
        std::string text;
    } cases[] = {
        {"C:RelGame\\", "登録されているインストール先フォルダ C:RelGame\\ が無効です。何も削除しません。"},
        {"Game\\", "登録されているインストール先フォルダ Game\\ が無効です。何も削除しません。"},
        {"\\Game\\", "登録されているインストール先フォルダ \\Game\\ が無効です。何も削除しません。"},
        {stepping, "登録されているインストール先フォルダ " + stepping + " が無効です。何も削除しません。"},
        {"\\\\server\\share\\Game\\",
         "登録されているインストール先フォルダ \\\\server\\share\\Game\\ が無効です。何も削除しません。"},
        // The message shows the first 300 characters of a long one.
        {tooLong, "登録されているインストール先フォルダ " + tooLong.substr(0, 300) +
                      " が無効です。何も削除しません。"},
        {link + "\\", "登録されているインストール先フォルダ " + link +
                          "\\ は別の場所へのリンクです。何も削除しません。"},
    };
    for (const Case& c : cases) {
        DeleteKeys();
        ASSERT_NO_FATAL_FAILURE(Register(c.path.c_str()));
        // A new recorder for each case, so that the count of one box covers this case alone.
        CMessageBoxRecorder boxes;
        EXPECT_EQ(0, m_Dialog.ReadInstallInfo()) << c.path;
        EXPECT_EQ(0, m_Dialog.m_bInstalled) << c.path;
        EXPECT_TRUE(TakeClose()) << c.path;
        EXPECT_TRUE(m_Dialog.GetInstallFolder().empty()) << c.path;
        ASSERT_EQ(1u, boxes.Boxes().size()) << c.path;
        EXPECT_EQ(c.text, boxes.Boxes()[0].text);
        EXPECT_EQ("アンインストール", boxes.Boxes()[0].caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), boxes.Boxes()[0].flags & MB_ICONMASK);
        // A refusal must leave the registration as it was.
        EXPECT_TRUE(MachineKeyExists(InstallKeyPath(kSubKey))) << c.path;
    }
    // Looked at once after all cases: a deletion through the link or through the stepping path in
    // any of them would show here.
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(theirs.File("game.exe"), &bytes));
    EXPECT_EQ("theirs", bytes);
    EXPECT_TRUE(FileExists(theirs.File("setup.ini")));
    EXPECT_TRUE(FileExists(m_Installed.File("setup.ini")));
}

TEST_F(UninstDialogs, InstalledGameIsFound)
{
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("setup.ini"), SetupIni(kSubKey)));
    // Stored without the trailing backslash: it is added.
    Register(m_Installed.Path().c_str());
    CMessageBoxRecorder boxes;
    EXPECT_EQ(1, m_Dialog.ReadInstallInfo());
    EXPECT_EQ(1, m_Dialog.m_bInstalled);
    EXPECT_FALSE(TakeClose());
    EXPECT_TRUE(boxes.Boxes().empty());
    // The dialog hands the folder out with exactly one backslash at its end, although it was
    // registered without one.
    EXPECT_EQ(m_Installed.Path() + "\\", m_Dialog.GetInstallFolder());
    EXPECT_EQ(m_Installed.File("game.exe"), m_Dialog.m_InstallPath.Str());
    EXPECT_EQ(m_Installed.File("setup.ini"), m_Dialog.m_SecondPath.Str());
    EXPECT_EQ("Sample", m_Dialog.m_strDefaultFolder);
    // Two copies of setup.ini exist here; the one beside the uninstaller is read, not the one in
    // the install folder.
    EXPECT_EQ(m_Own.File("setup.ini"), m_Dialog.m_Ini.GetFile());
}

TEST_F(UninstDialogs, SetupIniOfTheSourceWhenNoneIsBeside)
{
    // SetUp has put a setup.ini beside the uninstaller; it must go for the source path to matter.
    ASSERT_TRUE(DeleteFileA(m_Own.File("setup.ini").c_str()));
    CTempDir disc;
    ASSERT_TRUE(WriteFileBytes(disc.File("setup.ini"), SetupIni(kSubKey)));
    m_Dialog.m_SourcePath.Assign(disc.File("setup.ini"));
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("setup.ini"), SetupIni(kSubKey)));
    Register((m_Installed.Path() + "\\").c_str());
    EXPECT_EQ(1, m_Dialog.ReadInstallInfo());
    EXPECT_EQ(disc.File("setup.ini"), m_Dialog.m_Ini.GetFile());
}

TEST_F(UninstDialogs, MissingKeysOfSetupIniAreNamed)
{
    // Neither [Default] Folder nor [Reg] SubKey is in this text. The two boxes expected below show
    // that the first missing key does not end the check: both are named, the folder first, and
    // only then is the program asked to end.
    ASSERT_TRUE(WriteFileBytes(m_Own.File("setup.ini"), "[Init]\r\nGameDisk=1\r\n"));
    CMessageBoxRecorder boxes;
    EXPECT_EQ(0, m_Dialog.ReadInstallInfo());
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("デフォルトのインストール先が指定されていません。", boxes.Boxes()[0].text);
    EXPECT_EQ("レジストリのサブキーが指定されていません。", boxes.Boxes()[1].text);
    EXPECT_TRUE(TakeClose());
}

// One recorded shell call; parameters that came as null are kept as empty strings.
struct ShellCall {
    std::string file;
    std::string parameters;
    std::string folder;
    int show;
};
// Global because the sink is a plain function pointer with no room for a context; the test clears
// it before use.
std::vector<ShellCall> g_shellCalls;

HINSTANCE WINAPI RecordShellExecute(HWND, const char*, const char* file, const char* parameters,
                                    const char* folder, int show)
{
    g_shellCalls.push_back({file ? file : "", parameters ? parameters : "", folder ? folder : "",
                            show});
    // ShellExecute reports success by a value above 32, so 33 is the smallest one that counts.
    return reinterpret_cast<HINSTANCE>(33);
}

TEST_F(UninstDialogs, RestartTakesTheSourcePathQuoted)
{
    // The sink is static and thus shared by all dialogs. It is put back before the first ASSERT,
    // which could leave the test early and let the recorder stay in place.
    CUninstDialog::ShellExecuteSink previous = CUninstDialog::s_pfnShellExecute;
    CUninstDialog::s_pfnShellExecute = RecordShellExecute;
    g_shellCalls.clear();
    // Started from the uninstall entry: nothing to restart.
    m_Dialog.RunAtExit();
    EXPECT_TRUE(g_shellCalls.empty());

    // With a restart path set, that program is expected to start in its own folder, with the
    // source path as its only argument. The source path has a space, a percent sign and a
    // double-byte character, so a missing or wrong quoting step shows in the comparison.
    m_Dialog.m_RestartPath.Assign("C:\\Temp Folder\\setup.exe");
    m_Dialog.m_SourcePath.Assign("C:\\My Games\\100% 表\\Uninst.exe");
    m_Dialog.RunAtExit();
    CUninstDialog::s_pfnShellExecute = previous;
    ASSERT_EQ(1u, g_shellCalls.size());
    EXPECT_EQ("C:\\Temp Folder\\setup.exe", g_shellCalls[0].file);
    EXPECT_EQ("\"C:\\My Games\\100% 表\\Uninst.exe\"", g_shellCalls[0].parameters);
    EXPECT_EQ("C:\\Temp Folder\\", g_shellCalls[0].folder);
    EXPECT_EQ(SW_SHOWNORMAL, g_shellCalls[0].show);
}

// Adds the delete dialog to the prepared uninstall dialog. Tests either call one of its steps
// alone or run the whole deletion through RunDeleteStep.
class DeleteDialogs : public UninstDialogs {
protected:
    // The delete dialog made and given its idle step, where the deleting happens.
    void RunDeleteStep()
    {
        ASSERT_TRUE(m_Delete.CreateModeless());
        // Called directly in place of a message loop, so the deletion is over when this helper
        // returns.
        m_Delete.OnIdle();
    }

    // It gets the address of m_Dialog, which is a member of the base class and so is made before
    // it and destroyed after it.
    CDeleteDialog m_Delete{OwnerWindow(), &m_Dialog};
};

TEST_F(DeleteDialogs, UnregisterRemovesBothKeysOnly)
{
    HKEY install = CreateKey(InstallKeyPath(kSubKey));
    HKEY entry = CreateKey(UninstallKeyPath(kSubKey));
    // A neighbour whose name begins with the same text: the removal must go by the whole name and
    // not by its beginning.
    HKEY other = CreateKey(InstallKeyPath(std::string(kSubKey) + "Other"));
    ASSERT_TRUE(install && entry && other);
    RegCloseKey(install);
    RegCloseKey(entry);
    RegCloseKey(other);
    // The step is called alone here, so the test itself has to name the file that holds the
    // sub-key.
    m_Delete.m_Ini.SetFile(m_Own.File("setup.ini").c_str());
    EXPECT_EQ(1, m_Delete.UnregisterInstall());
    EXPECT_FALSE(MachineKeyExists(InstallKeyPath(kSubKey)));
    EXPECT_FALSE(MachineKeyExists(UninstallKeyPath(kSubKey)));
    EXPECT_TRUE(MachineKeyExists(InstallKeyPath(std::string(kSubKey) + "Other")));
    // DeleteKeys does not cover the "Other" key, so the test removes it itself.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, InstallKeyPath(std::string(kSubKey) + "Other").c_str());
}

// A sub-key that would name the parent key (or none) deletes nothing and stops the uninstall.
TEST_F(DeleteDialogs, UnregisterRefusesSubKeysThatNameTheParent)
{
    // A second key under the same parent, which would be in danger if the parent were taken for
    // the install's own key.
    HKEY other = CreateKey(InstallKeyPath(std::string(kSubKey) + "Other"));
    ASSERT_NE(nullptr, other);
    RegCloseKey(other);
    for (const char* subKey : {"\\", "0", "\\\\", "x\\\\"}) {
        ASSERT_TRUE(WriteFileBytes(m_Own.File("setup.ini"), SetupIni(subKey)));
        m_Delete.m_Ini.SetFile(m_Own.File("setup.ini").c_str());
        // Each value must give its own single message, so the recorder is made anew inside the
        // loop.
        CMessageBoxRecorder boxes;
        EXPECT_EQ(0, m_Delete.UnregisterInstall()) << subKey;
        ASSERT_EQ(1u, boxes.Boxes().size()) << subKey;
        EXPECT_EQ("初期化ファイルのレジストリ指定で失敗しました。", boxes.Boxes()[0].text);
        EXPECT_EQ("アンインストール", boxes.Boxes()[0].caption);
        EXPECT_TRUE(MachineKeyExists("Software\\Tarvo")) << subKey;
        EXPECT_TRUE(MachineKeyExists(InstallKeyPath(std::string(kSubKey) + "Other"))) << subKey;
    }
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, InstallKeyPath(std::string(kSubKey) + "Other").c_str());
}

TEST_F(DeleteDialogs, StartMenuGroupIsEmptiedAndRemoved)
{
    CTempDir programs;
    // The name must match Group=SampleGroup in the text of SetupIni.
    const std::string group = programs.File("SampleGroup");
    ASSERT_TRUE(CreateDirectoryA(group.c_str(), NULL));
    ASSERT_TRUE(WriteFileBytes(group + "\\Sample.LNK", "link"));
    // A shortcut beside the group and not in it; it has to survive the removal.
    ASSERT_TRUE(WriteFileBytes(programs.File("Other.LNK"), "link"));
    m_Delete.m_Ini.SetFile(m_Own.File("setup.ini").c_str());
    // Leads the removal to a temporary folder instead of the real start menu.
    m_Delete.SetProgramsFolder(programs.Path());
    EXPECT_EQ(1, m_Delete.RemoveStartMenu());
    EXPECT_FALSE(FileExists(group));
    EXPECT_TRUE(FileExists(programs.File("Other.LNK")));

    // No group named: the message, and the uninstall does not count as done.
    ASSERT_TRUE(WriteFileBytes(m_Own.File("setup.ini"), "[Start]\r\n1=game.exe,Sample\r\n"));
    CMessageBoxRecorder boxes;
    EXPECT_EQ(0, m_Delete.RemoveStartMenu());
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("初期化ファイルのショートカット指定で失敗しました。", boxes.Boxes()[0].text);
}

TEST_F(DeleteDialogs, NoBatchBeforeTheUninstallIsDone)
{
    // Records what the dialog touches. Nothing may be recorded, so the check of m_bDone has to
    // come before any work on files.
    CFakeFileSystem fs;
    m_Delete.SetFileSystem(&fs);
    m_Delete.m_bDone = 0;
    EXPECT_EQ(0, m_Delete.WriteSelfDeleteBatch());
    EXPECT_TRUE(fs.Touched().empty());
    // fs ends with this test body while m_Delete lives until the fixture is destroyed, so the
    // pointer is taken back first.
    m_Delete.SetFileSystem(nullptr);
}

}

namespace {

// Cancelled while it deletes: the walk stops, and the uninstall does not count as finished, so
// the keys stay, no "finished" message is shown and no batch may run.
TEST_F(DeleteDialogs, CancelStopsTheUninstallBeforeItCountsAsDone)
{
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("setup.ini"), SetupIni(kSubKey)));
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("game.exe"), "MZ"));
    Register((m_Installed.Path() + "\\").c_str());
    HKEY entry = CreateKey(UninstallKeyPath(kSubKey));
    ASSERT_NE(nullptr, entry);
    RegCloseKey(entry);
    ASSERT_EQ(1, m_Dialog.ReadInstallInfo());

    CMessageBoxRecorder boxes;
    // The answers are used in the order in which the boxes appear: first the question, then the
    // notice.
    boxes.Answer(IDYES); // "アンインストールを中止しますか？"
    boxes.Answer(IDOK);  // "アンインストールは中止されました"
    ASSERT_TRUE(m_Delete.CreateModeless());
    ASSERT_TRUE(m_Delete.HasWindow());
    // Posted before the idle step, so the cancel is already waiting when the deletion starts. The
    // dialog has to look at its messages while it works for this to have an effect.
    ASSERT_TRUE(PostMessageA(m_Delete.GetHwnd(), WM_COMMAND, IDCANCEL, 0));
    m_Delete.OnIdle();

    EXPECT_FALSE(m_Delete.HasWindow());
    EXPECT_EQ(0, m_Delete.m_bDone);
    EXPECT_TRUE(MachineKeyExists(InstallKeyPath(kSubKey)));
    EXPECT_TRUE(MachineKeyExists(UninstallKeyPath(kSubKey)));
    // The cancel was waiting from the start, so not even the first listed file may be gone.
    EXPECT_TRUE(FileExists(m_Installed.File("game.exe")));
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes())
        texts.push_back(box.text);
    EXPECT_EQ((std::vector<std::string>{"アンインストールを中止しますか？",
                                        "アンインストールは中止されました"}),
              texts);
    // A cancelled uninstall does not ask the program to end, unlike a finished one.
    EXPECT_FALSE(TakeClose());
    EXPECT_EQ(0, m_Delete.WriteSelfDeleteBatch());
}

// Not cancelled: every listed file but setup.ini goes, both keys go, the finished message is
// shown and the program is asked to end.
TEST_F(DeleteDialogs, WholeRunFinishesTheUninstall)
{
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("setup.ini"), SetupIni(kSubKey)));
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("game.exe"), "MZ"));
    // This file is not in the list, so it must outlive the uninstall, and the install folder with
    // it.
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("user.sav"), "mine"));
    ASSERT_NO_FATAL_FAILURE(RegisterAndRead(m_Installed.Path() + "\\"));
    CTempDir programs;
    // The group has to be made here, as the run is expected to remove it along with its shortcut.
    ASSERT_TRUE(CreateDirectoryA(programs.File("SampleGroup").c_str(), NULL));
    ASSERT_TRUE(WriteFileBytes(programs.File("SampleGroup\\Sample.LNK"), "L"));
    m_Delete.SetProgramsFolder(programs.Path());

    CMessageBoxRecorder boxes;
    ASSERT_NO_FATAL_FAILURE(RunDeleteStep());

    EXPECT_EQ(1, m_Delete.m_bDone);
    EXPECT_FALSE(FileExists(m_Installed.File("game.exe")));
    EXPECT_TRUE(FileExists(m_Installed.File("setup.ini")));
    EXPECT_TRUE(FileExists(m_Installed.File("user.sav")));
    EXPECT_FALSE(MachineKeyExists(InstallKeyPath(kSubKey)));
    EXPECT_FALSE(FileExists(programs.File("SampleGroup")));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("アンインストールは終了しました", boxes.Boxes()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), boxes.Boxes()[0].flags & MB_ICONMASK);
    EXPECT_TRUE(TakeClose());
    // WriteSelfDeleteBatch does nothing while m_bDone is 0, so clearing it keeps any later call
    // from writing a batch during the tests.
    m_Delete.m_bDone = 0;
}

}

namespace {

// data is listed by a pattern and by a file name, empty by a file name only, and real is a plain
// folder, which shows that patterns still delete where no link is involved.
const char kLinkedList[] =
    "\r\n[ItemFull]\r\n1:1=game.exe\r\n1:2=Uninst.exe\r\n1:3=setup.ini\r\n1:4=data\\*\r\n"
    "1:5=data\\x.dat\r\n1:6=empty\\a.bin\r\n1:7=real\\*\r\n";

// The install's data folder and another folder replaced by links to the user's own folders,
// one of them empty: the files behind them stay, and so do both folders (removing an empty
// folder's link on this system takes the folder itself).
TEST_F(DeleteDialogs, FoldersReplacedByLinksKeepTheUsersFiles)
{
    std::string ini = SetupIni(kSubKey);
    // Replaces the text from the line break before [ItemFull] up to [Start]. kLinkedList begins
    // and ends with a line break, so both section headings still start a line.
    ini.replace(ini.find("\r\n[ItemFull]"), ini.find("[Start]") - ini.find("\r\n[ItemFull]"),
                std::string(kLinkedList) + "");
    ASSERT_TRUE(WriteFileBytes(m_Own.File("setup.ini"), ini));
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("setup.ini"), ini));
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("game.exe"), "MZ"));
    ASSERT_TRUE(CreateDirectoryA(m_Installed.File("real").c_str(), NULL));
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("real\\r.dat"), "r"));
    CTempDir user;
    // x.dat is reached by "data\*" and by its own entry, mine.txt by the pattern alone, so both
    // ways of listing are tried on the link.
    ASSERT_TRUE(WriteFileBytes(user.File("x.dat"), "user's x"));
    ASSERT_TRUE(WriteFileBytes(user.File("mine.txt"), "user's own"));
    CTempDir userEmpty;
    // The links lie inside the install folder, which is itself a real one, so ReadInstallInfo
    // still accepts it below.
    ASSERT_TRUE(PlantLink(m_Installed.File("data"), user.Path()));
    ASSERT_TRUE(PlantLink(m_Installed.File("empty"), userEmpty.Path()));
    ASSERT_NO_FATAL_FAILURE(RegisterAndRead(m_Installed.Path() + "\\"));
    // Left empty: a start menu group that is not there does not keep the uninstall from counting
    // as done.
    CTempDir programs;
    m_Delete.SetProgramsFolder(programs.Path());

    CMessageBoxRecorder boxes;
    ASSERT_NO_FATAL_FAILURE(RunDeleteStep());

    EXPECT_EQ(1, m_Delete.m_bDone);
    EXPECT_FALSE(FileExists(m_Installed.File("game.exe")));
    // r.dat was all that real held, so the folder is expected to go after it.
    EXPECT_FALSE(FileExists(m_Installed.File("real")));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(user.File("x.dat"), &bytes));
    EXPECT_EQ("user's x", bytes);
    EXPECT_TRUE(ReadFileBytes(user.File("mine.txt"), &bytes));
    EXPECT_EQ("user's own", bytes);
    // The target of the second link has no file that could prove anything, so the folder itself is
    // looked for.
    DWORD attributes = GetFileAttributesA(userEmpty.Path().c_str());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    // The links themselves stay, and with them the install folder.
    EXPECT_TRUE(FileExists(m_Installed.File("data\\mine.txt")));
    EXPECT_TRUE(FileExists(m_Installed.File("empty")));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("アンインストールは終了しました", boxes.Boxes()[0].text);
    EXPECT_TRUE(TakeClose());
    m_Delete.m_bDone = 0;
}

// An install folder that became a link after the installation was read (a link at the start is
// refused there): nothing is deleted, the player is told why and the question comes back.
TEST_F(DeleteDialogs, AnInstallFolderThatIsALinkDeletesNothing)
{
    CTempDir user;
    ASSERT_TRUE(WriteFileBytes(user.File("setup.ini"), SetupIni(kSubKey)));
    ASSERT_TRUE(WriteFileBytes(user.File("game.exe"), "user's"));
    const std::string link = m_Installed.File("Game");
    // A real folder at first, so that ReadInstallInfo accepts it; only afterwards does a link take
    // its name.
    ASSERT_TRUE(CreateDirectoryA(link.c_str(), NULL));
    ASSERT_TRUE(WriteFileBytes(link + "\\setup.ini", SetupIni(kSubKey)));
    ASSERT_NO_FATAL_FAILURE(RegisterAndRead(link + "\\"));
    // PlantLink fails on a name that is taken, so the real folder has to go first.
    RemoveTree(link);
    ASSERT_TRUE(PlantLink(link, user.Path()));

    CMessageBoxRecorder boxes;
    ASSERT_NO_FATAL_FAILURE(RunDeleteStep());

    EXPECT_EQ(0, m_Delete.m_bDone);
    EXPECT_FALSE(m_Delete.HasWindow());
    ASSERT_EQ(1u, boxes.Boxes().size());
    // The message names the folder without the closing backslash that it was registered with.
    EXPECT_EQ("インストール先フォルダ " + link + " は別の場所へのリンクです。何も削除しません。",
              boxes.Boxes()[0].text);
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(user.File("game.exe"), &bytes));
    EXPECT_EQ("user's", bytes);
    EXPECT_TRUE(MachineKeyExists(InstallKeyPath(kSubKey)));
    // No close is posted, so the program goes on running after the refusal.
    EXPECT_FALSE(TakeClose());
}

}

namespace {

// A file in the install folder that the list's pattern finds, with a name too long for setup to
// have installed it (setup refuses such a list): the user's, so it stays, and everything the
// install put there goes.
TEST_F(DeleteDialogs, APatternHitTooLongToHaveBeenInstalledStaysAndTheRestGoes)
{
    std::string ini = SetupIni(kSubKey);
    // 13 is the length of "1:3=setup.ini"; the new text repeats that line and adds a pattern for
    // the grp folder after it.
    ini.replace(ini.find("1:3=setup.ini"), 13, "1:3=setup.ini\r\n1:4=grp\\*");
    ASSERT_TRUE(WriteFileBytes(m_Own.File("setup.ini"), ini));
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("setup.ini"), ini));
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("game.exe"), "MZ"));
    ASSERT_TRUE(CreateDirectoryA(m_Installed.File("grp").c_str(), NULL));
    ASSERT_TRUE(WriteFileBytes(m_Installed.File("grp\\a.bmp"), "a"));
    // 4 characters for "grp\" and 124 for the name make 128 below the install folder.
    const std::string users = "grp\\" + std::string(124, 'u');
    ASSERT_TRUE(WriteFileBytes(m_Installed.File(users), "the user's own"));
    ASSERT_NO_FATAL_FAILURE(RegisterAndRead(m_Installed.Path() + "\\"));
    CTempDir programs;
    m_Delete.SetProgramsFolder(programs.Path());

    CMessageBoxRecorder boxes;
    ASSERT_NO_FATAL_FAILURE(RunDeleteStep());

    // The file that stays behind does not keep the uninstall from counting as done.
    EXPECT_EQ(1, m_Delete.m_bDone);
    EXPECT_FALSE(FileExists(m_Installed.File("game.exe")));
    // The same pattern finds this file and the long one, so the choice between them is made for
    // each hit and not for the whole pattern.
    EXPECT_FALSE(FileExists(m_Installed.File("grp\\a.bmp")));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(m_Installed.File(users), &bytes));
    EXPECT_EQ("the user's own", bytes);
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("アンインストールは終了しました", boxes.Boxes()[0].text);
    EXPECT_TRUE(TakeClose());
    m_Delete.m_bDone = 0;
}

} // namespace
