#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <string>

#include "setup/common/FileHandle.h"
#include "setup/common/InstallKey.h"
#include "setup/resources/resource.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"
#include "tests/setup/SetupFixture.h"

namespace {

TEST(CopyDialog, PercentOfTheRequiredBytes)
{
    struct Case {
        unsigned long long done, required;
        bool final;
        int percent;
    } cases[] = {
        {0, 1000, false, 0},     {999, 1000, false, 99},  {1000, 1000, false, 100},
        {5000, 1000, false, 100}, {0, 0, false, 0},       {123, 0, false, 0},
        {0, 0, true, 100},        {1, 3, false, 33},      {6000000000ull, 12000000000ull, false, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.percent, CCopyDialog::ProgressPercent(c.done, c.required, c.final))
            << c.done << "/" << c.required;
}

std::string PercentText(HWND hwnd)
{
    char text[64] = {};
    GetDlgItemTextA(hwnd, IDC_PERCENT, text, sizeof(text));
    return text;
}

TEST(CopyDialog, ProgressNeverShows100BeforeTheEnd)
{
    SetupDialogs d;
    d.install.m_nRequiredBytes = 1000;
    CTempDir dir;
    d.launch.m_SourcePath.Assign(dir.File("setup.ini"));
    CMessageBoxRecorder boxes;
    ASSERT_TRUE(d.copy.CreateModeless());
    HWND hwnd = d.copy.GetHwnd();
    HWND bar = GetDlgItem(hwnd, IDC_PROGRESS);
    int last = 0;
    last = d.copy.UpdateProgress(0, last, false);
    EXPECT_EQ(0, last);
    EXPECT_EQ("0%　完了", PercentText(hwnd));
    last = d.copy.UpdateProgress(500, last, false);
    EXPECT_EQ(50, last);
    EXPECT_EQ("50%　完了", PercentText(hwnd));
    EXPECT_EQ(50, SendMessageA(bar, PBM_GETPOS, 0, 0));
    // Every byte done, and more than required (files already there count too): still 99.
    last = d.copy.UpdateProgress(1000, last, false);
    EXPECT_EQ(99, last);
    EXPECT_EQ("99%　完了", PercentText(hwnd));
    last = d.copy.UpdateProgress(4000, last, false);
    EXPECT_EQ(99, last);
    EXPECT_EQ("99%　完了", PercentText(hwnd));
    last = d.copy.UpdateProgress(0, last, true);
    EXPECT_EQ(100, last);
    EXPECT_EQ("100%　完了", PercentText(hwnd));
    EXPECT_EQ(100, SendMessageA(bar, PBM_GETPOS, 0, 0));
    d.copy.Close(0);
}

TEST(CopyDialog, ShortcutEntries)
{
    struct Case {
        std::string value;
        bool ok;
        std::string target, name;
    } cases[] = {
        {"game.exe,Velmora", true, "game.exe", "Velmora"},
        {"bin\\game.exe,Play", true, "bin\\game.exe", "Play"},
        {"game.exe", false, "", ""},
        {"game.exe,", false, "", ""},
        {",Name", false, "", ""},
        {"..\\x.exe,Name", false, "", ""},
        {"game.exe,..\\..\\Startup\\x", false, "", ""},
        {"game.exe,sub\\x", false, "", ""},
        {"a,b,c", false, "", ""}, // "b,c" is a name with a comma: refused? no, kept whole
    };
    cases[8].ok = true;
    cases[8].target = "a";
    cases[8].name = "b,c";
    for (const Case& c : cases) {
        std::string target, name;
        EXPECT_EQ(c.ok, CCopyDialog::SplitShortcut(c.value, &target, &name)) << c.value;
        if (c.ok) {
            EXPECT_EQ(c.target, target);
            EXPECT_EQ(c.name, name);
        }
    }
}

const char kSubKey[] = "VelmoraCopyTest";
const char kGroup[] = "VelmoraCopyTestGroup";

std::string ProgramsFolder()
{
    char programs[MAX_PATH] = {};
    SHGetSpecialFolderPathA(NULL, programs, CSIDL_PROGRAMS, FALSE);
    return programs;
}

// A disc folder with a setup.ini, a destination folder and the dialogs pointed at both.
struct CopyFixture {
    CopyFixture()
    {
        CreateDirectoryA(disc.File("grp").c_str(), NULL);
        WriteFileBytes(disc.File("game.exe"), std::string(5000, 'g'));
        WriteFileBytes(disc.File("empty.dat"), "");
        WriteFileBytes(disc.File("grp\\a.bmp"), std::string(3000, 'a'));
        WriteFileBytes(disc.File("grp\\b.bmp"), std::string(70, 'b'));
        ini = std::string("[Init]\r\nFullSize=8070\r\n[ItemFull]\r\n1:1=game.exe\r\n"
                          "1:2=empty.dat\r\n1:3=grp\\*.bmp\r\n[Reg]\r\nSubKey=") +
              kSubKey + "\r\nDisplayName=Copy Test\r\n[Start]\r\nGroup=" + kGroup +
              "\r\nx=game.exe,Play\r\n";
        WriteFileBytes(disc.File("setup.ini"), ini);
        d.launch.m_SourcePath.Assign(disc.File("setup.ini"));
        d.launch.m_Ini.SetFile(disc.File("setup.ini").c_str());
        d.install.m_Destination.Assign(dest.Path() + "\\Game\\");
        d.install.m_nRequiredBytes = 8070;
        d.install.m_nInstallType = 0;
    }
    ~CopyFixture()
    {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, InstallKeyPath(kSubKey).c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKeyPath(kSubKey).c_str());
        std::string group = ProgramsFolder() + "\\" + kGroup;
        DeleteFileA((group + "\\Play.LNK").c_str());
        RemoveDirectoryA(group.c_str());
    }
    std::string Dest(const std::string& name) const { return dest.Path() + "\\Game\\" + name; }
    // The disc's setup.ini with the first `what` replaced by `with`.
    bool Rewrite(const std::string& what, const std::string& with) const
    {
        std::string text = ini;
        size_t at = text.find(what);
        return at != std::string::npos &&
               WriteFileBytes(disc.File("setup.ini"), text.replace(at, what.size(), with));
    }
    SetupDialogs d;
    CTempDir disc;
    CTempDir dest;
    std::string ini;
};

TEST(CopyDialog, CopiesRegistersAndMakesShortcuts)
{
    CopyFixture f;
    // A file already there with the source's size is not copied again.
    ASSERT_TRUE(CreateDirectoryA((f.dest.Path() + "\\Game").c_str(), NULL));
    ASSERT_TRUE(WriteFileBytes(f.Dest("game.exe"), std::string(5000, 'x')));
    CMessageBoxRecorder boxes;
    ASSERT_TRUE(f.d.copy.CreateModeless());
    EXPECT_EQ(4u, f.d.copy.m_List.Count());
    f.d.copy.OnIdle();
    EXPECT_FALSE(f.d.copy.HasWindow());
    // The end message; then the launcher reads the installation again (here without a setup.ini
    // beside the program, so it names the missing keys).
    ASSERT_LE(1u, boxes.Boxes().size());
    EXPECT_EQ("インストールは終了しました", boxes.Boxes()[0].text);

    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(f.Dest("game.exe"), &bytes));
    EXPECT_EQ(std::string(5000, 'x'), bytes);
    ASSERT_TRUE(ReadFileBytes(f.Dest("empty.dat"), &bytes));
    EXPECT_TRUE(bytes.empty());
    ASSERT_TRUE(ReadFileBytes(f.Dest("grp\\a.bmp"), &bytes));
    EXPECT_EQ(std::string(3000, 'a'), bytes);
    ASSERT_TRUE(ReadFileBytes(f.Dest("grp\\b.bmp"), &bytes));
    EXPECT_EQ(std::string(70, 'b'), bytes);

