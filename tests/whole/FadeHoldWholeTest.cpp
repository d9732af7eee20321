#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestBitmaps.h"
#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

// A fade to black or white holds the screen in its colour while the story goes on in its
// window: typed text, clicks, the backlog, hiding the window, saving and loading. The picture
// comes back with the fade in or the next transition. Judged by the pixels the window shows.

namespace {

const COLORREF kLit = RGB(230, 200, 60);
const COLORREF kBlue = RGB(40, 80, 200);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);

// Every press here must be seen exactly once (a press counts on its release).
const CClickPace kQuick = {150, 300, 0};

// The black window at (100, 380), 600 x 200, with white text from 20, 20, lines 24 apart.
const char kTextWindow[] =
    "wnd(1,NUM)\r\nwnd(0,POS,100,380)\r\nwnd(0,SIZE,600,200)\r\n"
    "wnd(0,CEL,0,0,600,200,0x000000)\r\nwnd(0,TXT,20,20,2,4,4,20)\r\n"
    "fnt(20,0xFFFFFF,0,0)\r\ncls(0)\r\n";
const char kLitScene[] = "spr(2)\r\nbgon(\"lit\", 0, 0)\r\nud(OL_RGB, 200)\r\n";

class FadeHold : public testing::Test {
protected:
    HWND Start(const std::string& lines)
    {
        return StartWithPictures(
            &m_game, m_dir,
            {{"lit.bmp", SolidBmp(800, 600, GetBValue(kLit), GetGValue(kLit), GetRValue(kLit))},
             {"blue.bmp", SolidBmp(800, 600, GetBValue(kBlue), GetGValue(kBlue), GetRValue(kBlue))}},
            lines);
    }

    // The menu's save item of slot, answered with OK; true when the file was written.
    bool SaveFromMenu(HWND hwnd, int slot) { return !::SaveFromMenu(&m_game, hwnd, m_dir, slot).empty(); }
    void LoadFromMenu(HWND hwnd, int slot) { CProgramDriver::Post(hwnd, WM_COMMAND, 32881 + slot, 0); }

    CTempDir m_dir;
    CProgramDriver m_game;
};

// The screen above the window, where only the scene shows.
std::vector<COLORREF> Scene(HWND hwnd)
{
    return ClientPixels(hwnd, 0, 0, 800, 370);
}

// The pixels of the window's text lines that are not plate (the plate's corner); each text
// follows the last on the page.
int Ink(HWND hwnd)
{
    return CountNotNear(ClientPixels(hwnd, 120, 400, 560, 150), ClientPixel(hwnd, 695, 575));
}

// The text is typed in the window and what the window shows has come to rest.
bool Typed(HWND hwnd)
{
    if (!CProgramDriver::WaitUntil([&]() { return Ink(hwnd) > 100; }, 10000))
        return false;
    std::vector<COLORREF> last = ClientPixels(hwnd, 0, 0, 800, 600);
    return CProgramDriver::WaitUntil(
        [&]() {
            Sleep(300);
            std::vector<COLORREF> now = ClientPixels(hwnd, 0, 0, 800, 600);
            bool same = CountChanged(now, last, 8) == 0;
            last = now;
            return same;
        },
        10000);
}

// The scene above the window and the plate's corner are all of the colour, and stay so.
void ExpectSceneOf(HWND hwnd, COLORREF colour, const char* where)
{
    Sleep(300);
    EXPECT_EQ(0, CountNotNear(Scene(hwnd), colour)) << where << ": the scene holds the fade's colour";
    if (colour == kBlack) {
        EXPECT_TRUE(Near(ClientPixel(hwnd, 695, 575), colour, 40))
            << where << ": the plate shows black: " << std::hex << ClientPixel(hwnd, 695, 575);
    }
}

// The right button hides the window, the screen is the colour alone, and a second press shows
// the window again with its text over that colour.
void HideAndShow(HWND hwnd, COLORREF colour, const char* where)
{
    Click(hwnd, 400, 100, kQuick, true);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(ClientPixels(hwnd, 0, 0, 800, 600), colour) == 0; }, 10000))
        << where << ": the window is hidden over the fade's colour";
    Click(hwnd, 400, 100, kQuick, true);
    EXPECT_TRUE(Typed(hwnd)) << where << ": the window is back with its text";
    ExpectSceneOf(hwnd, colour, where);
}

