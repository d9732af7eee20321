#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/TestFiles.h"
#include "whole/DiscSizes.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

const char kSampleSubKey[] = "VelmoraSample";
const char kInstallFolder[] = "C:\\VelmoraSetupTest\\VelmoraSample\\";
const char kLauncherCaption[] = "Velmora ver1.0";

std::string ProgramsFolder()
{
    char programs[MAX_PATH] = {};
    SHGetSpecialFolderPathA(NULL, programs, CSIDL_PROGRAMS, FALSE);
    return programs;
}

// The sample game's install disc in the drive that tools/wine-session maps to the session's
// folder setuptest: laid out from the build and the sample as tools/make-sample-disc lays it
// out, emptied again at the end, together with everything an install leaves.
class CSampleDisc {
public:
    CSampleDisc() : m_strFolder(SessionPath("setuptest")), m_cLetter(0)
    {
        Clean();
        for (const char* sub : {"", "\\txt", "\\grp", "\\DirectX9", "\\demo"})
            CreateDirectoryA((m_strFolder + sub).c_str(), NULL);
        bool ok = CopyFileA(BuildPath("setup\\setup.exe").c_str(),
                            (m_strFolder + "\\setup.exe").c_str(), FALSE) &&
                  CopyFileA(GameExe().c_str(), (m_strFolder + "\\game.exe").c_str(), FALSE) &&
                  CopySampleScriptsTo(m_strFolder) && CopySampleFolderTo(m_strFolder, "grp") &&
                  CopySampleSoundsTo(m_strFolder) && CopySampleListsTo(m_strFolder) &&
                  CopyFileA(SourcePath("sample\\disc\\disk_id.ini").c_str(),
                            (m_strFolder + "\\disk_id.ini").c_str(), FALSE);
        ok = ok && CopyFileA(BuildPath("standins\\dsetup\\dsetup.dll").c_str(),
                             (m_strFolder + "\\DirectX9\\dsetup.dll").c_str(), FALSE) &&
             WriteFileBytes(m_strFolder + "\\DirectX9\\dsetup.result", "0\n0\n");
        m_bHaveUninst = CopyFileA(BuildPath("uninst\\uninst.exe").c_str(),
                                  (m_strFolder + "\\Uninst.exe").c_str(), FALSE) != 0;
        std::string ini;
        ok = ok && ReadFileBytes(SourcePath("sample\\disc\\setup.ini"), &ini);
        if (!m_bHaveUninst)
            ini = WithoutLinesNaming(ini, "Uninst.exe");
        // The install sizes as tools/make-sample-disc gives them.
        std::string written;
        ok = ok && WriteSetupIniWithDiscSizes(m_strFolder, ini, &written);
        ini = written;
        m_bReady = ok;
        for (char letter = 'A'; letter <= 'Z' && !m_cLetter; ++letter) {
            char root[4] = {letter, ':', '\\', '\0'};
            std::string seen;
            if (GetDriveTypeA(root) == DRIVE_CDROM &&
                ReadFileBytes(std::string(root) + "setup.ini", &seen) && seen == ini)
                m_cLetter = letter;
        }
    }
    ~CSampleDisc() { Clean(); }

    bool Ready() const { return m_bReady && m_cLetter; }
    char Letter() const { return m_cLetter; }
    std::string Root() const { return std::string(1, m_cLetter) + ":\\"; }
    const std::string& Folder() const { return m_strFolder; }
    bool HaveUninst() const { return m_bHaveUninst; }

    // The files an install copies, relative to the disc.
    std::vector<std::string> ListedFiles() const
    {
        std::vector<std::string> files = {"game.exe", "setup.ini"};
        if (m_bHaveUninst)
            files.push_back("Uninst.exe");
        for (const char* name : {"clip.avi", "cglist.dat", "hmlist.dat"})
            files.push_back(name);
        for (const char* sub : {"txt", "grp", "bgm", "se", "cv", "movie"}) {
            WIN32_FIND_DATAA data;
            HANDLE find = FindFirstFileA((m_strFolder + "\\" + sub + "\\*").c_str(), &data);
            if (find == INVALID_HANDLE_VALUE)
                continue;
            do {
                if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    files.push_back(std::string(sub) + "\\" + data.cFileName);
            } while (FindNextFileA(find, &data));
            FindClose(find);
        }
        return files;
    }

