#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/TestBitmaps.h"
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

// The window's lines of the script, with rows lines of text (then the lines of more before the
// window is drawn); the caption "page" after them.
std::string WindowLines(int rows, const char* more = "")
{
    std::string text;
    for (const char* line : {"saveenable", "loadenable", "ud(0)", "wnd(1,NUM)",
                             "wnd(0,POS,100,380)", "wnd(0,SIZE,600,200)",
                             "wnd(0,CEL,0,0,600,200,0x000000)"})
        text += std::string(line) + "\r\n";
    text += "wnd(0,TXT,20,20,2,4," + std::to_string(rows) + ",20)\r\n";
    text += more;
    for (const char* line : {"fnt(20,0xFFFFFF,0,0)", "cls(0)", "title(\"page\")"})
        text += std::string(line) + "\r\n";
    return text;
}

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
    text += WindowLines(4);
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

// The pixels of a text row of the window that are not plate (or frame), the rows from top.
int RowPixels(HWND hwnd, int row, int top = 20)
{
    return CountNotNear(ClientPixels(hwnd, kWinX + 20, kWinY + top + 24 * row, 560, 24),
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

// The window with a frame picture, grey, below the name window at the window's corner (248 x 36);
// its text from 56 down, on the frame.
const int kFramedTextTop = 56;
const char kFrameLines[] = "wnd(0,TXT,20,56,2,4,4,20)\r\nwnd(0,FRM,\"wframe.bmp\",0,36)\r\n";

// The story's lines in the window of six text lines (or four on the frame), read colouring off
// (the loads come back to text read since): "page" while the story runs, then after a click a
// line of its own below it and "next".
std::string SpeakersScript(const std::vector<std::string>& story, bool pageMode = false,
                           bool frame = false)
{
    std::string text = "::START\r\nreadal(0)\r\nspr(3)\r\nfill(0, 0, 200)\r\n";
    if (pageMode)
        text += "mode(2)\r\n";
    text += WindowLines(6, frame ? kFrameLines : "");
    for (const std::string& line : story)
        text += line + "\r\n";
    for (const char* line : {"#", "title(\"next\")", "さしすせそ", "#", "wait(60000)"})
        text += std::string(line) + "\r\n";
    return text + "::END\r\n";
}

// The story typed up to its last message: the row each message ends on shows text, and a click
// passes each wait before the last message. top: where the rows begin.
void TypeTheStory(HWND hwnd, const std::vector<int>& messageRows, int top = 20)
{
    ASSERT_TRUE(WaitForCaption(hwnd, "page")) << CProgramDriver::WindowText(hwnd);
    MoveMouseTo(hwnd, 400, 100);
    for (size_t i = 0; i < messageRows.size(); ++i) {
        ASSERT_TRUE(CProgramDriver::WaitUntil(
            [&]() { return RowPixels(hwnd, messageRows[i], top) > 20; }, 15000))
            << "message " << i << " on row " << messageRows[i];
        if (i + 1 < messageRows.size()) {
            SettledWindowPixels(hwnd);
            Click(hwnd, 400, 100, kQuick);
        }
    }
}

// What a speakers' page shows: the window at its last click wait, and the backlog's page after
// a load there.
struct SpeakersPage {
    std::vector<COLORREF> page, backlog;
};

// The backlog's lines run from the top of the screen.
std::vector<COLORREF> BacklogPixels(HWND hwnd)
{
    return ClientPixels(hwnd, 0, 0, 800, 200);
}

bool WindowBecomes(HWND hwnd, const std::vector<COLORREF>& want)
{
    return CProgramDriver::WaitUntil(
        [&]() { return CountChanged(WindowPixels(hwnd), want, 8) == 0; }, 10000);
}

// Plays the story to its last click wait (in the window with the frame picture with frame),
// saves there from the menu, reads on and loads; the backlog is opened on the loaded page. With
// want, the page must be want's when typed, after a hide and show, after the backlog is left and
// after the load, and the backlog want's unless want has none.
SpeakersPage PlaySpeakersPage(const std::vector<std::string>& story,
                              const std::vector<int>& messageRows, const SpeakersPage* want,
                              bool frame = false)
{
    SpeakersPage seen;
    CTempDir dir;
    CProgramDriver game;
    CreateDirectoryA(dir.File("save").c_str(), NULL);
    if (frame) {
        CreateDirectoryA(dir.File("grp").c_str(), NULL);
        EXPECT_TRUE(WriteFileBytes(dir.File("grp\\wframe.bmp"), SolidBmp(600, 164, 40, 40, 40)));
    }
    HWND hwnd = StartGame(&game, dir, SpeakersScript(story, false, frame));
    EXPECT_TRUE(hwnd != NULL);
    if (!hwnd)
        return seen;
    const int top = frame ? kFramedTextTop : 20;
    TypeTheStory(hwnd, messageRows, top);
    seen.page = SettledWindowPixels(hwnd);
    const std::vector<COLORREF>& page = want ? want->page : seen.page;
    if (want) {
        EXPECT_EQ(0, CountChanged(seen.page, page, 8)) << "the typed page";
        for (const Redraw& redraw : {Redraw(ThroughHideAndShow), Redraw(ThroughTheBacklog)}) {
            redraw(hwnd, &game);
            EXPECT_TRUE(WindowBecomes(hwnd, page))
                << CountChanged(WindowPixels(hwnd), page, 8) << " pixels differ from the page";
        }
    }

    EXPECT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));
    Click(hwnd, 400, 100, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "next")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return RowPixels(hwnd, messageRows.back() + 1, top) > 20; }, 10000))
        << "the line after the story";
    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(WindowBecomes(hwnd, page))
        << "after the load: " << CountChanged(WindowPixels(hwnd), page, 8)
        << " pixels differ from the page";
    SettledWindowPixels(hwnd);

    TurnWheel(hwnd, 400, 100, 1);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(WindowPixels(hwnd), page, 8) > 300; }, 10000))
        << "the backlog is shown";
    seen.backlog = SettledClientPixels(hwnd, 0, 0, 800, 200);
    if (want && !want->backlog.empty()) {
        EXPECT_TRUE(CProgramDriver::WaitUntil(
            [&]() { return CountChanged(BacklogPixels(hwnd), want->backlog, 8) == 0; }, 10000))
            << CountChanged(BacklogPixels(hwnd), want->backlog, 8)
            << " pixels of the backlog's page differ";
    }
    TurnWheel(hwnd, 400, 100, -1);
    EXPECT_TRUE(WindowBecomes(hwnd, page)) << "the backlog left after the load";
    QuitGame(&game, hwnd);
    return seen;
}

