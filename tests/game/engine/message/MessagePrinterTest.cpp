#include <gtest/gtest.h>

#include "tests/game/engine/message/MessageFixture.h"
#include "framework/Sjis.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/KVT.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowDraw.h"
#include "game/screens/MainMenu.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestBitmaps.h"

namespace {

const std::string A = "あ";
const std::string MARU = "。";
const std::string OPEN = "「";
const std::string CLOSE = "」";
const std::string OPEN2 = "『";
const std::string CLOSE2 = "』";
const std::string I = "い";

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(PrinterTest, OneCharacterPerCallAtItsPlaceThenAClickWait)
{
    CMessageFixture f;
    f.Message(A + A + A);
    f.TypeAll();
    ASSERT_EQ(3u, f.sink.cells.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(100 + 10 + 20 * i, f.sink.cells[i].x);
        EXPECT_EQ(400 + 5, f.sink.cells[i].y);
    }
    EXPECT_EQ(PND_PPROMPT, g_pending);
    EXPECT_EQ(0, f.slots.slot0) << "the message is over: nothing more is typed";
    // The end of a message moves to a new line; the click icon stands where the text ended.
    EXPECT_EQ(1, f.win->line);
    EXPECT_EQ(0, f.win->column);
    EXPECT_EQ(5 + 20, f.win->cursorY);
    EXPECT_EQ(10 + 60, f.win->clickIcon.x);
    EXPECT_EQ(5, f.win->clickIcon.y);
    // Its new line in the page text tells a redraw that a message ended there.
    EXPECT_EQ(A + A + A + "\\N", std::string(g_pageText));
}

TEST(PrinterTest, LineCountersInsideAndAtTheEndOfAMessage)
{
    struct Case {
        std::string text;
        int line, column, cursorY;
    } cases[] = {
        // 10 characters fill the line; the end of the message then takes a new line.
        {Repeat(A, 10), 1, 0, 25},
        // The 11th character wraps inside the text.
        {Repeat(A, 11), 2, 0, 45},
        // Inside a message the counter wraps to the top after the last line...
        {Repeat(A, 10) + Repeat(A, 10) + Repeat(A, 10) + A, 1, 0, 25},
        // ... while the end of a message lets it reach the number of lines.
        {A + "\\n" + A + "\\n" + A, 3, 0, 65},
    };
    for (const Case& c : cases) {
        CMessageFixture f;
        f.Message(c.text);
        f.TypeAll();
        EXPECT_EQ(c.line, f.win->line) << c.text.size();
        EXPECT_EQ(c.column, f.win->column) << c.text.size();
        EXPECT_EQ(c.cursorY, f.win->cursorY) << c.text.size();
    }
}

TEST(PrinterTest, ClosingMarkHangsOnceInTheMargin)
{
    // Full line then 。」: the break comes before 。
    CMessageFixture f;
    f.Message(Repeat(A, 10) + MARU + CLOSE + A);
    f.TypeAll();
    ASSERT_EQ(13u, f.sink.cells.size());
    EXPECT_EQ(405 + 20, f.sink.cells[10].y);
    EXPECT_EQ(110, f.sink.cells[10].x);

    // Full line then 。 and an ordinary character: 。 hangs, the break comes after it.
    CMessageFixture g;
    g.Message(Repeat(A, 10) + MARU + A);
    g.TypeAll();
    ASSERT_EQ(12u, g.sink.cells.size());
    EXPECT_EQ(405, g.sink.cells[10].y);
    EXPECT_EQ(110 + 200, g.sink.cells[10].x);
    EXPECT_EQ(425, g.sink.cells[11].y);
}

TEST(PrinterTest, QuoteDepthClearsTheSpeakerAfterTheOuterBracket)
{
    CMessageFixture f;
    std::strcpy(g_speaker, "x");
    f.Message(OPEN + OPEN2 + A + CLOSE2);
    f.TypeAll();
    EXPECT_EQ(1, g_quoteDepth);
    EXPECT_STREQ("x", g_speaker);
    f.Message(CLOSE);
    g_pending = PND_PRINT;
    f.TypeAll();
    EXPECT_EQ(0, g_quoteDepth);
    EXPECT_STREQ("", g_speaker);
}

TEST(PrinterTest, PacingFollowsTheTextSpeedOnTheClock)
{
    struct Case {
        int speed;
        DWORD gap;
    } cases[] = {{0, 90}, {1, 45}, {2, 16}};
    for (const Case& c : cases) {
        CMessageFixture f;
        g_settings.textSpeed = c.speed;
        f.Message(A + A + A);
        f.sink.now = 10000;
        PrintMessage();
        EXPECT_EQ(1u, f.sink.cells.size());
        f.sink.now += c.gap - 1;
        PrintMessage();
        EXPECT_EQ(1u, f.sink.cells.size()) << "too early at speed " << c.speed;
        f.sink.now += 1;
        PrintMessage();
        EXPECT_EQ(2u, f.sink.cells.size()) << "due at speed " << c.speed;
    }
}

TEST(PrinterTest, InstantAndPageSpeeds)
{
    CMessageFixture f;
    g_settings.textSpeed = 3;
    f.Message(A + A + A);
    PrintMessage();
    EXPECT_EQ(3u, f.sink.cells.size()) << "shown whole in one call";
    EXPECT_EQ(PND_PPROMPT, g_pending);
    EXPECT_EQ(ADV_NORMAL, g_advanceMode);

    CMessageFixture g;
    g_settings.textSpeed = 4;
    g.script.Str("cv", "cv\\");
    g.Message(A + "\\cv01" + A);
    g.TypeAll();
    EXPECT_EQ(PND_NONE, g_pending) << "no click wait at page speed";
    EXPECT_TRUE(g.sink.voices.empty()) << "no voice at page speed";
}

TEST(PrinterTest, ClickWhileTypingFlushesTheRest)
{
    CMessageFixture f;
    f.Message(A + A + A + A);
    PrintMessage();
    EventDecide(1);
    EXPECT_EQ(ADV_FLUSH, g_advanceMode);
    f.sink.now += 100;
    PrintMessage();
    EXPECT_EQ(4u, f.sink.cells.size());
    EXPECT_EQ(PND_PPROMPT, g_pending);
    EXPECT_EQ(ADV_NORMAL, g_advanceMode);
}

// A flush, from the instant speed or a click while typing, never outlives a message that ends
// without a click wait: the next pause and the next line would not wait.
TEST(PrinterTest, AMessageEndingWithoutAClickWaitEndsTheFlush)
{
    struct Case {
        const char* what;
        int speed;
        std::string text;
        bool click;
        PendingState pending;
    } cases[] = {
        {"nothing to type at instant speed", 3, "", false, PND_NONE},
        {"nothing to type after a load", 3, "", false, PND_PAUSE},
        {"redraw escape at instant speed", 3, A + "\\i", false, PND_NONE},
        {"redraw escape after a click", 1, A + A + "\\i", true, PND_NONE},
        {"page speed after a click", 4, A + A + A, true, PND_NONE},
    };
    for (const Case& c : cases) {
        CMessageFixture f;
        g_settings.textSpeed = c.speed;
        f.Message(c.text);
        g_pending = c.pending == PND_PAUSE ? PND_PAUSE : PND_PRINT;
        if (c.click) {
            PrintMessage();
            EventDecide(1);
            ASSERT_EQ(ADV_FLUSH, g_advanceMode) << c.what;
        }
        f.TypeAll();
        if (g_pending == PND_PAUSE)
            PrintMessage();
        EXPECT_EQ(c.pending, g_pending) << c.what;
        EXPECT_EQ(ADV_NORMAL, g_advanceMode) << c.what;
        EXPECT_EQ(0, f.slots.slot0) << c.what;
    }
}

TEST(PrinterTest, EmptyMessageEndsTheTypingState)
{
    CMessageFixture f;
    f.Message("");
    PrintMessage();
    EXPECT_EQ(PND_NONE, g_pending);
    EXPECT_EQ(0, f.slots.slot0);
    EXPECT_TRUE(f.sink.cells.empty());
}

TEST(PrinterTest, PageWaitAndRedrawEscapes)
{
    CMessageFixture f;
    f.Message(A + A + "\\f");
    f.TypeAll();
    EXPECT_EQ(PND_FPROMPT, g_pending);
    EXPECT_EQ(0, f.slots.slot0);
    EXPECT_EQ(A + A + "\\f", std::string(g_pageText));
    // A redraw of the window's text (the effect engine's) shows the page once.
    char typed[256];
    TypedPage(typed, sizeof(typed));
    EXPECT_EQ(A + A + "\\f", std::string(typed));

    CMessageFixture g;
    g.Message(A + "\\i");
    g.TypeAll();
    EXPECT_EQ(PND_NONE, g_pending);
    EXPECT_EQ(1, g_windowRedrawPending);
    EXPECT_EQ(0, g.slots.slot0);
}

// A paragraph's page wait behind the line's own "\f" or "\i" is never typed, and a redraw of the
// window's text shows the page once.
TEST(PrinterTest, APageWaitBehindTheMessagesEndIsNotTyped)
{
    const std::string ends[] = {"\\f", "\\i"};
    for (const std::string& end : ends) {
        CMessageFixture f;
        f.Message(A + A + end + "\\f");
        f.TypeAll();
        EXPECT_EQ(A + A + end, std::string(g_pageText));
        char typed[256];
        TypedPage(typed, sizeof(typed));
        EXPECT_EQ(A + A + end, std::string(typed));
        EXPECT_EQ(2u, f.sink.cells.size()) << end;
    }
}

TEST(PrinterTest, PageWaitWhileSkippingStartsThePageAdvance)
{
    CMessageFixture f;
    g_advanceMode = ADV_SKIP_HOLD;
    f.sink.lineRead = true;
    f.Message(A + A + "\\f");
    PrintMessage();
    EXPECT_EQ(1, f.slots.slot0);
    EXPECT_EQ(0, f.slots.slot0Window);
    EXPECT_EQ(2u, f.sink.cells.size()) << "skipping types without pacing";
}

TEST(PrinterTest, SkippingStopsAtUnreadText)
{
    CMessageFixture f;
    g_settings.skipReadOnly = 1;
    g_advanceMode = ADV_SKIP_HOLD;
    f.Message(A + A + A);
    PrintMessage();
    EXPECT_EQ(1u, f.sink.cells.size());
    EXPECT_EQ(ADV_NORMAL, g_advanceMode);

    CMessageFixture g;
    g_settings.skipReadOnly = 1;
    g_advanceMode = ADV_SKIP_CHOICE;
    g.Message(A + A + A);
    PrintMessage();
    ASSERT_EQ(1u, g.sink.commands.size());
    EXPECT_EQ(106, g.sink.commands[0]);
}

// During skip-to-choice with skipping of read text only, every call of the printer that finds
// the line unread asks for the end of skipping until the request is handled. However many of
// them the menu dispatch gets, skipping ends and stays off; the player's own command still
// starts it.
TEST(PrinterTest, RepeatedStopsAtUnreadTextEndSkippingOnce)
{
    CMessageFixture f;
    HMENU savedMenu = g_hMenu;
    g_hMenu = NULL;
    g_settings.skipReadOnly = 1;
    g_advanceMode = ADV_SKIP_CHOICE;
    f.Message(A + A + A);
    PrintMessage();
    PrintMessage(); // before the first request reaches the menu dispatch
    ASSERT_EQ(2u, f.sink.commands.size());
    ASSERT_EQ(PND_PRINT, g_pending);
    CKVT core;
    for (size_t i = 0; i < f.sink.commands.size(); ++i) {
        EXPECT_EQ(106, f.sink.commands[i]);
        core.OnCommand(NULL, static_cast<UINT>(f.sink.commands[i]), f.sink.commandParams[i], 0);
        EXPECT_EQ(ADV_NORMAL, g_advanceMode) << "request " << i;
    }
    // The choice line that ends skipping asks in the same way.
    f.sink.commands.clear();
    f.sink.commandParams.clear();
    g_advanceMode = ADV_SKIP_CHOICE;
    f.Lines({"/" + A + "/" + A + "//"});
    ScriptStep(&g_rootContext);
    ASSERT_EQ(1u, f.sink.commands.size());
    g_pending = PND_PRINT;
    core.OnCommand(NULL, static_cast<UINT>(f.sink.commands[0]), f.sink.commandParams[0], 0);
    core.OnCommand(NULL, static_cast<UINT>(f.sink.commands[0]), f.sink.commandParams[0], 0);
    EXPECT_EQ(ADV_NORMAL, g_advanceMode);
    core.OnCommand(NULL, MENU_SKIP_TO_CHOICE, 0, 0);
    EXPECT_EQ(ADV_SKIP_CHOICE, g_advanceMode) << "the menu item starts skipping";
    core.OnCommand(NULL, MENU_SKIP_TO_CHOICE, 0, 0);
    EXPECT_EQ(ADV_NORMAL, g_advanceMode) << "and ends it";
    g_hMenu = savedMenu;
}

TEST(PrinterTest, ShadowAndReadColour)
{
    CMessageFixture f;
    g_textColor = 0x123456;
    g_textShadow = (2u << 24) | 0x111111;
    f.sink.lineRead = true;
    f.Message(A);
    PrintMessage();
    ASSERT_EQ(2u, f.sink.cells.size());
    EXPECT_EQ(f.sink.cells[1].x + 2, f.sink.cells[0].x);
    EXPECT_EQ(f.sink.cells[1].y + 2, f.sink.cells[0].y);
    EXPECT_EQ(0x111111u, f.sink.cells[0].colour);
    EXPECT_EQ(READ_TEXT_COLOR, f.sink.cells[1].colour);

    CMessageFixture g;
    g_textColor = 0x123456;
    g.Message(A);
    PrintMessage();
    ASSERT_EQ(1u, g.sink.cells.size()) << "offset 0: no shadow";
    EXPECT_EQ(0x123456u, g.sink.cells[0].colour);
}

// While a choice waits, a page laid out again keeps the read-text colour it was typed in; the
// choices themselves never take it.
TEST(PrinterTest, ReadColourAtAChoiceIsThePagesNotTheChoices)
{
    CMessageFixture f;
    g_textColor = 0x123456;
    f.sink.lineRead = true;
    g_pending = PND_SLCT;
    LayoutText(f.win, A.c_str());
    LayoutChoiceText(f.win, A.c_str());
    ASSERT_EQ(2u, f.sink.cells.size());
    EXPECT_EQ(READ_TEXT_COLOR, f.sink.cells[0].colour) << "the page's read line";
    EXPECT_EQ(0x123456u, f.sink.cells[1].colour) << "the choice";
    g_pending = PND_BACKLOG;
    LayoutText(f.win, A.c_str());
    ASSERT_EQ(3u, f.sink.cells.size());
    EXPECT_EQ(0x123456u, f.sink.cells[2].colour) << "the backlog";
    f.sink.lineRead = false;
    g_pending = PND_SLCT;
    LayoutText(f.win, A.c_str());
    ASSERT_EQ(4u, f.sink.cells.size());
    EXPECT_EQ(0x123456u, f.sink.cells[3].colour) << "a line not read";
    g_pending = PND_NONE;
}

TEST(PrinterTest, VoiceEscapeNeedsTheVoiceFolder)
{
    CMessageFixture f;
    f.Message(A + "\\cv001" + A);
    f.TypeAll();
    ASSERT_EQ(1u, f.sink.boxes.size());
    EXPECT_EQ("cvコマンドが未使用です。", f.sink.boxes[0]);
    EXPECT_EQ(2u, f.sink.cells.size()) << "typing goes on";

    CMessageFixture g;
    g.script.Str("cv", "voice\\");
    g.Message(A + "\\cv001" + A);
    g.TypeAll();
    ASSERT_EQ(1u, g.sink.voices.size());
    EXPECT_EQ("voice\\v001", g.sink.voices[0]);
}

TEST(PrinterTest, PageTextNeverOverflowsInALongRun)
{
    CMessageFixture f;
    g_settings.textSpeed = 3;
    std::string line = Repeat(A, 2000);
    for (int i = 0; i < 20; ++i) {
        f.Message(line);
        PrintMessage();
        ASSERT_EQ(PND_PPROMPT, g_pending);
        g_pending = PND_NONE;
    }
    EXPECT_LT(std::strlen(g_pageText), kMsgBufferSize);
}

TEST(LayoutTest, EscapesOfTheImmediateLayout)
{
    CMessageFixture f;
    std::string text = "[" + A + "\\cv01" + A + "\\f\\i\\n" + A + "\\1\\q";
    LayoutText(f.win, text.c_str());
    std::vector<std::string> drawn;
    for (const auto& c : f.sink.cells)
        drawn.push_back(c.text);
    std::vector<std::string> expected = {"[", A, A, A, "\\1", "q"};
    EXPECT_EQ(expected, drawn);
    EXPECT_EQ(1, f.win->line);
}

TEST(SpeakerNameTest, InlineBracketsAndCentredNameWindow)
{
    CMessageFixture f;
    DrawSpeakerName(f.win, (A + A).c_str(), nullptr, 1, 0);
    std::vector<std::string> drawn;
    for (const auto& c : f.sink.cells)
        drawn.push_back(c.text);
    std::vector<std::string> expected = {"【", A, A, "】"};
    EXPECT_EQ(expected, drawn);

    CMessageFixture g;
    g.win->cursorY = 45;
    DrawSpeakerName(g.win, (A + A).c_str(), nullptr, 1, 1);
    ASSERT_EQ(2u, g.sink.cells.size());
    EXPECT_EQ(100 + 124 - 20, g.sink.cells[0].x);
    EXPECT_EQ(400 + 18 - 10 + 3, g.sink.cells[0].y);
    EXPECT_EQ(5 - 20, g.win->cursorY) << "the caller's new line leaves the text on line 0";
    EXPECT_EQ(-1, g.win->line);
}

// A page laid out again: what the typewriter drew, where it left the cursor.

struct CursorState {
    short x, y;
    signed char column, line;
    bool operator==(const CursorState& o) const
    {
        return x == o.x && y == o.y && column == o.column && line == o.line;
    }
};

std::ostream& operator<<(std::ostream& out, const CursorState& c)
{
    return out << "(" << c.x << ", " << c.y << ") column " << int(c.column) << " line "
               << int(c.line);
}

CursorState CursorOf(const MessageWindow* w)
{
    return {w->cursorX, w->cursorY, w->column, w->line};
}

// The cells as "text@x,y" (colour when it is not the plain one), for readable differences.
std::vector<std::string> Drawn(const std::vector<CCellSink::Cell>& cells, size_t from = 0,
                               size_t to = std::string::npos)
{
    std::vector<std::string> out;
    for (size_t i = from; i < cells.size() && i < to; ++i) {
        const CCellSink::Cell& c = cells[i];
        out.push_back(c.text + "@" + std::to_string(c.x) + "," + std::to_string(c.y) +
                      (c.colour ? "#" + std::to_string(c.colour) : ""));
    }
    return out;
}

void Steps(CMessageFixture&, int steps = 1);

// A frame picture with pixels: the speaker's name goes into the name window.
void GiveFrame(MessageWindow* w)
{
    w->frame.width = 4;
    w->frame.height = 4;
    w->frame.kind = 24;
    w->frame.pixels = static_cast<BYTE*>(std::calloc(4 * 4, 4));
    std::strcpy(w->frame.name, "frame");
}

struct PageCase {
    const char* what;
    bool frame;
    std::vector<std::string> lines;
};

// Pages of the window of 10 characters by 3 lines, each line a statement, none waiting for a
// page: speakers' pages with wrapped lines, several messages, full lines, hanging marks, a page
// that fills the window, more messages than it has lines, choices after the text.
std::vector<PageCase> PageCases()
{
    const std::string name = "[" + A + A + A + "]";
    const std::string later = "[" + I + I + "]";
    return {
        {"a speaker's wrapped line", false, {name + Repeat(A, 14)}},
        {"the same in the name window", true, {name + Repeat(A, 14)}},
        {"a speaker's page of two messages", false, {name + Repeat(A, 8), Repeat(A, 6)}},
        {"a message ending on a full line", false, {name + Repeat(A, 10)}},
        {"a closing mark hanging in the margin", false, {name + Repeat(A, 10) + MARU + A}},
        {"a long name wrapping", false, {"[" + Repeat(A, 9) + "]" + A + A}},
        {"a page filling the window", false, {Repeat(A, 30)}},
        {"more messages than the window has lines", false, {A + A, A, A + A + A, A}},
        {"a speaker's page of more messages than lines", true, {name + A, A, A + A, A}},
        {"a wrapped message, then more than the window holds", false,
         {Repeat(A, 14), A, A, A}},
        {"a message longer than the window after another", false, {A, Repeat(A, 35)}},
        {"new lines inside messages", false, {A + "\\n" + A + "\\n" + A, A + "\\n" + A}},
        {"a speaker's page filling the window", true, {name + Repeat(A, 30)}},
        {"choices after a speaker's wrapped line", false,
         {name + Repeat(A, 12), "/" + A + "/" + A + A + "/" + A + A + A + "//"}},
        {"choices after the name window", true,
         {name + Repeat(A, 12), "/" + A + "/" + A + A + "/" + A + A + A + "//"}},
        {"two speakers on a page", false, {name + Repeat(A, 4), later + Repeat(A, 3)}},
        {"the same in the name window", true, {name + Repeat(A, 4), later + Repeat(A, 3)}},
        {"a speaker after a message without one", false, {Repeat(A, 4), later + Repeat(A, 3)}},
        {"a speaker after a full line", false, {Repeat(A, 10), later + A}},
    };
}

// The cursor's place and column; the line counter as well on a page's first message (the next
// text line sets the counter to 0 anyway).
CursorState Place(const MessageWindow* w, bool firstMessage)
{
    CursorState c = CursorOf(w);
    if (!firstMessage)
        c.line = -99;
    return c;
}

// At each wait of the page the redraw (backlog left, window shown again, a load) draws every
// cell the page shows where it was drawn and leaves the cursor as typing left it; what follows
// (the next message, the choices) comes where it would have come without the redraw.
void ExpectRedrawsAsTyped(const PageCase& c, int textMode)
{
    std::vector<std::string> straightCells;
    CursorState straightEnd;
    ChoiceRecord straightChoices[3];
    {
        CMessageFixture straight;
        g_textMode = textMode;
        if (c.frame)
            GiveFrame(straight.win);
        straight.Lines(c.lines);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            Steps(straight);
            straight.TypeAll();
            if (g_pending == PND_PPROMPT)
                EventDecide(1);
        }
        straightCells = Drawn(straight.sink.cells);
        straightEnd = Place(straight.win, c.lines.size() == 1);
        for (int i = 0; i < 3; ++i)
            straightChoices[i] = g_choices[i];
    }

