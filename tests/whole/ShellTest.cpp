#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

TEST(Shell, MainWindowHasItsSizeMenuAndTitle)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, "");
    ASSERT_TRUE(hwnd != NULL);
    RECT rc;
    GetClientRect(hwnd, &rc);
    EXPECT_EQ(800, rc.right - rc.left);
    EXPECT_EQ(600, rc.bottom - rc.top);
    EXPECT_EQ("Velmora", CProgramDriver::WindowText(hwnd));

    // Menus are private to their process here: read menu 104 from the program's resources and
    // check that the window draws a menu bar above the client area.
    HMODULE exe = LoadLibraryExA(GameExe().c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(exe != NULL);
    HMENU menu = LoadMenuA(exe, MAKEINTRESOURCEA(104));
    ASSERT_TRUE(menu != NULL);
    EXPECT_EQ(3, GetMenuItemCount(menu));
    char text[64] = {};
    GetMenuStringA(menu, 0, text, sizeof(text), MF_BYPOSITION);
    EXPECT_STREQ("システム", text);
    HMENU system = GetSubMenu(menu, 0);
    ASSERT_TRUE(system != NULL);
    GetMenuStringA(system, 114, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("ゲームの終了", text);
    EXPECT_TRUE(GetMenuState(system, 105, MF_BYCOMMAND) & MF_CHECKED);
    GetMenuStringA(system, 32985, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("ページ単位", text);
    EXPECT_TRUE(GetMenuState(system, 32985, MF_BYCOMMAND) & MF_GRAYED);
    // The load popup's last item is slot 100, shown as file 00; the save popup starts at 32781.
    HMENU load = GetSubMenu(GetSubMenu(menu, 2), 9);
    ASSERT_TRUE(load != NULL);
    GetMenuStringA(load, 32980, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("ファイル00 未使用", text);
    GetMenuStringA(GetSubMenu(GetSubMenu(menu, 1), 0), 32781, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("ファイル01 未使用", text);
    DestroyMenu(menu);
    FreeLibrary(exe);

    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    RECT outer;
    GetWindowRect(hwnd, &outer);
    int menuBar = origin.y - outer.top;
    ASSERT_GE(menuBar, GetSystemMetrics(SM_CYMENU) - 2);
    // The bar holds drawn text: its pixels are not all of one colour.
    HDC screen = GetDC(NULL);
    COLORREF first = GetPixel(screen, origin.x + 1, origin.y - menuBar / 2);
    int differing = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = origin.y - menuBar + 2; y < origin.y - 2; ++y)
            differing += GetPixel(screen, origin.x + x, y) != first;
    ReleaseDC(NULL, screen);
    EXPECT_GT(differing, 10);
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);

    QuitGame(&game, hwnd);
}

TEST(Shell, ASecondInstanceEndsAtOnce)
{
    CTempDir dir1, dir2;
    CProgramDriver first, second;
    HWND hwnd = StartGame(&first, dir1, "");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(second.Start(CopyGameTo(dir2.Path())));
    DWORD code = 1;
    ASSERT_TRUE(second.WaitForExit(10000, &code));
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(IsWindow(hwnd)); // the first goes on
    QuitGame(&first, hwnd);
}

TEST(Shell, ASecondInstanceEndsBesideAnyHolderOfTheMutex)
{
    // setup and uninst hold the same name.
    HANDLE m = CreateMutexA(NULL, TRUE, "_K_V_T_8_");
    ASSERT_TRUE(m != NULL);
    CTempDir dir;
    CProgramDriver game;
    ASSERT_TRUE(game.Start(CopyGameTo(dir.Path())));
    DWORD code = 1;
    EXPECT_TRUE(game.WaitForExit(10000, &code));
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(game.FindWindows("KVT").empty());
    ReleaseMutex(m);
    CloseHandle(m);
}

} // namespace
