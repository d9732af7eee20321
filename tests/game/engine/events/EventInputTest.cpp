/*
 * Drives the input handlers for clicks, keys, the wheel, hovering and cancelling, and checks how
 * each one moves the engine between its pending states and advance modes. A test builds a
 * CMessageFixture first, then sets globals such as g_pending and g_advanceMode or runs a script
 * line, and calls the handler directly. Results are read back from those same globals, from the
 * fixture's slots (cursor position and started effect) and from its sink, which collects every
 * drawn cell with its position and colour. Steps within a test share this state, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include "tests/game/engine/message/MessageFixture.h"
#include "game/core/KeyManager.h"
#include "support/MessageBoxRecorder.h"

namespace {

// One full-width character that types as one cell, so cell counts and positions can be worked out
// by hand.
const std::string A = "あ";

// Three choices laid out in the fixture's window (at 100, 400; first choice at 10, 5).
void OfferChoices(CMessageFixture& f)
{
    // Slashes separate the choices and the double slash ends the list. Each choice takes a row of
    // 20, so the tops are at y 405, 425 and 445.
    f.Lines({"/" + A + "/" + A + "/" + A + "//"});
    ScriptStep(&g_rootContext);
    // A failed ASSERT leaves only this helper, and it needs a function that returns void.
    ASSERT_EQ(PND_SLCT, g_pending);
}

TEST(EventDecideTest, PendingStateTimesInput)
{
    struct Case {
        const char* name;
        PendingState pending;
        AdvanceMode mode;
        // 1 in the rows for a click, 0 in those for auto-advance, held Ctrl and the wheel.
        int fromKey;
        PendingState newPending;
        AdvanceMode newMode;
    } cases[] = {
        {"pause", PND_PAUSE, ADV_NORMAL, 1, PND_NONE, ADV_NORMAL},
        {"click wait", PND_PPROMPT, ADV_NORMAL, 1, PND_NONE, ADV_NORMAL},
        {"click wait by auto-advance", PND_PPROMPT, ADV_NORMAL, 0, PND_NONE, ADV_NORMAL},
        {"page wait", PND_FPROMPT, ADV_NORMAL, 1, PND_NONE, ADV_NORMAL},
        {"page wait from no-skip", PND_FPROMPT, ADV_NOSKIP, 1, PND_NONE, ADV_NORMAL},
        {"page wait while Ctrl is held", PND_FPROMPT, ADV_SKIP_HOLD, 0, PND_NONE, ADV_NORMAL},
        {"click while skipping", PND_PPROMPT, ADV_SKIP_HOLD, 1, PND_PPROMPT, ADV_SKIP_HOLD},
        {"page click while skipping", PND_FPROMPT, ADV_SKIP_CHOICE, 1, PND_FPROMPT,
         ADV_SKIP_CHOICE},
        {"typing", PND_PRINT, ADV_NORMAL, 1, PND_PRINT, ADV_FLUSH},
        {"typing from skip-to-choice", PND_PRINT, ADV_SKIP_CHOICE, 0, PND_PRINT, ADV_FLUSH},
        {"typing without skipping", PND_PRINT, ADV_NOSKIP, 1, PND_PRINT, ADV_NOSKIP},
        {"button by the wheel", PND_BUTTON, ADV_NORMAL, 0, PND_BUTTON, ADV_NORMAL},
        {"movie", PND_MOVIE, ADV_NORMAL, 1, PND_NONE, ADV_NORMAL},
        {"timed wait", PND_WAIT, ADV_NORMAL, 1, PND_WAIT, ADV_NORMAL},
        {"effect", PND_EFFECT, ADV_NORMAL, 1, PND_EFFECT, ADV_NORMAL},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, with the globals set after it is built.
        CMessageFixture f;
        // Both texts start non-empty so that the check below can tell a cleared page from one that
        // was never filled.
        std::strcpy(g_pageText, "page");
        std::strcpy(g_speaker, "who");
        g_pending = c.pending;
        g_advanceMode = c.mode;
        EventDecide(c.fromKey);
        EXPECT_EQ(c.newPending, g_pending) << c.name;
        EXPECT_EQ(c.newMode, g_advanceMode) << c.name;
        // Ending a page wait also starts a new page: text and speaker are emptied and the cursor
        // returns to the top line. While skipping, the click leaves the wait in place, so those
        // rows are left out here.
        if (c.pending == PND_FPROMPT && c.newPending == PND_NONE) {
            EXPECT_STREQ("", g_pageText) << c.name;
            EXPECT_STREQ("", g_speaker) << c.name;
            EXPECT_EQ(f.win->originY, f.win->cursorY) << c.name;
        }
    }
}

TEST(EventDecideTest, PromptWithoutWindowReportsIt)
{
    CMessageBoxRecorder boxes;
    CMessageFixture f;
    // -1 stands for no active window.
    g_curWindow = -1;
    const PendingState states[] = {PND_PPROMPT, PND_FPROMPT, PND_SLCT};
    const char* texts[] = {"PND_PPROMPT がアクティブなウィンドウのない状態で発行されました。",
                           "PND_FPROMPT がアクティブなウィンドウのない状態で発行されました。",
                           "PND_SLCT がアクティブなウィンドウのない状態で発行されました。"};
    // Each call adds exactly one box and leaves the pending state as it was, so box i belongs to
    // state i.
    for (int i = 0; i < 3; ++i) {
        g_pending = states[i];
        EventDecide(1);
        EXPECT_EQ(states[i], g_pending);
        ASSERT_EQ(static_cast<size_t>(i + 1), boxes.Boxes().size());
        EXPECT_EQ(texts[i], boxes.Boxes()[i].text);
        EXPECT_EQ("デバッグ", boxes.Boxes()[i].caption);
    }
}

TEST(EventDecideTest, ChoiceClickStoresItsIndexInReg)
{
    CMessageFixture f;
    OfferChoices(f);
    // The cursor in choice 1's row: hover highlights it, the click takes it.
    f.slots.cursorX = 100 + 10 + 5;
    // y is 428: window top 400, first choice 5 below it, one row of 20, then 3 into the row.
    f.slots.cursorY = 400 + 5 + 20 + 3;
    HWND active = GetActiveWindow();
    (void)active;
    // EventHover is not called here, so the hover index is set by hand; the click needs both this
    // index and a cursor inside that choice.
    g_choiceHover = 1;
    EventDecide(1);
    EXPECT_EQ(PND_NONE, g_pending);
    EXPECT_EQ(1, CMessageFixture::Reg());
    EXPECT_EQ(0, g_choiceHover) << "after a pick the hover index is 0, not -1";
    EXPECT_EQ(0, g_choiceCount);
    EXPECT_EQ(2, f.slots.slot0) << "the page clear of the window";
    ASSERT_NE(nullptr, NodeLast(g_backlog));
    EXPECT_EQ(A, std::string(EntryText(NodeLast(g_backlog))));
}

TEST(EventDecideTest, ChoiceNeedsTheCursorInsideTheHoveredChoice)
{
    CMessageFixture f;
    OfferChoices(f);
    g_choiceHover = 1;
    // Choice 1 has its top left at (110, 425). x 109 is one pixel to the left of it, y 424 is one
    // pixel above it, and x 310 lies 200 to the right of its left edge.
    struct Case {
        int x, y;
    } outside[] = {{100 + 9, 400 + 30}, {100 + 10 + 200, 400 + 30}, {115, 400 + 5 + 19}};
    for (const Case& c : outside) {
        f.slots.cursorX = c.x;
        f.slots.cursorY = c.y;
        EventDecide(1);
        EXPECT_EQ(PND_SLCT, g_pending) << c.x << "," << c.y;
    }
    f.slots.cursorX = 115;
    f.slots.cursorY = 430;
    EventDecide(0);
    EXPECT_EQ(PND_SLCT, g_pending) << "auto-advance never picks a choice";
    // Skipping makes a click at a prompt do nothing, but a choice must still be answerable. The
    // pick leaves the skip mode on.
    g_advanceMode = ADV_SKIP_HOLD;
    EventDecide(1);
    EXPECT_EQ(PND_NONE, g_pending) << "a choice is taken while skipping";
    EXPECT_EQ(ADV_SKIP_HOLD, g_advanceMode);
}

TEST(EventInputTest, UpAndDownMoveTheHighlightWithoutWrapping)
{
    CMessageFixture f;
    OfferChoices(f);
    // Each step starts from the hover the one before left. Up at 0 stays at 0 and Down at 2 stays
    // at 2, the last of the three choices.
    struct Step {
        unsigned key;
        int hover;
    } steps[] = {{KEY_DOWN, 0}, {KEY_UP, 0}, {KEY_DOWN, 1}, {KEY_DOWN, 2},
                 {KEY_DOWN, 2}, {KEY_UP, 1}};
    for (const Step& s : steps) {
        EventInput(s.key);
        EXPECT_EQ(s.hover, g_choiceHover);
    }
    g_choiceHover = -1;
    EventInput(KEY_UP);
    EXPECT_EQ(0, g_choiceHover) << "up from no highlight highlights the first";
}

TEST(EventInputTest, UpWithoutWindowReportsTheChoiceMessage)
{
    CMessageBoxRecorder boxes;
    CMessageFixture f;
    g_curWindow = -1;
    // The state is typing, not a choice, yet the box names PND_SLCT: Up reports the missing window
    // with that fixed text whatever is pending.
    g_pending = PND_PRINT;
    EventInput(KEY_UP);
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("PND_SLCT がアクティブなウィンドウのない状態で発行されました。",
              boxes.Boxes()[0].text);
}

TEST(EventInputTest, CtrlStartsHoldSkipByState)
{
    // Ctrl starts hold-skip only with the window shown and never from ADV_NOSKIP. A click wait or
    // pause ends at once, while a page wait stays pending and starts an effect.
    struct Case {
        PendingState pending;
        AdvanceMode mode;
        int windowState;
        PendingState newPending;
        AdvanceMode newMode;
        // Expected slot0: 2 is the window's page clear, 0 means nothing was started.
        int effect;
    } cases[] = {
        {PND_PPROMPT, ADV_NORMAL, WND_SHOWN, PND_NONE, ADV_SKIP_HOLD, 0},
        {PND_PPROMPT, ADV_NORMAL, WND_HIDDEN, PND_PPROMPT, ADV_NORMAL, 0},
        {PND_FPROMPT, ADV_NORMAL, WND_SHOWN, PND_FPROMPT, ADV_SKIP_HOLD, 2},
        {PND_FPROMPT, ADV_NORMAL, WND_HIDDEN, PND_FPROMPT, ADV_NORMAL, 0},
        {PND_PAUSE, ADV_NORMAL, WND_SHOWN, PND_NONE, ADV_SKIP_HOLD, 0},
        {PND_PAUSE, ADV_NORMAL, WND_HIDDEN, PND_PAUSE, ADV_NORMAL, 0},
        {PND_PRINT, ADV_NORMAL, WND_SHOWN, PND_PRINT, ADV_SKIP_HOLD, 0},
        {PND_PPROMPT, ADV_NOSKIP, WND_SHOWN, PND_PPROMPT, ADV_NOSKIP, 0},
    };
    for (const Case& c : cases) {
        CMessageFixture f;
        f.win->state = static_cast<BYTE>(c.windowState);
        g_pending = c.pending;
        g_advanceMode = c.mode;
        EventInput(KEY_CTRL);
        EXPECT_EQ(c.newPending, g_pending) << c.pending << "/" << c.windowState;
        EXPECT_EQ(c.newMode, g_advanceMode) << c.pending << "/" << c.windowState;
        EXPECT_EQ(c.effect, f.slots.slot0) << c.pending << "/" << c.windowState;
        // Releasing Ctrl ends hold-skip alone. A mode that Ctrl did not start, such as ADV_NOSKIP
        // in the last row, survives the release.
        EventKeyUp(KEY_CTRL);
        EXPECT_EQ(c.newMode == ADV_SKIP_HOLD ? ADV_NORMAL : c.newMode, g_advanceMode);
    }
}

TEST(EventCancelTest, EndsSkippingThenHidesThenShows)
{
    CMessageFixture f;
    g_pending = PND_PPROMPT;
    g_advanceMode = ADV_SKIP_CHOICE;
    // The first cancel is used up by ending the skip, so the window stays shown; only the next one
    // hides it.
    EventCancel();
    EXPECT_EQ(ADV_NORMAL, g_advanceMode);
    EXPECT_EQ(WND_SHOWN, f.win->state);
    EventCancel();
    EXPECT_EQ(WND_HIDDEN, f.win->state);
    EventCancel();
    EXPECT_EQ(WND_SHOWN, f.win->state);
    EXPECT_EQ(PND_PPROMPT, g_pending);
}

// Cancel through the event mode's own window links: the window shown again gets its page back,
// the speaker's name on the first line and the text under it, as the printer laid them out.
TEST(EventCancelTest, ShownAgainTheWindowLaysOutItsNameAndText)
{
    const std::string NAME = "名前";
    CMessageFixture f;
    // The brackets mark the speaker's name, and the trailing escape is a backslash and an n, two
    // characters in the page text that draw no cell.
    std::string page = "[" + NAME + "]" + A + A + "\\n";
    std::strcpy(g_pageText, page.c_str());
    g_pending = PND_PPROMPT;
    EventCancel();
    ASSERT_EQ(WND_HIDDEN, f.win->state);
    // Emptied so that the cells checked below come only from showing the window again.
    f.sink.cells.clear();
    EventCancel();
    EXPECT_EQ(WND_SHOWN, f.win->state);
    EXPECT_EQ("【" + NAME + "】" + A + A, f.sink.Typed());
    // Four cells for the name in its drawn brackets and two for the text, which makes cell 4 the
    // first one of the second line.
    ASSERT_EQ(6u, f.sink.cells.size());
    EXPECT_EQ(100 + 10, f.sink.cells[0].x) << "the name from the origin";
    EXPECT_EQ(400 + 5, f.sink.cells[0].y);
    EXPECT_EQ(100 + 10, f.sink.cells[4].x) << "the text on the next line";
    EXPECT_EQ(400 + 5 + 20, f.sink.cells[4].y);
    EXPECT_EQ(PND_PPROMPT, g_pending);
    EXPECT_EQ(page, std::string(g_pageText)) << "the page is laid out, not changed";
}

TEST(EventCancelTest, ShownAgainTheWindowLaysOutItsChoicesWithTheHighlight)
{
    CMessageFixture f;
    OfferChoices(f);
    g_choiceHover = 1;
    // A colour unlike the grey, so the highlighted choice can be told from the others.
    g_textColor = RGB(1, 2, 3);
    EventCancel();
    ASSERT_EQ(WND_HIDDEN, f.win->state);
    f.sink.cells.clear();
    EventCancel();
    EXPECT_EQ(WND_SHOWN, f.win->state);
    ASSERT_EQ(3u, f.sink.cells.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(A, f.sink.cells[i].text);
        EXPECT_EQ(100 + 10, f.sink.cells[i].x);
        EXPECT_EQ(400 + 5 + 20 * i, f.sink.cells[i].y) << i;
        EXPECT_EQ(i == 1 ? RGB(1, 2, 3) : GREY_TEXT_COLOR, f.sink.cells[i].colour) << i;
    }
    // The other choices are drawn in grey, and g_textColor must hold its own value again
    // afterwards.
    EXPECT_EQ(RGB(1, 2, 3), g_textColor);
    EXPECT_EQ(PND_SLCT, g_pending);
}

TEST(EventWheelTest, OpensPagesAndLeavesTheBacklog)
{
    CMessageFixture f;
    g_pending = PND_PPROMPT;
    // The signed wheel delta sits in the high word: 0x10000 is +1, away from the player, and
    // 0xFFFF0000 is -1, toward the player.
    EventWheel(0x10000);
    EXPECT_EQ(PND_PPROMPT, g_pending) << "an empty backlog opens nothing";

    for (int i = 0; i < 4; ++i)
        AddBacklogEntry(A.c_str()); // pages 1-3 and 4
    // The view opens on the newest page. A page is named after its first entry, so "4" holds the
    // fourth entry alone and "1" holds entries 1 to 3.
    EventWheel(0x10000);
    ASSERT_EQ(PND_BACKLOG, g_pending);
    // The interrupted state is kept here while the view is open and is put back when the view is
    // left.
    EXPECT_EQ(PND_PPROMPT, g_pendingSaved);
    EXPECT_STREQ("4", g_backlogCursor->name);
    EXPECT_EQ(A, std::string(EntryText(NodeLast(g_backlog)))) << "the guard is released";
    EventWheel(0x10000);
    EXPECT_STREQ("1", g_backlogCursor->name);
    EventWheel(0x10000);
    EXPECT_STREQ("1", g_backlogCursor->name) << "no earlier page";
    EventWheel(0xFFFF0000u);
    EXPECT_STREQ("4", g_backlogCursor->name);
    EventWheel(0xFFFF0000u);
    EXPECT_EQ(PND_PPROMPT, g_pending) << "past the newest page the view is left";
    EXPECT_EQ(nullptr, g_backlogCursor);
    EXPECT_EQ(PND_NONE, g_pendingSaved);
}

TEST(EventWheelTest, TowardThePlayerAdvancesLikeAClick)
{
    CMessageFixture f;
    g_pending = PND_PPROMPT;
    EventWheel(0xFFFF0000u);
    EXPECT_EQ(PND_NONE, g_pending);
    // A click would switch typing to ADV_FLUSH; the wheel must not, so a scroll never cuts a line
    // short.
    g_pending = PND_PRINT;
    EventWheel(0xFFFF0000u);
    EXPECT_EQ(ADV_NORMAL, g_advanceMode) << "not while typing";
}

TEST(EventInputTest, HomeAndEndOnlyAtPromptsChoicesAndTheView)
{
    CMessageFixture f;
    for (int i = 0; i < 4; ++i)
        AddBacklogEntry(A.c_str());
    // The backlog has entries, so it is the pending state alone that keeps the view closed here.
    g_pending = PND_PRINT;
    EventInput(KEY_HOME);
    EXPECT_EQ(PND_PRINT, g_pending);
    g_pending = PND_WAIT;
    EventInput(KEY_END);
    EXPECT_EQ(PND_WAIT, g_pending);

    g_pending = PND_FPROMPT;
    // Home opens the view at the oldest page, unlike the wheel, which opens it at the newest.
    EventInput(KEY_HOME);
    ASSERT_EQ(PND_BACKLOG, g_pending);
    EXPECT_STREQ("1", g_backlogCursor->name);
    EventInput(KEY_END);
    EXPECT_STREQ("4", g_backlogCursor->name);
    // Inside the view, cancel closes it and restores the page wait.
    EventInput(KEY_CANCEL);
    EXPECT_EQ(PND_FPROMPT, g_pending);
}

} // namespace

namespace {

TEST(EventHoverTest, HighlightFollowsTheCursorOverTheChoices)
{
    CMessageFixture f;
    g_textColor = 0x123456;
    f.Lines({"/" + std::string("あ") + "/" + "い" + "/" + "う" + "//"});
    ScriptStep(&g_rootContext);
    ASSERT_EQ(PND_SLCT, g_pending);
    // The row is (y - 405) / 20 with the first choice's top at 405: 448 gives row 2 and 408 gives
    // row 0, while 465 would be row 3, past the last choice.
    struct Step {
        int x, y;
        int hover;
        // Colour of the last cell drawn in the step. When the highlight moves, the new choice is
        // drawn last, in the text colour; when it is taken away, the last cell is grey.
        COLORREF lastColour;
    } steps[] = {
        {115, 400 + 5 + 2 * 20 + 3, 2, 0x123456},  // from none: the choice itself
        {115, 400 + 5 + 3, 0, 0x123456},           // moved to the first
        {100 + 9, 400 + 5 + 3, -1, GREY_TEXT_COLOR}, // left of the common extent: taken away
        {115, 400 + 5 + 3 * 20, -1, GREY_TEXT_COLOR}, // below the last choice
    };
    for (const Step& s : steps) {
        f.slots.cursorX = s.x;
        f.slots.cursorY = s.y;
        f.sink.cells.clear();
        EventHover(NULL);
        EXPECT_EQ(s.hover, g_choiceHover) << s.x << "," << s.y;
        // A step that changes nothing may draw nothing, as when the highlight is already gone, so
        // the colour is checked only if there are cells.
        if (!f.sink.cells.empty()) {
            EXPECT_EQ(s.lastColour, f.sink.cells.back().colour) << s.x << "," << s.y;
        }
    }
}

TEST(TextLineTest, RedrawEscapeRebuildsTheWindowBeforeTheNextText)
{
    CMessageFixture f;
    f.Lines({"あ\\i", "い"});
    ScriptStep(&g_rootContext);
    f.TypeAll();
    EXPECT_EQ(PND_NONE, g_pending);
    // The escape only sets this flag; the rebuild waits for the next ScriptStep, which clears it.
    EXPECT_EQ(1, g_windowRedrawPending);
    // With the sink empty, the first cell after the step shows whether the old page text came
    // before the new line.
    f.sink.cells.clear();
    ScriptStep(&g_rootContext);
    EXPECT_EQ(0, g_windowRedrawPending);
    ASSERT_FALSE(f.sink.cells.empty());
    EXPECT_EQ("あ", f.sink.cells[0].text) << "the page text is laid out again first";
    f.TypeAll();
    EXPECT_EQ("い", f.sink.cells.back().text);
}

} // namespace

namespace {

TEST(EventInputTest, ButtonKeysWrapAndSkipButtonsThatAreOffOrHaveNoSize)
{
    CMessageFixture f;
    ASSERT_TRUE(MakeButtons(4));
    // A height of 30 over three frames gives 10 visible rows, and a key puts the cursor in the
    // middle of them: 10 + 20 / 2 = 20 and 10 + 10 / 2 = 15 for the first button.
    struct Setup {
        int x, y, w, h, frame;
    } setup[] = {
        {10, 10, 20, 30, BTN_NORMAL},  // frames of 10 rows
        {50, 10, 20, 30, BTN_OFF},
        {80, 10, 0, 30, BTN_NORMAL},   // no width
        {100, 10, 20, 30, BTN_NORMAL},
    };
    for (int i = 0; i < 4; ++i) {
        Graphic& g = ButtonAt(i)->graphic;
        g.x = static_cast<short>(setup[i].x);
        g.y = static_cast<short>(setup[i].y);
        g.width = static_cast<short>(setup[i].w);
        g.height = static_cast<short>(setup[i].h);
        g.stripsMinus1 = 2;
        g.frame = static_cast<signed char>(setup[i].frame);
    }
    g_pending = PND_BUTTON;
    // A point outside all the buttons, so the first key has no current button to start from.
    f.slots.cursorX = 400;
    f.slots.cursorY = 400;
    struct Step {
        unsigned key;
        int x, y;
    } steps[] = {
        {KEY_DOWN, 20, 15},  // none under the cursor: the first
        {KEY_DOWN, 110, 15}, // past the one that is off and the one without size
        {KEY_DOWN, 20, 15},  // wraps to the first
        {KEY_UP, 110, 15},   // and back to the last
        {KEY_UP, 20, 15},
    };
    for (const Step& s : steps) {
        EventInput(s.key);
        EXPECT_EQ(s.x, f.slots.cursorX);
        EXPECT_EQ(s.y, f.slots.cursorY);
    }
    // Only EXPECT checks stand between the successful MakeButtons and this line, so a failed step
    // still frees the buttons.
    FreeButtons();
}

TEST(EventInputTest, ChoiceKeysMoveTheCursorIntoTheChoice)
{
    CMessageFixture f;
    OfferChoices(f);
    EventInput(KEY_DOWN);
    EXPECT_EQ(0, g_choiceHover);
    // The cursor lands 4 in from the choice's left edge and 15 below its top, at (114, 420), which
    // lies inside the row that hovering and clicking test.
    EXPECT_EQ(100 + 10 + 4, f.slots.cursorX);
    EXPECT_EQ(400 + 5 + 19 - 4, f.slots.cursorY);
    EventInput(KEY_DOWN);
    EXPECT_EQ(400 + 5 + 20 + 19 - 4, f.slots.cursorY);
    // Of the two presses that follow, the first goes from choice 1 to choice 2 and moves the
    // cursor; the second finds no further choice.
    int moves = f.slots.cursorMoves;
    EventInput(KEY_DOWN);
    EventInput(KEY_DOWN);
    EXPECT_EQ(moves + 1, f.slots.cursorMoves) << "no move past the last choice";
}

} // namespace

namespace {

TEST(EventDecideTest, BacklogButtonsAreHitOnlyStrictlyInside)
{
    CMessageFixture f;
    for (int i = 0; i < 4; ++i)
        AddBacklogEntry("あ");
    Graphic& exit = g_backlogButtons[4]; // BL_EXT
    std::strcpy(exit.name, "exit");
    exit.x = 10;
    exit.y = 10;
    exit.width = 30;
    exit.height = 60; // three frames of 20 rows
    g_pending = PND_FPROMPT;
    EventWheel(0x10000);
    ASSERT_EQ(PND_BACKLOG, g_pending);
    // The hit area is x 10 to 40 and y 10 to 30, one frame high rather than the full 60, with the
    // edges left out. (11, 11) is the first point inside, and it comes last because it closes the
    // view.
    struct Click {
        int x, y;
        PendingState after;
    } clicks[] = {
        {10, 15, PND_BACKLOG}, // on the left edge
        {15, 30, PND_BACKLOG}, // on the first frame's bottom edge
        {40, 15, PND_BACKLOG},
        {11, 11, PND_FPROMPT}, // inside: the view is left
    };
    for (const Click& c : clicks) {
        f.slots.cursorX = c.x;
        f.slots.cursorY = c.y;
        EventDecide(1);
        EXPECT_EQ(c.after, g_pending) << c.x << "," << c.y;
        EXPECT_EQ(BTN_NORMAL, exit.frame) << "every button ends in its normal frame";
    }
    // g_backlogButtons is a global table, so the name given above is taken out again before other
    // tests run.
    exit.name[0] = '\0';
}

} // namespace