    // Adds an entry behind the last one of ItemFull.
    bool AddToFullList(const std::string& entry) const
    {
        std::string ini;
        if (!ReadFileBytes(m_strFolder + "\\setup.ini", &ini))
            return false;
        size_t at = ini.find("[ItemMini]");
        if (at == std::string::npos)
            return false;
        ini.insert(at, entry + "\r\n");
        return WriteFileBytes(m_strFolder + "\\setup.ini", ini);
    }
    // Takes the disc out and puts another one in: the folder then holds only these files.
    bool Swap(const std::vector<std::pair<std::string, std::string>>& files) const
    {
        RemoveTree(m_strFolder);
        if (!CreateDirectoryA(m_strFolder.c_str(), NULL))
            return false;
        for (const auto& f : files) {
            size_t cut = f.first.find('\\');
            if (cut != std::string::npos)
                CreateDirectoryA((m_strFolder + "\\" + f.first.substr(0, cut)).c_str(), NULL);
            if (!WriteFileBytes(m_strFolder + "\\" + f.first, f.second))
                return false;
        }
        return true;
    }

    static void Clean()
    {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE,
                      (std::string("Software\\Tarvo\\") + kSampleSubKey).c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE,
                      (std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\") +
                       kSampleSubKey)
                          .c_str());
        RemoveTree("C:\\VelmoraSetupTest");
        RemoveTree(ProgramsFolder() + "\\Velmora");
        RemoveTree(SessionPath("setuptest"));
    }

private:
    static std::string WithoutLinesNaming(const std::string& text, const std::string& name)
    {
        std::string out;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            end = (end == std::string::npos) ? text.size() : end + 1;
            std::string line = text.substr(pos, end - pos);
            if (line.find(name) == std::string::npos)
                out += line;
            pos = end;
        }
        return out;
    }
    // The other tests' disc stays empty while this one is in: setup takes the first disc.
    CFixtureDisc m_otherDisc;
    std::string m_strFolder;
    char m_cLetter;
    bool m_bReady = false;
    bool m_bHaveUninst = false;
};

std::string TempSetupPath()
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string path = temp;
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path + "setup.exe";
}