    CMessageFixture f;
    g_textMode = textMode;
    if (c.frame)
        GiveFrame(f.win);
    f.Lines(c.lines);
    for (size_t i = 0; i < c.lines.size(); ++i) {
        Steps(f);
        f.TypeAll();
        CursorState typed = Place(f.win, i == 0);
        short iconX = f.win->clickIcon.x, iconY = f.win->clickIcon.y;
        size_t shown = f.sink.cells.size();
        RedrawMessageWindow(1, 0, nullptr);
        EXPECT_EQ(Drawn(f.sink.cells, 0, shown), Drawn(f.sink.cells, shown))
            << c.what << ", wait " << i;
        EXPECT_EQ(typed, Place(f.win, i == 0)) << c.what << ", wait " << i;
        EXPECT_EQ(iconX, f.win->clickIcon.x) << c.what;
        EXPECT_EQ(iconY, f.win->clickIcon.y) << c.what;
        f.sink.cells.resize(shown);
        if (g_pending == PND_PPROMPT)
            EventDecide(1);
    }
    EXPECT_EQ(straightCells, Drawn(f.sink.cells)) << c.what;
    EXPECT_EQ(straightEnd, Place(f.win, c.lines.size() == 1)) << c.what;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(straightChoices[i].x, g_choices[i].x) << c.what << ", choice " << i;
        EXPECT_EQ(straightChoices[i].y, g_choices[i].y) << c.what << ", choice " << i;
    }
}

