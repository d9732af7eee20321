/*
 * Sends 100,000 records through the save folder and back, once for the global variables and once
 * for the read marks. Each test builds a linked list with CNodeAppender, writes it out, frees the
 * nodes in memory and loads the file again. Misplaced then walks the loaded list, and the tests
 * also check the node count and that no message box appeared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/core/SaveFolderFixture.h"
#include "game/engine/script/ScriptContext.h"
#include "game/screens/GlobalVars.h"
#include "game/screens/ReadMarks.h"

namespace {

const int kRecords = 100000;

// Stores of 100,000 records read back whole and in file order.
class LargeStoreTest : public SaveListsTest {
protected:
    void SetUp() override
    {
        SaveListsTest::SetUp();
        LoadGlobalVariables();
        LoadReadMarks();
        // Boxes raised by the two loads above must not count in the checks that end the tests.
        m_boxes.Reset();
    }

    // Node i of the list is named prefix + i, holds value i and links back to node i - 1.
    static int Misplaced(const ScriptNode* head, const char* prefix, int* count)
    {
        int wrong = 0;
        int i = 0;
        const ScriptNode* prev = nullptr;
        for (const ScriptNode* n = head; n; prev = n, n = n->next, ++i) {
            // A node without a value reads as -1, which no index equals, so it counts as wrong.
            int value = n->value ? *static_cast<const int*>(n->value) : -1;
            if (n->prev != prev || value != i || n->sigil != SIGIL_INT ||
                std::string(n->name) != prefix + std::to_string(i))
                ++wrong;
        }
        *count = i;
        // A list cut short can have no wrong node, so callers must check the count too.
        return wrong;
    }
};

TEST_F(LargeStoreTest, GlobalVariablesOfManyRecords)
{
    CNodeAppender list(&g_globalVars);
    for (int i = 0; i < kRecords; ++i)
        list.Append(("g" + std::to_string(i)).c_str(), SIGIL_INT, &i);
    ASSERT_TRUE(SaveGlobalVariables());
    NodeFreeList(&g_globalVars);
    LoadGlobalVariables();
    int count = 0;
    EXPECT_EQ(Misplaced(g_globalVars, "g", &count), 0);
    EXPECT_EQ(count, kRecords);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(LargeStoreTest, ReadMarksOfManyKeys)
{
    CNodeAppender list(&g_readMarks);
    for (int i = 0; i < kRecords; ++i)
        list.Append(("r" + std::to_string(i)).c_str(), SIGIL_INT, &i);
    CRecordWriter out;
    // SaveReadMarks would first mark the current line and could add a record, so the list is
    // encoded and written directly.
    EncodeReadMarks(g_readMarks, &out);
    ASSERT_TRUE(WriteFileBytes(SavePath("readal.dat"),
                               std::string(out.Bytes().begin(), out.Bytes().end())));
    NodeFreeList(&g_readMarks);
    LoadReadMarks();
    int count = 0;
    EXPECT_EQ(Misplaced(g_readMarks, "r", &count), 0);
    EXPECT_EQ(count, kRecords);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

} // namespace
