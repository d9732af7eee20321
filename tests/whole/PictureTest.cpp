#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"

namespace {

// The colour the window shows at a client point, read from the screen.
COLORREF ClientPixel(HWND hwnd, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    HDC screen = GetDC(NULL);
    COLORREF c = GetPixel(screen, pt.x, pt.y);
    ReleaseDC(NULL, screen);
    return c;
}

bool Near(COLORREF c, int r, int g, int b)
{
    return std::abs(GetRValue(c) - r) <= 4 && std::abs(GetGValue(c) - g) <= 4 &&
           std::abs(GetBValue(c) - b) <= 4;
}

// The sample game shows its own background with the character standing on it.
TEST(PictureWhole, TheSampleGameShowsItsPictures)
{
    CTempDir dir;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(CopySampleScriptsTo(dir.Path()));
    ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
    CProgramDriver game;
    ASSERT_TRUE(game.Start(exe));
    HWND hwnd = game.WaitForWindow("KVT", 20000);
    ASSERT_TRUE(hwnd != NULL);
    InvalidateRect(hwnd, NULL, FALSE);
    // The top row of the sky (palette entry 1 of bg01), the top row of the picture included.
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return Near(ClientPixel(hwnd, 10, 0), 42, 61, 149); }))
        << std::hex << ClientPixel(hwnd, 10, 0);
    EXPECT_TRUE(Near(ClientPixel(hwnd, 790, 2), 42, 61, 149)) << std::hex << ClientPixel(hwnd, 790, 2);
    // The character's lit face is bluer than the orange sky behind it.
    EXPECT_GT(GetBValue(ClientPixel(hwnd, 400, 270)), 100);
    CProgramDriver::Post(hwnd, WM_CLOSE);
    HWND box = game.WaitForDialog(10000);
    ASSERT_TRUE(box != NULL);
    CProgramDriver::PressButton(box, IDOK);
    DWORD code = 1;
    EXPECT_TRUE(game.WaitForExit(20000, &code));
    EXPECT_EQ(0u, code);
}

} // namespace
