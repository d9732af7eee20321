#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "support/TestRegistry.h"
#include "whole/DiscSizes.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"

namespace {

const char kSubKey[] = "VelmoraUninstWholeTest";
const char kGroup[] = "VelmoraUninstTest";
// The names of the sample disc's setup.ini.
const char kSampleSubKey[] = "VelmoraSample";
const char kSampleGroup[] = "Velmora";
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

std::string GroupFolder(const char* group = kGroup)
{
    return ProgramsFolder() + "\\" + group;
}

std::string InstallKey(const char* subKey = kSubKey)
{
    return std::string("Software\\Tarvo\\") + subKey;
}

std::string UninstallEntry(const char* subKey = kSubKey)
{
    return std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\") + subKey;
}

// Waits for the program to end by itself; whether it showed a dialog on the way.
bool EndsShowingADialog(CProgramDriver* program)
{
    bool sawDialog = false;
    CProgramDriver::WaitUntil(
        [&] {
            if (!program->FindDialogs().empty())
                sawDialog = true;
            return !program->IsRunning();
        },
        20000);
    EXPECT_TRUE(program->WaitForExit(1000));
    return sawDialog;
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
class UninstWholeBase : public testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        ASSERT_TRUE(CreateDirectoryA(kBase, NULL));
        ASSERT_TRUE(WriteFileBytes(std::string(kBase) + "\\user beside.txt", "beside"));
        ASSERT_TRUE(CreateDirectoryA(kUserFolder, NULL));
        ASSERT_TRUE(WriteFileBytes(std::string(kUserFolder) + "\\keep.txt", "keep"));
        ASSERT_TRUE(WriteFileBytes(std::string(kUserFolder) + "\\setup.ini", "[mine]\r\n"));
        ASSERT_TRUE(WriteFileBytes(kUsersBatch, "rem the user's own batch\r\n"));
    }
    void TearDown() override { Clean(); }

    // Installs as setup does: the files, setup.ini and Uninst.exe in the install folder, the
    // install key, the uninstall entry and the shortcuts.
    void InstallByHand()
    {
        ASSERT_TRUE(CreateDirectoryA(kInstallFolder, NULL));
        std::string folder = kInstallFolder;
        ASSERT_TRUE(CopyFileA(GameExe().c_str(), (folder + "game.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(BuildPath("uninst/uninst.exe").c_str(), Uninst().c_str(), FALSE));
        ASSERT_TRUE(CopySampleScriptsTo(FolderForCopies()));
        // Only what the test's setup.ini lists is installed: the scripts and the pictures.
        RemoveTree(FolderForCopies() + "\\movie");
        ASSERT_TRUE(CopySampleFolderTo(FolderForCopies(), "grp"));
        ASSERT_TRUE(WriteFileBytes(folder + "setup.ini", kSetupIni));
        ASSERT_TRUE(WriteKey(InstallKey(), {{"Path", folder}, {"Exe", "game.exe"}}));
        ASSERT_TRUE(WriteKey(UninstallEntry(), {{"DisplayName", "VelmoraSample"},
                                                {"UninstallString", Uninst()}}));
        ASSERT_FALSE(ProgramsFolder().empty());
        CreateDirectoryA(GroupFolder().c_str(), NULL);
        ASSERT_TRUE(WriteFileBytes(GroupFolder() + "\\Sample.LNK", "L"));
        ASSERT_TRUE(WriteFileBytes(GroupFolder() + "\\Uninstall.LNK", "L"));
    }

    static std::string FolderForCopies()
    {
        std::string folder = kInstallFolder;
        return folder.substr(0, folder.size() - 1);
    }
    static std::string Uninst() { return std::string(kInstallFolder) + "Uninst.exe"; }

    static void Clean()
    {
        for (const char* subKey : {kSubKey, kSampleSubKey}) {
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, InstallKey(subKey).c_str());
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallEntry(subKey).c_str());
        }
        RemoveTree(kBase);
        RemoveTree(kUserFolder);
        if (!ProgramsFolder().empty()) {
            RemoveTree(GroupFolder());
            RemoveTree(GroupFolder(kSampleGroup));
        }
        DeleteFileA(kUsersBatch);
        // What a failed run of the uninstaller may have left beside the user's batch.
        DeleteFileA("C:\\Delete1.bat");
        DeleteFileA("C:\\Delete1.pif");
    }

    // The user's files are all there, unchanged (usersBatch: with the user's batch at the
    // drive root).
    static void ExpectUsersFiles(bool usersBatch = true)
    {
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(std::string(kBase) + "\\user beside.txt", &bytes));
        EXPECT_EQ("beside", bytes);
        EXPECT_TRUE(ReadFileBytes(std::string(kUserFolder) + "\\keep.txt", &bytes));
        EXPECT_EQ("keep", bytes);
        EXPECT_TRUE(ReadFileBytes(std::string(kUserFolder) + "\\setup.ini", &bytes));
        EXPECT_EQ("[mine]\r\n", bytes);
        if (usersBatch) {
            EXPECT_TRUE(ReadFileBytes(kUsersBatch, &bytes));
            EXPECT_EQ("rem the user's own batch\r\n", bytes);
        }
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

    // The uninstaller's question continued and its confirmation answered with OK.
    static void ConfirmBothQuestions(CProgramDriver& uninst)
    {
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
    }

    // The uninstaller run to its end: question, confirmation, the deleting, the final message;
    // then the batch takes the rest.
    static void UninstallToTheEnd(CProgramDriver& uninst, const char* subKey = kSubKey,
                                  const char* group = kGroup)
    {
        ASSERT_NO_FATAL_FAILURE(ConfirmBothQuestions(uninst));

        HWND done = WaitForText(uninst, "アンインストールは終了しました", 60000);
        ASSERT_NE(nullptr, done);
        // Everything but the running program and setup.ini is gone before the batch starts.
        EXPECT_FALSE(FileExists(std::string(kInstallFolder) + "game.exe"));
        EXPECT_FALSE(FolderExists(std::string(kInstallFolder) + "txt"));
        EXPECT_FALSE(FolderExists(std::string(kInstallFolder) + "grp"));
        EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "setup.ini"));
        EXPECT_FALSE(MachineKeyExists(InstallKey(subKey)));
        EXPECT_FALSE(MachineKeyExists(UninstallEntry(subKey)));
        EXPECT_FALSE(FolderExists(GroupFolder(group)));
        ASSERT_TRUE(CProgramDriver::PressButton(done, IDOK));
        EXPECT_TRUE(uninst.WaitForExit(30000));
    }

    // The batch takes the uninstaller, setup.ini and the folder, then its own two files (named
    // Delete1 beside the user's Delete.bat, else Delete); the user's files stay.
    static void ExpectAllRemoved(const char* subKey = kSubKey, const char* group = kGroup,
                                 bool usersBatch = true)
    {
        EXPECT_TRUE(CProgramDriver::WaitUntil(
            [&] {
                return !FolderExists(FolderForCopies()) && !FileExists("C:\\Delete1.bat") &&
                       !FileExists("C:\\Delete1.pif") &&
                       (usersBatch || !FileExists(kUsersBatch));
            },
            300000));
        if (!usersBatch) {
            EXPECT_FALSE(FileExists(kUsersBatch));
        }
        EXPECT_FALSE(FolderExists(FolderForCopies()));
        EXPECT_FALSE(FileExists("C:\\Delete1.bat"));
        EXPECT_FALSE(FileExists("C:\\Delete1.pif"));
        EXPECT_FALSE(FileExists("C:\\Delete.pif"));
        EXPECT_FALSE(MachineKeyExists(InstallKey(subKey)));
        EXPECT_FALSE(MachineKeyExists(UninstallEntry(subKey)));
        EXPECT_FALSE(FolderExists(GroupFolder(group)));
        EXPECT_TRUE(FolderExists(kBase));
        ExpectUsersFiles(usersBatch);
    }
};

