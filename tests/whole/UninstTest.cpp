#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"

namespace {

const char kSubKey[] = "VelmoraUninstWholeTest";
const char kGroup[] = "VelmoraUninstTest";
const char kBase[] = "C:\\VelmoraUninstTest";
const char kUserFolder[] = "C:\\VelmoraUserData";
// Blanks, a percent sign and 表 (95 5C): the batch must quote and keep them.
const char kInstallFolder[] = "C:\\VelmoraUninstTest\\サンプル 100% 表示\\";
const char kUsersBatch[] = "C:\\Delete.bat";

std::string ProgramsFolder()
{
    char path[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathA(NULL, path, CSIDL_PROGRAMS, TRUE))
        return std::string();
    return path;
}

std::string GroupFolder()
{
    return ProgramsFolder() + "\\" + kGroup;
}

std::string InstallKey()
{
    return std::string("Software\\Tarvo\\") + kSubKey;
}

std::string UninstallEntry()
{
    return std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\") + kSubKey;
}

bool KeyExists(const std::string& path)
{
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool WriteKey(const std::string& path, const std::vector<std::pair<const char*, std::string>>& texts)
{
    HKEY key = NULL;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key,
                        NULL) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (const auto& text : texts)
        ok = ok && RegSetValueExA(key, text.first, 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(text.second.c_str()),
                                  static_cast<DWORD>(text.second.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

const char kSetupIni[] =
    "[Default]\r\nFolder=SampleGame\r\n"
    "[Init]\r\nGameDisk=1\r\nInstDisk=1\r\nFullSize=1000000\r\nMiniSize=1000000\r\n"
    "[ItemFull]\r\n1:1=game.exe\r\n1:2=Uninst.exe\r\n1:3=setup.ini\r\n1:4=txt\\*.TXT\r\n"
    "1:5=grp\\*\r\n"
    "[Reg]\r\nSubKey=VelmoraUninstWholeTest\r\nDisplayName=VelmoraSample\r\n"
    "[Start]\r\nGroup=VelmoraUninstTest\r\n1=game.exe,Sample\r\n2=Uninst.exe,Uninstall\r\n";

// The sample game installed as setup installs it: its files, setup.ini and Uninst.exe in the
// install folder, the install key, the uninstall entry and the shortcuts; and the user's own
// files beside it, elsewhere on the drive and a batch of the same name at the drive's root.
class UninstWhole : public testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        ASSERT_TRUE(CreateDirectoryA(kBase, NULL));
        ASSERT_TRUE(CreateDirectoryA(kInstallFolder, NULL));
        std::string folder = kInstallFolder;
        ASSERT_TRUE(CopyFileA(GameExe().c_str(), (folder + "game.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(BuildPath("uninst/uninst.exe").c_str(), Uninst().c_str(), FALSE));
        ASSERT_TRUE(CopySampleScriptsTo(FolderForCopies()));
        ASSERT_TRUE(CopySampleFolderTo(FolderForCopies(), "grp"));
        ASSERT_TRUE(WriteFileBytes(folder + "setup.ini", kSetupIni));
        ASSERT_TRUE(WriteKey(InstallKey(), {{"Path", folder}, {"Exe", "game.exe"}}));
        ASSERT_TRUE(WriteKey(UninstallEntry(), {{"DisplayName", "VelmoraSample"},
                                                {"UninstallString", Uninst()}}));
        ASSERT_FALSE(ProgramsFolder().empty());
        CreateDirectoryA(GroupFolder().c_str(), NULL);
        ASSERT_TRUE(WriteFileBytes(GroupFolder() + "\\Sample.LNK", "L"));
        ASSERT_TRUE(WriteFileBytes(GroupFolder() + "\\Uninstall.LNK", "L"));

        ASSERT_TRUE(WriteFileBytes(std::string(kBase) + "\\user beside.txt", "beside"));
        ASSERT_TRUE(CreateDirectoryA(kUserFolder, NULL));
        ASSERT_TRUE(WriteFileBytes(std::string(kUserFolder) + "\\keep.txt", "keep"));
        ASSERT_TRUE(WriteFileBytes(std::string(kUserFolder) + "\\setup.ini", "[mine]\r\n"));
        ASSERT_TRUE(WriteFileBytes(kUsersBatch, "rem the user's own batch\r\n"));
    }
    void TearDown() override { Clean(); }

    static std::string FolderForCopies()
    {
        std::string folder = kInstallFolder;
        return folder.substr(0, folder.size() - 1);
    }
    static std::string Uninst() { return std::string(kInstallFolder) + "Uninst.exe"; }

    static void Clean()
    {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, InstallKey().c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallEntry().c_str());
        RemoveTree(kBase);
        RemoveTree(kUserFolder);
        if (!ProgramsFolder().empty())
            RemoveTree(GroupFolder());
        DeleteFileA(kUsersBatch);
        // What a failed run of the uninstaller may have left beside the user's batch.
        DeleteFileA("C:\\Delete1.bat");
        DeleteFileA("C:\\Delete1.pif");
    }

    // The user's files are all there, unchanged.
    static void ExpectUsersFiles()
    {
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(std::string(kBase) + "\\user beside.txt", &bytes));
        EXPECT_EQ("beside", bytes);
        EXPECT_TRUE(ReadFileBytes(std::string(kUserFolder) + "\\keep.txt", &bytes));
        EXPECT_EQ("keep", bytes);
        EXPECT_TRUE(ReadFileBytes(std::string(kUserFolder) + "\\setup.ini", &bytes));
        EXPECT_EQ("[mine]\r\n", bytes);
        EXPECT_TRUE(ReadFileBytes(kUsersBatch, &bytes));
        EXPECT_EQ("rem the user's own batch\r\n", bytes);
    }

    // The first visible dialog of the program that shows text.
    static HWND WaitForText(CProgramDriver& program, const std::string& text,
                            DWORD timeoutMs = CProgramDriver::kDefaultTimeoutMs)
    {
        HWND found = NULL;
        CProgramDriver::WaitUntil(
            [&] {
                for (HWND dialog : program.FindDialogs())
                    if (CProgramDriver::DialogText(dialog) == text)
                        found = dialog;
                return found != NULL || !program.IsRunning();
            },
            timeoutMs);
        return found;
    }

    static std::string ArgRecorderCopy(const std::string& folder)
    {
        std::string copy = folder + "\\setup.exe";
        if (!CopyFileA(BuildPath("tests/argrecorder.exe").c_str(), copy.c_str(), FALSE))
            return std::string();
        return copy;
    }
};

TEST_F(UninstWhole, RemovesTheInstallAndNothingOfTheUsers)
{
    CProgramDriver uninst;
    ASSERT_TRUE(uninst.Start(Uninst()));
    HWND question = WaitForText(uninst, "アンインストールを開始します。\nよろしいですか？");
    ASSERT_NE(nullptr, question);
    EXPECT_EQ("アンインストール", CProgramDriver::WindowText(question));
    EXPECT_EQ((std::vector<std::string>{"続行(&C)", "中止(&X)"}),
              CProgramDriver::ButtonTexts(question));
    ASSERT_TRUE(CProgramDriver::PressButton(question, 1019));

    HWND sure = WaitForText(uninst, "削除してよろしいですか？");
    ASSERT_NE(nullptr, sure);
    EXPECT_EQ("アンインストール", CProgramDriver::WindowText(sure));
    ASSERT_TRUE(CProgramDriver::PressButton(sure, IDOK));

    HWND done = WaitForText(uninst, "アンインストールは終了しました", 60000);
    ASSERT_NE(nullptr, done);
    // Everything but the running program and setup.ini is gone before the batch starts.
    EXPECT_FALSE(FileExists(std::string(kInstallFolder) + "game.exe"));
    EXPECT_FALSE(FolderExists(std::string(kInstallFolder) + "txt"));
    EXPECT_FALSE(FolderExists(std::string(kInstallFolder) + "grp"));
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "setup.ini"));
    EXPECT_FALSE(KeyExists(InstallKey()));
    EXPECT_FALSE(KeyExists(UninstallEntry()));
    EXPECT_FALSE(FolderExists(GroupFolder()));
    ASSERT_TRUE(CProgramDriver::PressButton(done, IDOK));
    EXPECT_TRUE(uninst.WaitForExit(30000));

    // The batch takes the uninstaller, setup.ini and the folder, then its own two files.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [] {
            return !FolderExists(FolderForCopies()) && !FileExists("C:\\Delete1.bat") &&
                   !FileExists("C:\\Delete1.pif");
        },
        90000));
    EXPECT_FALSE(FolderExists(FolderForCopies()));
    EXPECT_FALSE(FileExists("C:\\Delete1.bat"));
    EXPECT_FALSE(FileExists("C:\\Delete1.pif"));
    EXPECT_FALSE(FileExists("C:\\Delete.pif"));
    EXPECT_TRUE(FolderExists(kBase));
    ExpectUsersFiles();
}

