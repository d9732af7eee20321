#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/TestBitmaps.h"
#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

// The child windows of the game's main window as the screen shows them: the save screen's
// comment box with what the player types into it, and an AVI movie over the client area.

namespace {

const RECT kCommentBox = {282, 292, 282 + 236, 292 + 20};

bool IsDark(COLORREF c)
{
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
}

bool IsWhite(COLORREF c)
{
    return GetRValue(c) >= 240 && GetGValue(c) >= 240 && GetBValue(c) >= 240;
}

// The share of the box's pixels that show an edit control's white ground, in percent.
int WhiteShare(HWND hwnd)
{
    std::vector<COLORREF> px = ClientPixels(hwnd, kCommentBox);
    if (px.empty())
        return 0;
    size_t white = 0;
    for (COLORREF c : px)
        white += IsWhite(c) ? 1 : 0;
    return static_cast<int>(white * 100 / px.size());
}

// The columns of the box that hold dark (letter or caret) pixels.
size_t DarkColumns(HWND hwnd)
{
    std::vector<COLORREF> px = ClientPixels(hwnd, kCommentBox);
    int width = kCommentBox.right - kCommentBox.left;
    std::set<int> columns;
    for (size_t i = 0; i < px.size(); ++i)
        if (IsDark(px[i]))
            columns.insert(static_cast<int>(i % width));
    return columns.size();
}

std::string BoxText(HWND box)
{
    char text[16] = {};
    SendMessageA(box, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    return text;
}

TEST(ChildWindowsOnScreen, TheCommentBoxIsSeenAndShowsWhatThePlayerTypes)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartAtSaveScreen(&game, dir);
    ASSERT_TRUE(hwnd != NULL);
    // The save screen's blue ground.
    ASSERT_TRUE(WaitForPixel(hwnd, 10, 10, 29, 59, 119, 6, 20000))
        << std::hex << ClientPixel(hwnd, 10, 10);
    // Before the panel opens, nothing of the box is on the screen.
    EXPECT_LT(WhiteShare(hwnd), 50);

    // A click on the first slot row opens the panel with the box, which takes the keyboard.
    HWND box = GetDlgItem(hwnd, 100);
    ASSERT_TRUE(box != NULL);
    ASSERT_TRUE(OpenCommentPanel(hwnd, box));
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return WhiteShare(hwnd) >= 80; }, 15000))
        << WhiteShare(hwnd) << "% of the box's rectangle shows an edit control's ground";
    // Only the caret may be dark in the empty box.
    EXPECT_LE(DarkColumns(hwnd), 3u);

    // The player types into the box once it holds the keyboard: the game in front (so the
    // display's input reaches it) and the box focused.
    EXPECT_TRUE(WaitForKeyboardIn(hwnd, box))
        << "foreground " << GetForegroundWindow() << ", focus " << FocusOf(hwnd) << ", box " << box;
    ASSERT_TRUE(TypeWithKeyboard("kvt"));
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return BoxText(box) == "kvt"; }, 15000))
        << "the box holds \"" << BoxText(box) << "\"; foreground " << GetForegroundWindow()
        << ", focus " << FocusOf(hwnd);
    // The three letters are drawn in the box.
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return DarkColumns(hwnd) >= 12; }, 10000))
        << DarkColumns(hwnd) << " columns of the box hold dark pixels";
    EXPECT_GE(WhiteShare(hwnd), 50);

    // No: the panel and the box go, and the box's rectangle no longer shows it.
    MoveMouseTo(hwnd, 428 + 64, 322 + 16);
    PressMouse(false, 250);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return IsWindowVisible(box) == 0; }, 15000));
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return WhiteShare(hwnd) < 50; }, 10000))
        << WhiteShare(hwnd);
    QuitGame(&game, hwnd);
}

// The test AVI's colour after MS Video 1's five bits a channel.
bool IsAviMagenta(COLORREF c)
{
    return Near(c, 0xC4, 0x42, 0x84, 10);
}