// The first visible dialog of the program whose caption or text holds what.
HWND WaitForDialogWith(CProgramDriver& program, const std::string& what,
                       DWORD timeoutMs = CProgramDriver::kDefaultTimeoutMs)
{
    HWND found = NULL;
    CProgramDriver::WaitUntil(
        [&]() {
            for (HWND dialog : program.FindDialogs()) {
                if (CProgramDriver::WindowText(dialog).find(what) != std::string::npos ||
                    CProgramDriver::DialogText(dialog).find(what) != std::string::npos) {
                    found = dialog;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// Answers the message box that shows text with the button id.
void Answer(CProgramDriver& program, const std::string& text, int id, DWORD timeoutMs = 30000)
{
    HWND box = WaitForDialogWith(program, text, timeoutMs);
    std::string shown;
    if (!box)
        for (HWND dialog : program.FindDialogs())
            shown += "[" + CProgramDriver::WindowText(dialog) + ": " +
                     CProgramDriver::DialogText(dialog) + "] ";
    ASSERT_TRUE(box != NULL) << "no box: " << text << "; shown: " << shown;
    EXPECT_TRUE(CProgramDriver::PressButton(box, id));
    CProgramDriver::WaitUntil([&]() { return !IsWindow(box) || !IsWindowVisible(box); }, 15000);
}

// Setup started on the disc with the relaunch argument: its launcher, run in place, or NULL.
HWND StartInPlace(CProgramDriver* setup, const CSampleDisc& disc, const std::string& argument)
{
    if (!setup->Start(disc.Root() + "setup.exe", argument, disc.Root()))
        return NULL;
    return WaitForDialogWith(*setup, kLauncherCaption);
}

// The launcher's install button: the destination dialog, or NULL.
HWND OpenDestinationDialog(CProgramDriver& setup, HWND launcher)
{
    if (!CProgramDriver::PressButton(launcher, 3))
        return NULL;
    return WaitForDialogWith(setup, "インストール先の指定");
}

// Types folder into the destination dialog and presses its OK.
void ChooseDestination(HWND install, const char* folder)
{
    ASSERT_TRUE(SendMessageA(GetDlgItem(install, 1001), WM_SETTEXT, 0,
                             reinterpret_cast<LPARAM>(folder)));
    ASSERT_TRUE(CProgramDriver::PressButton(install, IDOK));
}

// Setup run in place from the disc, its destination dialog opened from the launcher.
void OpenDestinationInPlace(CProgramDriver* setup, const CSampleDisc& disc, HWND* launcher,
                            HWND* install)
{
    *launcher = StartInPlace(setup, disc, "H_Disk");
    ASSERT_TRUE(*launcher != NULL);
    *install = OpenDestinationDialog(*setup, *launcher);
    ASSERT_TRUE(*install != NULL);
}

// The destination typed and the install question answered with OK.
void ChooseAndConfirmDestination(CProgramDriver& setup, HWND install, const char* folder)
{
    ASSERT_NO_FATAL_FAILURE(ChooseDestination(install, folder));
    Answer(setup, "インストールしてよろしいですか？", IDOK);
}

// The install into kInstallFolder begun: the destination typed, the question answered and the
// new folder made.
void BeginInstallIntoNewFolder(CProgramDriver& setup, HWND install)
{
    ChooseAndConfirmDestination(setup, install, kInstallFolder);
    Answer(setup, "が存在しません、新規に作成しますか？", IDYES);
}

// The launcher shown and enabled again once its dialogs are done.
bool WaitForLauncherBack(HWND launcher)
{
    return CProgramDriver::WaitUntil(
        [&]() { return IsWindowVisible(launcher) && IsWindowEnabled(launcher); });
}

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != 0;
}

unsigned long long SizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return ~0ull;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string RegistryText(const std::string& key, const char* name)
{
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<no key>";
    char value[1024] = {};
    DWORD size = sizeof(value) - 1, type = 0;
    LONG result = RegQueryValueExA(h, name, NULL, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(h);
    if (result != ERROR_SUCCESS)
        return "<no value>";
    if (type == REG_DWORD)
        return std::to_string(*reinterpret_cast<DWORD*>(value));
    return value;
}

// The install folder the sample's key holds, "<no key>" before an install.
std::string RegisteredPath()
{
    return RegistryText(std::string("Software\\Tarvo\\") + kSampleSubKey, "Path");
}

// Every test installs from the sample disc.
class SetupWhole : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_disc.Ready()) << "no CD-ROM drive shows " << m_disc.Folder()
                                    << " (tools/wine-session maps one with tools/cdrom)";
    }

    CSampleDisc m_disc;
};

TEST_F(SetupWhole, InstallsTheSampleGameFromTheDiscAndStartsIt)
{
    for (char letter = 'A'; letter < m_disc.Letter(); ++letter) {
        char root[4] = {letter, ':', '\\', '\0'};
        ASSERT_FALSE(GetDriveTypeA(root) == DRIVE_CDROM &&
                     FileExists(std::string(root) + "setup.ini"))
            << root << " holds a setup.ini before the sample disc";
    }

    // Started from the disc, setup copies itself to the temporary folder, starts the copy and
    // ends.
    CProgramDriver first;
    ASSERT_TRUE(first.Start(m_disc.Root() + "setup.exe", "", m_disc.Root()));
    DWORD code = 1;
    EXPECT_TRUE(first.WaitForExit(CProgramDriver::kDefaultTimeoutMs, &code));
    EXPECT_EQ(0u, code);
    CProgramDriver setup;
    ASSERT_TRUE(setup.AttachToWindowOf(TempSetupPath(), "#32770", 20000))
        << "no launcher from " << TempSetupPath();
    std::string ini;
    EXPECT_TRUE(ReadFileBytes(TempSetupPath().substr(0, TempSetupPath().size() - 9) + "setup.ini",
                              &ini));

    HWND launcher = WaitForDialogWith(setup, kLauncherCaption);
    ASSERT_TRUE(launcher != NULL);
    std::vector<std::string> buttons = CProgramDriver::ButtonTexts(launcher);
    ASSERT_GE(buttons.size(), 6u);
    EXPECT_EQ("インストール(&I)", buttons[0]);
    EXPECT_TRUE(Enabled(launcher, 3));
    EXPECT_FALSE(Enabled(launcher, 1041));
    EXPECT_FALSE(Enabled(launcher, 1044));

    // Install: the destination dialog proposes the default folder under the default root.
    HWND install = OpenDestinationDialog(setup, launcher);
    ASSERT_TRUE(install != NULL);
    char text[300] = {};
    GetDlgItemTextA(install, 1001, text, sizeof(text));
    EXPECT_EQ(std::string("C:\\Tarvo\\VelmoraSample\\"), text);
    EXPECT_FALSE(IsWindowEnabled(launcher)) << "the launcher stays disabled meanwhile";
    // The sample offers both install types; the full one is chosen.
    EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(install, 1020), BM_GETCHECK, 0, 0));
    ASSERT_NO_FATAL_FAILURE(BeginInstallIntoNewFolder(setup, install));
    Answer(setup, "インストールは終了しました", IDOK, 60000);

    // Every listed file is there with the disc's size.
    for (const std::string& f : m_disc.ListedFiles())
        EXPECT_EQ(SizeOf(m_disc.Folder() + "\\" + f), SizeOf(kInstallFolder + f)) << f;
    std::string key = std::string("Software\\Tarvo\\") + kSampleSubKey;
    EXPECT_EQ(kInstallFolder, RegistryText(key, "Path"));
    EXPECT_EQ("0", RegistryText(key, "InstType"));
    EXPECT_EQ("game.exe", RegistryText(key, "Exe"));
    std::string entry =
        std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\") + kSampleSubKey;
    EXPECT_EQ("VelmoraSample", RegistryText(entry, "DisplayName"));
    EXPECT_EQ(std::string(kInstallFolder) + "Uninst.exe", RegistryText(entry, "UninstallString"));
    EXPECT_TRUE(FileExists(ProgramsFolder() + "\\Velmora\\Velmora.LNK"));
    if (m_disc.HaveUninst()) {
        EXPECT_TRUE(FileExists(ProgramsFolder() + "\\Velmora\\Uninstall.LNK"));
    }

    // Back in the launcher, the game can be started; setup ends and the installed game runs.
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            return IsWindowVisible(launcher) && IsWindowEnabled(launcher) &&
                   Enabled(launcher, 1041);
        },
        15000));
    EXPECT_FALSE(Enabled(launcher, 3));
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, 1041));
    EXPECT_TRUE(setup.WaitForExit(20000, &code));
    CProgramDriver game;
    std::string installedGame = std::string(kInstallFolder) + "game.exe";
    ASSERT_TRUE(game.AttachToWindowOf(installedGame, "KVT", 20000));
    HWND window = game.WaitForWindow("KVT");
    ASSERT_TRUE(window != NULL);
    // It found its install: the save folder is made beside the installed program.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return FolderExists(std::string(kInstallFolder) + "save"); }, 10000));
    QuitGame(&game, window);
}