// Cancel in the question: nothing is removed and the launcher that started it comes back,
// given the source path as its one argument.
TEST_F(UninstWhole, CancelRestartsTheLauncher)
{
    std::string launcherFolder = std::string(kBase) + "\\launcher copy";
    ASSERT_TRUE(CreateDirectoryA(launcherFolder.c_str(), NULL));
    std::string launcher = ArgRecorderCopy(launcherFolder);
    ASSERT_FALSE(launcher.empty());
    CProgramDriver uninst;
    ASSERT_TRUE(uninst.Start(Uninst(), "\"" + launcher + "\""));
    HWND question = WaitForText(uninst, "アンインストールを開始します。\nよろしいですか？");
    ASSERT_NE(nullptr, question);
    ASSERT_TRUE(CProgramDriver::PressButton(question, IDCANCEL));
    EXPECT_TRUE(uninst.WaitForExit(30000));

    std::string args;
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&] { return ReadFileBytes(launcher + ".args", &args) && !args.empty(); }, 30000));
    EXPECT_NE(std::string::npos, args.find("\"" + Uninst() + "\"")) << args;
    // Nothing was removed.
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "game.exe"));
    EXPECT_TRUE(FileExists(Uninst()));
    EXPECT_TRUE(KeyExists(InstallKey()));
    EXPECT_TRUE(KeyExists(UninstallEntry()));
    EXPECT_TRUE(FileExists(GroupFolder() + "\\Sample.LNK"));
    EXPECT_FALSE(FileExists("C:\\Delete1.bat"));
    ExpectUsersFiles();
}

