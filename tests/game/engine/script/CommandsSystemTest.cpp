/*
 * Checks the commands for the window caption, waits, permissions, menu items, number and text
 * conversion, random numbers, the font, opening files and leaving for the title. Results are read
 * from the script register, from engine globals, or from real menus and windows created for the
 * test. Many cases first put a marker value where the result will go, so that a command that
 * writes nothing is told apart from one that writes 0. The clock stands still, which makes the
 * start of a wait exact. Globals replaced inside a test are put back before the object they point
 * to is destroyed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "CommandTestState.h"
#include "framework/Window.h"
#include "game/core/Settings.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/GameSystem.h"
#include "game/engine/KVT.h"
#include "game/engine/saves/SaveMenu.h"
#include "game/engine/script/CommandsSystem.h"
#include "game/engine/script/Lexer.h"
#include "game/screens/MainMenu.h"
#include "game/shell/GameApp.h"

namespace {
using Boxes = std::vector<std::string>;

// Time does not pass here unless a test changes m_dwNow, so a wait of any length above 0 would not
// run out.
class FixedClock : public CEventModeLinks {
public:
    DWORD Now() override { return m_dwNow; }
    DWORD m_dwNow = 1234;
};

class SystemCommands : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        m_pPreviousLinks = SetEventModeLinks(&m_clock);
        g_pending = PND_NONE;
        g_advanceMode = ADV_NORMAL;
        std::strcpy(g_windowTitle, "Velmora");
        g_memo[0] = '\0';
    }
    void TearDown() override
    {
        // m_clock dies with the fixture, so the engine must not keep pointing to it.
        SetEventModeLinks(m_pPreviousLinks);
        g_pending = PND_NONE;
        g_advanceMode = ADV_NORMAL;
        g_waitStart = g_waitDuration = 0;
        g_textMode = 0;
        // backtitle installs a mode function; clearing it keeps it out of the next test.
        g_modeFunction = nullptr;
        g_memo[0] = '\0';
        CommandTest::TearDown();
    }

    // Returning a std::string copies the text before the local buffer goes out of scope.
    static std::string Caption()
    {
        char caption[kCaptionSize];
        return BuildWindowCaption(caption);
    }

    FixedClock m_clock;
    CEventModeLinks* m_pPreviousLinks = nullptr;
};

// The steps build on each other: a row's caption depends on the title and memo left by the rows
// before it. The separator appears only beside a memo that is not empty.
TEST_F(SystemCommands, TitleAndMemoMakeTheCaption)
{
    struct Step {
        const char* line;
        const char* caption;
    } steps[] = {
        {"title(\"物語\")", "物語"},
        {"memo(\"第一章\")", "物語 － 第一章"},
        {"memo(\"\")", "物語"},
        {"memo(\"二\")", "物語 － 二"},
        {"title(\"新\")", "新"}, // the title empties the memo
    };
    for (const auto& s : steps) {
        EXPECT_EQ(Boxes{}, Run({s.line})) << s.line;
        EXPECT_EQ(s.caption, Caption()) << s.line;
    }
    EXPECT_STREQ("", g_memo);
    EXPECT_EQ(Boxes{"デバッグ: titleコマンドの引数が不正です。"}, Run({"title(5)"}));
    // The refused number leaves the earlier title in force.
    EXPECT_STREQ("新", g_windowTitle);
}

TEST_F(SystemCommands, LongTitlesAndMemosAreCutAtAWholeCharacter)
{
    // The single-byte "a" puts the ends of the two-byte characters at odd offsets, so 1 + 31 * 2 =
    // 63 bytes fill the field exactly.
    std::string odd = "a";
    for (int i = 0; i < 60; ++i)
        odd += "あ";
    EXPECT_EQ(Boxes{}, Run({"title(\"" + odd + "\")", "memo(\"" + odd + "\")"}));
    // 63 bytes fit: "a" and 31 characters.
    EXPECT_EQ(odd.substr(0, 63), g_windowTitle);
    EXPECT_EQ(odd.substr(0, 63), g_memo);
    // This is the longest caption: 63 + 4 + 63 = 130 bytes, and the terminator has to fit in
    // kCaptionSize too.
    EXPECT_EQ(odd.substr(0, 63) + " － " + odd.substr(0, 63), Caption());
}

TEST_F(SystemCommands, PauseWaitsOnlyWhenNotSkipping)
{
    struct Case {
        AdvanceMode mode;
        PendingState pending;
    } cases[] = {
        {ADV_NOSKIP, PND_PAUSE},  {ADV_NORMAL, PND_PAUSE},   {ADV_FLUSH, PND_NONE},
        {ADV_SKIP_HOLD, PND_NONE}, {ADV_SKIP_CHOICE, PND_NONE},
    };
    for (const auto& c : cases) {
        g_pending = PND_NONE;
        g_advanceMode = c.mode;
        // The assignment is a probe. pause ends the batch even when it does not wait, so the
        // register stays empty in every mode.
        Run({"pause", "$reg=\"after\""});
        EXPECT_EQ(c.pending, g_pending) << c.mode;
        EXPECT_EQ(0, m_nRerun) << c.mode; // the batch ends after it
        EXPECT_EQ("", TextValue(Reg())) << c.mode;
    }
}

TEST_F(SystemCommands, WaitSetsTheTimedWait)
{
    struct Case {
        const char* line;
        DWORD duration;
    } cases[] = {{"wait(300)", 300}, {"wait(0)", 0}, {"wait(-5)", 0}, {"wait", 0}};
    for (const auto& c : cases) {
        g_pending = PND_NONE;
        // Neither value matches an expected result, so a wait that left the old start or duration
        // in place would be noticed.
        g_waitStart = 0;
        g_waitDuration = 99;
        Run({c.line});
        // A length of 0 enters the wait as well, and a negative or absent length counts as 0.
        EXPECT_EQ(PND_WAIT, g_pending) << c.line;
        EXPECT_EQ(1234u, g_waitStart) << c.line;
        EXPECT_EQ(c.duration, g_waitDuration) << c.line;
    }
    // A zero-length wait ends at the next step.
    Run({"wait(0)"});
    // The clock has not moved since the wait began, so it can end here only because its length is
    // 0.
    EventStep();
    EXPECT_EQ(PND_NONE, g_pending);
}

TEST_F(SystemCommands, ModeAndSkipPermissions)
{
    Run({"mode(2)"});
    EXPECT_EQ(2, g_textMode);
    Run({"mode(0)", "skipdisable"});
    EXPECT_EQ(0, g_textMode);
    EXPECT_EQ(ADV_NOSKIP, g_advanceMode);
    Run({"skipenable"});
    // skipenable merely permits skipping again; it does not start it.
    EXPECT_EQ(ADV_NORMAL, g_advanceMode);
}

TEST_F(SystemCommands, SaveAndLoadItemsFollowTheCommandsInTextModeZero)
{
    // The menu belongs to no window. The commands reach it through g_hMenu, and its state can be
    // read without showing it.
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, SAVE_MENU_FIRST, "save");
    // An item far from the first shows that the command covers the range of save slots and not
    // just its start.
    AppendMenuA(menu, MF_STRING, SAVE_MENU_FIRST + 99, "save 100");
    AppendMenuA(menu, MF_STRING, LOAD_MENU_FIRST, "load");
    HMENU previous = g_hMenu;
    g_hMenu = menu;
    // GetMenuState returns -1 for an unknown id, which has the grey bit set, so each id asked
    // about must have been added above.
    auto greyed = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    Run({"savedisable"});
    EXPECT_TRUE(greyed(SAVE_MENU_FIRST));
    EXPECT_TRUE(greyed(SAVE_MENU_FIRST + 99));
    EXPECT_FALSE(greyed(LOAD_MENU_FIRST));
    Run({"loaddisable", "saveenable"});
    EXPECT_FALSE(greyed(SAVE_MENU_FIRST));
    EXPECT_TRUE(greyed(LOAD_MENU_FIRST));
    // In page mode the items stay as they are.
    g_textMode = 2;
    // Both commands would flip the state reached above, so unchanged items prove that they were
    // ignored.
    Run({"loadenable", "savedisable"});
    EXPECT_FALSE(greyed(SAVE_MENU_FIRST));
    EXPECT_TRUE(greyed(LOAD_MENU_FIRST));
    g_textMode = 0;
    Run({"loadenable"});
    EXPECT_FALSE(greyed(LOAD_MENU_FIRST));
    g_hMenu = previous;
    DestroyMenu(menu);
}

// Indexes count from 0 and a tie goes to the earlier one: in max(3,9,9,1) the first 9 gives 1.
// Without arguments the result is 0.
TEST_F(SystemCommands, MaxAndMinGiveTheIndexOfTheFirstExtreme)
{
    struct Case {
        const char* line;
        int reg;
    } cases[] = {
        {"max(3,9,9,1)", 1}, {"min(5)", 0},        {"max", 0},       {"min()", 0},
        {"min(4,-2,-2)", 1}, {"max(-7,-3,-9)", 1}, {"min(1,2,3,4,5,6,7,8,0)", 8},
    };
    for (const auto& c : cases) {
        // 77 is no expected index, so a result of 0 must have been written by the command.
        SetRegInt(77);
        EXPECT_EQ(Boxes{}, Run({c.line})) << c.line;
        EXPECT_EQ(c.reg, IntValue(Reg())) << c.line;
    }
}

TEST_F(SystemCommands, NumReadsHalfAndFullWidthNumbers)
{
    m_state.Str("t", "３４");
    struct Case {
        const char* line;
        int reg;
    } cases[] = {
        {"num(\"１２\")", 12}, {"num(\"0x1F\")", 31}, {"num(\"-7\")", -7},
        {"num($t)", 34},        {"num(5)", 0},         {"num", 0},
        {"num(\"ー\")", 0},
    };
    for (const auto& c : cases) {
        // The register starts as a text, so num has to change its type as well. An argument that
        // is not a text, is missing or holds no digits gives 0.
        SetRegText("x");
        EXPECT_EQ(Boxes{}, Run({c.line})) << c.line;
        EXPECT_EQ(c.reg, IntValue(Reg())) << c.line;
    }
}

TEST_F(SystemCommands, StrGivesFullWidthText)
{
    char point[kFloatTextSize];
    // Each character may double to two bytes when widened, plus the terminator.
    char wide[2 * kFloatTextSize + 1];
    // The expected text for 2.5 comes from the engine's own conversions. The literal at the end of
    // the test pins it down, so a change in both sides at once would still show.
    ToFullWidth(wide, FloatToText(point, 2.5f), sizeof(wide));
    struct Case {
        const char* line;
        std::string text;
    } cases[] = {
        {"str(12)", "１２"}, {"str(-3)", "－３"}, {"str(2.5)", wide}, {"str(\"x\")", "０"},
        {"str", "０"},
    };
    for (const auto& c : cases) {
        // The register starts as an integer and must end as a text, even for an argument that is
        // no number.
        SetRegInt(77);
        EXPECT_EQ(Boxes{}, Run({c.line})) << c.line;
        EXPECT_EQ(c.text, TextValue(Reg())) << c.line;
    }
    EXPECT_EQ("２．５０００００", std::string(wide));
}

TEST_F(SystemCommands, RandDrawsFromTheClockAndRefusesBadBounds)
{
    // One step of the generator from the seed: (0 * 214013 + 2531011) >> 16 is 38.
    EXPECT_EQ(38 % 10, RandomFromTime(0, 9));
    // With a bound of 0 the sole possible result is 0.
    EXPECT_EQ(0, RandomFromTime(12345, 0));
    EXPECT_EQ(RandomFromTime(1000, 6), RandomFromTime(1000, 6));
    // INT_MAX + 1 does not fit an int, so this is the edge of the reduction. The 15-bit draw has
    // to come back whole: seed 777 gives 2575.
    int big = RandomFromTime(777, INT_MAX);
    EXPECT_EQ(static_cast<int>(((777u * 214013u + 2531011u) >> 16) & 0x7FFF), big);

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Boxes{}, Run({"rand(3)"}));
        int value = IntValue(Reg());
        // The line is checked for its range alone; 3 itself is a valid result.
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 3);
    }
    for (const char* line : {"rand(-1)", "rand(\"5\")", "rand(2.5)", "rand"}) {
        SetRegInt(77);
        EXPECT_EQ(Boxes{"デバッグ: randコマンドの引数が不正です。"}, Run({line})) << line;
        // A refused call leaves the register as it was.
        EXPECT_EQ(77, IntValue(Reg())) << line;
    }
}

TEST_F(SystemCommands, FntRebuildsOnlyOnChangeAndRefusesBadSizes)
{
    // The font settings are globals, so they are saved here and put back at the end.
    SystemSettings saved = g_settings;
    int savedWidth = g_charWidth;
    COLORREF savedColour = g_textColor;
    unsigned savedShadow = g_textShadow;
    g_settings.fontSize = 20;
    g_textColor = 0;
    g_textShadow = 0;

    // The values in force: no new font, so the advance is not set again.
    g_charWidth = 99;
    EXPECT_EQ(Boxes{}, Run({"fnt(20,0,0,0)"}));
    // 99 is no real advance for this size. It survives only if the font was not built again.
    EXPECT_EQ(99, g_charWidth);

    EXPECT_EQ(Boxes{}, Run({"fnt(24,0xFFFFFF,2,0x102030)"}));
    EXPECT_EQ(24, g_settings.fontSize);
    EXPECT_EQ(0xFFFFFFu, g_textColor);
    // The offset goes into the top byte above the colour: 2 << 24 together with 0x102030 is
    // 0x02102030.
    EXPECT_EQ(0x02102030u, g_textShadow);
    EXPECT_EQ(24, g_charWidth);
    // Offset 0 keeps the shadow that is set.
    EXPECT_EQ(Boxes{}, Run({"fnt(24,0xFF,0,0)"}));
    EXPECT_EQ(0xFFu, g_textColor);
    EXPECT_EQ(0x02102030u, g_textShadow);

    // Each line has one value out of range. A shadow offset of 256 would not fit its byte.
    for (const char* line : {"fnt(0,0,0,0)", "fnt(65,0,0,0)", "fnt(-20,0,0,0)",
                             "fnt(20,0,256,0)", "fnt(20,0,-1,0)"}) {
        g_charWidth = 99;
        EXPECT_EQ(Boxes{"デバッグ: fntコマンドの引数が不正です。"}, Run({line})) << line;
        // "fnt(20,0,256,0)" has a valid size and colour, yet neither is taken: the arguments are
        // all checked before the first one is stored.
        EXPECT_EQ(24, g_settings.fontSize) << line;
        EXPECT_EQ(0xFFu, g_textColor) << line;
        EXPECT_EQ(99, g_charWidth) << line;
    }
    g_settings = saved;
    g_charWidth = savedWidth;
    g_textColor = savedColour;
    g_textShadow = savedShadow;
}

// The file name is copied, because the caller's text need not outlive the call. For the other two
// it is enough to know whether a pointer was passed.
struct OpenCall {
    std::string file;
    bool parameters;
    bool folder;
    int show;
};
// Kept outside the test because RecordOpen is a plain function and can capture nothing.
std::vector<OpenCall> s_opened;

HINSTANCE RecordOpen(const char* file, const char* parameters, const char* folder, int show)
{
    s_opened.push_back({file ? file : "<null>", parameters != nullptr, folder != nullptr, show});
    // ShellExecute reports success with a value above 32, so 33 is the smallest that counts as
    // opened.
    return reinterpret_cast<HINSTANCE>(33);
}

TEST_F(SystemCommands, FloatElevenOpensTheFileAndNothingElse)
{
    s_opened.clear();
    ShellOpener previous = SetShellOpener(RecordOpen);
    EXPECT_EQ(Boxes{}, Run({"float(11,\"manual.html\")", "float(11,\"a.txt\\\"/c\")",
                           "float(11)", "float(11,\"\")", "float(7)", "float(0)", "float(12,\"b\")"}));
    SetShellOpener(previous);
    // Of the seven lines, just the two with code 11 and a text that is not empty open something.
    ASSERT_EQ(2u, s_opened.size());
    EXPECT_EQ("manual.html", s_opened[0].file);
    // The quote inside the text stays part of the file name; what follows it does not become
    // parameters.
    EXPECT_EQ("a.txt\"/c", s_opened[1].file);
    for (const auto& call : s_opened) {
        EXPECT_FALSE(call.parameters);
        EXPECT_FALSE(call.folder);
        EXPECT_EQ(SW_SHOWNORMAL, call.show);
    }
}

TEST_F(SystemCommands, ExitPostsCloseToTheMainWindow)
{
    HWND previous = g_hMainWnd;
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(window != NULL);
    g_hMainWnd = window;
    Run({"exit"});
    MSG msg;
    // exit posts the message and returns, so it waits in the queue. PM_REMOVE takes it out before
    // the window is destroyed.
    EXPECT_TRUE(PeekMessageA(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    g_hMainWnd = previous;
    DestroyWindow(window);
}

TEST_F(SystemCommands, TitleSetsTheCaptionOfTheMainWindow)
{
    HWND previous = g_hMainWnd;
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(window != NULL);
    g_hMainWnd = window;
    // memo refreshes the window as title does, so its text shows both parts.
    Run({"title(\"題\")", "memo(\"メモ\")"});
    char text[128] = "";
    GetWindowTextA(window, text, sizeof(text));
    EXPECT_STREQ("題 － メモ", text);
    g_hMainWnd = previous;
    DestroyWindow(window);
}

TEST_F(SystemCommands, BackTitleLoadsTheTitleScriptAndRestartsTheEventMode)
{
    m_state.WriteScript("TITLE", {"::START", "$reg=\"title\"", "::END"});
    // The subroutine puts backtitle one call deep, so the test also shows that the call stack is
    // unwound.
    m_state.WriteScript("T", {"::START", "^gsb(.SUB)", "::SUB", "backtitle", "::END"});
    ASSERT_EQ(1, EnterScript("T", "START"));
    g_advanceMode = ADV_SKIP_CHOICE;
    ScriptStep(InnermostContext()); // the call
    EXPECT_EQ(2u, CScriptState::CallStackNames().size());
    // The recorder starts after the call step, so the boxes it holds come from backtitle alone.
    CMessageBoxRecorder boxes;
    ScriptStep(InnermostContext()); // backtitle
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_STREQ("TITLE", g_rootContext.file);
    EXPECT_STREQ("START", g_curSection);
    EXPECT_STREQ("", g_curLabel);
    // The two entries have shrunk to the root, which now belongs to the title script.
    EXPECT_EQ(std::vector<std::string>{"top"}, CScriptState::CallStackNames());
    // The skip mode set above must not carry on into the title.
    EXPECT_EQ(ADV_NORMAL, g_advanceMode);
    EXPECT_EQ(PND_MOVIE, g_pending);
    EXPECT_TRUE(g_modeFunction == InitEventMode);
    // The title script runs from its start.
    CScriptState::Run();
    EXPECT_EQ("title", TextValue(Reg()));
}
} // namespace

namespace {
TEST_F(SystemCommands, ReadalAndThePermissionsSetTheCoreFlags)
{
    CKVT core;
    CKVT* previous = GetApp()->m_pCore;
    // A local core takes the place of the application's own, and the pointer goes back before it
    // leaves scope.
    GetApp()->m_pCore = &core;
    // Both flags start opposite to what the first batch sets, so each check sees a real change.
    core.m_bSaveAllowed = 1;
    core.m_bLoadAllowed = 0;
    Run({"readal(0)", "savedisable", "loadenable"});
    EXPECT_EQ(0, core.m_bReadTextColour);
    EXPECT_EQ(0, core.m_bSaveAllowed);
    EXPECT_EQ(1, core.m_bLoadAllowed);
    Run({"readal(5)", "saveenable", "loaddisable"});
    // A value other than 0 is stored as 1, here from 5.
    EXPECT_EQ(1, core.m_bReadTextColour);
    EXPECT_EQ(1, core.m_bSaveAllowed);
    EXPECT_EQ(0, core.m_bLoadAllowed);
    g_textMode = 2;
    // Outside text mode 0 the permissions stay as they are, just like the menu items.
    Run({"savedisable", "loadenable"});
    EXPECT_EQ(1, core.m_bSaveAllowed);
    EXPECT_EQ(0, core.m_bLoadAllowed);
    GetApp()->m_pCore = previous;
}
} // namespace
