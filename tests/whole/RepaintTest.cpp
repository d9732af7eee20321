#include <windows.h>

#include <gtest/gtest.h>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// A plain window of the test over the game's client area, painted in one colour.
LRESULT CALLBACK CoverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH brush = CreateSolidBrush(RGB(250, 0, 250));
        FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        DeleteObject(brush);
        return 1;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND CoverClientArea(HWND game)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CoverProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "VelmoraCover";
    RegisterClassA(&wc);
    POINT origin = {0, 0};
    ClientToScreen(game, &origin);
    HWND cover = CreateWindowExA(WS_EX_TOPMOST, "VelmoraCover", "", WS_POPUP | WS_VISIBLE, origin.x,
                                 origin.y, 800, 600, NULL, NULL, wc.hInstance, NULL);
    UpdateWindow(cover);
    return cover;
}

void Pump(DWORD ms)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(10);
    }
}

// Uncovered, the window shows the display screen again: the picture the script showed, or the
// black of a game that showed none, never a pattern of its own. Start-up made the core's
// picture (no failure message, the game runs on).
TEST(RepaintWhole, AnUncoveredWindowShowsTheDisplayScreen)
{
    struct Case {
        const char* what;
        const char* script;
        int r, g, b; // at the top left
    } cases[] = {
        {"the sample background", "::START\r\nspr(2)\r\nbgon(\"bg01\", 0, 0)\r\nud(OL_RGB, 200)\r\nwait(60000)\r\n::END\r\n",
         42, 61, 149},
        {"no pictures: black", "::START\r\nwait(60000)\r\n::END\r\n", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
        // Without the brand logo the script's picture is on the screen from the start.
        DeleteFileA(dir.File("grp\\ld_logo.bmp").c_str());
        CProgramDriver game;
        HWND hwnd = StartGame(&game, dir, c.script);
        ASSERT_TRUE(hwnd != NULL);
        EXPECT_TRUE(WaitForPixel(hwnd, 10, 2, c.r, c.g, c.b, 4, 15000))
            << std::hex << ClientPixel(hwnd, 10, 2);
        EXPECT_TRUE(game.FindDialogs().empty()) << "a failure message at start-up";

        HWND cover = CoverClientArea(hwnd);
        Pump(300);
        EXPECT_TRUE(Near(ClientPixel(hwnd, 10, 2), 250, 0, 250)) << std::hex << ClientPixel(hwnd, 10, 2);
        DestroyWindow(cover);
        EXPECT_TRUE(WaitForPixel(hwnd, 10, 2, c.r, c.g, c.b, 4, 15000))
            << std::hex << ClientPixel(hwnd, 10, 2);
        if (c.r == 0) {
            EXPECT_TRUE(Near(ClientPixel(hwnd, 400, 300), 0, 0, 0)) << std::hex << ClientPixel(hwnd, 400, 300);
        }
        // A repaint asked of the window itself draws the same.
        InvalidateRect(hwnd, NULL, FALSE);
        Pump(300);
        EXPECT_TRUE(Near(ClientPixel(hwnd, 10, 2), c.r, c.g, c.b)) << std::hex << ClientPixel(hwnd, 10, 2);
        EXPECT_TRUE(game.IsRunning());
        QuitGame(&game, hwnd);
    }
}

} // namespace