class UninstWhole : public UninstWholeBase {
protected:
    void SetUp() override
    {
        UninstWholeBase::SetUp();
        InstallByHand();
    }
};

TEST_F(UninstWhole, RemovesTheInstallAndNothingOfTheUsers)
{
    CProgramDriver uninst;
    ASSERT_TRUE(uninst.Start(Uninst()));
    UninstallToTheEnd(uninst);
    ExpectAllRemoved();
}

// Cancel in the question: nothing is removed and the launcher that started it comes back,
// given the source path as its one argument.
// The argument is the setup.ini of the first CD-ROM drive that holds one, else the
// uninstaller's own path.
TEST_F(UninstWhole, CancelRestartsTheLauncher)
{
    std::string launcherFolder = std::string(kBase) + "\\launcher copy";
    ASSERT_TRUE(CreateDirectoryA(launcherFolder.c_str(), NULL));
    std::string launcher = ArgRecorderCopy(launcherFolder);
    ASSERT_FALSE(launcher.empty());
    CFixtureDisc disc;
    ASSERT_NE(0, disc.Letter());
    for (bool withDisc : {false, true}) {
        if (withDisc) {
            ASSERT_TRUE(disc.Put("setup.ini", kSetupIni));
        }
        DeleteFileA((launcher + ".args").c_str());
        CProgramDriver uninst;
        ASSERT_TRUE(uninst.Start(Uninst(), "\"" + launcher + "\""));
        HWND question = WaitForText(uninst, "アンインストールを開始します。\nよろしいですか？");
        ASSERT_NE(nullptr, question);
        ASSERT_TRUE(CProgramDriver::PressButton(question, IDCANCEL));
        EXPECT_TRUE(uninst.WaitForExit(30000));

        std::string args;
        EXPECT_TRUE(CProgramDriver::WaitUntil(
            [&] { return ReadFileBytes(launcher + ".args", &args) && !args.empty(); }, 30000));
        std::string source =
            withDisc ? std::string(1, disc.Letter()) + ":\\setup.ini" : Uninst();
        EXPECT_NE(std::string::npos, args.find("\"" + source + "\"")) << args;
    }
    // Nothing was removed.
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "game.exe"));
    EXPECT_TRUE(FileExists(Uninst()));
    EXPECT_TRUE(MachineKeyExists(InstallKey()));
    EXPECT_TRUE(MachineKeyExists(UninstallEntry()));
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
    bool sawDialog = EndsShowingADialog(&uninst);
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
    ASSERT_NO_FATAL_FAILURE(ConfirmBothQuestions(uninst));
    HWND refused = WaitForText(uninst, "削除するファイルの指定 ..\\userbeside.txt が不正です。");
    ASSERT_NE(nullptr, refused);
    EXPECT_EQ("アンインストール", CProgramDriver::WindowText(refused));
    ASSERT_TRUE(CProgramDriver::PressButton(refused, IDOK));
    // The question again; cancel ends the program.
    HWND question = WaitForText(uninst, "アンインストールを開始します。\nよろしいですか？");
    ASSERT_NE(nullptr, question);
    ASSERT_TRUE(CProgramDriver::PressButton(question, IDCANCEL));
    EXPECT_TRUE(uninst.WaitForExit(30000));

    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(std::string(kBase) + "\\userbeside.txt", &bytes));
    EXPECT_EQ("beside too", bytes);
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "game.exe"));
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "txt\\START.TXT"));
    EXPECT_TRUE(FileExists(Uninst()));
    EXPECT_TRUE(MachineKeyExists(InstallKey()));
    EXPECT_TRUE(FileExists(GroupFolder() + "\\Sample.LNK"));
    EXPECT_FALSE(FileExists("C:\\Delete1.bat"));
    ExpectUsersFiles();
}

}