TEST(PageRedrawTest, TheRedrawLaysThePageOutAsItWasTyped)
{
    for (const PageCase& c : PageCases())
        ExpectRedrawsAsTyped(c, 0);
}

// In page mode an empty line ends its line of the page as a message's end does, and the message
// after it counts its lines from its own first, typed and drawn again.
TEST(PageRedrawTest, AnEmptyLineInPageModeEndsItsLineAsAMessageDoes)
{
    const std::string name = "[" + A + A + A + "]";
    const PageCase cases[] = {
        {"a message filling the window after an empty line", false, {A, "", Repeat(A, 30)}},
        {"two empty lines, then a long message", false, {A, "", "", Repeat(A, 25)}},
        {"a speaker's page with an empty line", true, {name + A, "", Repeat(A, 30)}},
        // The empty line's new line starts from where the full window's message ended it.
        {"an empty line after a message filling the window", false, {Repeat(A, 30), "", A}},
        {"two empty lines after a message filling the window", false,
         {Repeat(A, 30), "", "", A}},
        {"an empty line after a speaker's full window", true, {name + Repeat(A, 30), "", A}},
    };
    for (const PageCase& c : cases)
        ExpectRedrawsAsTyped(c, 2);
}

// A load that left the window hidden over a page (saved during a transition or after it) keeps no
// cursor: the next text line finds it again by laying the page out unseen, and shows the window
// as the game without the load does after the hiding erased the page: the next message (a later
// speaker's) alone, where it came without the load, in a window with a frame picture too, where
// the redraw escape's rebuild lays out no page.
TEST(PageRedrawTest, TheNextTextAfterALoadGoesOnBelowThePageTheHidingErased)
{
    const std::string name = "[" + A + A + A + "]";
    const std::string later = "[" + I + I + "]";
    // The later speaker right after the transition, or after an empty line.
    const std::vector<std::vector<std::string>> stories = {
        {name + Repeat(A, 4), later + Repeat(I, 3)},
        {name + Repeat(A, 4), "", later + Repeat(I, 3)},
    };
    for (const auto& story : stories) {
        for (bool frame : {false, true}) {
            SCOPED_TRACE(std::to_string(story.size()) + (frame ? " lines, name window" : " lines"));
            std::vector<std::string> straightCells;
            CursorState straightEnd;
            {
                CMessageFixture straight;
                g_textMode = 2;
                if (frame)
                    GiveFrame(straight.win);
                straight.Lines(story);
                for (size_t i = 0; i < story.size(); ++i) {
                    // What the lines after the first draw, the first having been hidden.
                    if (i == 1)
                        straight.sink.cells.clear();
                    Steps(straight);
                    straight.TypeAll();
                    if (g_pending == PND_PPROMPT)
                        EventDecide(1);
                }
                straightCells = Drawn(straight.sink.cells);
                straightEnd = Place(straight.win, false);
            }

            CMessageFixture f;
            g_textMode = 2;
            if (frame)
                GiveFrame(f.win);
            f.Lines(story);
            Steps(f);
            f.TypeAll();
            EventDecide(1);
            // As the load leaves it: the cursor at the origin, the window hidden.
            f.win->cursorX = f.win->originX;
            f.win->cursorY = f.win->originY;
            f.win->column = 0;
            f.win->line = 0;
            f.win->state = WND_OFF;
            g_windowRedrawPending = WINDOW_REDRAW_LOADED_PAGE;
            f.sink.cells.clear();
            for (size_t i = 1; i < story.size(); ++i) {
                Steps(f);
                f.TypeAll();
            }
            // Only the text after the load is drawn, where it stands in the game without it.
            EXPECT_EQ(straightCells, Drawn(f.sink.cells));
            EXPECT_EQ(straightEnd, Place(f.win, false));
            EXPECT_EQ(WND_SHOWN, f.win->state);
            EXPECT_EQ(0, g_windowRedrawPending);
        }
    }
}

