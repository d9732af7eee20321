#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/SettingsImage.h"
#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

TEST(CommentBox, TheGameMakesTheHiddenCommentBoxAndEndsCleanlyWithIt)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, "");
    ASSERT_TRUE(hwnd != NULL);

    HWND box = GetDlgItem(hwnd, 100);
    ASSERT_TRUE(box != NULL);
    char cls[16] = {};
    GetClassNameA(box, cls, sizeof(cls));
    EXPECT_STREQ("Edit", cls);
    EXPECT_FALSE(IsWindowVisible(box));
    EXPECT_FALSE(IsWindowEnabled(box));
    RECT rc;
    GetWindowRect(box, &rc);
    MapWindowPoints(NULL, hwnd, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(282, rc.left);
    EXPECT_EQ(292, rc.top);
    EXPECT_EQ(236, rc.right - rc.left);
    EXPECT_EQ(20, rc.bottom - rc.top);
    EXPECT_EQ(0, SendMessageA(box, WM_GETTEXTLENGTH, 0, 0));

    QuitGame(&game, hwnd);
}

// The window's top rows, where the full-screen menu bar appears: how many pixels are not the
// save screen's blue ground, and how many differ from the strip's first pixel (text drawn).
struct TopStrip {
    int notBlue = 0;
    int varied = 0;
    int total = 0;
};
TopStrip ReadTopStrip(HWND hwnd)
{
    TopStrip strip;
    RECT outer;
    GetWindowRect(hwnd, &outer);
    const int rows = GetSystemMetrics(SM_CYMENU) - 4;
    std::vector<COLORREF> px = ScreenPixels(outer.left, outer.top + 2, 200, rows);
    if (px.empty())
        return strip;
    strip.total = static_cast<int>(px.size());
    for (COLORREF c : px) {
        strip.notBlue += Near(c, 29, 59, 119, 12) ? 0 : 1;
        strip.varied += Near(c, px[0], 24) ? 0 : 1;
    }
    return strip;
}

// A stored window mode of 2 counts as full screen; there, Alt pressed while the save screen's
// comment box holds the keyboard brings the menu bar up as Alt over the game does.
TEST(CommentBox, AltInTheCommentBoxShowsTheFullScreenMenuBar)
{
    CTempDir dir;
    const std::string settings = SettingsImage({2u, 1u, 1u, 1u, 0u, 55u, 0u, 20u, 3u, 1u, 0u},
                                               {20u, 1u, 3u, 0u, 50u, 1u, 0u, 0u, 44u, 0u});

    CProgramDriver game;
    HWND hwnd = StartAtSaveScreen(&game, dir, settings);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForPixel(hwnd, 10, 10, 29, 59, 119, 6, 20000))
        << std::hex << ClientPixel(hwnd, 10, 10);
    // Full screen: no frame, no menu, and the top rows show the save screen's ground.
    EXPECT_FALSE(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & WS_CAPTION);
    EXPECT_EQ(static_cast<HMENU>(NULL), GetMenu(hwnd));
    TopStrip before = ReadTopStrip(hwnd);
    ASSERT_GT(before.total, 0);
    EXPECT_LT(before.notBlue * 10, before.total) << before.notBlue << " of " << before.total;

    // The first slot row opens the panel with the box, which takes the keyboard.
    HWND box = GetDlgItem(hwnd, 100);
    ASSERT_TRUE(box != NULL);
    ASSERT_TRUE(OpenCommentPanel(hwnd, box));
    ASSERT_TRUE(WaitForKeyboardIn(hwnd, box))
        << "foreground " << GetForegroundWindow() << ", focus " << FocusOf(hwnd) << ", box " << box;
    // The cursor rests in the picture, where it does not call the bar up itself.
    EXPECT_LT(ReadTopStrip(hwnd).notBlue * 10, before.total);

    PressKey(VK_MENU);
    TopStrip after;
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            after = ReadTopStrip(hwnd);
            return after.notBlue * 10 >= after.total * 9 && after.varied > 10;
        },
        10000))
        << after.notBlue << " of " << after.total << " pixels are not the ground, " << after.varied
        << " differ from the first; focus " << FocusOf(hwnd) << ", box " << box;
    EXPECT_EQ(box, FocusOf(hwnd)) << "the box keeps the keyboard";

    // Out of the keyboard menu, then quit.
    PressKey(VK_ESCAPE);
    QuitGame(&game, hwnd);
}

} // namespace
