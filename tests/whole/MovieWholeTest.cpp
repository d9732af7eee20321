#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"

namespace {

COLORREF ClientPixel(HWND hwnd, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    HDC screen = GetDC(NULL);
    COLORREF c = GetPixel(screen, pt.x, pt.y);
    ReleaseDC(NULL, screen);
    return c;
}

// The test movie's green after MPEG's colour conversion, and the black of a game without pictures.
bool IsMovieGreen(COLORREF c)
{
    return std::abs(GetRValue(c) - 0x20) <= 24 && std::abs(GetGValue(c) - 0xC0) <= 24 &&
           std::abs(GetBValue(c) - 0x40) <= 24;
}

bool IsBlack(COLORREF c)
{
    return GetRValue(c) <= 4 && GetGValue(c) <= 4 && GetBValue(c) <= 4;
}

// A game whose START script plays the five-second green test movie at (100, 80) and then names
// itself "after".
HWND StartMovieGame(CProgramDriver* game, const CTempDir& dir)
{
    std::string exe = CopyGameTo(dir.Path());
    if (exe.empty())
        return NULL;
    CreateDirectoryA(dir.File("movie").c_str(), NULL);
    std::string movie = HostPath(std::string(VELMORA_SOURCE_DIR) + "/tests/game/sound/data/green160.mpg");
    if (!CopyFileA(movie.c_str(), dir.File("movie\\green160.mpg").c_str(), FALSE))
        return NULL;
    const char* script = "::START\r\n"
                         "title(\"before\")\r\n"
                         "movie(\"green160\", 100, 80)\r\n"
                         "title(\"after\")\r\n"
                         "::END\r\n";
    if (!PutGameScript(dir.Path(), "START", script) || !game->Start(exe))
        return NULL;
    return game->WaitForWindow("KVT", 20000);
}

void RightClick(HWND hwnd)
{
    SetForegroundWindow(hwnd);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(1, &input[0], sizeof(INPUT));
    Sleep(250);
    SendInput(1, &input[1], sizeof(INPUT));
}

void QuitGame(CProgramDriver* game, HWND hwnd)
{
    ASSERT_TRUE(CProgramDriver::Post(hwnd, WM_CLOSE));
    HWND box = game->WaitForDialog(10000);
    ASSERT_TRUE(box != NULL);
    ASSERT_TRUE(CProgramDriver::PressButton(box, IDOK));
    DWORD code = 1;
    EXPECT_TRUE(game->WaitForExit(20000, &code));
    EXPECT_EQ(0u, code);
}

// The frames reach the window inside the movie's rectangle while the rest shows the display;
// the movie ends by itself, the script goes on and the picture is back where the movie was.
TEST(MovieWhole, TheMovieFramesReachTheWindowAndTheMovieEndsByItself)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartMovieGame(&game, dir);
    ASSERT_TRUE(hwnd != NULL);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return IsMovieGreen(ClientPixel(hwnd, 180, 140)); }, 15000))
        << std::hex << ClientPixel(hwnd, 180, 140);
    EXPECT_EQ("before", CProgramDriver::WindowText(hwnd));
    EXPECT_TRUE(IsBlack(ClientPixel(hwnd, 50, 50))) << std::hex << ClientPixel(hwnd, 50, 50);
    EXPECT_TRUE(IsBlack(ClientPixel(hwnd, 300, 140))) << std::hex << ClientPixel(hwnd, 300, 140);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return CProgramDriver::WindowText(hwnd) == "after"; }, 15000));
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return IsBlack(ClientPixel(hwnd, 180, 140)); }, 10000))
        << std::hex << ClientPixel(hwnd, 180, 140);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

// Cancel ends the movie long before its end and the window shows the picture from before it.
TEST(MovieWhole, CancelEndsTheMovieAndRestoresThePicture)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartMovieGame(&game, dir);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return IsMovieGreen(ClientPixel(hwnd, 180, 140)); }, 15000))
        << std::hex << ClientPixel(hwnd, 180, 140);
    DWORD seen = GetTickCount();
    RightClick(hwnd);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return CProgramDriver::WindowText(hwnd) == "after"; }, 10000));
    EXPECT_LT(GetTickCount() - seen, 3500u) << "the movie ran to its end";
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return IsBlack(ClientPixel(hwnd, 180, 140)); }, 10000))
        << std::hex << ClientPixel(hwnd, 180, 140);
    // No frame comes after the end.
    Sleep(300);
    EXPECT_TRUE(IsBlack(ClientPixel(hwnd, 180, 140))) << std::hex << ClientPixel(hwnd, 180, 140);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

// Closing the window while the movie plays asks the quit question and ends the game cleanly.
TEST(MovieWhole, ClosingTheWindowMidMovieEndsTheGame)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartMovieGame(&game, dir);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return IsMovieGreen(ClientPixel(hwnd, 180, 140)); }, 15000))
        << std::hex << ClientPixel(hwnd, 180, 140);
    QuitGame(&game, hwnd);
}

} // namespace