namespace {

std::string TempSetupCopy()
{
    char temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathA(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    std::string path = temp;
    if (path.back() != '\\')
        path += '\\';
    return path + "setup.exe";
}

// Answers the program's message boxes by their text (a leading part of it) until one with the
// text wanted shows, which is returned unanswered.
HWND AnswerUntil(CProgramDriver& program, const std::vector<std::pair<std::string, int>>& answers,
                 const std::string& wanted, DWORD timeoutMs)
{
    HWND found = NULL;
    CProgramDriver::WaitUntil(
        [&] {
            for (HWND dialog : program.FindDialogs()) {
                std::string text = CProgramDriver::DialogText(dialog);
                if (text == wanted) {
                    found = dialog;
                    return true;
                }
                for (const auto& answer : answers)
                    if (text.compare(0, answer.first.size(), answer.first) == 0)
                        CProgramDriver::PressButton(dialog, answer.second);
            }
            return !program.IsRunning();
        },
        timeoutMs);
    if (!found)
        for (HWND dialog : program.FindDialogs())
            ADD_FAILURE() << "left open: " << CProgramDriver::DialogText(dialog);
    return found;
}

// The launcher dialog of the running setup copy (the one with the uninstall button).
HWND WaitForLauncher(CProgramDriver& setup)
{
    HWND launcher = NULL;
    CProgramDriver::WaitUntil(
        [&] {
            for (HWND dialog : setup.FindDialogs())
                if (GetDlgItem(dialog, 1044))
                    launcher = dialog;
            return launcher != NULL || !setup.IsRunning();
        },
        30000);
    return launcher;
}

// How the disc's setup.ini gives its install sizes.
enum DiscSizes {
    SIZES_TRUE,        // as tools/make-sample-disc computes them
    SIZES_UNDERSTATED, // 1,000,000 bytes, far less than the disc holds
};

// The sample game's install disc in the fixture drive: setup, the game, the uninstaller, the
// scripts, a few pictures and the lists, with the disc's own setup.ini.
void LayOutSampleDisc(const CFixtureDisc& disc, DiscSizes sizes = SIZES_TRUE)
{
    const std::string discFolder = disc.Folder();
    ASSERT_TRUE(CopyFileA(BuildPath("setup/setup.exe").c_str(),
                          (discFolder + "\\setup.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(GameExe().c_str(), (discFolder + "\\game.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(BuildPath("uninst/uninst.exe").c_str(),
                          (discFolder + "\\Uninst.exe").c_str(), FALSE));
    ASSERT_TRUE(CopySampleScriptsTo(discFolder));
    // A few of the sample's pictures stand for its grp folder: the installer copies by sectors,
    // and the test is about what it installs and removes, not about a long copy.
    CreateDirectoryA((discFolder + "\\grp").c_str(), NULL);
    for (const char* picture : {"bg01.bmp", "ch01.pxl", "anm01.pxl", "wframe.pxl", "wbtn.bmp"})
        ASSERT_TRUE(CopyFileA(SourcePath(std::string("sample/grp/") + picture).c_str(),
                              (discFolder + "\\grp\\" + picture).c_str(), FALSE))
            << picture;
    // The files the list names one by one must be on the disc, else the copy asks for it.
    for (const char* name : {"clip.avi", "cglist.dat", "hmlist.dat"})
        ASSERT_TRUE(CopyFileA(SourcePath(std::string("sample/") + name).c_str(),
                              (discFolder + "\\" + name).c_str(), FALSE))
            << name;
    // The sample disc's own setup.ini, with install sizes as tools/make-sample-disc gives them.
    std::string ini, written;
    ASSERT_TRUE(ReadFileBytes(SourcePath("sample/disc/setup.ini"), &ini));
    if (sizes == SIZES_UNDERSTATED) {
        for (const char* key : {"FullSize=0", "MiniSize=0"}) {
            size_t at = ini.find(key);
            ASSERT_NE(std::string::npos, at) << key;
            ini.replace(at, std::strlen(key), std::string(key, std::strlen(key) - 1) + "1000000");
        }
        ASSERT_TRUE(disc.Put("setup.ini", ini));
        return;
    }
    ASSERT_TRUE(WriteSetupIniWithDiscSizes(discFolder, ini, &written));
    ASSERT_EQ(std::string::npos, written.find("FullSize=0\r")) << written;
}

// setup started from the disc as a user starts it: it ends, and setup's copy in the temporary
// folder shows the launcher (setup then drives that copy).
void StartLauncherFromDisc(const CFixtureDisc& disc, CProgramDriver* setup, HWND* launcher)
{
    CProgramDriver fromDisc;
    ASSERT_TRUE(fromDisc.Start(std::string(1, disc.Letter()) + ":\\setup.exe"));
    EXPECT_TRUE(fromDisc.WaitForExit(30000));
    ASSERT_TRUE(setup->AttachToWindowOf(TempSetupCopy(), "#32770", 30000));
    *launcher = WaitForLauncher(*setup);
    ASSERT_NE(nullptr, *launcher);
}

// The launcher's install button pressed and the install into kInstallFolder run to its end;
// proposed gets the folder the destination dialog offered first.
void InstallIntoTheInstallFolder(CProgramDriver& setup, HWND launcher, std::string* proposed)
{
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, 3));
    HWND destination = NULL;
    ASSERT_TRUE(CProgramDriver::WaitUntil([&] {
        for (HWND dialog : setup.FindDialogs())
            if (GetDlgItem(dialog, 1001))
                destination = dialog;
        return destination != NULL;
    }));
    char text[300] = {};
    GetDlgItemTextA(destination, 1001, text, sizeof(text));
    *proposed = text;
    ASSERT_TRUE(SetDlgItemTextA(destination, 1001, kInstallFolder));
    ASSERT_TRUE(CProgramDriver::PressButton(destination, IDOK));
    // The copy goes at the disc's pace whatever setup.ini says of its sizes.
    HWND installed = AnswerUntil(setup,
                                 {{"インストールしてよろしいですか？", IDOK},
                                  {"指定のインストール先フォルダ「", IDYES}},
                                 "インストールは終了しました", 90000);
    ASSERT_NE(nullptr, installed);
    // While the end is told, the copy dialog shows its bar full and "100%".
    HWND copy = NULL;
    for (HWND dialog : setup.FindDialogs())
        if (GetDlgItem(dialog, 1030))
            copy = dialog;
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(100, SendMessageA(GetDlgItem(copy, 1030), PBM_GETPOS, 0, 0));
    char percent[32] = {};
    GetDlgItemTextA(copy, 1031, percent, sizeof(percent));
    EXPECT_EQ("100%　完了", std::string(percent));
    ASSERT_TRUE(CProgramDriver::PressButton(installed, IDOK));
}

// A string value of a key under HKEY_LOCAL_MACHINE, "<none>" when it is not there.
std::string MachineText(const std::string& key, const char* name)
{
    HKEY h = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<none>";
    char value[1100] = {};
    DWORD size = sizeof(value) - 1;
    DWORD type = 0;
    LONG result = RegQueryValueExA(h, name, NULL, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(h);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : "<none>";
}

// The launcher's uninstall button pressed: the launcher ends and Uninst.exe shows its question.
void HandOverToUninst(CProgramDriver& setup, HWND launcher, const std::string& uninstExe,
                      CProgramDriver* uninst)
{
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, 1044));
    EXPECT_TRUE(setup.WaitForExit(30000));
    ASSERT_TRUE(uninst->AttachToWindowOf(uninstExe, "#32770", 30000));
}

// After an uninstall the launcher starts again from the disc, offering to install and nothing
// to uninstall; cancelled, it ends.
void ExpectTheLauncherOffersToInstallAgain()
{
    CProgramDriver again;
    ASSERT_TRUE(again.AttachToWindowOf(TempSetupCopy(), "#32770", 60000));
    HWND launcherAgain = WaitForLauncher(again);
    ASSERT_NE(nullptr, launcherAgain);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(launcherAgain, 3)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(launcherAgain, 1044)));
    ASSERT_TRUE(CProgramDriver::PressButton(launcherAgain, IDCANCEL));
    EXPECT_TRUE(again.WaitForExit(30000));
}