// The text starts on the line after the name, at its first column, with both counters 0: the
// inline name leaves its 】 behind it, the name window leaves the counter at -1.
TEST(PageRedrawTest, TheSpeakersLineEndsAtTheNextLinesStart)
{
    for (bool frame : {false, true}) {
        CMessageFixture f;
        if (frame)
            GiveFrame(f.win);
        f.win->cursorY = 45;
        DrawSpeakerLine(f.win, (A + A + A).c_str());
        EXPECT_EQ((CursorState{10, static_cast<short>(frame ? 5 : 25), 0, 0}), CursorOf(f.win))
            << frame;
        EXPECT_EQ(frame ? 3u : 5u, f.sink.cells.size());
    }
}

// The cells drawn, row by row from the window's first text line (rows of the window at (100,
// 400) with its origin 5 down and 20-pixel lines); what the name window shows as the last row,
// "box: ..." (its text 411 down).
std::vector<std::string> Rows(const std::vector<CCellSink::Cell>& cells)
{
    std::vector<std::string> rows;
    std::string box;
    for (const CCellSink::Cell& c : cells) {
        if (c.y == 411) {
            box += c.text;
            continue;
        }
        size_t row = static_cast<size_t>((c.y - 405) / 20);
        if (rows.size() <= row)
            rows.resize(row + 1);
        rows[row] += c.text;
    }
    if (!box.empty())
        rows.push_back("box: " + box);
    return rows;
}

