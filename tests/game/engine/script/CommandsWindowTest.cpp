/*
 * Feeds script command lines to Run and checks what they leave behind in the window, gauge, button
 * and backlog records. Run gives back the texts of the message boxes shown, so an empty list means
 * the lines went through without complaint. The state lives in globals and record tables that
 * outlast a single Run, so later lines in a test build on earlier ones; a NUM line comes first
 * because it makes the records the others address by index. Some tests skip the commands and set
 * record fields or wait globals by hand, then drive the event functions directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CommandTestState.h"
#include "game/core/Settings.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/events/EventInput.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/ScriptConstants.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/WindowRecords.h"
#include "tests/game/WindowRecordsReset.h"

namespace {
using Boxes = std::vector<std::string>;

// Gives each test fixed settings, no pending wait and the normal advance mode. The settings are
// global, so they are copied before being changed and put back afterwards.
class WindowCommands : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        AppendScriptConstants(&g_namedConsts);
        m_saved = g_settings;
        // Turns up again as the plate opacity of a window whose CEL line names none.
        g_settings.filterLevel = 44;
        g_settings.fontSize = 20;
        g_pending = PND_NONE;
        g_advanceMode = ADV_NORMAL;
        // The call fails when the folder is already there, so its result is not looked at.
        CreateDirectoryA((std::string(g_programFolder) + "\\GRP").c_str(), NULL);
        // A fatal failure in SetUp keeps the test body from running, so the wbl test can use
        // g_pBacklogWindow without a null check.
        ASSERT_TRUE(MakeBacklogRecords());
    }
    void TearDown() override
    {
        // Runs before the base class tears down its part; the globals below are then reset so that
        // no wait or skip mode reaches the next test.
        FreeWindowRecords();
        g_settings = m_saved;
        g_pending = PND_NONE;
        g_advanceMode = ADV_NORMAL;
        CommandTest::TearDown();
    }

    SystemSettings m_saved;
};

TEST_F(WindowCommands, MemberNumbersSetTheFieldsOfAWindow)
{
    // TXT takes origin x and y, line spacing, character spacing, lines and characters per line.
    // The text cursor moves to the new origin as well, which is why 5 and 6 are each expected
    // twice below.
    EXPECT_EQ(Boxes{}, Run({"wnd(2,NUM)", "wnd(1,SIZE,300,200)", "wnd(1,POS,10,400)",
                            "wnd(1,TXT,5,6,7,8,3,20)", "wnd(1,CEL,1,2,298,150,0x102030)"}));
    ASSERT_EQ(2, WindowCount());
    // NUM makes window 0 current, and setting up window 1 does not change that.
    EXPECT_EQ(0, g_curWindow);
    const MessageWindow* w = WindowAt(1);
    // Pairs of actual and expected value; a failure reports the index of the pair, counted from 0.
    const int fields[][2] = {
        {w->width, 300},      {w->height, 200},     {w->x, 10},           {w->y, 400},
        {w->originX, 5},      {w->cursorX, 5},      {w->originY, 6},      {w->cursorY, 6},
        {w->lineSpacing, 7},  {w->charSpacing, 8},  {w->lines, 3},        {w->charsPerLine, 20},
        {w->plateX, 1},       {w->plateY, 2},       {w->plateWidth, 298}, {w->plateHeight, 150},
        {w->plateColor[0], 0x10}, {w->plateColor[1], 0x20}, {w->plateColor[2], 0x30},
        {w->plateOpacity, 44},
    };
    for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i)
        EXPECT_EQ(fields[i][1], fields[i][0]) << "field " << i;
    // Window 0 was not named.
    EXPECT_EQ(0, WindowAt(0)->width);
}

TEST_F(WindowCommands, AllSetsEveryWindowAndACountBelowOneMakesOne)
{
    // The bad count is reported, yet one window is still made, so window 0 exists after any of
    // these NUM lines.
    EXPECT_EQ(Boxes{"デバッグ: wnd 数指定に 0 以下は渡せません。"}, Run({"wnd(0,NUM)"}));
    EXPECT_EQ(1, WindowCount());
    EXPECT_EQ(0, g_curWindow);

    Run({"wnd(3,NUM)", "wnd(ALL,TXT,30,40,1,2,4,10)"});
    ASSERT_EQ(3, WindowCount());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(30, WindowAt(i)->cursorX) << i;
        EXPECT_EQ(40, WindowAt(i)->cursorY) << i;
    }
}

TEST_F(WindowCommands, IndexesThatNameNoWindowAreRefused)
{
    // One window exists, so 1 is already one past the end. Each of the three bad lines gives its
    // own box, naming the command that refused it.
    Boxes shown = Run({"wnd(1,NUM)", "wnd(1,SIZE,10,10)", "wnd(-2,POS,1,1)", "cls(4)"});
    EXPECT_EQ((Boxes{"デバッグ: wnd コマンドのウィンドウ番号指定が間違っています。",
                     "デバッグ: wnd コマンドのウィンドウ番号指定が間違っています。",
                     "デバッグ: cls コマンドのウィンドウ番号指定が間違っています。"}),
              shown);
    EXPECT_EQ(0, WindowAt(0)->width);
    // Before any wnd there is no window at all.
    FreeWindows();
    EXPECT_EQ(1u, Run({"wnd(0,SIZE,1,1)"}).size());
}

// A frame picture only ever enlarges the window here, each side on its own: 300x200 with a 400x20
// picture gives 400x200, and a 50x300 picture then gives 400x300.
TEST_F(WindowCommands, FramesWidenTheWindowAndAnEmptyNameRemovesThem)
{
    Picture("wide.bmp", 400, 20);
    Picture("small.bmp", 50, 300);
    Run({"wnd(1,NUM)", "wnd(0,SIZE,300,200)", "wnd(0,FRM,\"wide.bmp\",3,4)"});
    MessageWindow* w = WindowAt(0);
    EXPECT_EQ(400, w->width);
    EXPECT_EQ(200, w->height);
    EXPECT_EQ(3, w->frame.x);
    EXPECT_EQ(4, w->frame.y);
    ASSERT_NE(nullptr, w->frame.pixels);
    Run({"wnd(0,FRM,\"small.bmp\",0,0)"});
    EXPECT_EQ(400, w->width);
    EXPECT_EQ(300, w->height);
    // The empty name drops both the pixels and the stored name. The size is not checked after
    // this.
    Run({"wnd(0,FRM,\"\",0,0)"});
    EXPECT_EQ(nullptr, w->frame.pixels);
    EXPECT_EQ('\0', w->frame.name[0]);
}

TEST_F(WindowCommands, PictureNamesLongerThanTheirFieldAreRefused)
{
    Picture("abcdefghijk.bmp", 40, 20);  // 15 bytes: fits the 16-byte field
    Picture("abcdefghijkl.bmp", 40, 20); // 16 bytes: does not
    // The 15 characters and the closing zero fill the field exactly.
    EXPECT_EQ(Boxes{}, Run({"wnd(1,NUM)", "wnd(0,FRM,\"abcdefghijk.bmp\",0,0)"}));
    EXPECT_STREQ("abcdefghijk.bmp", WindowAt(0)->frame.name);
    Boxes shown = Run({"wnd(0,FRM,\"abcdefghijkl.bmp\",0,0)", "wnd(0,BTN,\"abcdefghijkl.bmp\",\"k\",0,0)"});
    EXPECT_EQ(2u, shown.size());
    // A refused name leaves the frame loaded earlier in place, and the refused button is not
    // linked in either.
    EXPECT_STREQ("abcdefghijk.bmp", WindowAt(0)->frame.name);
    EXPECT_EQ(nullptr, WindowAt(0)->buttons);
}

TEST_F(WindowCommands, IconStripsFollowTheirShapeAndAFailedLoadDividesByNothing)
{
    Picture("icon.bmp", 16, 48);
    // An x of -1 is not a position: it is kept in pageIconFollows, while y is stored as usual.
    Boxes shown = Run({"wnd(1,NUM)", "wnd(0,FP,\"icon.bmp\",-1,100)", "wnd(0,PP,\"icon.bmp\")"});
    EXPECT_EQ(Boxes{}, shown);
    MessageWindow* w = WindowAt(0);
    EXPECT_EQ(-1, w->pageIconFollows);
    EXPECT_EQ(100, w->pageIcon.y);
    // Icon frames are squares stacked downwards: 48 rows / 16 columns = 3 frames, stored as 3 - 1
    // = 2.
    EXPECT_EQ(2, w->pageIcon.stripsMinus1);
    EXPECT_EQ(2, w->clickIcon.stripsMinus1);
    // A real x switches following off again.
    Run({"wnd(0,FP,\"icon.bmp\",5,6)"});
    EXPECT_EQ(0, w->pageIconFollows);

    // Starts from new records, so the 2 from the icons above cannot be mistaken for a result. The
    // pointer w is stale from here on, hence the fresh WindowAt(0) calls below.
    FreeWindows();
    shown = Run({"wnd(1,NUM)", "wnd(0,FP,\"missing.bmp\",1,1)", "wnd(0,PP,\"missing.bmp\")"});
    EXPECT_EQ(2u, shown.size());
    EXPECT_EQ(0, WindowAt(0)->pageIcon.stripsMinus1);
    EXPECT_EQ(0, WindowAt(0)->clickIcon.stripsMinus1);
}

TEST_F(WindowCommands, WindowButtonsChainAndTheirKeywordIsCutToItsField)
{
    Picture("b.bmp", 20, 30);
    // Longer than the field: 40 characters go in and the first 31 are kept.
    std::string longKeyword(40, 'k');
    // The last line asks for a button on ALL windows. Window 0 must not get it, which the null
    // link after the second button shows.
    Run({"wnd(1,NUM)", "wnd(0,BTN,\"b.bmp\",\"savemenu\",5,6)",
         "wnd(0,BTN,\"b.bmp\",\"" + longKeyword + "\",7,8)", "wnd(ALL,BTN,\"b.bmp\",\"x\",0,0)"});
    ScriptButton* first = WindowAt(0)->buttons;
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("savemenu", first->keyword);
    // Buttons do not follow the square rule of the icons: a 20x30 picture counts as three frames
    // of 10 rows.
    EXPECT_EQ(2, first->graphic.stripsMinus1);
    EXPECT_EQ(5, first->graphic.x);
    // New buttons go to the end of the chain, so the first one stays at the head.
    ScriptButton* second = reinterpret_cast<ScriptButton*>(first->graphic.next);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(std::string(31, 'k'), second->keyword);
    EXPECT_EQ(nullptr, second->graphic.next);
    // An empty picture name removes the whole chain, not just one button.
    Run({"wnd(0,BTN,\"\",\"\",0,0)"});
    EXPECT_EQ(nullptr, WindowAt(0)->buttons);
}

TEST_F(WindowCommands, GaugeMembersAndThePercentOfItsMaximum)
{
    // MAX has to come before PER, because the percentage is turned into a value at once: 50
    // percent of 7 is 3.5, stored as 3.
    Run({"gg(2,NUM)", "gg(1,SIZE,200,10)", "gg(1,POS,-5,590)", "gg(1,TRANS,-30)", "gg(1,MAX,7)",
         "gg(1,DIR,1)", "gg(1,COLOR,0xFF8000)", "gg(1,PER,50)"});
    ASSERT_EQ(2, GaugeCount());
    const Gauge* g = GaugeAt(1);
    const int fields[][2] = {{g->width, 200},  {g->height, 10},  {g->x, -5},
                             {g->y, 590},      {g->tintPercent, -30}, {g->maximum, 7},
                             {g->direction, 1}, {g->color[0], 0xFF}, {g->color[1], 0x80},
                             {g->color[2], 0},  {g->value, 3}};
    for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i)
        EXPECT_EQ(fields[i][1], fields[i][0]) << "field " << i;
    // A string is not read as a number: the value becomes 0, not 9, and the 3 that gauge 1 held is
    // gone.
    Run({"gg(ALL,VALUE,\"9\")"});
    EXPECT_EQ(0, GaugeAt(0)->value);
    EXPECT_EQ(0, GaugeAt(1)->value);
    EXPECT_EQ(Boxes{"デバッグ: gg コマンドのゲージ番号指定が間違っています。"}, Run({"gg(2,MAX,1)"}));
    EXPECT_EQ(Boxes{"デバッグ: ggoff コマンドのゲージ番号指定が間違っています。"}, Run({"ggoff(5)"}));
    // The two lines together give exactly one box, about the direction.
    EXPECT_EQ(Boxes{"デバッグ: ゲージ番号1のゲージに設定された方向が不正です。"},
              Run({"gg(1,DIR,9)", "ggon(1,0)"}));
}

TEST_F(WindowCommands, GaugeOnWithoutAMaximumDrawsNoBar)
{
    // No screens exist here: the bar must not be computed from a zero maximum at all.
    Run({"gg(1,NUM)", "gg(0,SIZE,100,10)", "gg(0,VALUE,5)", "ggon(0,0)"});
    // The gauge is marked as shown although its maximum was never set; only the drawing of the bar
    // is left out.
    EXPECT_EQ(1, GaugeAt(0)->shown);
    Run({"ggoff(ALL)"});
    EXPECT_EQ(0, GaugeAt(0)->shown);
}

TEST_F(WindowCommands, GaugeOnWithATimeStartsTheGaugeEffect)
{
    // Empties the slots so that the effect started by ggon lands in slot 0, where the test looks
    // for it.
    ClearEffects();
    Run({"gg(1,NUM)", "gg(0,SIZE,100,10)", "gg(0,POS,20,30)", "gg(0,VALUE,5)", "ggon(0,400)"});
    EXPECT_EQ(1, GaugeAt(0)->shown);
    const EffectSlot& s = g_effectSlots[0];
    EXPECT_EQ(static_cast<DWORD>(EFFECT_GAUGE), s.type);
    // The effect gets x, y, width, height and the time from ggon, in that order.
    const DWORD expected[5] = {20, 30, 100, 10, 400};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], s.p[i]) << "p" << i + 1;
    ClearEffects();
}

TEST_F(WindowCommands, ButtonSizesAreCheckedBeforeTheBlockIsMade)
{
    Run({"btn(2,NUM)"});
    ASSERT_EQ(2, ButtonCount());
    // NUM alone already gives a button pixels and a palette, before any SIZE line.
    EXPECT_NE(nullptr, ButtonAt(0)->graphic.pixels);
    EXPECT_NE(nullptr, ButtonAt(0)->graphic.palette);
    struct Case {
        const char* line;
        size_t boxes;
    };
    // The factors are chosen for their product: 65536 * 65536 is 2^32, which wraps to 0 in 32
    // bits, and 2000000000 * 2 is more than an int holds. Index 5 is outside the two buttons. The
    // last row is valid and shows that the refusals before it left the button usable.
    const Case cases[] = {
        {"btn(0,SIZE,65536,65536)", 1}, {"btn(0,SIZE,-1,10)", 1}, {"btn(0,SIZE,0,10)", 1},
        {"btn(0,SIZE,2000000000,2)", 1}, {"btn(5,SIZE,4,4)", 1},  {"btn(0,SIZE,40,30)", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.boxes, Run({c.line}).size()) << c.line;
    EXPECT_EQ(40, ButtonAt(0)->graphic.width);
    EXPECT_EQ(30, ButtonAt(0)->graphic.height);
    Run({"btn(ALL,POS,7,9)"});
    EXPECT_EQ(7, ButtonAt(1)->graphic.x);
    EXPECT_EQ(9, ButtonAt(1)->graphic.y);
}

TEST_F(WindowCommands, BacklogLinesComeFromItsHeightAndNeverFromAZeroAdvance)
{
    Run({"wbl(TXT,30,24,3,0,0,24)"});
    EXPECT_EQ(24, g_pBacklogWindow->lines);
    EXPECT_EQ(30, g_pBacklogWindow->originX);
    g_settings.fontSize = 0;
    // Font size 0 with spacing 0 gives a line no height to divide by. The count still reads 24, as
    // after the first command.
    Run({"wbl(TXT,30,24,0,0,0,24)"});
    EXPECT_EQ(24, g_pBacklogWindow->lines);
    Run({"wbl(CEL,0,0,800,600,0x000000,150)", "wbl(BTN,\"missing\",7,1,1)"});
    // The opacity is a percentage, so the 150 given above is cut to 100.
    EXPECT_EQ(100, g_pBacklogWindow->plateOpacity);
}

TEST_F(WindowCommands, ButtonWaitsAndTheSkipItEnds)
{
    Run({"btnenable(1)"});
    EXPECT_EQ(PND_NONE, g_pending);
    // Starting the wait ends this skip mode, while ADV_NOSKIP further down is kept as it is.
    g_advanceMode = ADV_SKIP_CHOICE;
    Run({"btnenable(0)"});
    EXPECT_EQ(PND_BUTTON, g_pending);
    EXPECT_EQ(ADV_NORMAL, g_advanceMode);
    g_advanceMode = ADV_NOSKIP;
    Run({"btnenable(0)"});
    EXPECT_EQ(ADV_NOSKIP, g_advanceMode);
    Run({"btndisable()"});
    EXPECT_EQ(PND_NONE, g_pending);
}

TEST_F(WindowCommands, ResetButtonsAreOffAndOnlyShownOnesComeBack)
{
    Picture("b.bmp", 20, 30);
    Run({"btn(2,NUM)", "btnset(0,\"b.bmp\",4,5)"});
    EXPECT_STREQ("b.bmp", ButtonAt(0)->graphic.name);
    EXPECT_EQ(4, ButtonAt(0)->graphic.x);
    EXPECT_EQ(2, ButtonAt(0)->graphic.stripsMinus1);
    // btnon must leave a button that was reset alone, even when it is named through ALL.
    Run({"btnreset(ALL)", "btnon(ALL)"});
    EXPECT_EQ(BTN_OFF, ButtonAt(0)->graphic.frame);
    // Button 0 is set again after its reset and comes back; button 1 is reset after its set and
    // stays off.
    Run({"btnset(1,\"b.bmp\",0,0)", "btnreset(1)", "btnset(0,\"b.bmp\",0,0)", "btnon(ALL)"});
    EXPECT_EQ(BTN_NORMAL, ButtonAt(0)->graphic.frame);
    EXPECT_EQ(BTN_OFF, ButtonAt(1)->graphic.frame);
    EXPECT_EQ((Boxes{"デバッグ: btnsetコマンドの第1引数に不正な値が渡されました。",
                     "デバッグ: btnsetコマンドの第2引数に不正な値が渡されました。",
                     "デバッグ: btnsetコマンドの第3引数に不正な値が渡されました。",
                     "デバッグ: btnresetコマンドに不正な値が渡されました。"}),
              Run({"btnset(9,\"b.bmp\",0,0)", "btnset(0,1,0,0)", "btnset(0,\"b.bmp\",\"x\",0)",
                   "btnreset(\"x\")"}));
    // Button 0 held b.bmp before these refused lines and has no name after them.
    EXPECT_EQ('\0', ButtonAt(0)->graphic.name[0]);
}

TEST_F(WindowCommands, AClickOnAButtonThatIsOnPutsItsNumberInReg)
{
    Run({"btn(3,NUM)"});
    // The cursor is at (0, 0) without a key manager.
    for (int i = 0; i < 3; ++i) {
        // Sets up 10-wide buttons of three 10-row frames without loading a picture. Buttons 0 and
        // 1 both lie under the cursor, so being off is what rules out button 0.
        Graphic* g = &ButtonAt(i)->graphic;
        g->width = 10;
        g->height = 30;
        g->stripsMinus1 = 2;
        g->frame = BTN_NORMAL;
    }
    ButtonAt(0)->graphic.frame = BTN_OFF;
    ButtonAt(2)->graphic.x = 10; // just right of the cursor
    g_pending = PND_BUTTON;
    // An argument of 0 decides nothing and the wait goes on; 1 takes the button under the cursor,
    // stores its index and ends the wait.
    EventDecide(0);
    EXPECT_EQ(PND_BUTTON, g_pending);
    EventDecide(1);
    EXPECT_EQ(PND_NONE, g_pending);
    EXPECT_EQ(1, IntValue(Reg()));
    EXPECT_EQ(BTN_PRESSED, ButtonAt(1)->graphic.frame);
    EXPECT_EQ(BTN_NORMAL, ButtonAt(2)->graphic.frame);
    EXPECT_EQ(BTN_OFF, ButtonAt(0)->graphic.frame);
}

// The cursor where a test puts it, in an active window.
class CursorLinks : public CEventModeLinks {
public:
    // The handle is a made-up number that only has to equal the one passed to EventHover.
    HWND ActiveWindow() override { return reinterpret_cast<HWND>(1); }
    void Cursor(int* x, int* y) override
    {
        *x = m_pt.x;
        *y = m_pt.y;
    }
    POINT m_pt = {0, 0};
};

TEST_F(WindowCommands, TheButtonUnderTheCursorIsHighlightedWhileTheScriptWaitsForButtons)
{
    Run({"btn(2,NUM)"});
    for (int i = 0; i < 2; ++i) {
        Graphic* g = &ButtonAt(i)->graphic;
        // Button 0 covers x 0 to 49 and button 1 x 100 to 149. Of the 60 rows only the first 20
        // can be hit, as the picture holds three frames.
        g->x = static_cast<short>(100 * i);
        g->width = 50;
        g->height = 60;
        g->stripsMinus1 = 2;
        g->frame = BTN_NORMAL;
    }
    CursorLinks links;
    CEventModeLinks* previous = SetEventModeLinks(&links);
    HWND main = reinterpret_cast<HWND>(1);
    links.m_pt = {120, 19};
    EventHover(main);
    EXPECT_EQ(BTN_NORMAL, ButtonAt(1)->graphic.frame); // no button wait yet
    g_pending = PND_BUTTON;
    EventHover(main);
    EXPECT_EQ(BTN_NORMAL, ButtonAt(0)->graphic.frame);
    EXPECT_EQ(BTN_HOVERED, ButtonAt(1)->graphic.frame);
    links.m_pt = {120, 20}; // below the first of the three 20-row frames
    EventHover(main);
    // Leaving the button puts its normal frame back.
    EXPECT_EQ(BTN_NORMAL, ButtonAt(1)->graphic.frame);
    // Another window than the active one sees nothing.
    links.m_pt = {10, 10};
    EventHover(reinterpret_cast<HWND>(2));
    EXPECT_EQ(BTN_NORMAL, ButtonAt(0)->graphic.frame);
    // links is local to this test, so the earlier object must be put back before it goes out of
    // scope.
    SetEventModeLinks(previous);
}

TEST_F(WindowCommands, WindowsOnAndOffNeedACurrentWindow)
{
    // -1 stands for no current window; both commands then report it and do nothing else that is
    // checked here.
    g_curWindow = -1;
    for (const char* line : {"wndon()", "wndoff()"})
        EXPECT_EQ(Boxes{"デバッグ: カレントウィンドウが指定されていません。"}, Run({line})) << line;
    Run({"wnd(1,NUM)"});
    // Turned off by hand so that wndon has a change to make.
    WindowAt(0)->state = WND_OFF;
    Run({"wndon()"});
    EXPECT_EQ(WND_SHOWN, WindowAt(0)->state);
    Run({"wndoff()"});
    EXPECT_EQ(WND_OFF, WindowAt(0)->state);
}

} // namespace
