#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// The screens' pictures are compared loosely.
const int kSlack = 8;

// The centre of group slot s of the album and replay pages.
POINT SlotCentre(int s)
{
    static const int kRowY[4] = {92, 205, 316, 429};
    POINT pt = {161 + 148 * (s % 4) + 72, kRowY[s / 4] + 54};
    return pt;
}

} // namespace

// The album shows its page over the scene; a seen group opens the viewer with its first picture,
// a click goes to the tall second one (scrolled up to its top) and a click more back to the page;
// a right click leaves the album and the script goes on over the scene it had.
TEST(ScreensWhole, TheAlbumShowsAGroupsSeenPicturesAndGivesTheSceneBack)
{
    CTempDir dir;
    CProgramDriver game;
    HWND window = StartWithSamplePictures(&game, dir,
                                   "global(%cg01a, 1)\r\nglobal(%CG01B, 1)\r\n"
                                   "title(\"album\")\r\nfloat(3)\r\ntitle(\"back\")\r\n");
    ASSERT_TRUE(window != NULL);
    ASSERT_TRUE(WaitForCaption(window, "album"));
    // cgm_bk.bmp at (50, 300).
    EXPECT_TRUE(WaitForPixel(window, 50, 300, 52, 37, 67, kSlack));
    POINT slot = SlotCentre(0);
    Click(window, slot.x, slot.y);
    // cg01a.bmp at (400, 300).
    EXPECT_TRUE(WaitForPixel(window, 400, 300, 135, 165, 119, kSlack));
    Click(window, 400, 300);
    // cg01b.bmp, 1200 rows, comes to rest at its top: its row 300 at (400, 300).
    EXPECT_TRUE(WaitForPixel(window, 400, 300, 55, 97, 199, kSlack));
    Click(window, 400, 300);
    // No seen picture is left in the group: the page again.
    EXPECT_TRUE(WaitForPixel(window, 50, 300, 52, 37, 67, kSlack));
    EXPECT_EQ("album", CProgramDriver::WindowText(window));
    Click(window, 50, 300, CClickPace(), true);
    EXPECT_TRUE(WaitForCaption(window, "back"));
    EXPECT_TRUE(WaitForPixel(window, 50, 300, 0, 0, 0, kSlack));
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, window);
}

// An unseen scene cannot be chosen; a seen one hands its number to the script.
TEST(ScreensWhole, TheReplayHandsTheChosenSeenSceneToTheScript)
{
    CTempDir dir;
    CProgramDriver game;
    HWND window = StartWithSamplePictures(&game, dir,
                                   "global(%hm02, 1)\r\ntitle(\"replay\")\r\nfloat(4)\r\n"
                                   "^if(%reg==1)\r\ntitle(\"scene1\")\r\n^else\r\ntitle(\"other\")\r\n"
                                   "^endi\r\n");
    ASSERT_TRUE(window != NULL);
    ASSERT_TRUE(WaitForCaption(window, "replay"));
    // hm_bk.bmp at (50, 300).
    EXPECT_TRUE(WaitForPixel(window, 50, 300, 47, 62, 37, kSlack));
    POINT unseen = SlotCentre(0);
    Click(window, unseen.x, unseen.y);
    Sleep(500);
    EXPECT_EQ("replay", CProgramDriver::WindowText(window));
    POINT seen = SlotCentre(1);
    Click(window, seen.x, seen.y);
    EXPECT_TRUE(WaitForCaption(window, "scene1"));
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, window);
}

// The music room and the ending list open by float 5 and 6 and are left with a right click and
// a click; the script goes on after each.
TEST(ScreensWhole, TheMusicRoomAndTheEndingListOpenAndLeave)
{
    CTempDir dir;
    CProgramDriver game;
    ASSERT_TRUE(CopySampleSoundsTo(dir.Path()));
    HWND window = StartWithSamplePictures(&game, dir,
                                   "title(\"music\")\r\nfloat(5)\r\ntitle(\"ending\")\r\n"
                                   "float(6)\r\ntitle(\"done\")\r\n");
    ASSERT_TRUE(window != NULL);
    ASSERT_TRUE(WaitForCaption(window, "music"));
    // bgmm_bk.bmp at (10, 300), left of the track labels.
    EXPECT_TRUE(WaitForPixel(window, 10, 300, 56, 26, 52, kSlack));
    // Track bgm02 and the return button.
    Click(window, 30 + 180, 107 + 26 + 12);
    Click(window, 642 + 64, 550 + 16);
    ASSERT_TRUE(WaitForCaption(window, "ending"));
    // endm_bk.bmp at (10, 300).
    EXPECT_TRUE(WaitForPixel(window, 10, 300, 35, 15, 35, kSlack));
    Click(window, 10, 300);
    EXPECT_TRUE(WaitForCaption(window, "done"));
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, window);
}

// At start the brand logo shows its two pictures and ends on black; then the script runs.
TEST(ScreensWhole, TheLogoRunsBeforeTheScript)
{
    CTempDir dir;
    CProgramDriver game;
    ASSERT_TRUE(CopySampleLogoTo(dir.Path()));
    HWND window = StartGame(&game, dir, Script({"title(\"script\")"}));
    ASSERT_TRUE(window != NULL);
    // ld_logo.bmp: the inside of its ring; ld_logo2.bmp: its wider ring's inside at the same place.
    EXPECT_TRUE(WaitForPixel(window, 400, 300, 120, 40, 40, kSlack));
    EXPECT_NE("script", CProgramDriver::WindowText(window));
    EXPECT_TRUE(WaitForCaption(window, "script"));
    EXPECT_TRUE(WaitForPixel(window, 400, 300, 0, 0, 0, kSlack));
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, window);
}