    std::string path;
    ASSERT_TRUE(ReadInstallPath(kSubKey, &path));
    EXPECT_EQ(f.dest.Path() + "\\Game\\", path);
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKeyPath(kSubKey).c_str(),
                                           0, KEY_READ, &key));
    std::string text;
    EXPECT_TRUE(ReadRegistryText(key, "UninstallString", &text));
    EXPECT_EQ(f.dest.Path() + "\\Game\\Uninst.exe", text);
    EXPECT_TRUE(ReadRegistryText(key, "DisplayName", &text));
    EXPECT_EQ("CopyTest", text); // setup.ini drops blanks
    RegCloseKey(key);
    std::string link = ProgramsFolder() + "\\" + kGroup + "\\Play.LNK";
    ASSERT_TRUE(FileExists(link));
    EXPECT_TRUE(f.d.copy.m_List.First() == nullptr);
    // The shortcut names the installed program as its target and icon.
    CoInitialize(NULL);
    IShellLinkA* shellLink = nullptr;
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkA,
                                           reinterpret_cast<void**>(&shellLink))));
    ASSERT_TRUE(SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile,
                                                    reinterpret_cast<void**>(&file))));
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
    EXPECT_TRUE(SUCCEEDED(file->Load(wide, STGM_READ)));
    char target[MAX_PATH] = {}, icon[MAX_PATH] = {}, folder[MAX_PATH] = {};
    int index = -1;
    shellLink->GetPath(target, MAX_PATH, NULL, 0);
    shellLink->GetIconLocation(icon, MAX_PATH, &index);
    shellLink->GetWorkingDirectory(folder, MAX_PATH);
    EXPECT_EQ(f.Dest("game.exe"), target);
    EXPECT_EQ(f.Dest("game.exe"), icon);
    EXPECT_EQ(0, index);
    EXPECT_EQ(f.dest.Path() + "\\Game", folder);
    file->Release();
    shellLink->Release();
    CoUninitialize();
}