TEST_F(SetupWhole, InPlaceWithTheRelaunchArgumentOneInstanceCancelledInstallAndDirectX)
{

    CProgramDriver setup;
    HWND launcher = StartInPlace(&setup, m_disc, "h_DISK");
    ASSERT_TRUE(launcher != NULL) << "the launcher runs in the started process itself";
    EXPECT_TRUE(setup.IsRunning());

    // Any of the three programs holds the shared mutex: a second setup ends without a word.
    CProgramDriver second;
    ASSERT_TRUE(second.Start(m_disc.Root() + "setup.exe", "", m_disc.Root()));
    DWORD code = 1;
    EXPECT_TRUE(second.WaitForExit(CProgramDriver::kDefaultTimeoutMs, &code));
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(setup.FindDialogs().size() == 1u);

    // Install, then cancel in the destination dialog: the launcher is enabled again.
    HWND install = OpenDestinationDialog(setup, launcher);
    ASSERT_TRUE(install != NULL);
    EXPECT_FALSE(IsWindowEnabled(launcher));
    ASSERT_TRUE(CProgramDriver::PressButton(install, IDCANCEL));
    Answer(setup, "インストールは中止されました", IDOK);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return IsWindowEnabled(launcher) != 0; }));
    EXPECT_FALSE(FolderExists("C:\\Tarvo\\VelmoraSample"));

    // DirectX from the disc's setup library: its test call, then the installation.
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, 1042));
    Answer(setup, "DirectX 9.0c をインストールしますか？", IDOK);
    Answer(setup, "DirectXが正常にインストールされました。", IDOK);
    std::string log;
    ASSERT_TRUE(ReadFileBytes(m_disc.Folder() + "\\DirectX9\\dsetup.log", &log));
    std::string root = m_disc.Root() + "DirectX9";
    EXPECT_EQ("A 30018 " + root + "\nA 10018 " + root + "\n", log);

    // Exit ends setup and starts nothing.
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, IDCANCEL));
    EXPECT_TRUE(setup.WaitForExit(CProgramDriver::kDefaultTimeoutMs, &code));
    EXPECT_EQ(0u, code);
}

TEST_F(SetupWhole, MinimalInstallIsRegisteredAndALaterStartSeesTheInstall)
{

    CProgramDriver setup;
    HWND launcher = NULL, install = NULL;
    ASSERT_NO_FATAL_FAILURE(OpenDestinationInPlace(&setup, m_disc, &launcher, &install));
    ASSERT_TRUE(CProgramDriver::PressButton(install, 1023));
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() {
        return SendMessageA(GetDlgItem(install, 1023), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }));
    EXPECT_EQ(BST_UNCHECKED, SendMessageA(GetDlgItem(install, 1020), BM_GETCHECK, 0, 0));
    ASSERT_NO_FATAL_FAILURE(BeginInstallIntoNewFolder(setup, install));
    Answer(setup, "インストールは終了しました", IDOK, 60000);
    std::string key = std::string("Software\\Tarvo\\") + kSampleSubKey;
    EXPECT_EQ("1", RegistryText(key, "InstType"));
    EXPECT_EQ(kInstallFolder, RegistryText(key, "Path"));
    ASSERT_TRUE(WaitForLauncherBack(launcher));
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, IDCANCEL));
    DWORD code = 1;
    EXPECT_TRUE(setup.WaitForExit(CProgramDriver::kDefaultTimeoutMs, &code));

    // Started again, the launcher finds the installed game: start and uninstall, no install.
    CProgramDriver again;
    ASSERT_TRUE(again.Start(m_disc.Root() + "setup.exe", "H_Disk", m_disc.Root()));
    launcher = WaitForDialogWith(again, kLauncherCaption);
    ASSERT_TRUE(launcher != NULL);
    EXPECT_FALSE(Enabled(launcher, 3));
    EXPECT_TRUE(Enabled(launcher, 1041));
    EXPECT_TRUE(Enabled(launcher, 1044));
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, IDCANCEL));
    EXPECT_TRUE(again.WaitForExit(CProgramDriver::kDefaultTimeoutMs, &code));
}