TEST(ChildWindowsOnScreen, AnAviOfOneColourCoversTheClientAreaWhileItPlays)
{
    CTempDir dir;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    std::string movie = SourcePath("tests/game/sound/data/magenta160.avi");
    ASSERT_TRUE(CopyFileA(movie.c_str(), dir.File("magenta160.avi").c_str(), FALSE));
    ASSERT_TRUE(PutGameScript(
        dir.Path(), "START",
        Script({"title(\"movie\")", "avi(\"magenta160\")", "title(\"after\")"})));
    CProgramDriver game;
    HWND hwnd = RunGame(&game, exe);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "movie"));
    // The movie is 160 x 120; its frames fill the 800 x 600 client area, the middle and near
    // every edge.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return IsAviMagenta(ClientPixel(hwnd, 400, 300)); }, 15000))
        << std::hex << ClientPixel(hwnd, 400, 300);
    const POINT probes[] = {{200, 150}, {600, 450}, {400, 60}, {400, 540}, {60, 300}, {740, 300},
                            {8, 8},     {791, 591}};
    for (const POINT& p : probes)
        EXPECT_TRUE(IsAviMagenta(ClientPixel(hwnd, p.x, p.y)))
            << p.x << "," << p.y << ": " << std::hex << ClientPixel(hwnd, p.x, p.y);
    std::vector<COLORREF> middle = ClientPixels(hwnd, RECT{300, 200, 500, 400});
    ASSERT_FALSE(middle.empty());
    size_t covered = 0;
    for (COLORREF c : middle)
        covered += IsAviMagenta(c) ? 1 : 0;
    EXPECT_EQ(middle.size(), covered);

    // A click ends the movie; the script goes on and the game's black picture is back.
    SetForegroundWindow(hwnd);
    MoveMouseTo(hwnd, 400, 300);
    PressMouse(false, 250);
    EXPECT_TRUE(WaitForCaption(hwnd, "after", 15000));
    EXPECT_TRUE(WaitForPixel(hwnd, 400, 300, 0, 0, 0, 4, 15000))
        << std::hex << ClientPixel(hwnd, 400, 300);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

// The soundless test AVI's colour after MS Video 1.
bool IsAviCyan(COLORREF c)
{
    return Near(c, 0x31, 0xB5, 0xC6, 10);
}

// A movie without a sound track: the click ends it, and where it played the picture from before
// is seen again, with no message.
TEST(ChildWindowsOnScreen, AnAviWithoutSoundEndsAtAClickAndThePictureIsBack)
{
    CTempDir dir;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
    DeleteFileA(dir.File("grp\\ld_logo.bmp").c_str());
    // Orange on the left, purple on the right.
    const COLORREF left = RGB(224, 128, 32), right = RGB(96, 32, 160);
    ASSERT_TRUE(WriteFileBytes(dir.File("grp\\halves.bmp"),
                               PixelBmp(800, 600, [&](int x, int) { return x < 400 ? left : right; })));
    std::string movie = SourcePath("tests/game/sound/data/cyan160.avi");
    ASSERT_TRUE(CopyFileA(movie.c_str(), dir.File("cyan160.avi").c_str(), FALSE));
    ASSERT_TRUE(PutGameScript(dir.Path(), "START",
                              Script({"spr(2)", "bgon(\"halves\", 0, 0)", "ud(OL_RGB, 200)",
                                      "title(\"movie\")", "avi(\"cyan160\")", "title(\"after\")"})));
    CProgramDriver game;
    HWND hwnd = RunGame(&game, exe);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "movie"));
    const POINT probes[] = {{8, 8}, {200, 300}, {399, 590}, {400, 10}, {600, 300}, {791, 591}};
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            for (const POINT& p : probes)
                if (!IsAviCyan(ClientPixel(hwnd, p.x, p.y)))
                    return false;
            return true;
        },
        15000))
        << std::hex << ClientPixel(hwnd, 400, 300);

    SetForegroundWindow(hwnd);
    MoveMouseTo(hwnd, 400, 300);
    PressMouse(false, 250);
    EXPECT_TRUE(WaitForCaption(hwnd, "after", 15000));
    // The whole client area shows the picture again: no frame of the movie is left over it.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            for (const POINT& p : probes)
                if (!Near(ClientPixel(hwnd, p.x, p.y), p.x < 400 ? left : right, 6))
                    return false;
            return true;
        },
        15000))
        << std::hex << ClientPixel(hwnd, 200, 300) << " " << ClientPixel(hwnd, 600, 300);
    std::vector<COLORREF> all = ClientPixels(hwnd, RECT{0, 0, 800, 600});
    ASSERT_EQ(800u * 600u, all.size());
    size_t cyan = 0;
    for (COLORREF c : all)
        cyan += IsAviCyan(c) ? 1 : 0;
    EXPECT_EQ(0u, cyan);
    EXPECT_TRUE(game.FindDialogs().empty()) << "a message about the stop";
    EXPECT_TRUE(FindMovieWindow(hwnd) == NULL);
    QuitGame(&game, hwnd);
}

} // namespace