TEST(CopyDialog, AMissingDiscCancelledRegistersNothing)
{
    CopyFixture f;
    // A file of disc 2, which is not in the drive.
    ASSERT_TRUE(f.Rewrite("[Reg]", "2:1=disc2.dat\r\n[Reg]"));
    CMessageBoxRecorder boxes;
    boxes.Answer(IDOK);     // put the disc in: still missing
    boxes.Answer(IDCANCEL); // give up
    ASSERT_TRUE(f.d.copy.CreateModeless());
    f.d.copy.OnIdle();
    ASSERT_EQ(3u, boxes.Boxes().size());
    EXPECT_EQ("Disc2 をセットして下さい。", boxes.Boxes()[0].text);
    EXPECT_EQ("インストールは中止されました", boxes.Boxes()[2].text);
    std::string path;
    EXPECT_FALSE(ReadInstallPath(kSubKey, &path));
    EXPECT_TRUE(FileExists(f.Dest("game.exe")));
}

TEST(CopyDialog, CancelWhileCopyingStopsTheWalkSafely)
{
    CopyFixture f;
    CMessageBoxRecorder boxes;
    boxes.Answer(IDYES); // stop the install
    ASSERT_TRUE(f.d.copy.CreateModeless());
    PostMessageA(f.d.copy.GetHwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    f.d.copy.OnIdle();
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("インストールを中止しますか？", boxes.Boxes()[0].text);
    EXPECT_EQ("インストールは中止されました", boxes.Boxes()[1].text);
    EXPECT_FALSE(f.d.copy.HasWindow());
    EXPECT_TRUE(f.d.copy.m_List.First() == nullptr);
    EXPECT_FALSE(FileExists(f.Dest("game.exe")));
    std::string path;
    EXPECT_FALSE(ReadInstallPath(kSubKey, &path));
}

TEST(CopyDialog, AListLeavingTheFolderCopiesNothing)
{
    CopyFixture f;
    ASSERT_TRUE(f.Rewrite("[Reg]", "1:9=..\\outside.dat\r\n[Reg]"));
    CMessageBoxRecorder boxes;
    ASSERT_TRUE(f.d.copy.CreateModeless());
    f.d.copy.OnIdle();
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("..\\outside.dat"));
    EXPECT_FALSE(f.d.copy.HasWindow());
    EXPECT_FALSE(FileExists(f.Dest("game.exe")));
    EXPECT_FALSE(FileExists(f.dest.Path() + "\\outside.dat"));
}

} // namespace