TEST_F(SetupWhole, TheCopyAsksForTheSecondDiscAndGoesOnOnceItIsIn)
{
    ASSERT_TRUE(m_disc.AddToFullList("2:1=extra\\disc2.dat"));

    CProgramDriver first;
    ASSERT_TRUE(first.Start(m_disc.Root() + "setup.exe", "", m_disc.Root()));
    EXPECT_TRUE(first.WaitForExit());
    CProgramDriver setup;
    ASSERT_TRUE(setup.AttachToWindowOf(TempSetupPath(), "#32770", 20000));
    HWND launcher = WaitForDialogWith(setup, kLauncherCaption);
    ASSERT_TRUE(launcher != NULL);
    HWND install = OpenDestinationDialog(setup, launcher);
    ASSERT_TRUE(install != NULL);
    ASSERT_NO_FATAL_FAILURE(BeginInstallIntoNewFolder(setup, install));

    // Disc 1's files are in; the next one is on disc 2.
    HWND prompt = WaitForDialogWith(setup, "Disc2 をセットして下さい。", 60000);
    ASSERT_TRUE(prompt != NULL);
    EXPECT_EQ(SizeOf(m_disc.Folder() + "\\game.exe"), SizeOf(std::string(kInstallFolder) + "game.exe"));
    ASSERT_TRUE(m_disc.Swap({{"disk_id.ini", "[ID]\r\nNum=2\r\n"},
                           {"extra\\disc2.dat", std::string(1234, 'z')}}));
    ASSERT_TRUE(CProgramDriver::PressButton(prompt, IDOK));
    Answer(setup, "インストールは終了しました", IDOK, 60000);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(std::string(kInstallFolder) + "extra\\disc2.dat", &bytes));
    EXPECT_EQ(std::string(1234, 'z'), bytes);
    EXPECT_EQ(kInstallFolder, RegisteredPath());

    ASSERT_TRUE(WaitForLauncherBack(launcher));
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, IDCANCEL));
    EXPECT_TRUE(setup.WaitForExit());
}

// Typed as "C:RelGame" (a folder below whatever folder drive C: stands in), the destination is
// refused with its message before anything is made or copied; a corrected one then installs.
TEST_F(SetupWhole, ADriveRelativeDestinationIsRefusedBeforeAnythingIsCopied)
{
    RemoveTree("C:\\RelGame");
    CProgramDriver setup;
    HWND launcher = NULL, install = NULL;
    ASSERT_NO_FATAL_FAILURE(OpenDestinationInPlace(&setup, m_disc, &launcher, &install));
    ASSERT_NO_FATAL_FAILURE(ChooseAndConfirmDestination(setup, install, "C:RelGame"));
    HWND refused = WaitForDialogWith(setup, "インストール先パス名");
    ASSERT_TRUE(refused != NULL);
    EXPECT_EQ("インストール先パス名 C:RelGame\\ が無効です。不正な文字列が使用されています。",
              CProgramDriver::DialogText(refused));
    EXPECT_EQ("インストール", CProgramDriver::WindowText(refused));
    ASSERT_TRUE(CProgramDriver::PressButton(refused, IDOK));
    // The destination dialog stays for a correction; nothing was made, copied or registered.
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return !IsWindow(refused) || !IsWindowVisible(refused); }));
    EXPECT_TRUE(IsWindowVisible(install));
    for (HWND dialog : setup.FindDialogs())
        EXPECT_EQ(std::string::npos, CProgramDriver::WindowText(dialog).find("ファイルコピー"));
    EXPECT_FALSE(FileExists("C:\\RelGame"));
    EXPECT_FALSE(FileExists(m_disc.Folder() + "\\RelGame"));
    EXPECT_EQ("<no key>", RegisteredPath());

    ASSERT_NO_FATAL_FAILURE(BeginInstallIntoNewFolder(setup, install));
    Answer(setup, "インストールは終了しました", IDOK, 60000);
    EXPECT_EQ(kInstallFolder, RegisteredPath());
    ASSERT_TRUE(WaitForLauncherBack(launcher));
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, IDCANCEL));
    EXPECT_TRUE(setup.WaitForExit());
}