// Two speakers on one page, a click wait between them: the second one's name stands as a
// speaker's name on the line after the first one's text and its text on the line after that,
// as the same page shows with that name written out between 【 and 】, in the typewriter, in
// every redraw and in the backlog's page of the loaded page.
TEST(SpeakerPageWhole, ALaterSpeakerOnThePageStandsBelowTheTextBeforeIt)
{
    SpeakersPage laidOut = PlaySpeakersPage(
        {"[アキ]「あいうえお」", "#", "【ハル】", "#", "「かきくけこ」"}, {1, 2, 3}, nullptr);
    ASSERT_FALSE(laidOut.page.empty());
    ASSERT_FALSE(laidOut.backlog.empty());
    EXPECT_GT(CountChanged(laidOut.backlog,
                           std::vector<COLORREF>(laidOut.backlog.size(), laidOut.backlog[0]), 8),
              1000)
        << "the backlog shows the page";
    PlaySpeakersPage({"[アキ]「あいうえお」", "#", "[ハル]「かきくけこ」"}, {1, 3}, &laidOut);
}

// The same in the name window of a window with a frame picture: the later speaker's name takes
// the place of the first one's there, and its text the line after the first one's text, as on
// the page of a single speaker of that name.
TEST(SpeakerPageWhole, ALaterSpeakersNameTakesTheNameWindow)
{
    SpeakersPage oneSpeaker =
        PlaySpeakersPage({"[ハル]「あいうえお」", "#", "「かきくけこ」"}, {0, 1}, nullptr, true);
    ASSERT_FALSE(oneSpeaker.page.empty());
    oneSpeaker.backlog.clear(); // the backlogs' names differ
    PlaySpeakersPage({"[アキ]「あいうえお」", "#", "[ハル]「かきくけこ」"}, {0, 1}, &oneSpeaker, true);
}

// The message offset (the header's word at 228) and the pending state (the 20th word behind its
// page and message texts, each padded with zero bytes to whole words) of a save file.
void SavedPosition(const std::string& file, int* offset, unsigned* pending)
{
    auto word = [&](size_t at) {
        unsigned v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(file[at + i]);
        return v;
    };
    *offset = -1;
    *pending = ~0u;
    if (file.size() < 236)
        return;
    *offset = static_cast<int>(word(228));
    size_t at = 232;
    for (int text = 0; text < 2; ++text) {
        size_t end = file.find('\0', at);
        if (end == std::string::npos)
            return;
        at += (end - at + 4) / 4 * 4;
    }
    at += 19 * 4;
    if (at + 4 <= file.size())
        *pending = word(at);
}

