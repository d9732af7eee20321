/*
 * Checks the lists that loading a script builds, first with the appender alone and then with
 * scripts near or above the size limit of a loose file. The tests build the script text and the
 * expected names side by side, load the script and walk the global line, label and macro lists
 * against them. Links are checked in both directions, so a node lost or joined wrongly is noticed
 * even in a list of more than a hundred thousand.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScriptLoaderFixture.h"
#include "ScriptPacker.h"
#include "game/core/NodeList.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/engine/script/ScriptLoader.h"
#include "game/graphics/Vpk.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"

namespace {

// Each node's links agree with its neighbours' and the nodes are named as listed.
void ExpectList(const ScriptNode* head, const std::vector<std::string>& names)
{
    // Mismatches are counted and reported once, because an expectation per node would flood the
    // output on a long list. The index is tested against the size before names[i] is read, so a
    // list that is too long is counted as wrong and not read out of range.
    size_t i = 0;
    const ScriptNode* prev = nullptr;
    int wrong = 0;
    for (const ScriptNode* n = head; n; prev = n, n = n->next, ++i)
        if (n->prev != prev || i >= names.size() || names[i] != n->name)
            ++wrong;
    EXPECT_EQ(wrong, 0);
    // Catches a list that ends early, which has no wrong node to count.
    EXPECT_EQ(i, names.size());
}

TEST(NodeAppender, AppendsInOrderAsNodeAppendDoes)
{
    ScriptNode* byAppend = nullptr;
    ScriptNode* byAppender = nullptr;
    CNodeAppender appender(&byAppender);
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        std::string name = "n" + std::to_string(i);
        names.push_back(name);
        NodeAppend(&byAppend, name.c_str(), SIGIL_INT, &i);
        ScriptNode* node = appender.Append(name.c_str(), SIGIL_INT, &i);
        ASSERT_NE(node, nullptr);
        // The new node must be the last one, with no leftover link behind it.
        EXPECT_EQ(node->next, nullptr);
    }
    ExpectList(byAppend, names);
    ExpectList(byAppender, names);
    // Stopping at the shorter list hides nothing, since both were just checked to hold 1000 nodes.
    for (const ScriptNode *a = byAppend, *b = byAppender; a && b; a = a->next, b = b->next)
        ASSERT_EQ(*static_cast<int*>(a->value), *static_cast<int*>(b->value));
    NodeFreeList(&byAppend);
    NodeFreeList(&byAppender);
}

TEST(NodeAppender, StartsBehindWhatTheListHoldsAndStepsOverNodesAddedMeanwhile)
{
    ScriptNode* head = nullptr;
    NodeAppend(&head, "a", SIGIL_STRING, "x");
    NodeAppend(&head, "b", SIGIL_STRING, "y");
    CNodeAppender appender(&head);
    appender.Append("c", SIGIL_STRING, "z");
    // Added without the appender's knowledge. If it joined f straight behind c, the node it
    // remembers, d and e would be lost from the list.
    NodeAppend(&head, "d", 0, nullptr);
    NodeAppend(&head, "e", SIGIL_LIST, nullptr);
    ScriptNode* f = appender.Append("f", SIGIL_FLOAT, nullptr);
    ASSERT_NE(f, nullptr);
    // Without a starting value the float node still gets storage, set to zero.
    EXPECT_EQ(*static_cast<float*>(f->value), 0.0f);
    ExpectList(head, {"a", "b", "c", "d", "e", "f"});
    EXPECT_STREQ(static_cast<const char*>(head->next->next->value), "z");
    NodeFreeList(&head);

    // An empty list gets its head from the first append.
    CNodeAppender empty(&head);
    // The head freed above is used again here, which needs NodeFreeList to leave it null.
    ScriptNode* first = empty.Append("only", SIGIL_INT, nullptr);
    EXPECT_EQ(head, first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->prev, nullptr);
    NodeFreeList(&head);

    // With no list to extend, Append returns null.
    CNodeAppender none(nullptr);
    EXPECT_EQ(none.Append("x", SIGIL_INT, nullptr), nullptr);
}

// Scripts as long as the loader takes: every line numbered in order, the labels and macro
// bodies complete.
class LargeScript : public CScriptLoaderFixture {
protected:
    // The line list as "number=text" per node, checked against the expected texts.
    static void ExpectLines(const std::vector<std::string>& texts)
    {
        // Line nodes are named by their number counted from 1, so entry 0 is expected under "1".
        std::vector<std::string> names;
        for (size_t i = 0; i < texts.size(); ++i)
            names.push_back(std::to_string(i + 1));
        ExpectList(g_scriptLines, names);
        size_t i = 0;
        int wrong = 0;
        for (const ScriptNode* n = g_scriptLines; n && i < texts.size(); n = n->next, ++i)
            if (texts[i] != static_cast<const char*>(n->value))
                ++wrong;
        EXPECT_EQ(wrong, 0);
    }

    // Lives as long as the test, so it also catches boxes raised during loading.
    CMessageBoxRecorder m_boxes;
};

TEST_F(LargeScript, LooseScriptsOfTheLargestSizeKeepEveryLine)
{
    struct Case {
        const char* what;
        const char* line; // each physical line of the body, CR LF added
        const char* normalised;
    };
    const Case cases[] = {
        {"empty lines", "", ""},
        {"statement lines", "a", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "::START", then body lines up to the 256 KB that a loose script may hold.
        const std::string head = "::START\r\n";
        const std::string tail = "::END\r\n";
        const size_t each = std::strlen(c.line) + 2;
        // Fills the file to the limit. With 262,144 bytes, 16 go to the first and last line; the
        // 262,128 left hold 131,064 empty lines of 2 bytes or 87,376 lines of 3.
        const size_t count = (kLooseScriptLimit - head.size() - tail.size()) / each;
        std::string text = head;
        std::vector<std::string> texts = {"::START"};
        for (size_t i = 0; i < count; ++i) {
            text += c.line;
            text += "\r\n";
            texts.push_back(c.normalised);
        }
        text += tail;
        texts.push_back("::END");
        ASSERT_LE(text.size(), kLooseScriptLimit);
        ASSERT_TRUE(WriteFileBytes(m_strGame + "\\txt\\BIG.TXT", text));
        // Both rows load under the same name, so the second load must replace the first one's
        // lines and labels and not add to them.
        EXPECT_EQ(LoadScript("BIG", nullptr), 1);
        ExpectLines(texts);
        ExpectList(g_sectionLabels, {"START", "END"});
        EXPECT_TRUE(m_boxes.Boxes().empty());
    }
}

TEST_F(LargeScript, PackedScriptWithManyLabelsAndALongMacro)
{
    // Sections, local labels and a macro body of many lines, packed in the script archive, which
    // holds scripts larger than a loose file may be.
    std::string text = "^macro(\"LONG\")\r\n";
    for (int i = 1; i <= 20000; ++i)
        text += "m" + std::to_string(i) + "\r\n";
    text += "^endm\r\n::START\r\n";
    // Numbering starts at ::START although the macro stands before it in the file: its lines go to
    // the macro's own list.
    std::vector<std::string> texts = {"::START"};
    std::vector<std::string> locals, sections = {"START"};
    for (int i = 1; i <= 40000; ++i) {
        text += ":l" + std::to_string(i) + "\r\nb\r\n";
        texts.push_back(":l" + std::to_string(i));
        texts.push_back("b");
        locals.push_back("l" + std::to_string(i));
    }
    for (int i = 1; i <= 30000; ++i) {
        text += "::s" + std::to_string(i) + "\r\n";
        texts.push_back("::s" + std::to_string(i));
        sections.push_back("s" + std::to_string(i));
    }
    text += "::END\r\n";
    texts.push_back("::END");
    sections.push_back("END");
    const std::string packed = PackScript(text);
    // Makes sure that the packed form is still too large for a loose file, otherwise the archive
    // path would prove nothing.
    ASSERT_GT(packed.size(), kLooseScriptLimit);
    WriteArchive("PACKED.SCR", packed);
    ASSERT_NE(g_pScrArchive, nullptr);

    EXPECT_EQ(LoadScript("PACKED", nullptr), 1);
    ExpectLines(texts);
    ExpectList(g_sectionLabels, sections);
    // Local labels stop at line 65,535: :l32767 stands on line 65,534.
    locals.resize(32767);
    ExpectList(g_localLabels, locals);
    ScriptNode* macro = NodeFind("LONG", g_macros);
    ASSERT_NE(macro, nullptr);
    std::vector<std::string> body;
    // The body has 20,000 lines and its closing ^endm, which is kept as the last node.
    for (int i = 1; i <= 20001; ++i)
        body.push_back(std::to_string(i));
    ExpectList(static_cast<ScriptNode*>(macro->value), body);
    EXPECT_STREQ(static_cast<const char*>(NodeLast(static_cast<ScriptNode*>(macro->value))->value),
                 "^endm");
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

} // namespace