// A speaker after text on the page: its name (between 【 and 】) or its text (the name window,
// where its name takes the place of the one before) stands on the line after that text, never
// over it, typed and drawn again.
TEST(PageRedrawTest, ALaterSpeakerStandsBelowTheTextBeforeIt)
{
    const std::string first = "[" + A + "]", later = "[" + I + I + "]";
    struct Case {
        const char* what;
        bool frame;
        std::vector<std::string> lines;
        std::vector<std::string> rows;
        int nameBoxes; // the name window drawn again for the later name
    } cases[] = {
        {"inline names", false, {first + Repeat(A, 4), later + Repeat(A, 3)},
         {"【" + A + "】", Repeat(A, 4), "【" + I + I + "】", Repeat(A, 3)}, 0},
        {"the name window", true, {first + Repeat(A, 4), later + Repeat(A, 3)},
         {Repeat(A, 4), Repeat(A, 3), "box: " + A + I + I}, 1},
        {"after a message without a speaker", false, {Repeat(A, 4), later + Repeat(A, 3)},
         {Repeat(A, 4), "【" + I + I + "】", Repeat(A, 3)}, 0},
        {"after the redraw escape in the middle of a line", false,
         {first + Repeat(A, 12) + "\\i", later + A + A},
         {"【" + A + "】", Repeat(A, 10), A + A, "【" + I + I + "】", A + A}, 0},
    };
    for (const Case& c : cases) {
        CMessageFixture f;
        if (c.frame)
            GiveFrame(f.win);
        f.Lines(c.lines);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            if (g_pending == PND_PPROMPT)
                EventDecide(1);
            // The window rebuilt after "\i" shows the page afresh.
            if (g_windowRedrawPending)
                f.sink.cells.clear();
            Steps(f);
            f.TypeAll();
        }
        EXPECT_EQ(c.rows, Rows(f.sink.cells)) << c.what << ", typed";
        EXPECT_EQ(c.nameBoxes, f.sink.nameBoxes) << c.what << ", typed";
        size_t shown = f.sink.cells.size();
        RedrawMessageWindow(1, 0, nullptr);
        std::vector<CCellSink::Cell> redrawn(f.sink.cells.begin() + shown, f.sink.cells.end());
        EXPECT_EQ(c.rows, Rows(redrawn)) << c.what << ", drawn again";
        EXPECT_EQ(2 * c.nameBoxes, f.sink.nameBoxes) << c.what << ", drawn again";
    }
}

