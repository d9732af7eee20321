/*
 * Saves and loads the script's global variables through global.dat and checks the bytes, the
 * resulting list and the message boxes. A variable is stored as a NUL-terminated name padded to 4
 * bytes, a 4-byte sigil giving the type and then the value; an end mark closes the file. The list
 * hangs on the global g_globalVars, and the module also remembers whether the last load failed, so
 * the fixture resets both before each test. Tests compare lists as text made by Describe. The
 * codec tests at the end work on single records in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/SaveFolderFixture.h"
#include "game/screens/GlobalVars.h"
#include "game/screens/SavedVariable.h"

namespace {

class GlobalVarsTest : public SaveFolderTest {
protected:
    void SetUp() override
    {
        SaveFolderTest::SetUp();
        NodeFreeList(&g_globalVars);
        // A load that succeeds leaves no file marked as unread from an earlier test.
        LoadGlobalVariables();
        // The load may have filled the list or shown a box, so both are emptied before the test
        // starts.
        m_boxes.Reset();
        NodeFreeList(&g_globalVars);
    }
    void TearDown() override
    {
        NodeFreeList(&g_globalVars);
        SaveFolderTest::TearDown();
    }

    static void AddInt(ScriptNode** head, const char* name, int v)
    {
        NodeAppend(head, name, SIGIL_INT, &v);
    }
    static void AddFloat(ScriptNode** head, const char* name, float v)
    {
        NodeAppend(head, name, SIGIL_FLOAT, &v);
    }
    static void AddText(ScriptNode** head, const char* name, const char* v)
    {
        NodeAppend(head, name, SIGIL_STRING, v);
    }

    static std::string Encode(const ScriptNode* head)
    {
        CRecordWriter out;
        EncodeGlobalVariables(head, &out);
        return std::string(out.Bytes().begin(), out.Bytes().end());
    }

    // name:sigil:value per node, to compare lists.
    static std::string Describe(const ScriptNode* head)
    {
        // Floats are printed with six decimals, so very small ones all read 0.000000 and need a
        // check of their own. A sigil other than the three handled here is listed without a value.
        std::string s;
        for (const ScriptNode* n = head; n; n = n->next) {
            s += n->name;
            s += ':';
            s += static_cast<char>(n->sigil);
            s += ':';
            if (n->sigil == SIGIL_INT)
                s += std::to_string(*static_cast<const int*>(n->value));
            else if (n->sigil == SIGIL_FLOAT)
                s += std::to_string(*static_cast<const float*>(n->value));
            else if (n->sigil == SIGIL_STRING)
                s += static_cast<const char*>(n->value);
            s += '\n';
        }
        return s;
    }

    std::string ReadGlobalDat() const { return ReadSaveBytes("global.dat"); }
};

TEST_F(GlobalVarsTest, FirstStartWritesOnlyTheEndMark)
{
    AddInt(&g_globalVars, "kept", 3);
    // SetUp's load has already created the file, so it must be deleted to get the state of a first
    // start.
    ASSERT_TRUE(DeleteFileA(SavePath("global.dat").c_str()));
    LoadGlobalVariables();
    // The length is given because the mark contains NULs, at which a plain literal would end.
    EXPECT_EQ(ReadGlobalDat(), std::string("RF\0\0", 4));
    // With no file to read, the list in memory is kept.
    EXPECT_EQ(Describe(g_globalVars), "kept:%:3\n");
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(GlobalVarsTest, IntegerRecordBytes)
{
    AddInt(&g_globalVars, "seen", 1);
    SaveGlobalVariables();
    // "seen" with its NUL takes 5 bytes, padded to 8; sigil, value and end mark add 4 each, 20 in
    // all.
    EXPECT_EQ(ReadGlobalDat(), std::string("seen\0\0\0\0"
                                           "\x25\0\0\0"
                                           "\x01\0\0\0"
                                           "RF\0\0",
                                           20));
}

TEST_F(GlobalVarsTest, RoundTripOfEveryType)
{
    AddInt(&g_globalVars, "a", 5);
    AddInt(&g_globalVars, "neg", -123456);
    AddFloat(&g_globalVars, "f", -1.5f);
    AddFloat(&g_globalVars, "tiny", 1e-30f);
    // Lengths 0, 3 and 4 cover the edges of the padding: with the NUL they take 1, 4 and 5 bytes,
    // stored as 4, 4 and 8.
    AddText(&g_globalVars, "empty", "");
    AddText(&g_globalVars, "abc", "abc");
    AddText(&g_globalVars, "four", "abcd");
    // Bytes above 0x7F, and 0x5C, which is also the backslash, must come back unchanged in names
    // and values.
    AddText(&g_globalVars, "\x83\x65\x83\x58\x83\x67", "\x93\xFA\x96\x7B\x8C\xEA\x5C\x5C");
    const std::string before = Describe(g_globalVars);
    SaveGlobalVariables();
    // Emptied so that what is compared next can only come from the file.
    NodeFreeList(&g_globalVars);
    LoadGlobalVariables();
    EXPECT_EQ(Describe(g_globalVars), before);
    // Loading again gives the same list, not a doubled one.
    LoadGlobalVariables();
    EXPECT_EQ(Describe(g_globalVars), before);
    EXPECT_TRUE(m_boxes.Boxes().empty());

    // The float keeps its bits exactly.
    const ScriptNode* f = NodeFind("tiny", g_globalVars);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(*static_cast<const float*>(f->value), 1e-30f);
}

TEST_F(GlobalVarsTest, ListsLargerThanTheOldImageGrow)
{
    // A record takes at least 4 + 4 + 204 = 212 bytes, so a thousand of them come to over 212,000.
    std::string text(200, 'x');
    for (int i = 0; i < 1000; ++i)
        AddText(&g_globalVars, ("v" + std::to_string(i)).c_str(), text.c_str());
    const std::string before = Describe(g_globalVars);
    SaveGlobalVariables();
    EXPECT_GT(ReadGlobalDat().size(), 65536u);
    LoadGlobalVariables();
    EXPECT_EQ(Describe(g_globalVars), before);
}

TEST_F(GlobalVarsTest, VariableNamedLikeTheEndMarkDoesNotHideTheRest)
{
    AddInt(&g_globalVars, "first", 1);
    // Padded, this name is the same four bytes as the end mark. The variable itself is lost on the
    // way, but "last" after it must survive.
    AddInt(&g_globalVars, "RF", 2);
    AddInt(&g_globalVars, "last", 3);
    SaveGlobalVariables();
    LoadGlobalVariables();
    EXPECT_EQ(Describe(g_globalVars), "first:%:1\nlast:%:3\n");
}

TEST_F(GlobalVarsTest, LongNameIsCutAtAWholeCharacter)
{
    // 241 single bytes, then a two-byte character that would end past byte 242.
    std::string name(241, 'n');
    name += "\x82\xA0";
    CRecordWriter out;
    out.PutPaddedString(name.c_str());
    out.PutUInt('%');
    out.PutInt(9);
    out.PutUInt(GLOBALS_END_MARK);
    ScriptNode* head = nullptr;
    DecodeGlobalVariables(out.Bytes().data(), out.Bytes().size(), &head);
    ASSERT_NE(head, nullptr);
    // The character would fill bytes 242 and 243, so it is dropped whole; keeping its first byte
    // would leave half a character.
    EXPECT_EQ(std::string(head->name), std::string(241, 'n'));
    // The cut applies to the name kept in memory; the reader still has to pass the full stored
    // name to find the value after it.
    EXPECT_EQ(*static_cast<int*>(head->value), 9);
    EXPECT_EQ(head->next, nullptr);
    NodeFreeList(&head);
}

TEST_F(GlobalVarsTest, EveryTruncationLoadsAndKeepsTheFile)
{
    AddInt(&g_globalVars, "seen", 1);
    AddFloat(&g_globalVars, "rate", 0.25f);
    AddText(&g_globalVars, "name", "abcdefg");
    AddInt(&g_globalVars, "end", 7);
    const std::string full = Encode(g_globalVars);
    const std::string all = Describe(g_globalVars);
    // Tries each length from 0 to the complete file, so the cut falls once inside every field.
    for (size_t len = 0; len <= full.size(); ++len) {
        SCOPED_TRACE(len);
        const std::string cut = full.substr(0, len);
        ASSERT_TRUE(WriteFileBytes(SavePath("global.dat"), cut));
        LoadGlobalVariables();
        EXPECT_TRUE(m_boxes.Boxes().empty());
        // What was read is a leading part of the list.
        std::string got = Describe(g_globalVars);
        // Compares the start of the full list with what was loaded: records read before the cut
        // may stay, but none may be altered or invented.
        EXPECT_EQ(all.compare(0, got.size(), got), 0) << got;
        if (len == full.size()) {
            EXPECT_EQ(got, all);
        }
        // Loading must not rewrite a damaged file. Even one of length 0 stays as it is and is not
        // treated like a missing one.
        EXPECT_EQ(ReadGlobalDat(), cut);
    }
}

TEST_F(GlobalVarsTest, UnreadableFileIsKeptAndReported)
{
    AddInt(&g_globalVars, "old", 1);
    SaveGlobalVariables();
    const std::string stored = ReadGlobalDat();
    NodeFreeList(&g_globalVars);
    AddInt(&g_globalVars, "before", 2);

    // While this handle is open, the load cannot open the file and fails.
    HANDLE other = HoldExclusively("global.dat");
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    LoadGlobalVariables();
    CloseHandle(other);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "グローバル変数のロードに失敗しました。");
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "エラー");
    // A failed load leaves the current list alone.
    EXPECT_EQ(Describe(g_globalVars), "before:%:2\n");

    // The stored variables are not replaced by this run's, and the refusal is told once.
    AddInt(&g_globalVars, "new", 3);
    // The file is no longer held, so the refusal comes from the remembered failed load. Saving
    // here would replace the stored "old" with a list that never contained it.
    SaveGlobalVariables();
    SaveGlobalVariables();
    EXPECT_EQ(ReadGlobalDat(), stored);
    // One box from the load and one from the two saves together.
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[1].text, "グローバル変数のセーブに失敗しました。");
    EXPECT_EQ(m_boxes.Boxes()[1].caption, "確認");

    // Once the file reads again, saving works again.
    LoadGlobalVariables();
    // A successful load replaces the list, so "before" and "new" are gone.
    EXPECT_EQ(Describe(g_globalVars), "old:%:1\n");
    AddInt(&g_globalVars, "new", 3);
    SaveGlobalVariables();
    LoadGlobalVariables();
    EXPECT_EQ(Describe(g_globalVars), "old:%:1\nnew:%:3\n");
    EXPECT_EQ(m_boxes.Boxes().size(), 2u);
}

TEST_F(GlobalVarsTest, FileLockedAtSaveIsReported)
{
    AddInt(&g_globalVars, "x", 1);
    SaveGlobalVariables();
    const std::string stored = ReadGlobalDat();
    AddInt(&g_globalVars, "y", 2);
    // Here the load had worked and only the save meets the held file, which must keep its former
    // contents.
    HANDLE other = HoldExclusively("global.dat");
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    SaveGlobalVariables();
    CloseHandle(other);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "グローバル変数のセーブに失敗しました。");
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "確認");
    EXPECT_EQ(ReadGlobalDat(), stored);
}

TEST(SavedVariableCodec, RecordsOfTheSavedGames)
{
    ScriptNode* head = nullptr;
    int five = 5;
    NodeAppend(&head, "a", SIGIL_INT, &five);
    ScriptNode* queue = NodeAppend(&head, "q", SIGIL_LIST, nullptr);
    ScriptNode* elements = nullptr;
    int one = 1;
    NodeAppend(&elements, "que", SIGIL_INT, &one);
    NodeAppend(&elements, "que", SIGIL_STRING, "zz");
    // The value of a list node is the head of another node list.
    queue->value = elements;
    NodeAppend(&head, "none", 0, nullptr);

    CRecordWriter out;
    for (const ScriptNode* n = head; n; n = n->next)
        PutSavedVariable(&out, n);
    const std::string bytes(out.Bytes().begin(), out.Bytes().end());
    // The elements follow the list's name and sigil directly, each as a full record and without a
    // count. Sizes: 12 for a, 8 for q, 12 for each element and 12 for none, which has a sigil of 0
    // and no value; 56 in all.
    EXPECT_EQ(bytes, std::string("a\0\0\0\x25\0\0\0\x05\0\0\0"
                                 "q\0\0\0\x2A\0\0\0"
                                 "que\0\x25\0\0\0\x01\0\0\0"
                                 "que\0\x24\0\0\0zz\0\0"
                                 "none\0\0\0\0\0\0\0\0",
                                 56));
    NodeFreeList(&head);

    // A sigil above 0x7F is stored sign-extended.
    NodeAppend(&head, "b", 0x80, nullptr);
    CRecordWriter high;
    PutSavedVariable(&high, head);
    // The sigil follows the 4 bytes of the padded name. As a signed char 0x80 is -128, which
    // widens to 0xFFFFFF80.
    EXPECT_EQ(GetLE32(high.Bytes().data() + 4), 0xFFFFFF80u);
    NodeFreeList(&head);
}

TEST(SavedVariableCodec, RecordCutShortIsNotTaken)
{
    CRecordWriter out;
    out.PutPaddedString("name");
    out.PutUInt('$');
    out.PutPaddedString("value");
    const std::vector<unsigned char>& b = out.Bytes();
    // The value's NUL is byte 17; up to it the record is incomplete.
    for (size_t len = 0; len <= b.size(); ++len) {
        SCOPED_TRACE(len);
        CRecordReader in(b.data(), len);
        SavedVariable var;
        bool taken = GetSavedVariable(&in, &var);
        // The name takes 8 bytes and the sigil 4, so the text covers bytes 12 to 16 and its NUL is
        // byte 17. Padding bytes 18 and 19 may be missing, which is why 18 bytes are enough. A
        // refused record must leave the reader at its start.
        EXPECT_EQ(taken, len >= 18);
        if (taken)
            EXPECT_EQ(var.text, "value");
        else
            EXPECT_EQ(in.Position(), 0u);
    }
}

} // namespace
