/*
 * Builds, searches, cuts and frees the doubly linked lists of ScriptNode records. A list is just a
 * pointer to its first node, and the functions that can change it take that pointer's address. The
 * sigil given to NodeAppend decides what the value points to: a number, a text, a header with a
 * text behind it, or the first node of a nested list. Names walks a list after each operation and
 * checks the back links on the way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/NodeList.h"

namespace {
// Copies the names, so the result stays usable after the list is freed. Each node's prev must be
// the node just visited, and null for the first.
std::vector<std::string> Names(ScriptNode* head)
{
    std::vector<std::string> names;
    ScriptNode* prev = nullptr;
    for (ScriptNode* n = head; n; n = n->next) {
        EXPECT_EQ(prev, n->prev) << n->name;
        names.push_back(n->name);
        prev = n;
    }
    return names;
}

// Only names and order matter to the callers, so every node gets the same integer value.
ScriptNode* Build(const std::vector<const char*>& names)
{
    ScriptNode* head = nullptr;
    for (const char* name : names) {
        int v = 1;
        NodeAppend(&head, name, SIGIL_INT, &v);
    }
    return head;
}
}

TEST(NodeList, RecordIs256Bytes)
{
    EXPECT_EQ(256u, sizeof(ScriptNode));
}

TEST(NodeList, AppendFillsValuesBySigil)
{
    ScriptNode* head = nullptr;
    int i = -7;
    float f = 2.5f;
    ScriptNode* a = NodeAppend(&head, "a", SIGIL_INT, &i);
    ASSERT_EQ(head, a);
    EXPECT_EQ(nullptr, a->prev);
    EXPECT_EQ(nullptr, a->next);
    ScriptNode* b = NodeAppend(&head, "b", SIGIL_FLOAT, &f);
    ScriptNode* c = NodeAppend(&head, "c", SIGIL_STRING, "");
    // A list node starts empty whatever value is passed; its elements are appended later through
    // the value pointer.
    ScriptNode* d = NodeAppend(&head, "d", SIGIL_LIST, "ignored");
    // A sigil of 0 stores no value, even with a valid pointer given.
    ScriptNode* e = NodeAppend(&head, "e", 0, &i);
    char header[kBacklogHeaderSize];
    // Consecutive values make a shifted or missing header byte show in the comparison.
    for (size_t k = 0; k < sizeof(header); ++k)
        header[k] = static_cast<char>(k + 1);
    ScriptNode* g = NodeAppend(&head, "g", SIGIL_BACKLOG, "text", header);

    EXPECT_EQ(-7, *static_cast<int*>(a->value));
    EXPECT_EQ(2.5f, *static_cast<float*>(b->value));
    ASSERT_NE(nullptr, c->value); // an empty text is a text, not a null value
    EXPECT_STREQ("", static_cast<char*>(c->value));
    EXPECT_EQ(nullptr, d->value);
    EXPECT_EQ(nullptr, e->value);
    // One block holds both: the header at its start, and the text with its NUL right behind it.
    const char* block = static_cast<const char*>(g->value);
    EXPECT_EQ(0, std::memcmp(block, header, sizeof(header)));
    EXPECT_STREQ("text", block + kBacklogHeaderSize);
    EXPECT_EQ(NodeLast(head), g);
    EXPECT_EQ(nullptr, NodeLast(nullptr));
    NodeFreeList(&head);
    EXPECT_EQ(nullptr, head);
}

TEST(NodeList, LongNamesAreCutAtAWholeCharacter)
{
    ScriptNode* head = nullptr;
    std::string ascii(300, 'x');
    NodeAppend(&head, ascii.c_str(), SIGIL_STRING, "v");
    // 242 bytes is the longest name kept.
    EXPECT_EQ(242u, std::strlen(head->name));
    // 241 single bytes and then a double-byte character: the character does not fit.
    std::string mixed = std::string(241, 'y') + "\x82\xA0" + "z";
    NodeAppend(&head, mixed.c_str(), SIGIL_STRING, "v");
    // 241 + 2 would be 243, one too many. Keeping just the lead byte 82 would leave half a
    // character, so the name ends at 241.
    EXPECT_EQ(241u, std::strlen(head->next->name));
    NodeFreeList(&head);
}

TEST(NodeList, EdgeCases)
{
    // Each row gives the starting list, one operation and the names left afterwards. A null result
    // is also expected of the unlink rows, which return no node.
    struct Case {
        const char* what;
        std::vector<const char*> list;
        int op; // 0 find, 1 unlink head, 2 unlink second via local copy, 3 pop to
        const char* name;
        const char* result; // name of the node returned (find/pop), or null
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"find in empty list", {}, 0, "a", nullptr, {}},
        {"find differs in case", {"abc"}, 0, "ABC", nullptr, {"abc"}},
        {"find the first of equal names", {"jsb", "x", "jsb"}, 0, "jsb", "jsb", {"jsb", "x", "jsb"}},
        {"unlink head", {"a", "b", "c"}, 1, nullptr, nullptr, {"b", "c"}},
        {"unlink the only node", {"a"}, 1, nullptr, nullptr, {}},
        {"unlink a middle node", {"a", "b", "c"}, 2, nullptr, nullptr, {"a", "c"}},
        {"unlink the last node", {"a", "b"}, 2, nullptr, nullptr, {"a"}},
        {"pop when the last matches", {"top", "wh", "wh"}, 3, "wh", "wh", {"top", "wh", "wh"}},
        {"pop frees behind", {"top", "wh", "jsb", "gsb"}, 3, "wh", "wh", {"top", "wh"}},
        {"pop to the first", {"top", "a", "b"}, 3, "top", "top", {"top"}},
        {"pop without a match", {"top", "a"}, 3, "wh", nullptr, {}},
        {"pop on empty", {}, 3, "wh", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptNode* head = Build(c.list);
        ScriptNode* result = nullptr;
        switch (c.op) {
        case 0:
            result = NodeFind(c.name, head);
            break;
        case 1:
            // Unlinking through the head moves it to the next node, or to null when the node was
            // the only one.
            NodeUnlink(&head);
            break;
        case 2: {
            // The call moves only this local pointer on, so the list has to be closed through the
            // neighbours' links: a, b, c becomes a, c while head still points to a.
            ScriptNode* node = head->next;
            NodeUnlink(&node);
            break;
        }
        case 3:
            // The search runs from the end, so of two "wh" nodes the last is found and nothing is
            // freed. Nodes behind the match are freed; without a match the whole list goes and
            // head becomes null.
            result = NodePopTo(&head, c.name);
            break;
        }
        if (c.result) {
            ASSERT_NE(nullptr, result);
            EXPECT_STREQ(c.result, result->name);
            if (c.op == 3) {
                // The node returned is now the last of the list.
                EXPECT_EQ(nullptr, result->next);
            }
        } else {
            EXPECT_EQ(nullptr, result);
        }
        EXPECT_EQ(c.after, Names(head));
        NodeFreeList(&head);
    }
}

TEST(NodeList, FreeingAContainerFreesItsElements)
{
    ScriptNode* head = nullptr;
    ScriptNode* box = NodeAppend(&head, "box", SIGIL_LIST, nullptr);
    // The value slot serves as the head pointer of the nested list, so appending through it fills
    // the container. It lies inside box and is valid only as long as that node.
    ScriptNode** sub = reinterpret_cast<ScriptNode**>(&box->value);
    for (int i = 0; i < 3; ++i)
        NodeAppend(sub, "box", SIGIL_STRING, "element");
    ScriptNode* inner = NodeAppend(sub, "inner", SIGIL_LIST, nullptr);
    NodeAppend(reinterpret_cast<ScriptNode**>(&inner->value), "deep", SIGIL_INT, nullptr);
    // Three texts and "inner"; "deep" sits one level lower and is not counted.
    EXPECT_EQ(4u, Names(static_cast<ScriptNode*>(box->value)).size());
    // The heap would complain under a checking allocator about a double free; here the list
    // must simply end empty.
    NodeUnlink(&head);
    EXPECT_EQ(nullptr, head);
}