// After bout the text, a click, the backlog, hiding the window, a save and its load all show
// the window over black; bin brings the picture back, and loading a save from before the fade
// brings back the lit picture for good.
TEST_F(FadeHold, BoutHoldsBlackUntilBinAndALoadShowsTheSameDark)
{
    HWND hwnd = Start(std::string(kLitScene) + kTextWindow +
                      "title(\"lit\")\r\nあいうえお\r\n#\r\n"
                      "bout(300)\r\ntitle(\"dark\")\r\nかきくけこ\r\n#\r\n"
                      "title(\"dark2\")\r\nさしすせそ\r\n#\r\n"
                      "bin(300)\r\ntitle(\"back\")\r\nたちつてと\r\n#\r\n"
                      "title(\"end\")\r\nwait(60000)\r\n");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "lit"));
    ASSERT_TRUE(Typed(hwnd));
    EXPECT_EQ(0, CountNotNear(Scene(hwnd), kLit)) << "the lit picture";
    ASSERT_TRUE(SaveFromMenu(hwnd, 1));

    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "dark"));
    ASSERT_TRUE(Typed(hwnd)) << "the text after bout is typed";
    ExpectSceneOf(hwnd, kBlack, "typed after bout");

    HideAndShow(hwnd, kBlack, "hidden and shown");

    // The backlog opens over the whole screen; turned past its newest page it closes again.
    std::vector<COLORREF> window = ClientPixels(hwnd, 100, 380, 600, 200);
    CProgramDriver::Post(hwnd, WM_MOUSEWHEEL, 120u << 16, 0);
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(ClientPixels(hwnd, 100, 380, 600, 200), window, 0) > 300; }, 10000))
        << "the backlog view replaces the window";
    Sleep(300);
    CProgramDriver::Post(hwnd, WM_MOUSEWHEEL, 0xFF880000u, 0);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(ClientPixels(hwnd, 100, 380, 600, 200), window, 8) < 50; }, 10000))
        << "the window is back as it was";
    ExpectSceneOf(hwnd, kBlack, "after the backlog");

    ASSERT_TRUE(SaveFromMenu(hwnd, 0));
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "dark2"));
    ASSERT_TRUE(Typed(hwnd));
    ExpectSceneOf(hwnd, kBlack, "the next text after a click");

    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "back"));
    ASSERT_TRUE(Typed(hwnd));
    EXPECT_EQ(0, CountNotNear(Scene(hwnd), kLit)) << "bin brings the picture back";

    // The save from the dark page comes back dark, and goes on dark.
    LoadFromMenu(hwnd, 0);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return CountNotNear(Scene(hwnd), kBlack) == 0; }, 10000))
        << "the loaded scene is dark: " << CountNotNear(Scene(hwnd), kBlack);
    ASSERT_TRUE(Typed(hwnd)) << "the loaded page shows its text";
    ExpectSceneOf(hwnd, kBlack, "loaded");
    HideAndShow(hwnd, kBlack, "loaded, hidden and shown");
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "dark2"));
    ASSERT_TRUE(Typed(hwnd));
    ExpectSceneOf(hwnd, kBlack, "the loaded game's next text");

    // The save from before the fade holds no fade: its picture stays through a redraw.
    LoadFromMenu(hwnd, 1);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return CountNotNear(Scene(hwnd), kLit) == 0; }, 10000))
        << "the lit save comes back lit";
    ASSERT_TRUE(Typed(hwnd));
    HideAndShow(hwnd, kLit, "the lit save, hidden and shown");
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