// In page mode with slow text the menu saves a speaker's short line after its last character
// is typed, before the printer reaches its end (a moment of 90 ms, so the save follows the
// character on the screen and is tried again when it came too late). Loaded, the page shows the
// speaker's name and the line, waits for its click, and the game goes on as without the load.
TEST(SpeakerPageWhole, SavedAfterTheLastCharacterTheLineLoadsWithItsNameAndText)
{
    const unsigned kPendingPrint = 0x80;
    const int kWholeLine = 8; // [アキ]あ
    bool tried = false;
    for (int attempt = 0; attempt < 8 && !tried; ++attempt) {
        CTempDir dir;
        CProgramDriver game;
        CreateDirectoryA(dir.File("save").c_str(), NULL);
        // The scene's first text is the speaker's line, typed after the slow text is set.
        std::vector<std::string> story = {"wait(300)", "[アキ]あ"};
        HWND hwnd = StartGame(&game, dir, SpeakersScript(story, true));
        ASSERT_TRUE(hwnd != NULL);
        CProgramDriver::Post(hwnd, WM_COMMAND, 32981); // slow text: 90 ms a character
        ASSERT_TRUE(WaitForCaption(hwnd, "page")) << CProgramDriver::WindowText(hwnd);
        MoveMouseTo(hwnd, 400, 100);
        ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return RowPixels(hwnd, 1) > 20; }, 15000))
            << "the line is typed";
        std::string saved = SaveFromMenu(&game, hwnd, dir); // slot 0
        ASSERT_FALSE(saved.empty());
        ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));
        int offset = 0;
        unsigned pending = 0;
        SavedPosition(saved, &offset, &pending);
        if (offset != kWholeLine || pending != kPendingPrint) {
            QuitGame(&game, hwnd);
            continue;
        }
        tried = true;
        std::vector<COLORREF> page = SettledWindowPixels(hwnd);
        EXPECT_GT(RowPixels(hwnd, 0), 50) << "the name";
        Click(hwnd, 400, 100, kQuick);
        ASSERT_TRUE(WaitForCaption(hwnd, "next")) << CProgramDriver::WindowText(hwnd);
        ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return RowPixels(hwnd, 2) > 20; }, 10000))
            << "the next line below the speaker's";
        std::vector<COLORREF> next = SettledWindowPixels(hwnd);

        CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
        EXPECT_TRUE(WindowBecomes(hwnd, page))
            << CountChanged(WindowPixels(hwnd), page, 8)
            << " pixels differ from the speaker's page at the save";
        SettledWindowPixels(hwnd);
        EXPECT_EQ(0, CountChanged(WindowPixels(hwnd), page, 8)) << "the loaded line waits";
        Click(hwnd, 400, 100, kQuick);
        EXPECT_TRUE(WaitForCaption(hwnd, "next")) << CProgramDriver::WindowText(hwnd);
        EXPECT_TRUE(WindowBecomes(hwnd, next))
            << CountChanged(WindowPixels(hwnd), next, 8)
            << " pixels differ from the next line without the load";
        QuitGame(&game, hwnd);
    }
    EXPECT_TRUE(tried) << "no save fell after the line's last character";
}

struct TypingCase {
    const char* name;
    std::vector<std::string> before; // the page's lines before the long one, each a message
    std::vector<int> beforeRows;     // the rows those messages end on
    int firstRow;                    // the long line's first row of text
};

void PrintTo(const TypingCase& c, std::ostream* out)
{
    *out << c.name;
}

class SavedWhileASpeakerTypes : public testing::TestWithParam<TypingCase> {};

// In page mode the menu saves while a speaker's long line types. Loaded, the game shows the page
// as it was typed at the save, the speaker's name with it, and types the rest of the line on
// from where it was saved: the page it comes to is the page the line typed to its end without
// the load.
TEST_P(SavedWhileASpeakerTypes, TheLoadedLineTypesOnToTheSamePage)
{
    const TypingCase& c = GetParam();
    // 60 characters: three full lines below the name.
    const std::string line = std::string("[ハル]「") +
                             "あいうえおかきくけこさしすせそたちつてと"
                             "なにぬねのはひふへほまみむめもやゆよらり"
                             "るれろわをあいうえおかきくけこさしすせ」";
    std::vector<std::string> story = c.before;
    story.push_back(line);
    CTempDir dir;
    CProgramDriver game;
    CreateDirectoryA(dir.File("save").c_str(), NULL);
    HWND hwnd = StartGame(&game, dir, SpeakersScript(story, true));
    ASSERT_TRUE(hwnd != NULL);
    CProgramDriver::Post(hwnd, WM_COMMAND, 32981); // slow text: 90 ms a character
    std::vector<int> rows = c.beforeRows;
    rows.push_back(c.firstRow);
    TypeTheStory(hwnd, rows);
    if (HasFatalFailure())
        return;

    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_EQ(0, RowPixels(hwnd, c.firstRow + 2)) << "saved before the line's last part was typed";
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return RowPixels(hwnd, c.firstRow + 2) > 300; }, 15000));
    std::vector<COLORREF> full = SettledWindowPixels(hwnd);
    ASSERT_EQ("page", CProgramDriver::WindowText(hwnd)) << "the line waits for its click";

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(WindowPixels(hwnd), full, 8) > 0; }, 10000))
        << "the loaded page lacks the end of the line";
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(WindowPixels(hwnd), full, 8) == 0; }, 15000))
        << CountChanged(WindowPixels(hwnd), full, 8) << " pixels differ from the line typed whole";
    SettledWindowPixels(hwnd);
    EXPECT_EQ(0, CountChanged(WindowPixels(hwnd), full, 8)) << "the page and the line once each";
    Click(hwnd, 400, 100, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "next")) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

const TypingCase kTypingCases[] = {
    {"FirstOnThePage", {}, {}, 1},
    {"AfterAnotherSpeaker", {"[アキ]「あいうえお」", "#"}, {1}, 3},
};

INSTANTIATE_TEST_SUITE_P(Speakers, SavedWhileASpeakerTypes, testing::ValuesIn(kTypingCases),
                         [](const testing::TestParamInfo<TypingCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