// Cancelled while a large file is copied: the file is not left cut short; the files copied
// before it are whole (a later install skips them) and nothing is registered.
TEST_F(SetupWhole, ACancelledCopyLeavesNoFileCutShort)
{
    const unsigned long long big = 48ull << 20;
    ASSERT_TRUE(WriteFileBytes(m_disc.Folder() + "\\big.dat", std::string(big, 'B')));
    ASSERT_TRUE(m_disc.AddToFullList("1:90=big.dat"));
    CProgramDriver setup;
    HWND launcher = NULL, install = NULL;
    ASSERT_NO_FATAL_FAILURE(OpenDestinationInPlace(&setup, m_disc, &launcher, &install));
    ASSERT_NO_FATAL_FAILURE(BeginInstallIntoNewFolder(setup, install));

    // As soon as the big file has begun, the player presses the copy dialog's cancel.
    const std::string partial = std::string(kInstallFolder) + "big.dat";
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            unsigned long long size = SizeOf(partial);
            return size != ~0ull && size > 0;
        },
        120000));
    HWND copy = WaitForDialogWith(setup, "転送中...");
    ASSERT_TRUE(copy != NULL);
    ASSERT_TRUE(CProgramDriver::PressButton(copy, IDCANCEL));
    Answer(setup, "インストールを中止しますか？", IDYES);
    Answer(setup, "インストールは中止されました", IDOK);
    ASSERT_TRUE(WaitForLauncherBack(launcher));

    EXPECT_EQ(~0ull, SizeOf(partial)) << "cut short at " << SizeOf(partial);
    // Whatever is there is whole.
    for (const std::string& f : m_disc.ListedFiles()) {
        unsigned long long there = SizeOf(kInstallFolder + f);
        if (there != ~0ull) {
            EXPECT_EQ(SizeOf(m_disc.Folder() + "\\" + f), there) << f;
        }
    }
    EXPECT_TRUE(FileExists(std::string(kInstallFolder) + "game.exe"));
    EXPECT_EQ("<no key>", RegisteredPath());
    EXPECT_FALSE(Enabled(launcher, 1041));
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, IDCANCEL));
    EXPECT_TRUE(setup.WaitForExit());
}

// A destination that already is a link, or holds one where the install writes, is never written
// through: the folder it leads to keeps exactly what it held.
TEST_F(SetupWhole, NothingIsWrittenThroughALinkInTheDestination)
{
    const std::string theirs = "C:\\VelmoraSetupTest\\theirs";
    ASSERT_TRUE(CreateDirectoryA("C:\\VelmoraSetupTest", NULL));
    ASSERT_TRUE(CreateDirectoryA(theirs.c_str(), NULL));
    ASSERT_TRUE(WriteFileBytes(theirs + "\\game.exe", "the user's own"));
    std::string linkedFolder = kInstallFolder;
    linkedFolder.pop_back();
    ASSERT_TRUE(PlantLink(linkedFolder, theirs));
    const std::string other = "C:\\VelmoraSetupTest\\Other\\";
    ASSERT_TRUE(CreateDirectoryA(other.c_str(), NULL));
    ASSERT_TRUE(PlantLink(other + "grp", theirs));

    CProgramDriver setup;
    HWND launcher = NULL, install = NULL;
    ASSERT_NO_FATAL_FAILURE(OpenDestinationInPlace(&setup, m_disc, &launcher, &install));
    ASSERT_NO_FATAL_FAILURE(ChooseAndConfirmDestination(setup, install, kInstallFolder));
    Answer(setup, "インストール先フォルダ「" + linkedFolder + "」は別の場所へのリンクです。", IDOK);
    EXPECT_TRUE(IsWindowVisible(install));

    // A real folder whose picture folder is a link: the copy stops before it writes there.
    ASSERT_NO_FATAL_FAILURE(ChooseAndConfirmDestination(setup, install, other.c_str()));
    Answer(setup, "インストール先の " + other + "grp は別の場所へのリンクです。インストールを中止します。",
           IDOK, 120000);
    ASSERT_TRUE(WaitForLauncherBack(launcher));
    EXPECT_EQ("<no key>", RegisteredPath());
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, IDCANCEL));
    EXPECT_TRUE(setup.WaitForExit());

    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((theirs + "\\*").c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    do {
        std::string name = data.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    EXPECT_EQ(std::vector<std::string>{"game.exe"}, names);
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(theirs + "\\game.exe", &bytes));
    EXPECT_EQ("the user's own", bytes);
}