// As an installer user: the sample game installed from the disc with setup.exe, then removed
// again through the launcher's uninstall button; the launcher comes back, offering to install.
TEST_F(UninstWholeBase, SetupInstallsAndItsUninstallButtonRemovesAgain)
{
    // No batch of the user's at the drive root this time: the uninstaller takes "Delete.bat".
    ASSERT_TRUE(DeleteFileA(kUsersBatch));
    CFixtureDisc disc;
    ASSERT_NE(0, disc.Letter());
    ASSERT_NO_FATAL_FAILURE(LayOutSampleDisc(disc));

    CProgramDriver setup;
    HWND launcher = NULL;
    ASSERT_NO_FATAL_FAILURE(StartLauncherFromDisc(disc, &setup, &launcher));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(launcher, 1044)));
    std::string proposed;
    ASSERT_NO_FATAL_FAILURE(InstallIntoTheInstallFolder(setup, launcher, &proposed));
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "game.exe"));
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "txt\\START.TXT"));
    EXPECT_TRUE(FileExists(Uninst()));
    EXPECT_TRUE(MachineKeyExists(InstallKey(kSampleSubKey)));
    EXPECT_TRUE(MachineKeyExists(UninstallEntry(kSampleSubKey)));
    EXPECT_TRUE(FileExists(GroupFolder(kSampleGroup) + "\\Velmora.LNK"));
    EXPECT_TRUE(FileExists(GroupFolder(kSampleGroup) + "\\Uninstall.LNK"));

    // The launcher knows the game now; its uninstall button hands over to Uninst.exe.
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&] { return IsWindowEnabled(GetDlgItem(launcher, 1044)) != FALSE; }, 30000));
    CProgramDriver uninst;
    ASSERT_NO_FATAL_FAILURE(HandOverToUninst(setup, launcher, Uninst(), &uninst));
    UninstallToTheEnd(uninst, kSampleSubKey, kSampleGroup);

    // Restarted from the disc, the launcher offers to install again.
    ASSERT_NO_FATAL_FAILURE(ExpectTheLauncherOffersToInstallAgain());

    ExpectAllRemoved(kSampleSubKey, kSampleGroup, false);
}

