#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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

} // namespace