// Cut inside a message (an animated sprite redraws the window at each of its frames, a font
// chosen from the menu redraws it while text is typed): the redraw shows the page as typed so
// far, and the rest is typed where it would have been.
TEST(PageRedrawTest, ARedrawWhileTypingLeavesTheRestWhereItBelongs)
{
    const std::string name = "[" + A + A + A + "]";
    // Pages whose last line is cut; the lines before it typed whole and clicked past.
    const std::vector<std::vector<std::string>> pages = {
        {name + Repeat(A, 10) + MARU + A},         // the mark hangs after a full line
        {name + Repeat(A, 10) + MARU + CLOSE + A}, // the line breaks before the marks
        {name + Repeat(A, 4) + "\\n" + Repeat(A, 12)},
        {name + Repeat(A, 4), "[" + I + I + "]" + Repeat(A, 12)}, // a later speaker
    };
    // The page's lines up to the last one started; the calls that type it.
    auto startLastLine = [](CMessageFixture& f, const std::vector<std::string>& lines) {
        f.Lines(lines);
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            Steps(f);
            f.TypeAll();
            EventDecide(1);
        }
        Steps(f);
    };
    for (size_t pageIndex = 0; pageIndex < pages.size(); ++pageIndex) {
        const std::vector<std::string>& lines = pages[pageIndex];
        int calls = 0;
        std::vector<std::string> all;
        CursorState end;
        short iconX = 0, iconY = 0;
        {
            CMessageFixture straight;
            startLastLine(straight, lines);
            calls = straight.TypeAll();
            all = Drawn(straight.sink.cells);
            end = CursorOf(straight.win);
            iconX = straight.win->clickIcon.x;
            iconY = straight.win->clickIcon.y;
        }

        // Each cut twice: by an animation's frame and by a font.
        for (int run = 2; run < 2 * calls; ++run) {
            int cut = run / 2;
            bool font = run % 2 == 1;
            const std::string where = "page " + std::to_string(pageIndex) + ", cut after call " +
                                      std::to_string(cut) + (font ? " by a font" : " by a frame");
            CMessageFixture f;
            startLastLine(f, lines);
            ASSERT_EQ(cut, f.TypeAll(cut));
            size_t shown = f.sink.cells.size();
            CursorState typed = CursorOf(f.win);
            if (font) {
                RedrawPrintedMessage();
            } else {
                std::vector<char> page(2 * kMsgBufferSize + 1);
                RestoreWindowText(1, 0, page.data(), TypedPage(page.data(), page.size()));
            }
            EXPECT_EQ(Drawn(f.sink.cells, 0, shown), Drawn(f.sink.cells, shown))
                << where;
            EXPECT_EQ(typed, CursorOf(f.win)) << where;
            f.sink.cells.resize(shown);
            f.TypeAll();
            EXPECT_EQ(all, Drawn(f.sink.cells)) << where;
            EXPECT_EQ(end, CursorOf(f.win)) << where;
            EXPECT_EQ(iconX, f.win->clickIcon.x) << where;
            EXPECT_EQ(iconY, f.win->clickIcon.y) << where;
        }
    }
}

TEST(PageRedrawTest, SpeakerNamesAreCutToTheirFieldAndNeedNoClosingBracket)
{
    struct Case {
        std::string page;
        std::vector<std::string> drawn;
    } cases[] = {
        {"[" + std::string(100, 'A') + "]x", {}},
        {"[abc", {"【", "a", "b", "c", "】"}},
        // A double-byte character whose second byte is "]" does not end the name.
        {"[\x83\x5D]z", {"【", "\x83\x5D", "】", "z"}},
    };
    cases[0].drawn.push_back("【");
    for (int i = 0; i < 31; ++i)
        cases[0].drawn.push_back("A");
    cases[0].drawn.push_back("】");
    cases[0].drawn.push_back("x");
    for (const Case& c : cases) {
        CMessageFixture f;
        LayoutPage(f.win, c.page.c_str(), nullptr);
        std::vector<std::string> drawn;
        for (const auto& cell : f.sink.cells)
            drawn.push_back(cell.text);
        EXPECT_EQ(c.drawn, drawn) << c.page;
    }
}

// After "\i" the next text line rebuilds the window: the page comes back as it was typed, its
// speaker's name once and the name's brackets not as text.
TEST(PageRedrawTest, TheWindowRebuiltAfterTheRedrawEscapeShowsThePageAsTyped)
{
    const std::string name = "[" + A + A + A + "]";
    CMessageFixture f;
    f.Lines({name + Repeat(A, 12) + "\\i", A + A});
    Steps(f);
    f.TypeAll();
    ASSERT_EQ(1, g_windowRedrawPending);
    std::vector<std::string> typed = Drawn(f.sink.cells);
    CursorState cursor = CursorOf(f.win);
    Steps(f);
    EXPECT_EQ(typed, Drawn(f.sink.cells, typed.size()));
    EXPECT_EQ(cursor.x, f.win->cursorX);
    EXPECT_EQ(cursor.y, f.win->cursorY);
    EXPECT_EQ(0, g_windowRedrawPending);
}