// Not installed (no install key): the program ends at once without a window, still
// restarting the launcher it was given.
TEST_F(UninstWhole, NotInstalledEndsWithoutAWindow)
{
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, InstallKey().c_str());
    std::string launcher = ArgRecorderCopy(kBase);
    ASSERT_FALSE(launcher.empty());
    CProgramDriver uninst;
    ASSERT_TRUE(uninst.Start(Uninst(), "\"" + launcher + "\""));
    bool sawDialog = false;
    CProgramDriver::WaitUntil(
        [&] {
            if (!uninst.FindDialogs().empty())
                sawDialog = true;
            return !uninst.IsRunning();
        },
        20000);
    EXPECT_TRUE(uninst.WaitForExit(1000));
    EXPECT_FALSE(sawDialog);
    std::string args;
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&] { return ReadFileBytes(launcher + ".args", &args) && !args.empty(); }, 30000));
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "game.exe"));
    EXPECT_TRUE(FileExists(Uninst()));
    ExpectUsersFiles();
}

}

namespace {

// A setup.ini that names a file beside the install folder: the uninstaller deletes nothing at
// all, says which name it refused and shows its question again.
TEST_F(UninstWhole, ANameThatLeavesTheFolderStopsBeforeAnythingIsDeleted)
{
    std::string bad = std::string(kSetupIni);
    size_t at = bad.find("1:5=grp\\*\r\n");
    ASSERT_NE(std::string::npos, at);
    bad.insert(at, "1:6=..\\userbeside.txt\r\n");
    ASSERT_TRUE(WriteFileBytes(std::string(kBase) + "\\userbeside.txt", "beside too"));
    ASSERT_TRUE(WriteFileBytes(std::string(kInstallFolder) + "setup.ini", bad));

    CProgramDriver uninst;
    ASSERT_TRUE(uninst.Start(Uninst()));
    HWND question = WaitForText(uninst, "アンインストールを開始します。\nよろしいですか？");
    ASSERT_NE(nullptr, question);
    ASSERT_TRUE(CProgramDriver::PressButton(question, 1019));
    HWND sure = WaitForText(uninst, "削除してよろしいですか？");
    ASSERT_NE(nullptr, sure);
    ASSERT_TRUE(CProgramDriver::PressButton(sure, IDOK));
    HWND refused = WaitForText(uninst, "削除するファイルの指定 ..\\userbeside.txt が不正です。");
    ASSERT_NE(nullptr, refused);
    EXPECT_EQ("アンインストール", CProgramDriver::WindowText(refused));
    ASSERT_TRUE(CProgramDriver::PressButton(refused, IDOK));
    // The question again; cancel ends the program.
    question = WaitForText(uninst, "アンインストールを開始します。\nよろしいですか？");
    ASSERT_NE(nullptr, question);
    ASSERT_TRUE(CProgramDriver::PressButton(question, IDCANCEL));
    EXPECT_TRUE(uninst.WaitForExit(30000));

    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(std::string(kBase) + "\\userbeside.txt", &bytes));
    EXPECT_EQ("beside too", bytes);
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "game.exe"));
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "txt\\START.TXT"));
    EXPECT_TRUE(FileExists(Uninst()));
    EXPECT_TRUE(KeyExists(InstallKey()));
    EXPECT_TRUE(FileExists(GroupFolder() + "\\Sample.LNK"));
    EXPECT_FALSE(FileExists("C:\\Delete1.bat"));
    ExpectUsersFiles();
}

}