// After wout the text shows over white, and a new picture's transition starts from the white the
// player sees, not from the picture before the fade; win brings the new picture back.
TEST_F(FadeHold, WoutHoldsWhiteAndTheNextTransitionStartsFromIt)
{
    HWND hwnd = Start(std::string(kLitScene) + kTextWindow +
                      "title(\"lit\")\r\nあいうえお\r\n#\r\n"
                      "wout(300)\r\ntitle(\"white\")\r\nかきくけこ\r\n#\r\n"
                      "bgon(\"blue\", 0, 0)\r\ntitle(\"crossing\")\r\nud(OL_RGB, 4000)\r\n"
                      "title(\"blue\")\r\nさしすせそ\r\n#\r\n"
                      "wout(200)\r\ntitle(\"white2\")\r\nたちつてと\r\n#\r\n"
                      "win(300)\r\ntitle(\"back\")\r\nなにぬねの\r\n#\r\n"
                      "title(\"end\")\r\nwait(60000)\r\n");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "lit"));
    ASSERT_TRUE(Typed(hwnd));
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "white"));
    ASSERT_TRUE(Typed(hwnd)) << "the text after wout is typed";
    ExpectSceneOf(hwnd, kWhite, "typed after wout");
    HideAndShow(hwnd, kWhite, "hidden and shown after wout");

    // White to blue keeps the blue channel high all the way; the lit picture has little blue.
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "crossing"));
    int leastBlue = 255;
    for (int i = 0; i < 10; ++i) {
        int blue = GetBValue(ClientPixel(hwnd, 400, 100));
        leastBlue = blue < leastBlue ? blue : leastBlue;
        Sleep(100);
    }
    EXPECT_GE(leastBlue, 180) << "the cross-fade starts from white";
    ASSERT_TRUE(WaitForCaption(hwnd, "blue"));
    ASSERT_TRUE(Typed(hwnd));
    EXPECT_EQ(0, CountNotNear(Scene(hwnd), kBlue)) << "the new picture";

    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "white2"));
    ASSERT_TRUE(Typed(hwnd));
    ExpectSceneOf(hwnd, kWhite, "typed after the second wout");
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "back"));
    ASSERT_TRUE(Typed(hwnd));
    EXPECT_EQ(0, CountNotNear(Scene(hwnd), kBlue)) << "win brings the picture back";
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

// A negative duration counts as none given: the transition and the fade end in their default
// time and the text after them shows.
// The save screen opened with Z at the dark page's wait and left with Space gives back the
// window over black, and the next page after a click stays over black too.
TEST_F(FadeHold, TheSaveScreenLeftGivesBackTheDarkScene)
{
    ASSERT_TRUE(CopySampleFolderTo(m_dir.Path(), "grp"));
    HWND hwnd = Start(std::string(kLitScene) + kTextWindow +
                      "bout(300)\r\ntitle(\"dark\")\r\nかきくけこ\r\n\r\n"
                      "title(\"dark2\")\r\nさしすせそ\r\n#\r\n"
                      "title(\"end\")\r\nwait(60000)\r\n");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "dark"));
    ASSERT_TRUE(Typed(hwnd));
    ExpectSceneOf(hwnd, kBlack, "typed after bout");
    std::vector<COLORREF> window = ClientPixels(hwnd, 100, 380, 600, 200);

    MoveMouseTo(hwnd, 400, 100);
    SetForegroundWindow(hwnd);
    PressKey('Z');
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return Near(ClientPixel(hwnd, 10, 10), 29, 59, 119, 6); }, 10000))
        << "the save screen is shown: " << std::hex << ClientPixel(hwnd, 10, 10);
    Sleep(300);
    PressKey(VK_SPACE);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return CountNotNear(Scene(hwnd), kBlack) == 0; }, 10000))
        << "the scene is dark again: " << CountNotNear(Scene(hwnd), kBlack);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(ClientPixels(hwnd, 100, 380, 600, 200), window, 8) < 50; }, 10000))
        << "the window is back as it was";
    ExpectSceneOf(hwnd, kBlack, "after the save screen");

    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "dark2"));
    ASSERT_TRUE(Typed(hwnd));
    ExpectSceneOf(hwnd, kBlack, "the next text after the save screen");
    QuitGame(&m_game, hwnd);
}

TEST_F(FadeHold, NegativeDurationsEndInTheirDefaultTime)
{
    HWND hwnd = Start("spr(2)\r\nbgon(\"lit\", 0, 0)\r\nud(OL_RGB, -5)\r\n" + std::string(kTextWindow) +
                      "title(\"after\")\r\nあいうえお\r\n#\r\n"
                      "bout(-5)\r\ntitle(\"out\")\r\nかきくけこ\r\n#\r\n"
                      "title(\"end\")\r\nwait(60000)\r\n");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "after", 10000)) << "ud(OL_RGB, -5) ends";
    ASSERT_TRUE(Typed(hwnd)) << "the text after it shows";
    EXPECT_EQ(0, CountNotNear(Scene(hwnd), kLit));
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "out", 10000)) << "bout(-5) ends";
    ASSERT_TRUE(Typed(hwnd));
    ExpectSceneOf(hwnd, kBlack, "after bout(-5)");
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

} // namespace
