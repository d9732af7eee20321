#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"
#include "whole/SoundCapture.h"

namespace {

// A game saved from the menu and loaded again goes on as it would have from the saved moment:
// at a page or click wait the choice that follows waits for its pick, a line saved while it
// typed types on, and the window shows what it showed before the save.

const int kWinX = 100, kWinY = 380, kWinW = 600, kWinH = 200;

// Every press must be seen exactly once.
const CClickPace kQuick = {150, 300, 0};

// What the game has finished drawing in the window.
std::vector<COLORREF> SettledWindowPixels(HWND hwnd)
{
    return SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
}

// True when the window shows what it showed in the capture, within timeoutMs.
bool WindowBecomes(HWND hwnd, const std::vector<COLORREF>& want, DWORD timeoutMs = 10000)
{
    return CProgramDriver::WaitUntil(
        [&]() {
            return CountChanged(ClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH), want, 8) == 0;
        },
        timeoutMs);
}

int WindowChanges(HWND hwnd, const std::vector<COLORREF>& from)
{
    return CountChanged(ClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH), from, 8);
}

// True when the caption stays as it is for a while: the game waits there.
bool CaptionStays(HWND hwnd, const std::string& caption, DWORD ms)
{
    return !CProgramDriver::WaitUntil(
        [&]() { return CProgramDriver::WindowText(hwnd) != caption; }, ms);
}

// The pixels of a text line of the window that are not its plate.
int TextPixels(HWND hwnd, int line)
{
    COLORREF plate = ClientPixel(hwnd, kWinX + kWinW - 5, kWinY + kWinH - 5);
    return CountNotNear(ClientPixels(hwnd, kWinX + 20, kWinY + 20 + 24 * line, 560, 24), plate);
}

struct PageForm {
    const char* name;
    bool pageMode;       // the script's page mode: the page wait is the line's own
    const char* text;    // the text line, ending at a page wait or at a click wait
    const char* between; // the line between the text and the choice
    int choiceLine;      // the window line of the first choice: 0 after a new page
};

const char kPageText[] = "あいうえおかきくけこ\\f";
const char kClickText[] = "あいうえおかきくけこ";

const PageForm kForms[] = {
    {"CommentLine", false, kPageText, "#", 0},
    {"EmptyLine", false, kPageText, "", 0},
    {"PageModeCommentLine", true, kPageText, "#", 0},
    {"PageModeEmptyLine", true, kPageText, "", 0},
    {"ClickWait", false, kClickText, "#", 1},
    {"PageModeClickWait", true, kClickText, "#", 1},
};

class LoadedPageWait : public testing::TestWithParam<PageForm> {};

// A red scene, a window at (100, 380), 600 x 200, with white text from 20, 20 inside it, lines
// 24 apart, 20 characters a line; then the story. Text read before keeps the colour of new
// text: the clicks before a load read on past what the load comes back to.
std::string WindowScript(bool pageMode, std::initializer_list<const char*> story)
{
    std::vector<std::string> lines = {"saveenable", "loadenable", "spr(2)", "fill(0, 0, 200)",
                                      "ud(0)", "wnd(1,NUM)", "wnd(0,POS,100,380)",
                                      "wnd(0,SIZE,600,200)", "wnd(0,CEL,0,0,600,200,0x000000)",
                                      "wnd(0,TXT,20,20,2,4,4,20)", "fnt(20,0xFFFFFF,0,0)",
                                      "cls(0)", "readal(0)"};
    if (pageMode)
        lines.push_back("mode(2)");
    lines.insert(lines.end(), story.begin(), story.end());
    std::string text = "::START\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text + "::END\r\n";
}

// A text that ends at its page or click wait, then a choice of two. The caption tells what the
// script reached after the choice: "second" only after a pick of the second choice.
std::string PageScript(const PageForm& form)
{
    return WindowScript(form.pageMode,
                        {"title(\"page\")", form.text, form.between, "/いち/にい//",
                         "^if(%reg==1)", "title(\"second\")", "^else", "title(\"passed\")",
                         "^endi", "wait(60000)"});
}

