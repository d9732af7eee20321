#include <windows.h>

#include <gtest/gtest.h>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// The sample game shows its own background with the character standing on it.
TEST(PictureWhole, TheSampleGameShowsItsPictures)
{
    CTempDir dir;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(CopySampleScriptsTo(dir.Path()));
    ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
    CProgramDriver game;
    HWND hwnd = RunGame(&game, exe);
    ASSERT_TRUE(hwnd != NULL);
    InvalidateRect(hwnd, NULL, FALSE);
    // The top row of the sky (palette entry 1 of bg01), the top row of the picture included.
    EXPECT_TRUE(WaitForPixel(hwnd, 10, 0, 42, 61, 149, 4, 15000))
        << std::hex << ClientPixel(hwnd, 10, 0);
    EXPECT_TRUE(Near(ClientPixel(hwnd, 790, 2), 42, 61, 149)) << std::hex << ClientPixel(hwnd, 790, 2);
    // The character's lit face is bluer than the orange sky behind it.
    EXPECT_GT(GetBValue(ClientPixel(hwnd, 400, 270)), 100);
    QuitGame(&game, hwnd);
}

} // namespace
