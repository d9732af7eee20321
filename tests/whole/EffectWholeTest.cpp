#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"

namespace {

COLORREF WindowPixel(HWND hwnd, int x, int y)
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

// A cross-fade from black to a plain colour, a pause, then a fade to black that the script waits
// after; the game presents each end picture in the window itself.
TEST(EffectWhole, CrossFadeEndsOnTheNewPictureAndBoutOnBlack)
{
    CTempDir dir;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(PutGameScript(dir.Path(), "START",
                              "::START\r\n"
                              "spr(2)\r\n"
                              "fill(40, 200, 120)\r\n"
                              "ud(OL_RGB, 400)\r\n"
                              "wait(4000)\r\n"
                              "bout(400)\r\n"
                              "wait(60000)\r\n"
                              "::END\r\n"));
    CProgramDriver game;
    ASSERT_TRUE(game.Start(exe));
    HWND hwnd = game.WaitForWindow("KVT", 20000);
    ASSERT_TRUE(hwnd != NULL);
    // fill takes blue, green, red.
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() {
        return Near(WindowPixel(hwnd, 400, 300), 120, 200, 40);
    })) << std::hex << WindowPixel(hwnd, 400, 300);
    EXPECT_TRUE(Near(WindowPixel(hwnd, 0, 0), 120, 200, 40));
    EXPECT_TRUE(Near(WindowPixel(hwnd, 799, 599), 120, 200, 40));
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() {
        return Near(WindowPixel(hwnd, 400, 300), 0, 0, 0);
    })) << std::hex << WindowPixel(hwnd, 400, 300);
    EXPECT_TRUE(Near(WindowPixel(hwnd, 10, 590), 0, 0, 0));
    CProgramDriver::Post(hwnd, WM_CLOSE);
    HWND box = game.WaitForDialog(10000);
    ASSERT_TRUE(box != NULL);
    CProgramDriver::PressButton(box, IDOK);
    DWORD code = 1;
    EXPECT_TRUE(game.WaitForExit(20000, &code));
    EXPECT_EQ(0u, code);
}

} // namespace