namespace {

TEST(CopyDialog, AFailedRegistryWriteIsNoFinishedInstall)
{
    CopyFixture f;
    ASSERT_TRUE(f.Rewrite(std::string("SubKey=") + kSubKey, "SubKey=" + std::string(600, 'k')));
    CMessageBoxRecorder boxes;
    ASSERT_TRUE(f.d.copy.CreateModeless());
    f.d.copy.OnIdle();
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("レジストリへの登録に失敗しました。", boxes.Boxes()[0].text);
    EXPECT_TRUE(FileExists(f.Dest("game.exe")));
    EXPECT_FALSE(FileExists(ProgramsFolder() + "\\" + kGroup + "\\Play.LNK"));
}

} // namespace

namespace {

TEST(CopyDialog, ShortcutsThatCannotBeMadeAreNamed)
{
    CopyFixture f;
    std::string ini = f.ini + "y=nocomma\r\nz=game.exe,a?b\r\n";
    ASSERT_TRUE(WriteFileBytes(f.disc.File("setup.ini"), ini));
    CMessageBoxRecorder boxes;
    ASSERT_TRUE(f.d.copy.CreateModeless());
    f.d.copy.OnIdle();
    ASSERT_LE(3u, boxes.Boxes().size());
    EXPECT_EQ("初期化ファイルのショートカット指定で失敗しました。", boxes.Boxes()[0].text);
    EXPECT_EQ("ショートカット a?b の作成に失敗しました。", boxes.Boxes()[1].text);
    // The files and keys are in place: the install itself is finished.
    EXPECT_EQ("インストールは終了しました", boxes.Boxes()[2].text);
    EXPECT_TRUE(FileExists(ProgramsFolder() + "\\" + kGroup + "\\Play.LNK"));
}

} // namespace

namespace {

// A link in the destination (the folder itself, a folder in it, or a file in it) stops the copy
// before anything is written through it: the user's files it leads to stay as they were.
TEST(CopyDialog, ALinkInTheDestinationIsNeverWrittenThrough)
{
    struct Case {
        const char* link;   // below the destination's parent folder
        const char* target; // below the user's folder
        const char* named;  // the link the message names, below the parent folder
    } cases[] = {
        {"Game\\grp", "", "Game\\grp"},
        {"Game\\game.exe", "a.bmp", "Game\\game.exe"},
        {"Game", "", "Game"},
    };
    for (const Case& c : cases) {
        CopyFixture f;
        CTempDir user;
        ASSERT_TRUE(WriteFileBytes(user.File("a.bmp"), "the user's own"));
        if (std::string(c.link) != "Game") {
            ASSERT_TRUE(CreateDirectoryA((f.dest.Path() + "\\Game").c_str(), NULL));
        }
        std::string target = *c.target ? user.File(c.target) : user.Path();
        ASSERT_TRUE(PlantLink(f.dest.Path() + "\\" + c.link, target)) << c.link;
        CMessageBoxRecorder boxes;
        ASSERT_TRUE(f.d.copy.CreateModeless());
        f.d.copy.OnIdle();
        ASSERT_EQ(1u, boxes.Boxes().size()) << c.link;
        EXPECT_EQ("インストール先の " + f.dest.Path() + "\\" + c.named +
                      " は別の場所へのリンクです。インストールを中止します。",
                  boxes.Boxes()[0].text);
        EXPECT_FALSE(f.d.copy.HasWindow());
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(user.File("a.bmp"), &bytes));
        EXPECT_EQ("the user's own", bytes) << c.link;
        EXPECT_FALSE(FileExists(user.File("b.bmp"))) << c.link;
        EXPECT_FALSE(FileExists(user.File("game.exe"))) << c.link;
        std::string path;
        EXPECT_FALSE(ReadInstallPath(kSubKey, &path));
    }
}

struct CancelWatch {
    HWND dialog;
    std::string file;
};

DWORD WINAPI PressCancelOnceItGrows(LPVOID parameter)
{
    CancelWatch* watch = static_cast<CancelWatch*>(parameter);
    for (int i = 0; i < 60000; ++i) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(watch->file.c_str(), GetFileExInfoStandard, &data) &&
            data.nFileSizeLow > 0) {
            PostMessageA(watch->dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return 0;
        }
        Sleep(1);
    }
    return 1;
}