// The destination already holds two names of the install list: one a link to a file of the
// user's that is gone, one a second name (a hard link) of a file of the user's. The first stops
// the copy before anything is made where it leads; once it is gone, the install replaces the
// second name by a file of its own, and the user's file keeps its bytes.
TEST_F(SetupWhole, NoFileOfTheUsersIsWrittenThroughABrokenLinkOrASecondName)
{
    const std::string theirs = "C:\\VelmoraSetupTest\\theirs";
    ASSERT_TRUE(CreateDirectoryA("C:\\VelmoraSetupTest", NULL));
    ASSERT_TRUE(CreateDirectoryA(theirs.c_str(), NULL));
    ASSERT_TRUE(CreateDirectoryA(kInstallFolder, NULL));
    const std::string usersBytes = "the user's own data, forty-eight bytes long.\r\n\r\n";
    ASSERT_EQ(48u, usersBytes.size());
    ASSERT_TRUE(WriteFileBytes(theirs + "\\data.dat", usersBytes));
    std::string installersBytes;
    for (int i = 0; i < 30000; ++i)
        installersBytes += static_cast<char>('A' + i % 26);
    ASSERT_TRUE(WriteFileBytes(m_disc.Folder() + "\\broken.dat", "installed"));
    ASSERT_TRUE(WriteFileBytes(m_disc.Folder() + "\\data.dat", installersBytes));
    ASSERT_TRUE(m_disc.AddToFullList("1:90=broken.dat"));
    ASSERT_TRUE(m_disc.AddToFullList("1:91=data.dat"));
    const std::string broken = std::string(kInstallFolder) + "broken.dat";
    const std::string gone = theirs + "\\gone.dat";
    ASSERT_TRUE(WriteFileBytes(gone, "gone"));
    ASSERT_TRUE(PlantLink(broken, gone));
    ASSERT_TRUE(DeleteFileA(gone.c_str()));
    const std::string data = std::string(kInstallFolder) + "data.dat";
    ASSERT_TRUE(PlantHardLink(data, theirs + "\\data.dat"));

    CProgramDriver setup;
    HWND launcher = NULL, install = NULL;
    ASSERT_NO_FATAL_FAILURE(OpenDestinationInPlace(&setup, m_disc, &launcher, &install));
    ASSERT_NO_FATAL_FAILURE(ChooseAndConfirmDestination(setup, install, kInstallFolder));
    Answer(setup, "インストール先の " + broken + " は別の場所へのリンクです。インストールを中止します。",
           IDOK, 120000);
    ASSERT_TRUE(WaitForLauncherBack(launcher));
    EXPECT_EQ("<no key>", RegisteredPath());
    EXPECT_FALSE(FileExists(gone)) << "made through the broken link";
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(theirs + "\\data.dat", &bytes));
    EXPECT_EQ(usersBytes, bytes);

    // The link taken away (led somewhere again first, so that its going can be seen).
    ASSERT_TRUE(WriteFileBytes(gone, "gone"));
    ASSERT_TRUE(RemoveLink(broken));
    ASSERT_TRUE(DeleteFileA(gone.c_str()));
    // The game's shortcut is already there, a link to a file of the user's: it is not saved.
    const std::string group = ProgramsFolder() + "\\Velmora";
    ASSERT_TRUE(CreateDirectoryA(group.c_str(), NULL));
    const std::string usersShortcut = theirs + "\\Velmora.LNK";
    ASSERT_TRUE(WriteFileBytes(usersShortcut, "the user's own shortcut"));
    ASSERT_TRUE(PlantLink(group + "\\Velmora.LNK", usersShortcut));
    install = OpenDestinationDialog(setup, launcher);
    ASSERT_TRUE(install != NULL);
    ASSERT_NO_FATAL_FAILURE(ChooseAndConfirmDestination(setup, install, kInstallFolder));
    Answer(setup, "ショートカット Velmora の作成に失敗しました。", IDOK, 120000);
    Answer(setup, "インストールは終了しました", IDOK, 30000);
    EXPECT_TRUE(ReadFileBytes(usersShortcut, &bytes));
    EXPECT_EQ("the user's own shortcut", bytes);
    if (m_disc.HaveUninst()) {
        EXPECT_TRUE(FileExists(group + "\\Uninstall.LNK"));
    }
    EXPECT_EQ(kInstallFolder, RegisteredPath());
    EXPECT_TRUE(ReadFileBytes(theirs + "\\data.dat", &bytes));
    EXPECT_TRUE(bytes == usersBytes) << "the user's file holds " << bytes.size() << " bytes";
    EXPECT_TRUE(ReadFileBytes(data, &bytes));
    EXPECT_TRUE(bytes == installersBytes) << "installed " << bytes.size() << " bytes";
    EXPECT_TRUE(ReadFileBytes(broken, &bytes));
    EXPECT_EQ("installed", bytes);
    EXPECT_FALSE(FileExists(gone));
    ASSERT_TRUE(WaitForLauncherBack(launcher));
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, IDCANCEL));
    EXPECT_TRUE(setup.WaitForExit());
}

