/*
 * Tests saving and loading at two levels: first the plain functions for slot names, the newest
 * slot, header fields and comment text, run over tables of literal cases, then the screen object
 * on files in a folder. The fixture takes its folder from SaveFolderTest and puts fake screen
 * links in place until the test ends. Header builds the file images for both levels, with the memo
 * at byte 16, the comment at 80 and 112 bytes in all. A file has to be written before its time is
 * set, because writing it again would replace the time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScreenTestKit.h"
#include "game/core/SaveFolderFixture.h"
#include "game/screens/SaveLoadScreen.h"

namespace {

// Slots count from 0 and file numbers from 1, modulo 100: slot 4 gives (4 + 1) % 100 = 5, hence
// file05.dat, and slot 99 wraps to file00.dat and No.00.
TEST(SaveLoadSlots, SlotsMapToFilesAndLabels)
{
    struct Case {
        int slot;
        const char* file;
        const char* thumb;
        const char* label;
    };
    const Case cases[] = {
        {0, "file01.dat", "file01c.dat", "No.01"},
        {4, "file05.dat", "file05c.dat", "No.05"},
        {9, "file10.dat", "file10c.dat", "No.10"},
        {98, "file99.dat", "file99c.dat", "No.99"},
        {99, "file00.dat", "file00c.dat", "No.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        char name[32];
        char label[16];
        ASSERT_TRUE(SlotFileName(c.slot, false, name, sizeof(name)));
        EXPECT_STREQ(c.file, name);
        ASSERT_TRUE(SlotFileName(c.slot, true, name, sizeof(name)));
        EXPECT_STREQ(c.thumb, name);
        SlotLabel(c.slot, label, sizeof(label));
        EXPECT_STREQ(c.label, label);
    }
    // The buffer starts as "x" so that a refused slot is seen to empty it and not just leave it
    // alone.
    char name[32] = "x";
    EXPECT_FALSE(SlotFileName(-1, false, name, sizeof(name)));
    EXPECT_STREQ("", name);
    EXPECT_FALSE(SlotFileName(100, false, name, sizeof(name)));
}

TEST(SaveLoadSlots, NewestSlotIsTheLatestTimeAndTheLowerSlotOnTies)
{
    struct Case {
        std::vector<int> present; // slot, time pairs
        int newest;
    };
    const Case cases[] = {
        {{}, SCREEN_NO_HOVER},
        {{5, 100}, 5},
        {{3, 100, 7, 200}, 7},
        {{3, 300, 7, 200}, 3},
        {{3, 200, 7, 200}, 3},
        {{99, 500, 0, 500, 50, 400}, 0},
        {{99, 600, 0, 500}, 99},
    };
    for (const Case& c : cases) {
        ULONGLONG times[SAVE_SLOT_COUNT] = {};
        bool exists[SAVE_SLOT_COUNT] = {};
        // Written as i + 1 < size() because size() - 1 would wrap to a huge value for the empty
        // list of the first case.
        for (size_t i = 0; i + 1 < c.present.size(); i += 2) {
            exists[c.present[i]] = true;
            times[c.present[i]] = static_cast<ULONGLONG>(c.present[i + 1]);
        }
        EXPECT_EQ(c.newest, PickNewestSlot(times, exists, SAVE_SLOT_COUNT));
    }
    // The whole 64-bit time counts, not its low word.
    ULONGLONG times[2] = {0x1FFFFFFFFull, 0x200000000ull};
    // The low words are 0xFFFFFFFF and 0, so a comparison of those alone would pick index 0.
    bool exists[2] = {true, true};
    EXPECT_EQ(1, PickNewestSlot(times, exists, 2));
}

// The string is built with at least 112 bytes, so both replace positions exist, and only then cut
// or grown to size. A 40-byte comment first stretches the data to 120 bytes; the final resize cuts
// it back, which leaves a comment field of 32 bytes with no NUL.
std::string Header(const std::string& memo, const std::string& comment, size_t size = 112)
{
    std::string data(size < 112 ? 112 : size, '\0');
    for (size_t i = 0; i < 16; ++i)
        data[i] = static_cast<char>(0xEE);
    data.replace(16, memo.size(), memo);
    data.replace(80, comment.size(), comment);
    data.resize(size);
    return data;
}

TEST(SaveLoadHeaders, FieldsAreBoundedToTheirSlotsTheFileAndWholeCharacters)
{
    struct Case {
        const char* what;
        std::string data;
        bool ok;
        std::string memo;
        std::string comment;
    };
    const std::string lead = "\x82";
    const Case cases[] = {
        {"plain", Header("memo", "comment"), true, "memo", "comment"},
        {"empty file", "", false, "", ""},
        {"only the first words", Header("memo", "c", 16), false, "", ""},
        {"memo cut by the file", Header("memo", "c", 40), false, "", ""},
        {"one byte short of the comment field", Header("memo", "c", 111), false, "", ""},
        // Without a NUL the memo stops at its 64 bytes and does not run into the comment.
        {"memo without NUL", Header(std::string(64, 'M'), "c"), true, std::string(64, 'M'), "c"},
        {"comment without NUL",
         Header("m", std::string(32, 'C')) + std::string(100, 'X'), true, "m",
         std::string(32, 'C')},
        // A lead byte at a field's end has lost its trail byte.
        {"comment ends on a lead byte", Header("m", std::string(31, 'C') + lead) + "\x40", true,
         "m", std::string(31, 'C')},
        {"garbage", std::string(300, static_cast<char>(0x81)), true,
         std::string(64, static_cast<char>(0x81)), std::string(32, static_cast<char>(0x81))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char memo[256];
        char comment[256];
        // Filling with 'z' exposes a missing terminator: the comparisons below would then read the
        // filler as text. The refused cases also need both outputs to come back empty.
        std::memset(memo, 'z', sizeof(memo));
        std::memset(comment, 'z', sizeof(comment));
        EXPECT_EQ(c.ok, ParseSlotHeader(reinterpret_cast<const BYTE*>(c.data.data()),
                                        c.data.size(), memo, sizeof(memo), comment,
                                        sizeof(comment)));
        EXPECT_EQ(c.memo, std::string(memo));
        EXPECT_EQ(c.comment, std::string(comment));
    }
    // A small output buffer holds whole characters only, with its NUL and nothing behind it.
    std::string data = Header("\x82\xa0\x82\xa0\x82\xa0", "c");
    // The parser is told 5 of these 6 bytes. Four hold two characters and the fifth the NUL, so
    // the third character is dropped whole and small[5] must keep its 'z'.
    char small[6];
    std::memset(small, 'z', sizeof(small));
    char comment[4];
    ASSERT_TRUE(ParseSlotHeader(reinterpret_cast<const BYTE*>(data.data()), data.size(), small,
                                5, comment, sizeof(comment)));
    EXPECT_EQ(std::string("\x82\xa0\x82\xa0"), std::string(small));
    EXPECT_EQ('z', small[5]);
}

// The text may keep 31 bytes. Thirty x and a two-byte character make 32, and cutting at 31 would
// split the character, so 30 bytes remain; with 29 x the sum is 31 and nothing is cut.
TEST(SaveLoadHeaders, CommentCutKeepsWholeCharacters)
{
    const std::string a = "\x82\xa0"; // one two-byte character
    struct Case {
        std::string text;
        bool cut;
        std::string result;
    };
    const Case cases[] = {
        {std::string(31, 'x'), false, std::string(31, 'x')},
        {std::string(32, 'x'), true, std::string(31, 'x')},
        {std::string(30, 'x') + a, true, std::string(30, 'x')},
        {std::string(29, 'x') + a, false, std::string(29, 'x') + a},
        {[&] { std::string s; for (int i = 0; i < 16; ++i) s += a; return s; }(), true,
         [&] { std::string s; for (int i = 0; i < 15; ++i) s += a; return s; }()},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[64];
        std::strcpy(buffer, c.text.c_str());
        EXPECT_EQ(c.cut, CutToWholeCharacters(buffer, SAVE_COMMENT_MAX));
        EXPECT_EQ(c.result, std::string(buffer));
    }
}

// The typed comment is offered unless it is empty or equals the row's memo without regard to case;
// then the current memo takes its place. "Chapter" counts as equal to "chapter", while "chapter 2"
// does not, so a shared beginning is not enough.
TEST(SaveLoadHeaders, PanelOffersTheCommentOrTheMemo)
{
    struct Case {
        const char* comment;
        const char* rowMemo;
        const char* memo;
        const char* offered;
    };
    const Case cases[] = {
        {"typed", "chapter", "now", "typed"},
        {"", "chapter", "now", "now"},
        {"Chapter", "chapter", "now", "now"},
        {"chapter 2", "chapter", "now", "chapter 2"},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.offered, PanelComment(c.comment, c.rowMemo, c.memo)) << c.comment;
}

// Gives the tests the button table without running the screen's Init, and a way to set the
// protected hover.
class TestSaveLoadScreen : public CSaveLoadScreen {
public:
    TestSaveLoadScreen() { SetButtons(SAVE_BUTTONS, SAVE_BUTTON_COUNT); }
    void SetRunning(int running) { m_bRunning = running; }
    void SetHover(int hover) { m_nHover = hover; }
};

class SaveLoadScreenTest : public SaveFolderTest {
protected:
    void SetUp() override
    {
        SaveFolderTest::SetUp();
        // The former links are kept because m_links dies with the fixture; TearDown must put them
        // back before that.
        m_pPrevious = SetScreenLinks(&m_links);
    }
    void TearDown() override
    {
        SetScreenLinks(m_pPrevious);
        SaveFolderTest::TearDown();
    }
    void Write(const char* name, const std::string& bytes)
    {
        ASSERT_TRUE(WriteFileBytes(SavePath(name), bytes)) << name;
    }
    // Sets only the last-write time, split into the two 32-bit halves of a FILETIME. OPEN_EXISTING
    // makes the call fail for a file that was not written first.
    void SetTime(const char* name, ULONGLONG time)
    {
        HANDLE h = CreateFileA(SavePath(name).c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        FILETIME ft = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
        EXPECT_TRUE(SetFileTime(h, NULL, NULL, &ft));
        CloseHandle(h);
    }

    CFakeScreenLinks m_links;
    CScreenLinks* m_pPrevious = nullptr;
};

// Buttons 0 to 9 are the rows, 10 to 19 the pages and 20 the return button. Without a hover each
// cursor key goes to row 0. SaveLoadNavigation takes the page as its last argument: page 7 puts
// button 10 + 7 = 17 between row 9 and the return button.
TEST_F(SaveLoadScreenTest, NavigationTableOfThePage)
{
    CScreenTestWindow window;
    TestSaveLoadScreen screen;
    ASSERT_EQ(1, screen.Attach(nullptr, window.m_hWnd, nullptr, &window.m_Listeners));
    const int none = SCREEN_NO_HOVER;
    std::vector<NavigationCase> cases = {
        {none, KEY_UP, 0},      {none, KEY_DOWN, 0},   {none, KEY_LEFT, 0},  {none, KEY_RIGHT, 0},
        {0, KEY_UP, none},      {0, KEY_DOWN, 1},      {0, KEY_LEFT, none},  {0, KEY_RIGHT, none},
        {5, KEY_UP, 4},         {5, KEY_DOWN, 6},      {8, KEY_DOWN, 9},     {9, KEY_UP, 8},
        {9, KEY_DOWN, 10},      {9, KEY_RIGHT, none},  {10, KEY_UP, 9},      {10, KEY_DOWN, 20},
        {10, KEY_LEFT, none},   {10, KEY_RIGHT, 11},   {14, KEY_LEFT, 13},   {14, KEY_RIGHT, 15},
        {19, KEY_RIGHT, none},  {19, KEY_LEFT, 18},    {19, KEY_UP, 9},      {20, KEY_UP, 10},
        {20, KEY_DOWN, none},   {20, KEY_LEFT, none},  {20, KEY_RIGHT, none},
    };
    ExpectNavigation<TestSaveLoadScreen>(
        &screen, &m_links, SAVE_BUTTONS, cases,
        [](TestSaveLoadScreen* s, int hover) { s->SetHover(hover); });
    // Below row 9 and above the return button lies the current page's button.
    EXPECT_EQ(17, SaveLoadNavigation(9, KEY_DOWN, 7));
    EXPECT_EQ(17, SaveLoadNavigation(20, KEY_UP, 7));
    screen.Detach();
}

TEST_F(SaveLoadScreenTest, ButtonEdgesAreInclusiveAndTheEarlierButtonWins)
{
    struct Case {
        int x, y, hit;
    };
    const Case cases[] = {
        {415, 54, 0},  {791, 94, 0},  {791, 98, 1},  {414, 54, SCREEN_NO_HOVER},
        {189, 502, 10}, {237, 534, 10}, {238, 502, SCREEN_NO_HOVER}, {672, 541, 20},
        {800, 573, 20}, {801, 573, SCREEN_NO_HOVER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, HitTestButtonTable(SAVE_BUTTONS, SAVE_BUTTON_COUNT, c.x, c.y))
            << c.x << "," << c.y;
    // Row 0 ends at y 94 and row 1 starts at 98; rows that touched would go to the upper one.
    ScreenButton touching[2] = {SAVE_BUTTONS[0], SAVE_BUTTONS[0]};
    // Both copies now contain y 94, the first as its last line and the second as its first, so
    // index 0 shows that table order decides.
    touching[1].y = 94;
    EXPECT_EQ(0, HitTestButtonTable(touching, 2, 500, 94));
}

// Row 2 has a file, but its 50 bytes end before the comment field, so it must look just like rows
// 1 and 3, which have none.
TEST_F(SaveLoadScreenTest, PageHeadersShowDatesCommentsAndEmptyRows)
{
    Write("file01.dat", Header("memo one", "first"));
    Write("file03.dat", Header("memo", "short", 50)); // too short for its header
    Write("file05.dat", Header("m", std::string(40, 'C')));
    TestSaveLoadScreen screen;
    screen.ReadPageHeaders();
    EXPECT_EQ(1, screen.GetRow(0).used);
    EXPECT_STREQ("memo one", screen.GetRow(0).memo);
    EXPECT_STREQ("first", screen.GetRow(0).comment);
    std::string text = screen.GetRow(0).text;
    // Six characters of label and sixteen of date and time make 22. The year starts at 6, so its
    // slash is at 10 and the colon of the time at 19. The digits are not compared, as they come
    // from the moment the file was written.
    ASSERT_EQ(22u, text.size()) << text;
    EXPECT_EQ("No.01 ", text.substr(0, 6));
    EXPECT_NE('-', text[6]);
    EXPECT_EQ('/', text[10]);
    EXPECT_EQ(':', text[19]);

    for (int row : {1, 2, 3}) {
        EXPECT_EQ(0, screen.GetRow(row).used) << row;
        EXPECT_STREQ("", screen.GetRow(row).comment);
    }
    EXPECT_STREQ("No.02 ----/--/-- --:--", screen.GetRow(1).text);
    EXPECT_STREQ("No.03 ----/--/-- --:--", screen.GetRow(2).text);
    EXPECT_EQ(1, screen.GetRow(4).used);
    EXPECT_EQ(std::string(32, 'C'), screen.GetRow(4).comment);
}

TEST_F(SaveLoadScreenTest, NewestSlotOnDiskAndItsPage)
{
    EXPECT_EQ(SCREEN_NO_HOVER, CSaveLoadScreen::FindNewestSlot());
    // A file time counts units of 100 nanoseconds, so the offsets below differ by microseconds.
    // Comparing whole seconds would still see a tie after file00.dat moves to base + 200 and would
    // answer 3, not 99.
    const ULONGLONG base = 130000000000000000ull;
    Write("file00.dat", Header("m", "c"));
    Write("file04.dat", Header("m", "c"));
    Write("file50.dat", Header("m", "c"));
    SetTime("file00.dat", base + 100);
    SetTime("file04.dat", base + 100);
    SetTime("file50.dat", base + 50);
    // Slot 3 and slot 99 share the time: the lower slot is the newest.
    EXPECT_EQ(3, CSaveLoadScreen::FindNewestSlot());
    SetTime("file00.dat", base + 200);
    EXPECT_EQ(99, CSaveLoadScreen::FindNewestSlot());
}

// The same screen object runs in both modes, so the second pass also shows that a failed run
// followed by Detach leaves it fit to run again. The display is filled with known bytes first,
// because the copy in the picture buffer is checked against them.
TEST_F(SaveLoadScreenTest, ScreenWithoutItsPicturesEndsAtOnceAndKeepsTheDisplay)
{
    CScreenTestWindow window;
    CSurface display;
    CSurface picture;
    ASSERT_EQ(SURFACE_OK, display.Create(window.m_hWnd, 800, 600, 32, SURFACE_DIB, nullptr, 0));
    ASSERT_EQ(SURFACE_OK, picture.Create(window.m_hWnd, 800, 600, 32, SURFACE_DIB, nullptr, 0));
    FillBytes(&display, 10, 20, 30, 0);
    ScreenBufferDesc d = {display.GetDC(), display.GetPixels(), 800, 600, 32};
    ScreenBufferDesc p = {picture.GetDC(), picture.GetPixels(), 800, 600, 32};
    TestSaveLoadScreen screen;
    for (int mode : {CSaveLoadScreen::MODE_SAVE, CSaveLoadScreen::MODE_LOAD}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(-1, screen.Run(&d, &p, nullptr, window.m_hWnd, nullptr, &window.m_Listeners,
                                 mode));
        screen.Detach();
        EXPECT_EQ(0u, window.m_Listeners.GetCount());
        // The picture handed over got the display, and the display is what it was.
        const BYTE* px = display.PixelAt(400, 300);
        EXPECT_EQ(10, px[0]);
        EXPECT_EQ(20, px[1]);
        EXPECT_EQ(30, px[2]);
        EXPECT_EQ(10, picture.PixelAt(799, 599)[0]);
    }
}

} // namespace
