#include <windows.h>

#include <gtest/gtest.h>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// A cross-fade from black to a plain colour, a pause, then a fade to black that the script waits
// after; the game presents each end picture in the window itself.
TEST(EffectWhole, CrossFadeEndsOnTheNewPictureAndBoutOnBlack)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir,
                          Script({"spr(2)", "fill(40, 200, 120)", "ud(OL_RGB, 400)", "wait(4000)",
                                  "bout(400)", "wait(60000)"}));
    ASSERT_TRUE(hwnd != NULL);
    // fill takes blue, green, red.
    EXPECT_TRUE(WaitForPixel(hwnd, 400, 300, 120, 200, 40, 4, 15000)) << std::hex << ClientPixel(hwnd, 400, 300);
    EXPECT_TRUE(Near(ClientPixel(hwnd, 0, 0), 120, 200, 40));
    EXPECT_TRUE(Near(ClientPixel(hwnd, 799, 599), 120, 200, 40));
    EXPECT_TRUE(WaitForPixel(hwnd, 400, 300, 0, 0, 0, 4, 15000)) << std::hex << ClientPixel(hwnd, 400, 300);
    EXPECT_TRUE(Near(ClientPixel(hwnd, 10, 590), 0, 0, 0));
    QuitGame(&game, hwnd);
}

} // namespace
