#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

// A speaker's page whose line wraps, and the choices after it, drawn again by each of the
// player's ways of taking the page away and back: the window must come back as it was, pixel
// for pixel, and the choices must take the click where they stand.

namespace {

const CClickPace kQuick = {150, 300, 0};

// A red scene with a window at (100, 380), 600 x 200, whose black plate darkens it; white text
// from 20, 20 inside it, 20 characters a line, lines 24 apart.
const int kWinX = 100, kWinY = 380, kWinW = 600, kWinH = 200;

// The name takes the first line; its 36 characters wrap after 20 onto the third.
const char kSpeakerLine[] =
    "[なまえ]あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもや";

// The page, then three choices: after the page's click wait on the same page (rows 3 to 5 of
// the window), or after its page wait on a page of their own (rows 0 to 2). Without read
// colouring, text read before keeps the colour it was typed in. With the animation (the
// sample's, at the top left) the scene and the window's text are drawn again at its every frame.
std::string PageScript(bool pageWait, bool readColouring = true, bool animation = false,
                       const char* speakerLine = kSpeakerLine)
{
    std::string text = readColouring ? "::START\r\n" : "::START\r\nreadal(0)\r\n";
    text += "spr(3)\r\nfill(0, 0, 200)\r\n";
    if (animation)
        text += "chon(2, \"anm01\", 40, 40, 0, 0)\r\n";
    for (const char* line :
         {"saveenable", "loadenable", "ud(0)", "wnd(1,NUM)",
          "wnd(0,POS,100,380)", "wnd(0,SIZE,600,200)", "wnd(0,CEL,0,0,600,200,0x000000)",
          "wnd(0,TXT,20,20,2,4,4,20)", "fnt(20,0xFFFFFF,0,0)", "cls(0)", "title(\"page\")"})
        text += std::string(line) + "\r\n";
    text += std::string(speakerLine) + "\r\n";
    // An empty line ends the text with a page wait; a comment line ends it with a click wait.
    text += pageWait ? "\r\n" : "#\r\n";
    for (const char* line : {"title(\"choice\")", "/いち/にい/さん//", "^if(%reg==2)",
                             "title(\"third\")", "^else", "title(\"other\")", "^endi",
                             "wait(60000)"})
        text += std::string(line) + "\r\n";
    return text + "::END\r\n";
}

// kSpeakerLine's text under a speaker named by the variable hero, which holds name.
std::string SpeakerLineNamedBy(const char* name)
{
    return std::string("var $hero\r\n$hero=\"") + name + "\"\r\n[\\shero]" +
           (std::strchr(kSpeakerLine, ']') + 1);
}

std::vector<COLORREF> WindowPixels(HWND hwnd)
{
    return ClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
}

// What the game has finished drawing in the window.
std::vector<COLORREF> SettledWindowPixels(HWND hwnd)
{
    return SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
}

COLORREF PlateColour(HWND hwnd)
{
    return ClientPixel(hwnd, kWinX + kWinW - 5, kWinY + kWinH - 5);
}

// The pixels of a text row of the window that are not plate.
int RowPixels(HWND hwnd, int row)
{
    return CountNotNear(ClientPixels(hwnd, kWinX + 20, kWinY + 20 + 24 * row, 560, 24),
                        PlateColour(hwnd));
}

// One way of taking the page away and bringing it back; returns once the page is back.
using Redraw = std::function<void(HWND, CProgramDriver*)>;

// The wheel turned away from the player opens the backlog over the window; turned towards the
// player it leaves it.
void ThroughTheBacklog(HWND hwnd, CProgramDriver*)
{
    std::vector<COLORREF> page = WindowPixels(hwnd);
    TurnWheel(hwnd, 400, 100, 1);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(WindowPixels(hwnd), page, 8) > 300; }, 10000))
        << "the backlog is shown";
    Sleep(300);
    TurnWheel(hwnd, 400, 100, -1);
}

// The right button hides the window; a second press shows it again.
void ThroughHideAndShow(HWND hwnd, CProgramDriver*)
{
    Click(hwnd, 400, 100, kQuick, true);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(WindowPixels(hwnd), RGB(200, 0, 0)) == 0; }, 10000))
        << "the window is hidden";
    Click(hwnd, 400, 100, kQuick, true);
}

// Z opens the save screen at the prompt; Space leaves it.
void ThroughTheSaveScreen(HWND hwnd, CProgramDriver*)
{
    MoveMouseTo(hwnd, 400, 100);
    SetForegroundWindow(hwnd);
    PressKey('Z');
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return Near(ClientPixel(hwnd, 10, 10), 29, 59, 119, 6); }, 10000))
        << "the save screen is shown: " << std::hex << ClientPixel(hwnd, 10, 10);
    Sleep(300);
    PressKey(VK_SPACE);
    EXPECT_TRUE(WaitForPixel(hwnd, 10, 10, 200, 0, 0, 8)) << "the scene is back";
}