TEST_P(LoadedPageWait, TheChoiceAfterTheLoadedPageWaitsForItsPick)
{
    const PageForm& form = GetParam();
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, PageScript(form));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "page")) << CProgramDriver::WindowText(hwnd);
    // The cursor stays above the window, on no choice, for every click but the pick.
    MoveMouseTo(hwnd, 400, 100);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 0) > 100; }, 10000))
        << "the page is typed";
    std::vector<COLORREF> page = SettledWindowPixels(hwnd);

    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));

    // Before the load: a click passes the wait and shows the choices, one on no choice leaves
    // them waiting.
    const int first = form.choiceLine;
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(
        CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, first + 1) > 20; }, 10000))
        << "the two choices are shown";
    std::vector<COLORREF> choices = SettledWindowPixels(hwnd);
    EXPECT_EQ(0, TextPixels(hwnd, first + 2)) << "nothing below the choices";
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(CaptionStays(hwnd, "page", 1500)) << CProgramDriver::WindowText(hwnd);
    ASSERT_EQ(0, WindowChanges(hwnd, choices)) << "the choices stay as they were";

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(WindowBecomes(hwnd, page))
        << WindowChanges(hwnd, page) << " pixels differ from the page at the save";
    SettledWindowPixels(hwnd);
    EXPECT_EQ(0, WindowChanges(hwnd, page)) << "the loaded page as it was saved";

    // After the load the same clicks do the same.
    Click(hwnd, 400, 100, kQuick);
    EXPECT_TRUE(WindowBecomes(hwnd, choices))
        << WindowChanges(hwnd, choices) << " pixels differ from the choices before the load";
    SettledWindowPixels(hwnd);
    EXPECT_EQ(0, WindowChanges(hwnd, choices)) << "no page typed again over the choices";
    Click(hwnd, 400, 100, kQuick);
    EXPECT_TRUE(CaptionStays(hwnd, "page", 1500))
        << "a click on no choice passes it: " << CProgramDriver::WindowText(hwnd);
    EXPECT_EQ(0, WindowChanges(hwnd, choices)) << "the choices still wait";

    // The pick of the second choice goes on with it.
    Click(hwnd, kWinX + 30, kWinY + 20 + 24 * (first + 1) + 10, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "second")) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

struct ChoiceForm {
    const char* name;
    bool pageMode;
    bool readBefore; // shown on a second play through the lines, read marks on
};

const ChoiceForm kChoiceForms[] = {
    {"Normal", false, false},
    {"Page", true, false},
    {"NormalReadBefore", false, true},
    {"PageReadBefore", true, true},
};

class LoadedChoice : public testing::TestWithParam<ChoiceForm> {};

// Read marks on: a line clicked past, then a choice on the window's second line; after the
// pick a page that ends in a page wait, and the same lines again from the top of a new page.
std::string ChoiceScript(bool pageMode)
{
    std::string text = "::START\r\n";
    for (const char* line : {"saveenable", "loadenable", "spr(2)", "fill(0, 0, 200)", "ud(0)",
                             "wnd(1,NUM)", "wnd(0,POS,100,380)", "wnd(0,SIZE,600,200)",
                             "wnd(0,CEL,0,0,600,200,0x000000)", "wnd(0,TXT,20,20,2,4,4,20)",
                             "fnt(20,0xFFFFFF,0,0)", "cls(0)"})
        text += std::string(line) + "\r\n";
    if (pageMode)
        text += "mode(2)\r\n";
    for (const char* line : {":AGAIN", "title(\"page\")", "あいうえお", "#", "/いち/にい//",
                             "title(\"picked\")", "かきくけこ\\f", "#", "^jp(AGAIN)"})
        text += std::string(line) + "\r\n";
    return text + "::END\r\n";
}

// Loaded at the choice, the window shows the choices in the colour the game showed them in.
TEST_P(LoadedChoice, TheLoadedChoicesLookAsTheyDidAtTheSave)
{
    const ChoiceForm& form = GetParam();
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, ChoiceScript(form.pageMode));
    ASSERT_TRUE(hwnd != NULL);
    MoveMouseTo(hwnd, 400, 100);
    auto reachChoices = [&]() {
        ASSERT_TRUE(WaitForCaption(hwnd, "page")) << CProgramDriver::WindowText(hwnd);
        ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 0) > 100; }, 10000))
            << "the line is typed";
        Click(hwnd, 400, 100, kQuick);
        ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 2) > 20; }, 10000))
            << "the two choices are shown";
    };
    reachChoices();
    if (form.readBefore) {
        Click(hwnd, kWinX + 30, kWinY + 20 + 24 + 10, kQuick);
        MoveMouseTo(hwnd, 400, 100);
        ASSERT_TRUE(WaitForCaption(hwnd, "picked")) << CProgramDriver::WindowText(hwnd);
        ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 2) == 0; }, 10000))
            << "the page after the pick";
        Click(hwnd, 400, 100, kQuick);
        reachChoices();
    }
    std::vector<COLORREF> shown = SettledWindowPixels(hwnd);

    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty());
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));
    ASSERT_EQ(0, CountChanged(SettledWindowPixels(hwnd), shown, 8)) << "the save changes nothing";

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    WindowBecomes(hwnd, shown, 5000);
    EXPECT_EQ(0, CountChanged(SettledWindowPixels(hwnd), shown, 8))
        << "pixels of the window differ from the choices at the save";

    // The loaded choices still wait for their pick and go on with it.
    Click(hwnd, kWinX + 30, kWinY + 20 + 24 * 2 + 10, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "picked")) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