// A full redraw that an effect's command asked for (mosout, a fade, a slide) is taken before the
// window is rebuilt, so its plate shows the scene drawn again, not the picture the effect left.
TEST(PageRedrawTest, TheWindowRebuiltAfterTheRedrawEscapeTakesAPendingFullRedrawFirst)
{
    struct CRedrawHost : CWindowDrawHost {
        int redraws = 0;
        void RedrawWindowsAndLayers() override
        {
            ++redraws;
            VsFill(g_pVsScene, RGB(0, 0, 200));
        }
    } host;
    CMessageFixture f;
    CScreens screens;
    ASSERT_NE(nullptr, g_pDisplayBits);
    CWindowDrawHost* previous = SetWindowDrawHost(&host);
    VsFill(g_pVsScene, RGB(200, 0, 0)); // what the effect left
    VsFill(g_pVsDisplay, RGB(0, 0, 0));
    f.Lines({A + "\\i", A});
    Steps(f);
    f.TypeAll();
    ASSERT_EQ(1, g_windowRedrawPending);
    int before = host.redraws;
    g_fullRedraw = 1;
    Steps(f);
    EXPECT_EQ(before + 1, host.redraws);
    EXPECT_EQ(0, g_fullRedraw);
    EXPECT_EQ(0x0000C8u, CScreens::DisplayAt(250, 440)) << "the plate over the scene drawn again";
    SetWindowDrawHost(previous);
    g_fullRedraw = 0;
}

// A window with a frame picture is rebuilt with its frame where every other draw puts it: at the
// window's place plus the frame's offset, not at the offset taken as a screen position.
TEST(PageRedrawTest, TheWindowRebuiltAfterTheRedrawEscapeKeepsItsFrameInPlace)
{
    CMessageFixture f;
    CScreens screens;
    ASSERT_NE(nullptr, g_pDisplayBits);
    VsFill(g_pVsScene, RGB(200, 0, 0));
    VsFill(g_pVsDisplay, RGB(0, 0, 0));
    std::string frame = SolidBmp(30, 20, 0, 255, 0);
    ASSERT_TRUE(DecodeGraphic(&f.win->frame, reinterpret_cast<const BYTE*>(frame.data()),
                              frame.size(), 0));
    SjisCopy(f.win->frame.name, sizeof(f.win->frame.name), "frame.bmp");
    f.win->frame.x = 150;
    f.win->frame.y = 40;
    f.Lines({A + "\\i", A});
    Steps(f);
    f.TypeAll();
    ASSERT_EQ(1, g_windowRedrawPending);
    Steps(f);
    EXPECT_EQ(0, g_windowRedrawPending);
    // The window at (100, 400): the frame covers (250, 440) to (279, 459).
    const int x0 = 250, y0 = 440;
    EXPECT_EQ(0x00FF00u, CScreens::DisplayAt(x0, y0));
    EXPECT_EQ(0x00FF00u, CScreens::DisplayAt(x0 + 29, y0 + 19));
    EXPECT_EQ(0xC80000u, CScreens::DisplayAt(x0 - 1, y0)) << "the plate left of the frame";
    EXPECT_EQ(0xC80000u, CScreens::DisplayAt(x0 + 30, y0 + 19)) << "the plate right of it";
    EXPECT_EQ(0xC80000u, CScreens::DisplayAt(x0, y0 + 20)) << "the plate below it";
    EXPECT_EQ(0u, CScreens::DisplayAt(150, 40)) << "nothing at the offset as a screen position";
    EXPECT_EQ(0u, CScreens::DisplayAt(179, 59));
}

// The interpreter's statements.

void Steps(CMessageFixture&, int steps)
{
    for (int i = 0; i < steps; ++i)
        ScriptStep(&g_rootContext);
}

TEST(TextLineTest, StartsTypingWithTheDeadline)
{
    CMessageFixture f;
    g_settings.msPerChar = 50;
    g_settings.extraSeconds = 1;
    g_settings.minSeconds = 0;
    f.slots.now = 0;
    f.sink.now = 20000;
    f.Lines({A + A + A});
    Steps(f);
    EXPECT_EQ(PND_PRINT, g_pending);
    EXPECT_EQ(TEXT_EFFECT_TYPE, f.slots.slot0);
    EXPECT_EQ(0, f.slots.slot0Window);
    EXPECT_EQ(20000u + 1150u, g_autoAdvanceDeadline);
    EXPECT_EQ(A + A + A, std::string(g_msgBuffer));
}

TEST(TextLineTest, ParagraphEndGetsAPageWaitOnlyInNormalMode)
{
    struct Case {
        int mode;
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        {0, {A, ""}, A + "\\f"},
        {0, {A, "%x = 1"}, A},
        {2, {A, ""}, A},
        // The line's own page wait ends the paragraph: a second one would end the backlog's page
        // at this entry where the page goes on. After "\i" the paragraph's page wait follows.
        {0, {A + "\\f", ""}, A + "\\f"},
        {0, {A + "\\F", ""}, A + "\\F"},
        {0, {A + "\\i", ""}, A + "\\i\\f"},
        {0, {A + "\\i", "%x = 1"}, A + "\\i"},
    };
    for (const Case& c : cases) {
        CMessageFixture f;
        g_textMode = c.mode;
        f.Lines(c.lines);
        Steps(f);
        EXPECT_EQ(c.message, std::string(g_msgBuffer));
    }
}

TEST(TextLineTest, GrownMessageKeepsRoomForThePageWait)
{
    CMessageFixture f;
    std::string big(70000, 'q');
    f.script.Str("big", big.c_str());
    f.Lines({A + "\\sbig", ""});
    Steps(f);
    size_t len = std::strlen(g_msgBuffer);
    EXPECT_EQ(kMsgBufferSize - 1, len);
    EXPECT_EQ("\\f", std::string(g_msgBuffer + len - 2));
}

TEST(TextLineTest, SpeakerLineMovesTheCursorAndTypesTheName)
{
    CMessageFixture f;
    f.win->state = WND_HIDDEN;
    f.Lines({"[" + A + "]" + A});
    Steps(f);
    EXPECT_EQ(A, std::string(g_speaker));
    EXPECT_EQ(WND_SHOWN, f.win->state);
    EXPECT_EQ(1, f.sink.windowDraws);
    f.TypeAll();
    std::vector<std::string> drawn;
    for (const auto& c : f.sink.cells)
        drawn.push_back(c.text);
    std::vector<std::string> expected = {"【", A, "】", A};
    EXPECT_EQ(expected, drawn);
}