// An install that an earlier version registered with a drive-relative Path: its files lie where
// that setup, running in the temporary folder, made the folder the Path names, and that is
// where the launcher finds them through the registration.
const char kStrandedPath[] = "C:RelGame\\";

std::string StrandedFolder()
{
    std::string copy = TempSetupCopy();
    return copy.empty() ? std::string() : copy.substr(0, copy.size() - 9) + "RelGame\\";
}

void StrandInstall(const char* subKey, const std::string& setupIni)
{
    const std::string folder = StrandedFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ('C', folder[0]);
    RemoveTree(folder.substr(0, folder.size() - 1));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    ASSERT_TRUE(CopyFileA(GameExe().c_str(), (folder + "game.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(BuildPath("uninst/uninst.exe").c_str(), (folder + "Uninst.exe").c_str(),
                          FALSE));
    ASSERT_TRUE(WriteFileBytes(folder + "setup.ini", setupIni));
    ASSERT_TRUE(WriteKey(InstallKey(subKey), {{"Path", kStrandedPath}, {"Exe", "game.exe"}}));
    ASSERT_TRUE(WriteKey(UninstallEntry(subKey),
                         {{"DisplayName", "VelmoraSample"},
                          {"UninstallString", std::string(kStrandedPath) + "Uninst.exe"}}));
}

// What the stranded install holds, untouched.
void ExpectStrandedFilesKept()
{
    const std::string folder = StrandedFolder();
    EXPECT_TRUE(FileExists(folder + "game.exe"));
    EXPECT_TRUE(FileExists(folder + "Uninst.exe"));
    EXPECT_TRUE(FileExists(folder + "setup.ini"));
}

class StrandedWhole : public UninstWholeBase {
protected:
    void TearDown() override
    {
        const std::string folder = StrandedFolder();
        if (!folder.empty())
            RemoveTree(folder.substr(0, folder.size() - 1));
        UninstWholeBase::TearDown();
    }
};

// The uninstaller given the stranded registration says why it removes nothing, then ends as it
// ends with nothing installed: the launcher it was given comes back, and no batch runs.
TEST_F(StrandedWhole, TheUninstallerNamesTheRegisteredFolderAndDeletesNothing)
{
    ASSERT_NO_FATAL_FAILURE(StrandInstall(kSubKey, kSetupIni));
    ASSERT_TRUE(CreateDirectoryA(GroupFolder().c_str(), NULL));
    ASSERT_TRUE(WriteFileBytes(GroupFolder() + "\\Sample.LNK", "L"));
    std::string launcher = ArgRecorderCopy(kBase);
    ASSERT_FALSE(launcher.empty());
    CProgramDriver uninst;
    ASSERT_TRUE(uninst.Start(StrandedFolder() + "Uninst.exe", "\"" + launcher + "\""));

    HWND refused = WaitForText(
        uninst, "登録されているインストール先フォルダ C:RelGame\\ が無効です。何も削除しません。");
    ASSERT_NE(nullptr, refused);
    EXPECT_EQ("アンインストール", CProgramDriver::WindowText(refused));
    // The question is not asked, and the launcher waits for the message to be read.
    for (HWND dialog : uninst.FindDialogs())
        EXPECT_NE("アンインストールを開始します。\nよろしいですか？", CProgramDriver::DialogText(dialog));
    EXPECT_FALSE(FileExists(launcher + ".args"));
    ASSERT_TRUE(CProgramDriver::PressButton(refused, IDOK));
    EXPECT_TRUE(uninst.WaitForExit(30000));

    std::string args;
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&] { return ReadFileBytes(launcher + ".args", &args) && !args.empty(); }, 30000));
    EXPECT_NE(std::string::npos, args.find(StrandedFolder() + "Uninst.exe")) << args;
    ExpectStrandedFilesKept();
    EXPECT_EQ(kStrandedPath, MachineText(InstallKey(), "Path"));
    EXPECT_TRUE(MachineKeyExists(UninstallEntry()));
    EXPECT_TRUE(FileExists(GroupFolder() + "\\Sample.LNK"));
    Sleep(500);
    EXPECT_FALSE(FileExists("C:\\Delete1.bat"));
    EXPECT_FALSE(FileExists("C:\\Delete1.pif"));
    ExpectUsersFiles();
}

