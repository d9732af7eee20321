#include <gtest/gtest.h>

#include "tests/game/engine/message/MessageFixture.h"

namespace {

const std::string A = "あ";

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::vector<std::string> Texts()
{
    std::vector<std::string> out;
    for (ScriptNode* n = g_backlog; n; n = n->next)
        out.push_back(EntryText(n));
    return out;
}

TEST(BacklogTest, EntriesFillPagesAndCloseThemWithAPageBreak)
{
    CMessageFixture f;
    // The backlog window has 5 lines; each one-line entry takes 2 (one blank line after it).
    AddBacklogEntry(A.c_str());
    AddBacklogEntry((A + "\\f").c_str()); // a page wait left by the printer
    AddBacklogEntry(A.c_str());
    std::vector<std::string> texts = Texts();
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ(A, texts[1]) << "an entry that fits removes the page wait before it";
    AddBacklogEntry(A.c_str());
    texts = Texts();
    EXPECT_EQ(A + "\\f", texts[2]) << "an entry that does not fit closes the page before it";
    EXPECT_STREQ("4", NodeLast(g_backlog)->name);
    BacklogHeader* h = EntryHeader(NodeLast(g_backlog));
    EXPECT_EQ(24, h->top);
    EXPECT_EQ(24 + 20, h->bottom);
    EXPECT_EQ(30, h->left);
    EXPECT_EQ(30 + 200, h->right);
}

TEST(BacklogTest, SwitchingTextModesBeginsANewPage)
{
    CMessageFixture f;
    AddBacklogEntry(A.c_str());
    g_textMode = 2;
    AddBacklogEntry(A.c_str());
    EXPECT_EQ(A + "\\f", Texts()[0]);
    g_textMode = 0;
    AddBacklogEntry(A.c_str());
    EXPECT_EQ(A + "\\f", Texts()[1]);
}

TEST(BacklogTest, LongEntriesAreMeasuredWithTheLineBreakRule)
{
    CMessageFixture f;
    MessageWindow copy = *g_pBacklogWindow;
    int content = -1;
    std::string text = "[" + A + "]" + Repeat(A, 10) + "。" + A + "\\cabcdefghijklmnopqrst";
    MeasureMessageLayout(text.c_str(), &copy, &content);
    EXPECT_EQ(1, content);
    EXPECT_EQ(2, copy.line); // the name, a full line with the hanging mark, one more character
    EXPECT_STREQ("abcdefghijklmnop", g_lineVoice);

    MessageWindow empty = *g_pBacklogWindow;
    MeasureMessageLayout("\\i", &empty, &content);
    EXPECT_EQ(0, content);
    EXPECT_EQ(0, empty.line);
}

TEST(BacklogTest, VoiceGoesWithTheEntryAndIsReplayedOnlyStrictlyInside)
{
    CMessageFixture f;
    std::strcpy(g_lineVoice, "cv\\v001");
    AddBacklogEntry(A.c_str());
    EXPECT_STREQ("", g_lineVoice);
    BacklogHeader* h = EntryHeader(g_backlog);
    EXPECT_STREQ("cv\\v001", h->voice);
    g_backlogCursor = g_backlog;
    g_backlogHoverVoice = 0;
    // The hover test is strict: the left edge is outside.
    UpdateBacklogHover(h->left, h->top + 1);
    EXPECT_EQ(0, g_backlogHoverVoice);
}

TEST(BacklogTest, PagesForwardAndBack)
{
    CMessageFixture f;
    for (int i = 0; i < 7; ++i)
        AddBacklogEntry(A.c_str()); // pages of 3 entries: 1-3, 4-6, 7
    ScriptNode* n1 = g_backlog;
    ScriptNode* n4 = n1->next->next->next;
    ScriptNode* n7 = n4->next->next->next;
    EXPECT_EQ(n4, BacklogLastPage()) << "without the guard the newest page has no end yet";
    {
        CBacklogPageGuard guard;
        EXPECT_EQ(1, guard.Acquire());
        EXPECT_EQ(n7, BacklogLastPage());
        EXPECT_EQ(n4, BacklogPreviousPage(n7));
        EXPECT_EQ(n1, BacklogPreviousPage(n4));
        EXPECT_EQ(nullptr, BacklogPreviousPage(n1));
        EXPECT_EQ(n4, BacklogNextPage(n1));
        EXPECT_EQ(n7, BacklogNextPage(n4));
        EXPECT_EQ(nullptr, BacklogNextPage(n7));
        EXPECT_EQ(n1, BacklogFirstPage());
    }
    EXPECT_EQ(A, std::string(EntryText(n7))) << "the guard gives the entry back";
}

TEST(BacklogTest, GuardWithoutEntriesHoldsNothing)
{
    CMessageFixture f;
    CBacklogPageGuard guard;
    EXPECT_EQ(0, guard.Acquire());
    guard.Release();
    EXPECT_EQ(nullptr, g_backlog);
    ScriptNode* node = nullptr;
    void* saved = nullptr;
    EXPECT_EQ(0, BacklogMarkPageEnd(&node, &saved));
}

TEST(BacklogTest, ClearingWhileAGuardHoldsLeavesItNothingToWrite)
{
    CMessageFixture f;
    AddBacklogEntry(A.c_str());
    {
        CBacklogPageGuard guard;
        ASSERT_EQ(1, guard.Acquire());
        ClearBacklog(); // a load during the wheel's wait
        EXPECT_EQ(nullptr, g_backlog);
        AddBacklogEntry((A + A).c_str());
    }
    ASSERT_NE(nullptr, g_backlog);
    EXPECT_EQ(A + A, std::string(EntryText(g_backlog))) << "the new entry is left alone";
    EXPECT_EQ(1, g_backlogCount);
}

TEST(BacklogTest, ClearEmptiesListCountersAndPage)
{
    CMessageFixture f;
    AddBacklogEntry(A.c_str());
    std::strcpy(g_pageText, "x");
    f.win->cursorX = 99;
    f.win->line = 2;
    ClearBacklog();
    EXPECT_EQ(nullptr, g_backlog);
    EXPECT_EQ(0, g_backlogCount);
    EXPECT_EQ(0, g_backlogPageLines);
    EXPECT_STREQ("", g_pageText);
    EXPECT_EQ(f.win->originX, f.win->cursorX);
    EXPECT_EQ(0, f.win->line);
}

} // namespace