// Cancelled while a large file is being copied: the copy stops in that file and takes it away
// again; the files before it are whole, nothing is registered.
TEST(CopyDialog, ACancelInsideAFileLeavesNoFileCutShort)
{
    CopyFixture f;
    // Large enough that the copy is still inside it when the watcher, starved on a busy
    // machine, gets to press cancel.
    const size_t big = 32u << 20;
    ASSERT_TRUE(WriteFileBytes(f.disc.File("big.dat"), std::string(big, 'B')));
    ASSERT_TRUE(f.Rewrite("[Reg]", "1:4=big.dat\r\n1:5=after.dat\r\n[Reg]"));
    ASSERT_TRUE(WriteFileBytes(f.disc.File("after.dat"), "after"));
    f.d.install.m_nRequiredBytes = big + 8070 + 5;
    CMessageBoxRecorder boxes;
    boxes.Answer(IDYES); // stop the install
    ASSERT_TRUE(f.d.copy.CreateModeless());
    HWND dialog = f.d.copy.GetHwnd();
    const std::string partial = f.Dest("big.dat");
    // Presses cancel as soon as the big file has begun to grow.
    CancelWatch watch = {dialog, partial};
    HANDLE watcher = CreateThread(NULL, 0, PressCancelOnceItGrows, &watch, 0, NULL);
    ASSERT_TRUE(watcher != NULL);
    f.d.copy.OnIdle();
    WaitForSingleObject(watcher, 70000);
    DWORD code = 1;
    GetExitCodeThread(watcher, &code);
    CloseHandle(watcher);
    EXPECT_EQ(0u, code) << "the big file never began";
    ASSERT_LE(2u, boxes.Boxes().size());
    EXPECT_EQ("インストールを中止しますか？", boxes.Boxes()[0].text);
    EXPECT_EQ("インストールは中止されました", boxes.Boxes()[1].text);
    EXPECT_FALSE(f.d.copy.HasWindow());
    EXPECT_FALSE(FileExists(partial));
    EXPECT_FALSE(FileExists(f.Dest("after.dat")));
    // The files before it stay whole (a later run skips them).
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(f.Dest("game.exe"), &bytes));
    EXPECT_EQ(std::string(5000, 'g'), bytes);
    ASSERT_TRUE(ReadFileBytes(f.Dest("grp\\a.bmp"), &bytes));
    EXPECT_EQ(std::string(3000, 'a'), bytes);
    std::string path;
    EXPECT_FALSE(ReadInstallPath(kSubKey, &path));
}

} // namespace

namespace {

// What the copy asks of the progress bar and the percent text.
struct BarWatch {
    WNDPROC barProc = nullptr;
    WNDPROC percentProc = nullptr;
    int deltas = 0;       // PBM_DELTAPOS sent
    int idleDeltas = 0;   // of them, those that could not move the bar
    int percentTexts = 0; // WM_SETTEXT of the percent text
};
BarWatch* g_watch = nullptr;

LRESULT CALLBACK WatchBar(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == PBM_DELTAPOS) {
        ++g_watch->deltas;
        LRESULT pos = CallWindowProcA(g_watch->barProc, hwnd, PBM_GETPOS, 0, 0);
        int delta = static_cast<int>(wParam);
        if (delta == 0 || (delta > 0 && pos >= 100) || (delta < 0 && pos <= 0))
            ++g_watch->idleDeltas;
    }
    return CallWindowProcA(g_watch->barProc, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK WatchPercent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETTEXT)
        ++g_watch->percentTexts;
    return CallWindowProcA(g_watch->percentProc, hwnd, msg, wParam, lParam);
}