// Over the stranded registration the launcher offers the install (under the default root, not
// the stranded folder); the install registers its absolute folder, and that install is then
// removed as any other. The stranded files are no install of the new registration's and stay.
TEST_F(StrandedWhole, SetupInstallsOverTheRegistrationAndThatInstallUninstalls)
{
    ASSERT_TRUE(DeleteFileA(kUsersBatch));
    std::string discIni;
    ASSERT_TRUE(ReadFileBytes(SourcePath("sample/disc/setup.ini"), &discIni));
    ASSERT_NO_FATAL_FAILURE(StrandInstall(kSampleSubKey, discIni));
    CFixtureDisc disc;
    ASSERT_NE(0, disc.Letter());
    // Its setup.ini says less than the disc holds: the copy still goes at the disc's pace.
    ASSERT_NO_FATAL_FAILURE(LayOutSampleDisc(disc, SIZES_UNDERSTATED));

    CProgramDriver setup;
    HWND launcher = NULL;
    ASSERT_NO_FATAL_FAILURE(StartLauncherFromDisc(disc, &setup, &launcher));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(launcher, 3)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(launcher, 1041)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(launcher, 1044)));
    std::string proposed;
    ASSERT_NO_FATAL_FAILURE(InstallIntoTheInstallFolder(setup, launcher, &proposed));
    EXPECT_EQ("C:\\Tarvo\\VelmoraSample\\", proposed);
    EXPECT_EQ(kInstallFolder, MachineText(InstallKey(kSampleSubKey), "Path"));
    EXPECT_EQ(Uninst(), MachineText(UninstallEntry(kSampleSubKey), "UninstallString"));
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "game.exe"));

    // Now the game is installed: start and uninstall are offered, install no more.
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&] { return IsWindowEnabled(GetDlgItem(launcher, 1044)) != FALSE; }, 30000));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(launcher, 1041)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(launcher, 3)));
    CProgramDriver uninst;
    ASSERT_NO_FATAL_FAILURE(HandOverToUninst(setup, launcher, Uninst(), &uninst));
    UninstallToTheEnd(uninst, kSampleSubKey, kSampleGroup);

    ASSERT_NO_FATAL_FAILURE(ExpectTheLauncherOffersToInstallAgain());

    ExpectAllRemoved(kSampleSubKey, kSampleGroup, false);
    ExpectStrandedFilesKept();
}

}

namespace {

// Beside another holder of the shared mutex (game or setup running) the uninstaller ends at
// once: no window, nothing removed, nothing restarted.
TEST_F(UninstWhole, ASecondProgramOfTheThreeEndsSilently)
{
    std::string launcher = ArgRecorderCopy(kBase);
    ASSERT_FALSE(launcher.empty());
    HANDLE mutex = CreateMutexA(NULL, TRUE, "_K_V_T_8_");
    ASSERT_NE(nullptr, mutex);
    CProgramDriver uninst;
    ASSERT_TRUE(uninst.Start(Uninst(), "\"" + launcher + "\""));
    bool sawDialog = EndsShowingADialog(&uninst);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    EXPECT_FALSE(sawDialog);
    Sleep(500);
    EXPECT_FALSE(FileExists(launcher + ".args"));
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "game.exe"));
    EXPECT_TRUE(MachineKeyExists(InstallKey()));
    ExpectUsersFiles();
}

}