// While the disc prompt waits for a file of the list, the file's place in the install folder
// becomes a link to a file of the user's: after OK the copy names the link and stops, and the
// user's file keeps its bytes.
TEST_F(SetupWhole, ALinkPlantedWhileTheDiscPromptWaitsIsNotWrittenThrough)
{
    const std::string theirs = "C:\\VelmoraSetupTest\\theirs";
    ASSERT_TRUE(CreateDirectoryA("C:\\VelmoraSetupTest", NULL));
    ASSERT_TRUE(CreateDirectoryA(theirs.c_str(), NULL));
    const std::string usersBytes = "the user's own data, forty-eight bytes long.\r\n\r\n";
    ASSERT_TRUE(WriteFileBytes(theirs + "\\data.dat", usersBytes));
    // The list names a file that the disc does not hold yet.
    ASSERT_TRUE(m_disc.AddToFullList("1:90=late.dat"));
    CProgramDriver setup;
    HWND launcher = NULL, install = NULL;
    ASSERT_NO_FATAL_FAILURE(OpenDestinationInPlace(&setup, m_disc, &launcher, &install));
    ASSERT_NO_FATAL_FAILURE(BeginInstallIntoNewFolder(setup, install));

    HWND prompt = WaitForDialogWith(setup, "Disc1 をセットして下さい。", 90000);
    ASSERT_TRUE(prompt != NULL);
    const std::string late = std::string(kInstallFolder) + "late.dat";
    ASSERT_TRUE(PlantLink(late, theirs + "\\data.dat"));
    ASSERT_TRUE(WriteFileBytes(m_disc.Folder() + "\\late.dat", std::string(5000, 'L')));
    ASSERT_TRUE(CProgramDriver::PressButton(prompt, IDOK));
    Answer(setup, "インストール先の " + late + " は別の場所へのリンクです。インストールを中止します。",
           IDOK, 30000);
    ASSERT_TRUE(WaitForLauncherBack(launcher));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(theirs + "\\data.dat", &bytes));
    EXPECT_TRUE(bytes == usersBytes) << "the user's file holds " << bytes.size() << " bytes";
    EXPECT_EQ("<no key>", RegisteredPath());
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, IDCANCEL));
    EXPECT_TRUE(setup.WaitForExit());
}

// A destination that cannot be written (an old file that another program holds open) ends the
// install with its message: what was written is whole, nothing is cut short or registered, and
// once the way is clear the install completes. (The full disk has its test with the copy
// dialog's own tests, through a stand-in for the writes.)
TEST_F(SetupWhole, ADestinationThatCannotBeWrittenEndsTheInstallAndLeavesNoFileCutShort)
{
    ASSERT_TRUE(CreateDirectoryA("C:\\VelmoraSetupTest", NULL));
    ASSERT_TRUE(CreateDirectoryA(kInstallFolder, NULL));
    ASSERT_TRUE(CreateDirectoryA((std::string(kInstallFolder) + "txt").c_str(), NULL));
    const std::string held = std::string(kInstallFolder) + "txt\\START.TXT";
    ASSERT_TRUE(WriteFileBytes(held, "an old file"));
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);

    CProgramDriver setup;
    HWND launcher = NULL, install = NULL;
    ASSERT_NO_FATAL_FAILURE(OpenDestinationInPlace(&setup, m_disc, &launcher, &install));
    ASSERT_NO_FATAL_FAILURE(ChooseAndConfirmDestination(setup, install, kInstallFolder));
    Answer(setup, "インストールに失敗しました。", IDOK, 90000);
    ASSERT_TRUE(WaitForLauncherBack(launcher));
    CloseHandle(holder);
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(held, &bytes));
    EXPECT_EQ("an old file", bytes);
    for (const std::string& f : m_disc.ListedFiles()) {
        if (kInstallFolder + f == held)
            continue;
        unsigned long long there = SizeOf(kInstallFolder + f);
        if (there != ~0ull) {
            EXPECT_EQ(SizeOf(m_disc.Folder() + "\\" + f), there) << f;
        }
    }
    EXPECT_EQ("<no key>", RegisteredPath());

    ASSERT_TRUE(DeleteFileA(held.c_str()));

    // The way clear, the install completes.
    install = OpenDestinationDialog(setup, launcher);
    ASSERT_TRUE(install != NULL);
    ASSERT_NO_FATAL_FAILURE(ChooseAndConfirmDestination(setup, install, kInstallFolder));
    Answer(setup, "インストールは終了しました", IDOK, 90000);
    for (const std::string& f : m_disc.ListedFiles())
        EXPECT_EQ(SizeOf(m_disc.Folder() + "\\" + f), SizeOf(kInstallFolder + f)) << f;
    EXPECT_EQ(kInstallFolder, RegisteredPath());
    ASSERT_TRUE(WaitForLauncherBack(launcher));
    ASSERT_TRUE(CProgramDriver::PressButton(launcher, IDCANCEL));
    EXPECT_TRUE(setup.WaitForExit());
}

} // namespace