// Brought back, the window shows what it showed before, pixel for pixel.
void ExpectTheSameWindowAfter(HWND hwnd, CProgramDriver* game, const Redraw& redraw,
                              const std::string& where)
{
    std::vector<COLORREF> before = SettledWindowPixels(hwnd);
    redraw(hwnd, game);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(WindowPixels(hwnd), before, 8) == 0; }, 10000))
        << where << ": " << CountChanged(WindowPixels(hwnd), before, 8)
        << " pixels differ from the window before";
}

// Waits until the page is typed: its name, its first line and its wrapped rest.
void WaitForThePage(HWND hwnd)
{
    ASSERT_TRUE(WaitForCaption(hwnd, "page")) << CProgramDriver::WindowText(hwnd);
    MoveMouseTo(hwnd, 400, 100);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return RowPixels(hwnd, 2) > 100; }, 15000))
        << "the wrapped line is typed";
    SettledWindowPixels(hwnd);
    EXPECT_GT(RowPixels(hwnd, 0), 50) << "the name";
    EXPECT_GT(RowPixels(hwnd, 1), 100) << "the line";
}

// The choices on three rows from first, nothing below them; a click on the third picks it.
void ExpectChoicesFromAndPickTheThird(HWND hwnd, int first, const std::string& where)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(RowPixels(hwnd, first + i), 20) << where << ": choice " << i;
    if (first + 3 < 7) {
        EXPECT_EQ(0, RowPixels(hwnd, first + 3)) << where << ": nothing below the choices";
    }
    Click(hwnd, kWinX + 30, kWinY + 20 + 24 * (first + 2) + 10, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "third")) << where << ": " << CProgramDriver::WindowText(hwnd);
}

// The page with its choices after its click wait, taken away and brought back at the page and
// at the choices.
void PlayWithChoicesOnThePage(const Redraw& redraw)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, PageScript(false));
    ASSERT_TRUE(hwnd != NULL);
    WaitForThePage(hwnd);
    ExpectTheSameWindowAfter(hwnd, &game, redraw, "at the page's click wait");

    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "choice")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return RowPixels(hwnd, 3) > 20; }, 10000))
        << "the choices follow the text";
    ExpectTheSameWindowAfter(hwnd, &game, redraw, "at the choices");
    ExpectChoicesFromAndPickTheThird(hwnd, 3, "choices after the page");
    QuitGame(&game, hwnd);
}

TEST(SpeakerPageWhole, TheBacklogLeftLeavesThePageAndItsChoicesAsTheyWere)
{
    PlayWithChoicesOnThePage(ThroughTheBacklog);
}

TEST(SpeakerPageWhole, TheWindowShownAgainIsThePageAndItsChoicesAsTheyWere)
{
    PlayWithChoicesOnThePage(ThroughHideAndShow);
}

// The save screen opened at the page wait and at the choices, and left.
TEST(SpeakerPageWhole, AScreenLeftLeavesThePageAndTheChoicesAsTheyWere)
{
    CTempDir dir;
    CProgramDriver game;
    ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
    CreateDirectoryA(dir.File("save").c_str(), NULL);
    HWND hwnd = StartGame(&game, dir, PageScript(true));
    ASSERT_TRUE(hwnd != NULL);
    WaitForThePage(hwnd);
    ExpectTheSameWindowAfter(hwnd, &game, ThroughTheSaveScreen, "at the page wait");

    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "choice")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return RowPixels(hwnd, 2) > 20; }, 10000))
        << "the choices on a page of their own";
    ExpectTheSameWindowAfter(hwnd, &game, ThroughTheSaveScreen, "at the choices");
    ExpectChoicesFromAndPickTheThird(hwnd, 0, "choices on their own page");
    QuitGame(&game, hwnd);
}

// Saved from the menu at the page wait and loaded from the menu at the choices, the game shows
// the page as it was when it was saved (the player has read on since: without read colouring);
// played on, the choices take the click.
void PlaySaveAndLoadAtThePage(const char* speakerLine)
{
    CTempDir dir;
    CProgramDriver game;
    CreateDirectoryA(dir.File("save").c_str(), NULL);
    HWND hwnd = StartGame(&game, dir, PageScript(true, false, false, speakerLine));
    ASSERT_TRUE(hwnd != NULL);
    WaitForThePage(hwnd);
    std::vector<COLORREF> saved = SettledWindowPixels(hwnd);
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));

    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "choice")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return RowPixels(hwnd, 2) > 20; }, 10000));
    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(WindowPixels(hwnd), saved, 8) == 0; }, 15000))
        << CountChanged(WindowPixels(hwnd), saved, 8) << " pixels differ from the saved page";
    std::vector<COLORREF> loaded = SettledWindowPixels(hwnd);
    EXPECT_EQ(0, CountChanged(loaded, saved, 8)) << "the loaded page stays as it was saved";

    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return RowPixels(hwnd, 2) > 20; }, 10000))
        << "the choices after the loaded page";
    SettledWindowPixels(hwnd);
    ExpectChoicesFromAndPickTheThird(hwnd, 0, "choices after the load");
    QuitGame(&game, hwnd);
}

