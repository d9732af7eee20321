/*
 * Runs the built game as a separate process and checks how it closes and which copy of it runs.
 * The closing test answers the quit question with its cancel button and then proves that the
 * window still responds. The two installation tests first put a setup.ini on a fixture disc and
 * fill the registry key it names, because the game must find both when it starts. One expects a
 * handover to the registered copy, the other expects the registered copy to recognise itself and
 * stay.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

const char kQuitQuestion[] = "終了してもよろしいですか？";
const char kQuitCaption[] = "確認";

std::string SetupIni(const char* subKey)
{
    return std::string("[Reg]\r\nSubKey=") + subKey + "\r\n";
}

TEST(CoreWhole, ClosingAsksFirstAndNoKeepsTheGameRunning)
{
    CTempDir dir;
    CProgramDriver game;
    HWND window = StartGame(&game, dir, "");
    ASSERT_TRUE(window != NULL);
    EXPECT_TRUE(FolderExists(dir.File("save")));

    // Posted rather than sent: a sent WM_CLOSE could block this thread while the question is open,
    // and nobody would press its button.
    ASSERT_TRUE(CProgramDriver::Post(window, WM_CLOSE));
    HWND box = game.WaitForDialog();
    ASSERT_TRUE(box != NULL);
    EXPECT_EQ(kQuitCaption, CProgramDriver::WindowText(box));
    EXPECT_EQ(kQuitQuestion, CProgramDriver::DialogText(box));
    EXPECT_EQ(2u, CProgramDriver::ButtonTexts(box).size());
    ASSERT_TRUE(CProgramDriver::PressButton(box, IDCANCEL));
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }));

    // The game goes on: its window stays and takes messages.
    Sleep(500);
    EXPECT_TRUE(game.IsRunning());
    EXPECT_TRUE(IsWindow(window));
    DWORD_PTR result = 0;
    // A hung window still passes IsWindow. WM_NULL does nothing itself, so a nonzero result means
    // the window's thread answered within five seconds.
    EXPECT_NE(0, SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result));

    QuitGame(&game, window);
}

TEST(CoreWhole, StartsTheRegisteredInstallationFromTheDiscAndEnds)
{
    CFixtureDisc disc;
    ASSERT_NE(0, disc.Letter()) << "no CD-ROM drive shows " << disc.Folder()
                                << " (tools/wine-session maps one with tools/cdrom)";
    ASSERT_TRUE(disc.Put("setup.ini", SetupIni(kWholeTestSubKey)));
    ASSERT_TRUE(disc.Put("CV.VPK", "voices"));

    CTempDir install;
    std::string installed = CopyGameTo(install.Path());
    ASSERT_FALSE(installed.empty());
    CInstallKey key(kWholeTestSubKey);
    ASSERT_TRUE(key.IsOpen());
    ASSERT_TRUE(key.SetText("Path", install.Path() + "\\"));
    ASSERT_TRUE(key.SetNumber("InstType", 1));
    ASSERT_TRUE(key.SetText("Exe", "game.exe"));

    // The build's game is not the registered one: it starts that one and ends without a window.
    CProgramDriver started;
    ASSERT_TRUE(started.Start(GameExe(), "", GameFolder()));
    // Starts at 1 so that a wait which stores no exit code cannot pass for a clean 0.
    DWORD code = 1;
    EXPECT_TRUE(started.WaitForExit(CProgramDriver::kDefaultTimeoutMs, &code));
    EXPECT_EQ(0u, code);

    CProgramDriver copy;
    // This driver did not start the copy, so it finds the process by the installed path.
    ASSERT_TRUE(copy.AttachToWindowOf(installed, "KVT"));
    EXPECT_TRUE(FolderExists(install.File("save")));
    HWND window = copy.WaitForWindow("KVT");
    ASSERT_TRUE(window != NULL);
    QuitGame(&copy, window);
}

TEST(CoreWhole, TheInstalledCopyRegisteredByItsShortNameRunsOnce)
{
    CFixtureDisc disc;
    ASSERT_NE(0, disc.Letter()) << "no CD-ROM drive shows " << disc.Folder();
    ASSERT_TRUE(disc.Put("setup.ini", SetupIni(kWholeTestSubKey)));

    CTempDir base;
    std::string folder = base.File("Installed Velmora Game");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    std::string installed = CopyGameTo(folder);
    ASSERT_FALSE(installed.empty());
    char shortFolder[MAX_PATH];
    ASSERT_NE(0u, GetShortPathNameA(folder.c_str(), shortFolder, sizeof(shortFolder)));
    // The long name has spaces and exceeds eight characters, so a real short name differs. Where
    // the volume makes none, the test stops here, since equal spellings would prove nothing.
    ASSERT_NE(folder, shortFolder);
    CInstallKey key(kWholeTestSubKey);
    ASSERT_TRUE(key.SetText("Path", std::string(shortFolder) + "\\"));
    ASSERT_TRUE(key.SetText("Exe", "GAME.EXE"));

    // Started by its long name, the registered copy is this very one: it runs here.
    CProgramDriver game;
    HWND window = RunGame(&game, installed);
    ASSERT_TRUE(window != NULL) << "the installed copy ended instead of running";
    EXPECT_TRUE(FolderExists(folder + "\\save"));
    QuitGame(&game, window);
}

} // namespace