// A setup.ini that says far less than the disc holds: once the bytes done pass it, every chunk
// would ask the full bar to move on, and each such ask repaints it. The bar is asked only for
// moves it makes; it ends full with "100%", and the text changes at most once per percent.
TEST(CopyDialog, AnUnderstatedSizeAsksTheBarOnlyForMovesItCanMake)
{
    struct Case {
        unsigned long long required;
        const char* what;
    } cases[] = {{100, "understated"}, {0, "no size"}, {8070 + (600u << 10), "true"}};
    for (const Case& c : cases) {
        CopyFixture f;
        ASSERT_TRUE(WriteFileBytes(f.disc.File("big.dat"), std::string(600u << 10, 'B')));
        ASSERT_TRUE(f.Rewrite("[Reg]", "1:4=big.dat\r\n[Reg]"));
        f.d.install.m_nRequiredBytes = c.required;
        CMessageBoxRecorder boxes;
        ASSERT_TRUE(f.d.copy.CreateModeless());
        HWND dialog = f.d.copy.GetHwnd();
        HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
        HWND percent = GetDlgItem(dialog, IDC_PERCENT);
        BarWatch watch;
        g_watch = &watch;
        watch.barProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchBar)));
        watch.percentProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(percent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchPercent)));
        // The end message is read while the dialog still shows the bar.
        int shownPos = -1;
        std::string shownText;
        boxes.WhileShown([&](const std::string& text) {
            if (text == "インストールは終了しました") {
                shownPos = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
                shownText = PercentText(dialog);
            }
        });
        EXPECT_EQ(1, f.d.copy.CopyFiles()) << c.what;
        EXPECT_EQ(0, watch.idleDeltas) << c.what << ": of " << watch.deltas;
        EXPECT_LE(watch.deltas, 101) << c.what;
        EXPECT_LE(watch.percentTexts, 101) << c.what;
        EXPECT_EQ(100, shownPos) << c.what;
        EXPECT_EQ("100%　完了", shownText) << c.what;
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(f.Dest("big.dat"), &bytes));
        EXPECT_EQ(600u << 10, bytes.size()) << c.what;
        SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.barProc));
        SetWindowLongPtrA(percent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.percentProc));
        g_watch = nullptr;
        f.d.copy.OnOK();
    }
}

// The copy's writes through the seam: the first `room` bytes go, then the disk is full.
unsigned long long g_room = 0;
DWORD WriteUntilFull(CFileHandle* file, const void* buffer, DWORD count)
{
    DWORD fits = g_room < count ? static_cast<DWORD>(g_room) : count;
    DWORD put = fits ? file->Write(buffer, fits) : 0;
    g_room -= put;
    return put;
}

// A destination that cannot be written: the copy ends with its message, the file it could not
// write is not left cut short (what stood in its way keeps its bytes), the files before it are
// whole, and nothing is registered. (Under Wine a read-only file does not stop its owner's
// writes; an old file that another program holds open does, as on Windows.)
TEST(CopyDialog, ADestinationThatCannotBeWrittenFailsAndLeavesNoFileCutShort)
{
    enum InTheWay { NOTHING, FOLDER, HELD_OPEN };
    struct Case {
        const char* what;
        InTheWay inTheWay;
        unsigned long long room;
    } cases[] = {
        {"a folder in the way", FOLDER, ~0ull},
        {"an old file held open by another program", HELD_OPEN, ~0ull},
        {"the disk full inside a file", NOTHING, 5000 + 1000},
        {"the disk full at a file's start", NOTHING, 5000},
    };
    for (const Case& c : cases) {
        CopyFixture f;
        const std::string blocked = f.Dest("grp\\a.bmp");
        ASSERT_TRUE(CreateDirectoryA((f.dest.Path() + "\\Game").c_str(), NULL));
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.inTheWay != NOTHING) {
            ASSERT_TRUE(CreateDirectoryA((f.dest.Path() + "\\Game\\grp").c_str(), NULL));
        }
        if (c.inTheWay == FOLDER) {
            ASSERT_TRUE(CreateDirectoryA(blocked.c_str(), NULL));
            ASSERT_TRUE(WriteFileBytes(blocked + "\\inside.txt", "kept"));
        }
        if (c.inTheWay == HELD_OPEN) {
            ASSERT_TRUE(WriteFileBytes(blocked, "an old file"));
            held = CreateFileA(blocked.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
            ASSERT_NE(INVALID_HANDLE_VALUE, held);
        }
        g_room = c.room;
        GetSetupSeams().writeFile = WriteUntilFull;
        CMessageBoxRecorder boxes;
        ASSERT_TRUE(f.d.copy.CreateModeless());
        f.d.copy.OnIdle();
        GetSetupSeams().writeFile = DefaultSetupSeams().writeFile;
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        ASSERT_EQ(1u, boxes.Boxes().size()) << c.what;
        EXPECT_EQ("インストールに失敗しました。", boxes.Boxes()[0].text) << c.what;
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), boxes.Boxes()[0].flags & MB_ICONMASK);
        std::string bytes;
        if (c.inTheWay == FOLDER) {
            EXPECT_TRUE(ReadFileBytes(blocked + "\\inside.txt", &bytes)) << c.what;
            EXPECT_EQ("kept", bytes) << c.what;
        } else if (c.inTheWay == HELD_OPEN) {
            EXPECT_TRUE(ReadFileBytes(blocked, &bytes)) << c.what;
            EXPECT_EQ("an old file", bytes) << c.what;
        } else {
            EXPECT_FALSE(FileExists(blocked)) << c.what;
        }
        EXPECT_TRUE(ReadFileBytes(f.Dest("game.exe"), &bytes));
        EXPECT_EQ(std::string(5000, 'g'), bytes) << c.what;
        EXPECT_FALSE(FileExists(f.Dest("grp\\b.bmp"))) << c.what;
        std::string path;
        EXPECT_FALSE(ReadInstallPath(kSubKey, &path)) << c.what;
        EXPECT_FALSE(f.d.copy.HasWindow());
    }
}