TEST(SpeakerPageWhole, ALoadedPageIsThePageAsItWasSaved)
{
    PlaySaveAndLoadAtThePage(kSpeakerLine);
}

// A name of half-width letters from a variable rides in the saved page text and comes back.
TEST(SpeakerPageWhole, ALoadedPageKeepsTheNameAVariableGaveItsSpeaker)
{
    const std::string named = SpeakerLineNamedBy("Ken");
    PlaySaveAndLoadAtThePage(named.c_str());
}

// A speaker named by a variable holding the same name as kSpeakerLine's: the page, the page
// after the backlog, and the backlog's page of it over the choices that follow look as they do
// with the name written out.
TEST(SpeakerPageWhole, ASpeakerNamedByAVariableKeepsItsNameInTheBacklogAndTheRedraw)
{
    const std::string named = SpeakerLineNamedBy("なまえ");
    std::vector<COLORREF> page[2], backlog[2];
    for (int byVariable = 0; byVariable < 2; ++byVariable) {
        SCOPED_TRACE(byVariable ? "named by a variable" : "name written out");
        CTempDir dir;
        CProgramDriver game;
        HWND hwnd = StartGame(&game, dir,
                              PageScript(true, true, false,
                                         byVariable ? named.c_str() : kSpeakerLine));
        ASSERT_TRUE(hwnd != NULL);
        WaitForThePage(hwnd);
        page[byVariable] = SettledWindowPixels(hwnd);
        ExpectTheSameWindowAfter(hwnd, &game, ThroughTheBacklog, "at the page wait");

        // At the choices on their own page the backlog shows the speaker's page.
        Click(hwnd, 400, 100, kQuick);
        ASSERT_TRUE(WaitForCaption(hwnd, "choice")) << CProgramDriver::WindowText(hwnd);
        ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return RowPixels(hwnd, 2) > 20; }, 10000));
        std::vector<COLORREF> choices = SettledWindowPixels(hwnd);
        TurnWheel(hwnd, 400, 100, 1);
        ASSERT_TRUE(CProgramDriver::WaitUntil(
            [&]() { return CountChanged(WindowPixels(hwnd), choices, 8) > 300; }, 10000))
            << "the backlog is shown";
        // The backlog's lines run from the top of the screen.
        backlog[byVariable] = SettledClientPixels(hwnd, 0, 0, 800, 200);
        TurnWheel(hwnd, 400, 100, -1);
        EXPECT_TRUE(CProgramDriver::WaitUntil(
            [&]() { return CountChanged(WindowPixels(hwnd), choices, 8) == 0; }, 10000))
            << "the choices are back";
        QuitGame(&game, hwnd);
    }
    EXPECT_EQ(0, CountChanged(page[1], page[0], 8)) << "the typed page";
    EXPECT_EQ(0, CountChanged(backlog[1], backlog[0], 8)) << "the backlog's page";
    EXPECT_GT(CountChanged(backlog[0], std::vector<COLORREF>(backlog[0].size(), backlog[0][0]), 8),
              1000)
        << "the backlog shows the speaker's page";
}

// An animation on the scene draws the window's text again at each of its frames, while the text
// is typed and while it waits: the page and its choices stand as they do without one.
TEST(SpeakerPageWhole, AnAnimationOnTheSceneLeavesThePageAsItIsWithoutOne)
{
    std::vector<COLORREF> page, choices;
    {
        CTempDir dir;
        CProgramDriver game;
        ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
        HWND hwnd = StartGame(&game, dir, PageScript(false));
        ASSERT_TRUE(hwnd != NULL);
        WaitForThePage(hwnd);
        page = SettledWindowPixels(hwnd);
        Click(hwnd, 400, 100, kQuick);
        ASSERT_TRUE(WaitForCaption(hwnd, "choice")) << CProgramDriver::WindowText(hwnd);
        ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return RowPixels(hwnd, 5) > 20; }, 10000));
        choices = SettledWindowPixels(hwnd);
        QuitGame(&game, hwnd);
    }
    CTempDir dir;
    CProgramDriver game;
    ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
    HWND hwnd = StartGame(&game, dir, PageScript(false, true, true));
    ASSERT_TRUE(hwnd != NULL);
    WaitForThePage(hwnd);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(WindowPixels(hwnd), page, 8) == 0; }, 10000))
        << CountChanged(WindowPixels(hwnd), page, 8) << " pixels differ from the page without it";
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "choice")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(WindowPixels(hwnd), choices, 8) == 0; }, 10000))
        << CountChanged(WindowPixels(hwnd), choices, 8)
        << " pixels differ from the choices without it";
    ExpectChoicesFromAndPickTheThird(hwnd, 3, "choices under an animation");
    QuitGame(&game, hwnd);
}

} // namespace