// In page mode the menu saves while a line types. Loaded, the game shows the page as it was
// typed at the save and types the rest of the line on, to the click wait the line ends at. The
// comment lines keep the text lines apart (text lines one after another make one message).
TEST(LoadedWhileTyping, TheLineTypesOnFromWhereItWasSaved)
{
    const char* kLine = "あいうえおかきくけこさしすせそたちつてと"
                        "あいうえおかきくけこさしすせそたちつてと"
                        "あいうえおかきくけこさしすせそたちつてと";
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir,
                          WindowScript(true, {"title(\"page\")", "いろは", "#", kLine, "#",
                                              "title(\"next\")", "wait(60000)"}));
    ASSERT_TRUE(hwnd != NULL);
    CProgramDriver::Post(hwnd, WM_COMMAND, 32981); // slow text: 90 ms a character
    ASSERT_TRUE(WaitForCaption(hwnd, "page")) << CProgramDriver::WindowText(hwnd);
    MoveMouseTo(hwnd, 400, 100);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 0) > 50; }, 10000));
    SettledWindowPixels(hwnd);
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 1) > 50; }, 10000))
        << "the long line types on the second line";

    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_EQ(0, TextPixels(hwnd, 3)) << "saved before the line's last part was typed";
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));
    // The whole line typed: the page the loaded game must come to.
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 3) > 300; }, 15000));
    std::vector<COLORREF> full = SettledWindowPixels(hwnd);
    ASSERT_TRUE(CaptionStays(hwnd, "page", 1000)) << "the line waits for its click";

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return WindowChanges(hwnd, full) > 0; }, 10000))
        << "the loaded page lacks the end of the line";
    EXPECT_TRUE(WindowBecomes(hwnd, full, 15000))
        << WindowChanges(hwnd, full) << " pixels differ from the line typed whole";
    SettledWindowPixels(hwnd);
    EXPECT_EQ(0, WindowChanges(hwnd, full)) << "the page and the line once each";
    EXPECT_TRUE(CaptionStays(hwnd, "page", 1000)) << "the loaded line waits for its click";
    Click(hwnd, 400, 100, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "next")) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