namespace {

const std::string B = "い";

TEST(BacklogPageTest, DrawsOnePageInItsColoursAndReplaysStrictlyInside)
{
    CMessageFixture f;
    CScreens screens;
    ASSERT_NE(nullptr, g_pDisplayBits);
    AddBacklogEntry(B.c_str());
    SetLineVoice("cv\\v002");
    AddBacklogEntry(B.c_str());
    AddBacklogEntry(B.c_str());
    AddBacklogEntry(B.c_str()); // begins the second page
    BacklogHeader* voiced = EntryHeader(g_backlog->next);
    g_backlogCursor = g_backlog;
    f.slots.cursorX = voiced->left + 1;
    f.slots.cursorY = voiced->top + 1;
    f.sink.cells.clear();
    DrawBacklogPage(1);
    ASSERT_EQ(3u, f.sink.cells.size()) << "the page ends at its page break";
    EXPECT_EQ(0xFFFF00u, f.sink.cells[0].colour);
    EXPECT_EQ(0xFFFFu, f.sink.cells[1].colour) << "a voiced entry under the cursor";
    EXPECT_EQ(0xFFFF00u, f.sink.cells[2].colour);
    EXPECT_EQ(1, g_backlogHoverVoice);
    EXPECT_EQ(f.sink.cells[0].y + 2 * 20, f.sink.cells[1].y) << "an entry, its blank line, the next";
    EXPECT_EQ(voiced->top, f.sink.cells[1].y) << "drawn where its rectangle says";

    f.slots.cursorX = voiced->left - 5;
    f.sink.cells.clear();
    UpdateBacklogHover(f.slots.cursorX, f.slots.cursorY);
    ASSERT_EQ(3u, f.sink.cells.size()) << "the hover state changed: the page is drawn again";
    EXPECT_EQ(0xFF00u, f.sink.cells[1].colour);

    struct Click {
        int x, y;
        size_t voices;
    } clicks[] = {
        {voiced->left, voiced->top + 1, 0},   // on the left edge
        {voiced->left + 1, voiced->top, 0},   // on the top edge
        {voiced->right, voiced->top + 1, 0},
        {voiced->left + 1, voiced->top + 1, 1},
    };
    for (const Click& c : clicks) {
        f.sink.voices.clear();
        ReplayBacklogVoice(c.x, c.y);
        EXPECT_EQ(c.voices, f.sink.voices.size()) << c.x << "," << c.y;
    }
    EXPECT_EQ("cv\\v002", f.sink.voices[0]);
}

// A voice named in the text plays behind the voice folder prefix; a click on its backlog entry
// plays the same file, though the prefix has changed since.
TEST(BacklogPageTest, AVoiceEscapeIsReplayedWithThePrefixItPlayedWith)
{
    CMessageFixture f;
    CScreens screens;
    f.script.Str("cv", "v\\");
    const std::string line = B + "\\caa0001" + B;
    AddBacklogEntry(line.c_str());
    f.Message(line);
    f.TypeAll();
    ASSERT_EQ(1u, f.sink.voices.size());
    EXPECT_EQ("v\\aa0001", f.sink.voices[0]);

    f.script.Str("cv", "other\\");
    BacklogHeader* h = EntryHeader(g_backlog);
    ASSERT_NE(nullptr, h);
    g_backlogCursor = g_backlog;
    f.sink.voices.clear();
    ReplayBacklogVoice(h->left + 1, h->top + 1);
    ASSERT_EQ(1u, f.sink.voices.size());
    EXPECT_EQ("v\\aa0001", f.sink.voices[0]);
}

// A text line's own page wait before an empty line ends its paragraph once: when the next entry
// fits, the backlog's page goes on over it, and the voiced line after it is drawn where its
// rectangle lies, so a click on its text replays it.
TEST(BacklogPageTest, ALinesOwnPageWaitBeforeAnEmptyLineLeavesThePageWhole)
{
    CMessageFixture f;
    CScreens screens;
    f.script.Str("cv", "");
    f.Lines({A + "\\f", "", B + "\\cv001" + B, ""});
    ScriptStep(&g_rootContext);
    EXPECT_EQ(A + "\\f", std::string(g_msgBuffer)) << "one page wait";
    f.TypeAll();
    EXPECT_EQ(PND_FPROMPT, g_pending);
    EXPECT_EQ(A, f.sink.Typed());
    g_pending = PND_NONE; // the click on the page wait
    ScriptStep(&g_rootContext); // the empty line
    ScriptStep(&g_rootContext); // the voiced line, its paragraph's page wait appended
    f.TypeAll();
    EXPECT_EQ(PND_FPROMPT, g_pending);
    EXPECT_EQ((std::vector<std::string>{A, B + "\\cv001" + B + "\\f"}), Texts())
        << "the page went on over the first line's page wait";

    // The view as the wheel opens it: the newest page, from the first entry on.
    CBacklogPageGuard guard;
    guard.Acquire();
    g_backlogCursor = BacklogLastPage();
    EXPECT_EQ(g_backlog, g_backlogCursor) << "both lines on one page";
    f.sink.cells.clear();
    DrawBacklogPage(1);
    ASSERT_EQ(3u, f.sink.cells.size());
    const CCellSink::Cell voicedText = f.sink.cells[1];
    EXPECT_EQ(f.sink.cells[0].y + 2 * 20, voicedText.y) << "an entry, its blank line, the next";
    BacklogHeader* voiced = EntryHeader(g_backlog->next);
    ASSERT_NE(nullptr, voiced);
    EXPECT_EQ(voiced->top, voicedText.y) << "drawn where its rectangle says";
    f.sink.voices.clear();
    ReplayBacklogVoice(voicedText.x + 1, voicedText.y + 1);
    EXPECT_EQ((std::vector<std::string>{"v001"}), f.sink.voices);
}

TEST(BacklogTest, LineVoiceIsCutToItsSlot)
{
    CMessageFixture f;
    std::string name(100, 'v');
    SetLineVoice(name.c_str());
    EXPECT_EQ(31u, std::strlen(g_lineVoice));
    AddBacklogEntry(B.c_str());
    EXPECT_EQ(31u, std::strlen(EntryHeader(g_backlog)->voice));
}

// Speakers in the backlog: each one's name between 【 and 】 on a line of its own below the text
// before it, the text on the next line, also for the later speakers of an entry that holds a
// whole page (a loaded game's); the last entry's rectangle covers the lines it is drawn on.
TEST(BacklogPageTest, EverySpeakerOfAnEntryHasItsNameOnALineOfItsOwn)
{
    const std::string first = "[" + A + "]", later = "[" + B + B + "]";
    struct Case {
        const char* what;
        int textMode;
        std::vector<std::string> entries;
        std::vector<std::string> rows; // the text drawn on each line of the page
        int top, bottom;               // the last entry's rectangle, in lines
    } cases[] = {
        {"a loaded page of two speakers", 0,
         {first + Repeat(A, 4) + "\\n" + later + Repeat(A, 3) + "\\n"},
         {"【" + A + "】", Repeat(A, 4), "【" + B + B + "】", Repeat(A, 3)}, 0, 4},
        {"two speakers' entries", 0, {first + Repeat(A, 4), later + Repeat(A, 3)},
         {"【" + A + "】", Repeat(A, 4), "", "【" + B + B + "】", Repeat(A, 3)}, 3, 5},
        {"a speaker after an entry that ends in the middle of a line", 2,
         {Repeat(A, 4) + "\\i", later + Repeat(A, 3)},
         {Repeat(A, 4), "【" + B + B + "】", Repeat(A, 3)}, 1, 3},
    };
    for (const Case& c : cases) {
        CMessageFixture f;
        CScreens screens;
        ASSERT_NE(nullptr, g_pDisplayBits);
        g_textMode = c.textMode;
        for (const std::string& entry : c.entries)
            AddBacklogEntry(entry.c_str());
        g_backlogCursor = g_backlog;
        f.sink.cells.clear();
        DrawBacklogPage(1);
        const MessageWindow* w = g_pBacklogWindow;
        const int origin = w->y + w->originY;
        std::vector<std::string> rows;
        for (const CCellSink::Cell& cell : f.sink.cells) {
            size_t row = static_cast<size_t>((cell.y - origin) / 20);
            if (rows.size() <= row)
                rows.resize(row + 1);
            rows[row] += cell.text;
        }
        EXPECT_EQ(c.rows, rows) << c.what;
        const BacklogHeader* h = EntryHeader(NodeLast(g_backlog));
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(c.top, (h->top - w->originY) / 20) << c.what;
        EXPECT_EQ(c.bottom, (h->bottom - w->originY) / 20) << c.what;
    }
}

} // namespace