namespace {

// The user replaced the install's picture folder by a link to a folder of their own, whose
// files were never installed (one of them even has an installed file's name): uninstalling
// keeps every one of them and the link; the rest of the install goes.
TEST_F(UninstWhole, AFolderReplacedByALinkKeepsEveryFileBehindIt)
{
    const std::string linked = std::string(kUserFolder) + "\\linked pictures";
    ASSERT_TRUE(CreateDirectoryA(linked.c_str(), NULL));
    const std::vector<std::pair<std::string, std::string>> theirs = {
        {"bg01.bmp", "the user's own picture"},
        {"notes.txt", "never installed"},
        {"setup.ini", "[theirs]\r\n"},
    };
    for (const auto& file : theirs)
        ASSERT_TRUE(WriteFileBytes(linked + "\\" + file.first, file.second));
    ASSERT_TRUE(CreateDirectoryA((linked + "\\album").c_str(), NULL));
    const std::string grp = std::string(kInstallFolder) + "grp";
    RemoveTree(grp);
    ASSERT_FALSE(FileExists(grp));
    ASSERT_TRUE(PlantLink(grp, linked));
    ASSERT_TRUE(FileExists(grp + "\\notes.txt"));

    CProgramDriver uninst;
    ASSERT_TRUE(uninst.Start(Uninst()));
    ASSERT_NO_FATAL_FAILURE(ConfirmBothQuestions(uninst));
    HWND done = WaitForText(uninst, "アンインストールは終了しました", 60000);
    ASSERT_NE(nullptr, done);
    EXPECT_FALSE(FileExists(std::string(kInstallFolder) + "game.exe"));
    EXPECT_FALSE(FolderExists(std::string(kInstallFolder) + "txt"));
    EXPECT_FALSE(MachineKeyExists(InstallKey()));
    EXPECT_FALSE(FolderExists(GroupFolder()));
    ASSERT_TRUE(CProgramDriver::PressButton(done, IDOK));
    EXPECT_TRUE(uninst.WaitForExit(30000));

    // The batch takes the uninstaller and setup.ini; the folder stays, holding the link.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&] {
            return !FileExists(Uninst()) &&
                   !FileExists(std::string(kInstallFolder) + "setup.ini") &&
                   !FileExists("C:\\Delete1.bat") && !FileExists("C:\\Delete1.pif");
        },
        300000));
    EXPECT_TRUE(FileExists(grp + "\\notes.txt")) << "the link itself stays";
    for (const auto& file : theirs) {
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(linked + "\\" + file.first, &bytes)) << file.first;
        EXPECT_EQ(file.second, bytes) << file.first;
    }
    EXPECT_TRUE(FolderExists(linked + "\\album"));
    ExpectUsersFiles();
}

// The user replaced installed files by links to files of their own: a listed name, a hit of a
// pattern, a file in a folder of its own, the install's setup.ini and a shortcut; one more
// listed name is a link to a file that is gone, and one a second name of a file of theirs.
// Uninstalling keeps every file of theirs byte for byte, makes none where the broken link
// leads, and leaves each link with the folder that holds it; the rest of the install goes.
TEST_F(UninstWhole, FileLinksKeepTheUsersFilesBehindThem)
{
    const std::string theirs = std::string(kUserFolder) + "\\theirs";
    ASSERT_TRUE(CreateDirectoryA(theirs.c_str(), NULL));
    std::string ini = kSetupIni;
    const std::string lastListed = "1:5=grp\\*\r\n";
    ASSERT_NE(std::string::npos, ini.find(lastListed));
    ini.insert(ini.find(lastListed) + lastListed.size(),
               "1:6=cglist.dat\r\n1:7=movie\\op.mpg\r\n1:8=hmlist.dat\r\n1:9=data.dat\r\n");
    const std::string folder = kInstallFolder;
    // The install's name -> the user's file it leads to, with the user's bytes.
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> links = {
        {"cglist.dat", {"cglist.dat", "the user's own list"}},
        {"txt\\B.TXT", {"B.TXT", "the user's own script"}},
        {"movie\\op.mpg", {"op.mpg", "the user's own movie"}},
        {"setup.ini", {"setup.ini", ini}},
    };
    for (const auto& link : links)
        ASSERT_TRUE(WriteFileBytes(theirs + "\\" + link.second.first, link.second.second));
    ASSERT_TRUE(CreateDirectoryA((folder + "movie").c_str(), NULL));
    ASSERT_TRUE(DeleteFileA((folder + "setup.ini").c_str()));
    for (const auto& link : links)
        ASSERT_TRUE(PlantLink(folder + link.first, theirs + "\\" + link.second.first)) << link.first;
    ASSERT_TRUE(WriteFileBytes(theirs + "\\gone.dat", "gone"));
    ASSERT_TRUE(PlantLink(folder + "hmlist.dat", theirs + "\\gone.dat"));
    ASSERT_TRUE(DeleteFileA((theirs + "\\gone.dat").c_str()));
    ASSERT_TRUE(WriteFileBytes(theirs + "\\shared.dat", "the user's shared file"));
    ASSERT_TRUE(PlantHardLink(folder + "data.dat", theirs + "\\shared.dat"));
    const std::string shortcut = GroupFolder() + "\\Sample.LNK";
    ASSERT_TRUE(DeleteFileA(shortcut.c_str()));
    ASSERT_TRUE(WriteFileBytes(theirs + "\\Sample.LNK", "the user's own shortcut"));
    ASSERT_TRUE(PlantLink(shortcut, theirs + "\\Sample.LNK"));

    CProgramDriver uninst;
    ASSERT_TRUE(uninst.Start(Uninst()));
    ASSERT_NO_FATAL_FAILURE(ConfirmBothQuestions(uninst));
    HWND done = WaitForText(uninst, "アンインストールは終了しました", 60000);
    ASSERT_NE(nullptr, done);
    ASSERT_TRUE(CProgramDriver::PressButton(done, IDOK));
    EXPECT_TRUE(uninst.WaitForExit(30000));
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&] {
            return !FileExists(Uninst()) && !FileExists("C:\\Delete1.bat") &&
                   !FileExists("C:\\Delete1.pif");
        },
        300000));

    std::string bytes;
    for (const auto& link : links) {
        EXPECT_TRUE(ReadFileBytes(theirs + "\\" + link.second.first, &bytes)) << link.first;
        EXPECT_EQ(link.second.second, bytes) << link.first;
        EXPECT_TRUE(ReadFileBytes(folder + link.first, &bytes)) << link.first << ": the link stays";
        EXPECT_EQ(link.second.second, bytes) << link.first;
    }
    EXPECT_FALSE(FileExists(theirs + "\\gone.dat")) << "made through the broken link";
    EXPECT_TRUE(ReadFileBytes(theirs + "\\shared.dat", &bytes));
    EXPECT_EQ("the user's shared file", bytes);
    EXPECT_FALSE(FileExists(folder + "data.dat")) << "the install's second name goes";
    EXPECT_TRUE(ReadFileBytes(theirs + "\\Sample.LNK", &bytes));
    EXPECT_EQ("the user's own shortcut", bytes);
    EXPECT_TRUE(ReadFileBytes(shortcut, &bytes)) << "the shortcut's link stays";
    EXPECT_FALSE(FileExists(GroupFolder() + "\\Uninstall.LNK"));
    // What was installed goes; the folders that hold a link stay.
    EXPECT_FALSE(FileExists(folder + "game.exe"));
    EXPECT_FALSE(FileExists(folder + "txt\\SAVE.TXT"));
    EXPECT_FALSE(FolderExists(folder + "grp"));
    EXPECT_TRUE(FolderExists(folder + "txt"));
    EXPECT_TRUE(FolderExists(folder + "movie"));
    EXPECT_FALSE(MachineKeyExists(InstallKey()));
    EXPECT_FALSE(MachineKeyExists(UninstallEntry()));
    ExpectUsersFiles();
}