// In page mode the menu saves while a transition runs. Loaded, the redraw puts the saved scene
// in place and the script goes on after the transition, as it did before the load.
TEST(LoadedDuringATransition, TheScriptGoesOnAfterTheRedraw)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(
        &game, dir,
        Script({"saveenable", "loadenable", "spr(2)", "fill(0, 0, 200)", "ud(0)", "mode(2)",
                "title(\"fading\")", "fill(200, 0, 0)", "ud(OL_RGB, 6000)", "title(\"after\")",
                "wait(1500)", "fill(0, 200, 0)", "ud(0)", "title(\"green\")", "wait(60000)"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "fading")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(WaitForPixel(hwnd, 400, 100, 200, 0, 0, 8));
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_EQ("fading", CProgramDriver::WindowText(hwnd)) << "saved while the transition ran";
    ASSERT_TRUE(WaitForCaption(hwnd, "green")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(WaitForPixel(hwnd, 400, 100, 0, 200, 0, 8));

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(WaitForPixel(hwnd, 400, 100, 0, 0, 200, 8)) << "the saved scene";
    EXPECT_TRUE(WaitForPixel(hwnd, 400, 100, 0, 200, 0, 8))
        << "the script goes on after the transition: " << std::hex << ClientPixel(hwnd, 400, 100);
    QuitGame(&game, hwnd);
}

// Saved while the music fades out, loaded again: no fade runs after a load, so the wait for
// it ends and the script goes on instead of waiting for good.
TEST(LoadedDuringAMusicFade, TheScriptGoesOn)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartWithSounds(&game, dir,
                                Script({"saveenable", "loadenable", "bgmon(\"theme\", 0)",
                                        "title(\"fading\")", "bgmoff(0, 2000)",
                                        "title(\"after\")", "wait(2000)", "title(\"later\")",
                                        "wait(60000)"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "fading")) << CProgramDriver::WindowText(hwnd);
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_EQ("fading", CProgramDriver::WindowText(hwnd)) << "saved while the fade ran";
    ASSERT_TRUE(WaitForCaption(hwnd, "later")) << CProgramDriver::WindowText(hwnd);

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(WaitForCaption(hwnd, "after")) << "the script goes on after the load: "
                                                << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(WaitForCaption(hwnd, "later")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

// Saved during a timed wait and loaded after that wait had ended: the loaded wait runs for what
// it had left at the save before the script goes on, as the saved moment would have.
TEST(LoadedDuringAWait, TheWaitRunsForWhatItHadLeft)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir,
                          Script({"saveenable", "loadenable", "spr(2)", "fill(0, 0, 200)", "ud(0)",
                                  "title(\"waiting\")", "wait(5000)", "fill(0, 200, 0)", "ud(0)",
                                  "title(\"after\")", "wait(60000)"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "waiting")) << CProgramDriver::WindowText(hwnd);
    DWORD waitSeen = GetTickCount();
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_EQ("waiting", CProgramDriver::WindowText(hwnd)) << "saved during the wait";
    ASSERT_LT(GetTickCount() - waitSeen, 2500u) << "the save left the wait time to run";
    ASSERT_TRUE(WaitForCaption(hwnd, "after")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(WaitForPixel(hwnd, 400, 100, 0, 200, 0, 8));

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(WaitForPixel(hwnd, 400, 100, 200, 0, 0, 8)) << "the saved scene";
    // At least 2.5 s were left at the save; the old wait ended with the redraw.
    EXPECT_FALSE(CProgramDriver::WaitUntil(
        [&]() { return Near(ClientPixel(hwnd, 400, 100), 0, 200, 0, 40); }, 1500))
        << "the loaded wait ended before its time";
    EXPECT_TRUE(WaitForPixel(hwnd, 400, 100, 0, 200, 0, 8))
        << "the script goes on after the wait: " << std::hex << ClientPixel(hwnd, 400, 100);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

// Text lines one after another join into one line when a script is loaded in normal mode, not in
// page mode, so the two modes number a script's lines apart. Saved at the end of such lines in a
// script loaded in page mode, and loaded after the game went on to a script in normal mode, the
// game comes back at its saved page instead of refusing the load as if the line were gone; its
// five messages, one more than the window has lines, stand where they were typed.
TEST(LoadedInAnotherTextMode, ThePageModeSaveLoadsAtItsPage)
{
    std::string page = WindowScript(false, {});
    page.insert(page.rfind("::END"), "title(\"game\")\r\nmemo(\"page\")\r\n"
                                     "あいう\r\nえおか\r\nきくけ\r\nこさし\r\nすせそ\r\n"
                                     "mode(0)\r\n^go(NORMAL)\r\n");
    CTempDir dir;
    ASSERT_TRUE(PutGameScript(dir.Path(), "PAGE", page));
    // The normal-mode script clears the window: only the load brings the page back.
    ASSERT_TRUE(PutGameScript(dir.Path(), "NORMAL",
                              Script({"memo(\"normal\")", "cls(0)", "wait(60000)"})));
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, Script({"mode(2)", "^go(PAGE)"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "game － page")) << CProgramDriver::WindowText(hwnd);
    MoveMouseTo(hwnd, 400, 100);
    // Each line waits for its click.
    for (int line = 0; line < 4; ++line) {
        ASSERT_TRUE(
            CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, line) > 50; }, 10000));
        SettledWindowPixels(hwnd);
        Click(hwnd, 400, 100, kQuick);
    }
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 4) > 50; }, 10000))
        << "the five lines are typed";
    std::vector<COLORREF> saved = SettledWindowPixels(hwnd);
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "game － normal")) << CProgramDriver::WindowText(hwnd);

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(WaitForCaption(hwnd, "game － page")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(game.FindDialogs().empty()) << "the load is not refused";
    EXPECT_TRUE(WindowBecomes(hwnd, saved))
        << WindowChanges(hwnd, saved) << " pixels differ from the page at the save";
    SettledWindowPixels(hwnd);
    EXPECT_EQ(0, WindowChanges(hwnd, saved)) << "the loaded page as it was saved";
    EXPECT_TRUE(CaptionStays(hwnd, "game － page", 1000)) << "the loaded page waits for its click";
    Click(hwnd, 400, 100, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "game － normal")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

// A mode command after a script's load changes how text lines join, and so how its lines would
// be numbered; the script keeps the numbering of its load. A game saved after such a change
// comes back at its saved line and plays on as the game went on without the load: the lines
// after it are neither typed again nor passed over.
struct ModeChange {
    const char* name;
    bool pageFirst;                 // loaded in page mode (else normal), then the mode changes
    std::vector<const char*> story; // after memo("one"); memo("two") stands before the save
    std::vector<int> rowsBefore;    // the row typed last at each click before the save
    int savedRow;                   // the row of the line at the save
    int clicksAfter;                // the clicks after the save that type text
};

// Empty lines keep apart the lines after the mode command, which both modes number alike.
const ModeChange kModeChanges[] = {
    // Normal mode joins the first two lines; after mode(2) the save's line waits at its click.
    {"NormalThenPage", false,
     {"あいう", "えおか", "", "mode(2)", "memo(\"two\")", "きくけ", "", "こさし", "",
      "memo(\"three\")", "wait(60000)"},
     {1}, 0, 1},
    // Page mode keeps three lines apart; after mode(0) the save's line ends at a page wait.
    {"PageThenNormal", true,
     {"あいう", "えおか", "かきく", "", "mode(0)", "memo(\"two\")", "きくけ", "", "memo(\"three\")",
      "wait(60000)"},
     {0, 1, 2}, 3, 0},
};

class LoadedAfterAModeChange : public testing::TestWithParam<ModeChange> {};

TEST_P(LoadedAfterAModeChange, TheGamePlaysOnFromTheSavedLine)
{
    const ModeChange& c = GetParam();
    std::vector<const char*> story = {"title(\"game\")", "memo(\"one\")"};
    story.insert(story.end(), c.story.begin(), c.story.end());
    std::string script = WindowScript(false, {});
    std::string lines;
    for (const char* line : story)
        lines += std::string(line) + "\r\n";
    script.insert(script.rfind("::END"), lines);
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = NULL;
    if (c.pageFirst) {
        // A script's lines are numbered in the mode the game is in when it is loaded.
        ASSERT_TRUE(PutGameScript(dir.Path(), "STORY", script));
        hwnd = StartGame(&game, dir, Script({"mode(2)", "^go(STORY)"}));
    } else {
        hwnd = StartGame(&game, dir, script);
    }
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "game － one")) << CProgramDriver::WindowText(hwnd);
    MoveMouseTo(hwnd, 400, 100);
    auto typed = [&](int row) {
        return CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, row) > 50; }, 10000);
    };
    for (int row : c.rowsBefore) {
        ASSERT_TRUE(typed(row)) << "row " << row;
        SettledWindowPixels(hwnd);
        Click(hwnd, 400, 100, kQuick);
    }

    ASSERT_TRUE(WaitForCaption(hwnd, "game － two")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(typed(c.savedRow));
    std::vector<COLORREF> saved = SettledWindowPixels(hwnd);
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));
    // The game without the load: what each click after the save shows.
    std::vector<std::vector<COLORREF>> after;
    for (int i = 0; i < c.clicksAfter; ++i) {
        const std::vector<COLORREF>& before = after.empty() ? saved : after.back();
        Click(hwnd, 400, 100, kQuick);
        ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return WindowChanges(hwnd, before) > 50; },
                                              10000))
            << "click " << i + 1 << " types";
        after.push_back(SettledWindowPixels(hwnd));
    }
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "game － three")) << CProgramDriver::WindowText(hwnd);

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(WaitForCaption(hwnd, "game － two")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(game.FindDialogs().empty()) << "the load is not refused";
    EXPECT_TRUE(WindowBecomes(hwnd, saved))
        << WindowChanges(hwnd, saved) << " pixels differ from the window at the save";
    SettledWindowPixels(hwnd);
    EXPECT_TRUE(CaptionStays(hwnd, "game － two", 500)) << "the loaded line waits for its click";
    for (size_t i = 0; i < after.size(); ++i) {
        Click(hwnd, 400, 100, kQuick);
        EXPECT_TRUE(WindowBecomes(hwnd, after[i], 5000))
            << WindowChanges(hwnd, after[i]) << " pixels differ after click " << i + 1
            << " from the game without the load";
    }
    Click(hwnd, 400, 100, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "game － three")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

INSTANTIATE_TEST_SUITE_P(Rows, LoadedAfterAModeChange, testing::ValuesIn(kModeChanges),
                         [](const testing::TestParamInfo<ModeChange>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Forms, LoadedChoice, testing::ValuesIn(kChoiceForms),
                         [](const testing::TestParamInfo<ChoiceForm>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Forms, LoadedPageWait, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<PageForm>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