TEST(TextLineTest, NoCurrentWindowShowsTheMessageAndWaitsForNothing)
{
    CMessageBoxRecorder boxes;
    CMessageFixture f;
    g_curWindow = -1;
    f.Lines({A, "[" + A + "]" + A, "/" + A + "/" + A + "//"});
    Steps(f, 3);
    ASSERT_EQ(3u, boxes.Boxes().size());
    EXPECT_EQ("テキストを表示するカレントウィンドウが設定されていません。", boxes.Boxes()[0].text);
    EXPECT_EQ("名前ラベルを表示するカレントウィンドウが設定されていません。", boxes.Boxes()[1].text);
    EXPECT_EQ("名前ラベルを表示するカレントウィンドウが設定されていません。", boxes.Boxes()[2].text);
    EXPECT_EQ(PND_NONE, g_pending);
}

TEST(TextLineTest, EmptyLineBreaksTheLineOnlyInPageMode)
{
    CMessageFixture f;
    g_textMode = 2;
    std::strcpy(g_pageText, "x");
    f.Lines({""});
    Steps(f);
    // The line ends as a message's does, so a redraw counts the next message's lines afresh.
    EXPECT_EQ("x\\N", std::string(g_pageText));
    EXPECT_EQ(1, f.win->line);

    CMessageFixture g;
    g_textMode = 0;
    std::strcpy(g_pageText, "x");
    g.Lines({""});
    Steps(g);
    EXPECT_EQ("x", std::string(g_pageText));
    EXPECT_EQ(0, g.win->line);
}

TEST(ChoiceLineTest, ThreeChoicesOneLineStepApart)
{
    CMessageFixture f;
    f.Lines({"/" + A + "/" + A + A + "/" + A + A + A + "//"});
    Steps(f);
    EXPECT_EQ(3, g_choiceCount);
    EXPECT_EQ(PND_SLCT, g_pending);
    EXPECT_EQ(-1, g_choiceHover);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(5 + 20 * i, g_choices[i].y);
        EXPECT_EQ(10, g_choices[i].x);
        EXPECT_EQ(200, g_choices[i].width);
        EXPECT_EQ(20, g_choices[i].height);
    }
    EXPECT_EQ(A + A, std::string(g_choices[1].text));
    // Grey style: all drawn grey while none is highlighted.
    ASSERT_EQ(6u, f.sink.cells.size());
    for (const auto& c : f.sink.cells)
        EXPECT_EQ(GREY_TEXT_COLOR, c.colour);
}

TEST(ChoiceLineTest, WrapAtExactlyCharsPerLine)
{
    struct Case {
        int chars;
        int height;
    } cases[] = {{9, 20}, {10, 40}, {11, 40}, {20, 60}};
    for (const Case& c : cases) {
        CMessageFixture f;
        f.Lines({"/" + Repeat(A, c.chars) + "/" + A + "//"});
        Steps(f);
        EXPECT_EQ(c.height, g_choices[0].height) << c.chars;
        EXPECT_EQ(5 + c.height, g_choices[1].y) << c.chars;
    }
}

TEST(ChoiceLineTest, CutsAtFifteenChoicesAndAtTheEndOfTheLine)
{
    CMessageFixture f;
    std::string line;
    for (int i = 0; i < 17; ++i)
        line += "/" + A;
    f.Lines({line + "//"});
    Steps(f);
    EXPECT_EQ(15, g_choiceCount);
    EXPECT_EQ(PND_NONE, g_pending) << "more than fifteen choices wait for none";
    EXPECT_EQ(15u, f.sink.cells.size()) << "the fifteen are laid out";

    CMessageFixture g;
    g.Lines({"/" + A + "/" + A + A});
    Steps(g);
    EXPECT_EQ(2, g_choiceCount);
    EXPECT_EQ(A + A, std::string(g_choices[1].text));
    EXPECT_EQ(PND_NONE, g_pending) << "no closing \"//\": no wait";

    CMessageFixture h;
    std::string longText = Repeat(A, 200);
    h.Lines({"/" + longText + "//"});
    Steps(h);
    EXPECT_EQ(254u, std::strlen(g_choices[0].text)) << "255 bytes, cut at a whole character";
}

TEST(ChoiceLineTest, OnlyAListClosedByTwoSlashesWaits)
{
    struct Case {
        std::string line;
        int count;
        PendingState pending;
    } cases[] = {
        {"/" + A + "//", 1, PND_SLCT},
        {Repeat("/" + A, 15) + "//", 15, PND_SLCT},
        {Repeat("/" + A, 16) + "//", 15, PND_NONE},
        {"/" + A + "/" + A + "/", 2, PND_NONE},
        {"/" + A, 1, PND_NONE},
        {"//", 0, PND_NONE},
    };
    for (const Case& c : cases) {
        CMessageFixture f;
        f.Lines({c.line});
        Steps(f);
        EXPECT_EQ(c.count, g_choiceCount) << c.line.size();
        EXPECT_EQ(c.pending, g_pending) << c.line.size();
        EXPECT_EQ(-1, g_choiceHover);
    }
}

TEST(ChoiceLineTest, SkipToChoiceEndsAtTheChoice)
{
    CMessageFixture f;
    g_advanceMode = ADV_SKIP_CHOICE;
    f.Lines({"/" + A + "/" + A + "//"});
    Steps(f);
    ASSERT_EQ(1u, f.sink.commands.size());
    EXPECT_EQ(106, f.sink.commands[0]);
}

TEST(WindowSelectionTest, TakesOverTheStateAndIgnoresBadIndexes)
{
    CMessageFixture f;
    MakeWindows(3);
    f.win = WindowAt(0);
    WindowAt(0)->state = WND_SHOWN;
    g_curWindow = 0;
    f.script.Int("w", 2);
    struct Case {
        std::string line;
        int window;
    } cases[] = {{">2", 2}, {">%w", 2}, {">1", 1}, {">7", 1}, {">-1", 1}, {">%none", 1}};
    for (const Case& c : cases) {
        f.Lines({c.line});
        Steps(f);
        EXPECT_EQ(c.window, g_curWindow) << c.line;
    }
    EXPECT_EQ(WND_SHOWN, WindowAt(2)->state);
    EXPECT_EQ(WND_SHOWN, WindowAt(0)->state);

    g_curWindow = -1;
    f.Lines({">0"});
    Steps(f);
    EXPECT_EQ(-1, g_curWindow) << "no current window: nothing happens";
}

} // namespace