struct BoxSearch {
    const std::string* text;
    bool found;
};

BOOL CALLBACK AnswerBoxWithText(HWND hwnd, LPARAM parameter)
{
    BoxSearch* search = reinterpret_cast<BoxSearch*>(parameter);
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    if (std::string(name) == "#32770" && IsWindowVisible(hwnd) &&
        CProgramDriver::DialogText(hwnd) == *search->text) {
        search->found = true;
        CProgramDriver::PressButton(hwnd, IDOK);
    }
    return TRUE;
}

// Whether a message box of any program in the session shows text; it is answered with OK, so
// that the program that shows it ends.
bool AnswerAnyBoxShowing(const std::string& text)
{
    BoxSearch search = {&text, false};
    EnumWindows(AnswerBoxWithText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The launcher starts the uninstaller, which finds nothing to remove (the install folder has
// lost its setup.ini) and ends at once, restarting setup from the disc while the launcher's
// copy is still ending: the restarted setup waits for it and the launcher comes back.
TEST_F(UninstWhole, TheLauncherComesBackWhenTheUninstallerEndsAtOnce)
{
    ASSERT_TRUE(DeleteFileA((std::string(kInstallFolder) + "setup.ini").c_str()));
    CFixtureDisc disc;
    ASSERT_NE(0, disc.Letter());
    const std::string discFolder = disc.Folder();
    ASSERT_TRUE(CopyFileA(BuildPath("setup/setup.exe").c_str(),
                          (discFolder + "\\setup.exe").c_str(), FALSE));
    ASSERT_TRUE(disc.Put("setup.ini", kSetupIni));
    const std::string discSetup = std::string(1, disc.Letter()) + ":\\setup.exe";
    const char kNotDeleted[] = "前回のsetup.exeの削除に失敗しました。";

    for (int round = 0; round < 3; ++round) {
        CProgramDriver fromDisc;
        ASSERT_TRUE(fromDisc.Start(discSetup));
        EXPECT_TRUE(fromDisc.WaitForExit(30000));
        CProgramDriver setup;
        ASSERT_TRUE(setup.AttachToWindowOf(TempSetupCopy(), "#32770", 30000)) << round;
        HWND launcher = WaitForLauncher(setup);
        ASSERT_NE(nullptr, launcher) << round;
        ASSERT_TRUE(CProgramDriver::WaitUntil(
            [&] { return IsWindowEnabled(GetDlgItem(launcher, 1044)) != FALSE; }, 30000));
        ASSERT_TRUE(CProgramDriver::PressButton(launcher, 1044));

        // Back again: a new launcher from the temporary folder, and never the message.
        CProgramDriver again;
        bool sawMessage = false;
        bool back = CProgramDriver::WaitUntil(
            [&] {
                if (AnswerAnyBoxShowing(kNotDeleted))
                    sawMessage = true;
                return sawMessage ||
                       (!setup.IsRunning() &&
                        again.AttachToWindowOf(TempSetupCopy(), "#32770", 200));
            },
            60000);
        EXPECT_FALSE(sawMessage) << round;
        ASSERT_TRUE(back) << round;
        HWND launcherAgain = WaitForLauncher(again);
        ASSERT_NE(nullptr, launcherAgain) << round;
        EXPECT_FALSE(AnswerAnyBoxShowing(kNotDeleted));
        ASSERT_TRUE(CProgramDriver::PressButton(launcherAgain, IDCANCEL));
        EXPECT_TRUE(again.WaitForExit(30000));
    }
    // Nothing was removed.
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "game.exe"));
    EXPECT_TRUE(MachineKeyExists(InstallKey()));
}

}