// While the disc prompt waits, the target becomes a link to a file of the user's: after OK the
// copy looks again, names the link and writes nothing through it.
TEST(CopyDialog, ALinkPlantedWhileTheDiscPromptWaitsIsNotWrittenThrough)
{
    CopyFixture f;
    CTempDir user;
    const std::string usersBytes = "the user's own data, forty-eight bytes long.\r\n\r\n";
    ASSERT_TRUE(WriteFileBytes(user.File("data.dat"), usersBytes));
    ASSERT_TRUE(f.Rewrite("[Reg]", "1:4=late.dat\r\n[Reg]"));
    CMessageBoxRecorder boxes;
    bool planted = false;
    boxes.WhileShown([&](const std::string& text) {
        if (text != "Disc1 をセットして下さい。" || planted)
            return;
        planted = PlantLink(f.Dest("late.dat"), user.File("data.dat")) &&
                  WriteFileBytes(f.disc.File("late.dat"), std::string(5000, 'L'));
    });
    ASSERT_TRUE(f.d.copy.CreateModeless());
    f.d.copy.OnIdle();
    ASSERT_TRUE(planted);
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("インストール先の " + f.Dest("late.dat") +
                  " は別の場所へのリンクです。インストールを中止します。",
              boxes.Boxes()[1].text);
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(user.File("data.dat"), &bytes));
    EXPECT_EQ(usersBytes, bytes);
    std::string path;
    EXPECT_FALSE(ReadInstallPath(kSubKey, &path));
    RemoveLink(f.Dest("late.dat"));
}

} // namespace

namespace {

// A file on the disc that the list's pattern finds, with a name too long to be installed: the
// list is refused with its message and nothing is copied from it.
TEST(CopyDialog, APatternHitTooLongToInstallRefusesTheList)
{
    CopyFixture f;
    const std::string name = "grp\\" + std::string(120, 'x') + ".bmp";
    ASSERT_EQ(128u, name.size());
    ASSERT_TRUE(WriteFileBytes(f.disc.File(name), "x"));
    CMessageBoxRecorder boxes;
    ASSERT_TRUE(f.d.copy.CreateModeless());
    f.d.copy.OnIdle();
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("インストールするファイルの指定 " + name + " が不正です。", boxes.Boxes()[0].text);
    EXPECT_FALSE(f.d.copy.HasWindow());
    EXPECT_FALSE(FileExists(f.Dest("game.exe")));
    EXPECT_FALSE(FileExists(f.Dest("grp")));
    std::string path;
    EXPECT_FALSE(ReadInstallPath(kSubKey, &path));
}

} // namespace
