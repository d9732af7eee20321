#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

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
// itself "after"; each test starts once the movie's green shows.
class MovieWhole : public testing::Test {
protected:
    void SetUp() override
    {
        CreateDirectoryA(m_dir.File("movie").c_str(), NULL);
        std::string movie = SourcePath("tests/game/sound/data/green160.mpg");
        ASSERT_TRUE(CopyFileA(movie.c_str(), m_dir.File("movie\\green160.mpg").c_str(), FALSE));
        m_hwnd = StartGame(&m_game, m_dir,
                           Script({"title(\"before\")", "movie(\"green160\", 100, 80)",
                                   "title(\"after\")"}));
        ASSERT_TRUE(m_hwnd != NULL);
        ASSERT_TRUE(CProgramDriver::WaitUntil(
            [&]() { return IsMovieGreen(ClientPixel(m_hwnd, 180, 140)); }, 15000))
            << std::hex << ClientPixel(m_hwnd, 180, 140);
    }

    CTempDir m_dir;
    CProgramDriver m_game;
    HWND m_hwnd = NULL;
};

// The frames reach the window inside the movie's rectangle while the rest shows the display;
// the movie ends by itself, the script goes on and the picture is back where the movie was.
TEST_F(MovieWhole, TheMovieFramesReachTheWindowAndTheMovieEndsByItself)
{
    HWND hwnd = m_hwnd;
    EXPECT_EQ("before", CProgramDriver::WindowText(hwnd));
    EXPECT_TRUE(IsBlack(ClientPixel(hwnd, 50, 50))) << std::hex << ClientPixel(hwnd, 50, 50);
    EXPECT_TRUE(IsBlack(ClientPixel(hwnd, 300, 140))) << std::hex << ClientPixel(hwnd, 300, 140);
    // The 160 x 120 frames sit where the script placed them, at (100, 80): green just inside
    // each corner, black just outside each edge.
    const POINT inside[] = {{104, 84}, {255, 84}, {104, 195}, {255, 195}};
    for (const POINT& p : inside)
        EXPECT_TRUE(IsMovieGreen(ClientPixel(hwnd, p.x, p.y)))
            << p.x << "," << p.y << ": " << std::hex << ClientPixel(hwnd, p.x, p.y);
    const POINT outside[] = {{95, 140}, {265, 140}, {180, 75}, {180, 205}};
    for (const POINT& p : outside)
        EXPECT_TRUE(IsBlack(ClientPixel(hwnd, p.x, p.y)))
            << p.x << "," << p.y << ": " << std::hex << ClientPixel(hwnd, p.x, p.y);
    EXPECT_TRUE(WaitForCaption(hwnd, "after", 15000));
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return IsBlack(ClientPixel(hwnd, 180, 140)); }, 10000))
        << std::hex << ClientPixel(hwnd, 180, 140);
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

// Cancel ends the movie long before its end and the window shows the picture from before it.
TEST_F(MovieWhole, CancelEndsTheMovieAndRestoresThePicture)
{
    HWND hwnd = m_hwnd;
    DWORD seen = GetTickCount();
    SetForegroundWindow(hwnd);
    // The button is held until the script goes on, as a player holds it until the movie goes: a
    // short press can fall between two polls of a game on a loaded machine.
    INPUT press = {};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    SendInput(1, &press, sizeof(press));
    EXPECT_TRUE(WaitForCaption(hwnd, "after", 10000));
    press.mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(1, &press, sizeof(press));
    EXPECT_LT(GetTickCount() - seen, 3500u) << "the movie ran to its end";
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return IsBlack(ClientPixel(hwnd, 180, 140)); }, 10000))
        << std::hex << ClientPixel(hwnd, 180, 140);
    // No frame comes after the end.
    Sleep(300);
    EXPECT_TRUE(IsBlack(ClientPixel(hwnd, 180, 140))) << std::hex << ClientPixel(hwnd, 180, 140);
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

// Closing the window while the movie plays asks the quit question and ends the game cleanly.
TEST_F(MovieWhole, ClosingTheWindowMidMovieEndsTheGame)
{
    HWND hwnd = m_hwnd;
    QuitGame(&m_game, hwnd);
}

} // namespace
