/*
 * Checks how read marks are kept in memory and in readal.dat. A mark is a list node named by file,
 * section and label, whose value is the highest line read there. The tests set the script position
 * with At, mark it through MarkCurrentLineRead or SaveReadMarks, and compare the list through
 * Describe or the file byte by byte. The later tests cut, lock or forge the file and check that
 * its bytes survive and that failures are reported. The list and the script context are global, so
 * SetUp and TearDown both clear them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/core/SaveFolderFixture.h"
#include "game/engine/saves/CurrentReadMark.h"
#include "game/engine/script/ScriptContext.h"
#include "game/screens/ReadMarks.h"

namespace {

class ReadMarksTest : public SaveFolderTest {
protected:
    void SetUp() override
    {
        SaveFolderTest::SetUp();
        // The context holds readMarkCache, a pointer to a list node, so it is cleared before the
        // nodes are freed.
        std::memset(&g_rootContext, 0, sizeof(g_rootContext));
        NodeFreeList(&g_readMarks);
        // A load that succeeds leaves no file marked as unread from an earlier test.
        LoadReadMarks();
        m_boxes.Reset();
        At("START", "START", "", 1);
    }
    void TearDown() override
    {
        NodeFreeList(&g_readMarks);
        std::memset(&g_rootContext, 0, sizeof(g_rootContext));
        SaveFolderTest::TearDown();
    }

    static void At(const char* file, const char* section, const char* label, int line)
    {
        std::strcpy(g_rootContext.file, file);
        std::strcpy(g_curSection, section);
        std::strcpy(g_curLabel, label);
        g_rootContext.line = line;
    }

    // Stands on the position and marks it read.
    static void MarkAt(const char* file, const char* section, const char* label, int line)
    {
        At(file, section, label, line);
        MarkCurrentLineRead();
    }

    static int MarkOf(const char* key)
    {
        const ScriptNode* n = NodeFind(key, g_readMarks);
        // -1 stands for a key that has no mark.
        return n ? *static_cast<const int*>(n->value) : -1;
    }

    // The printer's rule: a line counts as read when the cached mark is above it.
    static bool CountsAsRead(int line)
    {
        const ScriptNode* n = g_rootContext.readMarkCache;
        return n && *static_cast<const int*>(n->value) > line;
    }

    static std::string Describe(const ScriptNode* head)
    {
        std::string s;
        for (const ScriptNode* n = head; n; n = n->next)
            s += std::string(n->name) + "=" + std::to_string(*static_cast<const int*>(n->value)) +
                 "\n";
        return s;
    }

    std::string ReadReadalDat() const { return ReadSaveBytes("readal.dat"); }
};

TEST_F(ReadMarksTest, FirstStartCreatesAnEmptyFile)
{
    ASSERT_TRUE(DeleteFileA(SavePath("readal.dat").c_str()));
    LoadReadMarks();
    EXPECT_TRUE(FileExists(SavePath("readal.dat")));
    EXPECT_EQ(ReadReadalDat(), "");
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(g_readMarks, nullptr);
}

TEST_F(ReadMarksTest, HighestLineIsKept)
{
    MarkAt("START", "START", "", 10);
    MarkAt("START", "START", "", 4);
    EXPECT_EQ(MarkOf("START,START,"), 10);
    EXPECT_TRUE(CountsAsRead(4));
    EXPECT_FALSE(CountsAsRead(10));
    MarkAt("START", "START", "", 11);
    EXPECT_TRUE(CountsAsRead(10));
    EXPECT_EQ(Describe(g_readMarks), "START,START,=11\n");
}

TEST_F(ReadMarksTest, EveryLabelHasItsOwnKey)
{
    MarkAt("START", "START", "", 20);
    MarkAt("START", "START", "a", 5);
    // Line 10 was read under the section's own key, not under the label's.
    EXPECT_FALSE(CountsAsRead(10));
    MarkAt("START", "START", "b", 7);
    MarkAt("START", "START", "a", 6);
    MarkAt("CH1", "S2", "", 3);
    // Nodes stay in the order in which their keys first appeared: label a goes from 5 to 6 in its
    // old place. An empty label still leaves the comma at the end of the key.
    EXPECT_EQ(Describe(g_readMarks), "START,START,=20\nSTART,START,a=6\nSTART,START,b=7\nCH1,S2,=3\n");
}

TEST_F(ReadMarksTest, FullSlotsMakeABoundedKey)
{
    // The file slot is filled to its last byte with no terminator, so the key must stop at the
    // slot's 16 bytes. Section and label keep theirs and give 31 characters each: 16 + 1 + 31 + 1
    // + 31 = 80.
    std::memset(g_rootContext.file, 'f', sizeof(g_rootContext.file));
    std::memset(g_curSection, 's', sizeof(g_curSection) - 1);
    std::memset(g_curLabel, 'l', sizeof(g_curLabel) - 1);
    g_rootContext.line = 2;
    MarkCurrentLineRead();
    std::string key = std::string(16, 'f') + "," + std::string(31, 's') + "," +
                      std::string(31, 'l');
    EXPECT_EQ(MarkOf(key.c_str()), 2);
    g_curSection[0] = '\0';
    g_curLabel[0] = '\0';
}

TEST_F(ReadMarksTest, SaveWritesTheRecordsAndMarksFirst)
{
    MarkAt("START", "START", "", 12);
    At("START", "START", "ab", 3);
    SaveReadMarks();
    // Each name is ended by NULs up to a multiple of 4 bytes, here 16 for both, and two words
    // follow, the second being the line. A zero word closes the file: 24 + 24 + 4 = 52 bytes. The
    // length is passed because the text contains NULs.
    EXPECT_EQ(ReadReadalDat(), std::string("START,START,\0\0\0\0"
                                           "\x25\0\0\0\x0C\0\0\0"
                                           "START,START,ab\0\0"
                                           "\x25\0\0\0\x03\0\0\0"
                                           "\0\0\0\0",
                                           52));
    NodeFreeList(&g_readMarks);
    LoadReadMarks();
    EXPECT_EQ(Describe(g_readMarks), "START,START,=12\nSTART,START,ab=3\n");
    // A second load must replace the list, not add the same records again.
    LoadReadMarks();
    EXPECT_EQ(Describe(g_readMarks), "START,START,=12\nSTART,START,ab=3\n");
}

TEST_F(ReadMarksTest, ReloadDropsTheCachedNode)
{
    At("START", "START", "", 9);
    SaveReadMarks();
    // The save has cached a node that the next load frees, so a cache left in place would point to
    // freed memory.
    ASSERT_NE(g_rootContext.readMarkCache, nullptr);
    LoadReadMarks();
    EXPECT_EQ(g_rootContext.readMarkCache, nullptr);
    MarkAt("START", "START", "", 10);
    // The loaded node goes from 9 to 10; no second node appears for the key.
    EXPECT_EQ(Describe(g_readMarks), "START,START,=10\n");
}

TEST_F(ReadMarksTest, EveryTruncationLoadsAndKeepsTheFile)
{
    MarkAt("START", "START", "", 12);
    MarkAt("START", "START", "label", 300);
    At("OTHER", "SEC", "", 7);
    SaveReadMarks();
    const std::string full = ReadReadalDat();
    const std::string all = Describe(g_readMarks);
    for (size_t len = 0; len <= full.size(); ++len) {
        SCOPED_TRACE(len);
        const std::string cut = full.substr(0, len);
        ASSERT_TRUE(WriteFileBytes(SavePath("readal.dat"), cut));
        LoadReadMarks();
        EXPECT_TRUE(m_boxes.Boxes().empty());
        std::string got = Describe(g_readMarks);
        // A cut inside a record drops that record whole, so what loads is a leading part of the
        // full list.
        EXPECT_EQ(all.compare(0, got.size(), got), 0) << got;
        // The last 4 bytes are the closing zero word, and without them all records are still
        // complete.
        if (len + 4 >= full.size()) {
            EXPECT_EQ(got, all);
        }
        // Loading a damaged file must not rewrite it.
        EXPECT_EQ(ReadReadalDat(), cut);
    }
}

TEST_F(ReadMarksTest, UnreadableFileIsKeptAndReported)
{
    At("START", "START", "", 40);
    SaveReadMarks();
    const std::string stored = ReadReadalDat();
    NodeFreeList(&g_readMarks);
    g_rootContext.readMarkCache = nullptr;

    HANDLE other = HoldExclusively("readal.dat");
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    LoadReadMarks();
    // The file is free again from here on, so the failed saves below come from the failed load and
    // not from a lock.
    CloseHandle(other);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "既読情報のロードに失敗しました。");
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "エラー");

    // Shut-down and saves leave the file of earlier runs as it is and say so once.
    At("START", "START", "", 2);
    SaveReadMarks();
    SaveReadMarks();
    EXPECT_EQ(ReadReadalDat(), stored);
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[1].text, "既読情報のセーブに失敗しました。");
    EXPECT_EQ(m_boxes.Boxes()[1].caption, "確認");
    // The marks of this run still count in memory.
    EXPECT_EQ(MarkOf("START,START,"), 2);
}

TEST_F(ReadMarksTest, FileLockedAtSaveIsReported)
{
    // Stores the mark of the starting position first, so there are bytes to compare after the
    // failed save.
    SaveReadMarks();
    const std::string stored = ReadReadalDat();
    At("START", "START", "x", 5);
    HANDLE other = HoldExclusively("readal.dat");
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    SaveReadMarks();
    CloseHandle(other);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "既読情報のセーブに失敗しました。");
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "確認");
    EXPECT_EQ(ReadReadalDat(), stored);
}

TEST_F(ReadMarksTest, LeadingZeroWordMeansNoMarks)
{
    // The 20 bytes are a zero word and then one whole record for "A,B,". Reading ends at the zero
    // word, so the record behind it is not loaded.
    ASSERT_TRUE(WriteFileBytes(SavePath("readal.dat"),
                               std::string("\0\0\0\0A,B,\0\0\0\0\x25\0\0\0\x01\0\0\0", 20)));
    LoadReadMarks();
    EXPECT_EQ(g_readMarks, nullptr);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

} // namespace
