/*
 * Checks the tables that map script command words to handlers, and the two parsing steps that
 * precede a handler: looking up the word, then turning its parenthesised list into typed slots.
 * LookupCommand moves a cursor past the word and updates display flags through pointers given to
 * SetScriptHost. ParseArgumentList continues from such a cursor and fills parallel arrays of
 * values and types, resolving names against script variables and named constants. Most parser
 * tests use the global slots, so results must be read before the next parse overwrites them.
 * Message boxes are captured by a recorder, which lets bad input be checked by its text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "game/engine/script/CommandTable.h"
#include "game/engine/script/Commands.h"
#include "ScriptTestState.h"
#include "support/MessageBoxRecorder.h"

namespace {
const char kDebugCaption[] = "デバッグ";

// Splits on spaces and drops empty pieces. The terminator takes the same branch as a space, so the
// last word is stored before the loop ends.
std::set<std::string> Words(const char* list)
{
    std::set<std::string> words;
    std::string word;
    for (const char* p = list;; ++p) {
        if (*p == ' ' || *p == '\0') {
            if (!word.empty())
                words.insert(word);
            word.clear();
            if (!*p)
                break;
        } else {
            word += *p;
        }
    }
    return words;
}

// Slots are plain character buffers that hold numbers as raw bytes; memcpy reads them without
// alignment or aliasing trouble.
int IntAt(int slot)
{
    int v;
    std::memcpy(&v, g_argValues[slot], 4);
    return v;
}

float FloatAt(int slot)
{
    float v;
    std::memcpy(&v, g_argValues[slot], 4);
    return v;
}
}

TEST(CommandTable, EveryWordNumberAndFlag)
{
    // The loader keeps its own list of the words (for refusing macro names): both must agree.
    for (int i = 0; i < kCommandTableSize; ++i)
        EXPECT_STREQ(g_commandNames[i], g_commands[i].name) << i;
    // The array has one entry past kCommandTableSize, with an empty name.
    EXPECT_STREQ("", g_commands[kCommandTableSize].name);

    // Samples pin absolute positions, which the comparison of the two name lists cannot do: a word
    // inserted in both lists would shift later numbers unnoticed.
    const struct {
        int index;
        const char* name;
    } spots[] = {
        {0, "nop"}, {1, "debug"}, {16, "global"}, {17, "dummy"}, {127, "dummy"}, {128, "title"},
        {136, "exit"}, {140, "ret"}, {157, "clrbacklog"}, {158, "dummy"}, {159, "wbl"},
        {171, "cv"}, {176, "bgmon"}, {185, "movie"}, {192, "cls"}, {200, "ef"}, {209, "readal"},
        {224, "wndon"}, {231, "cgoff"}, {240, "anmnum"}, {248, "ggoff"}, {249, "raster"},
        {254, "dummy"},
    };
    for (const auto& s : spots)
        EXPECT_STREQ(s.name, g_commands[s.index].name) << s.index;

    // The three sets overlap on purpose: "ef" both resets the scene and ends a batch, while
    // "pause" only ends a batch. Each flag is compared in both directions, so a flag on an
    // unlisted command fails too.
    const std::set<std::string> sceneChanged = Words("chon choff bgon bgoff cgon cgoff mono fill");
    const std::set<std::string> sceneReset = Words("ef ud bout bin wout win");
    const std::set<std::string> endBatch = Words("ef ud bout bin wout win pause wait wndon wndoff");
    int none = 0;
    for (int i = 0; i < kCommandTableSize; ++i) {
        const CommandEntry& e = g_commands[i];
        ASSERT_NE(nullptr, e.handler) << i;
        // The index alone decides how a command gets its text: entries below kFirstArgumentCommand
        // take it raw, the others as parsed arguments, and no entry has both flags or neither.
        EXPECT_EQ(i < kFirstArgumentCommand, (e.flags & CMD_RAW_TEXT) != 0) << e.name;
        EXPECT_EQ(i >= kFirstArgumentCommand, (e.flags & CMD_ARGUMENTS) != 0) << e.name;
        EXPECT_EQ(sceneChanged.count(e.name) == 1, (e.flags & CMD_SCENE_CHANGED) != 0) << e.name;
        EXPECT_EQ(sceneReset.count(e.name) == 1, (e.flags & CMD_SCENE_RESET) != 0) << e.name;
        EXPECT_EQ(endBatch.count(e.name) == 1, (e.flags & CMD_END_BATCH) != 0) << e.name;
        if (e.handler == CmdNone)
            ++none;
    }
    EXPECT_EQ(174, none);
    EXPECT_EQ(g_commands[229].handler, g_commands[231].handler); // cgoff is bgoff
}

// The rows run in order on shared scene and faded values, so each row's expectation includes what
// earlier rows left. From 0 and 2, "bgon" sets scene to 1 and keeps faded at 2; "bout" then clears
// both; "cgoff" sets scene to 1 again, and it stays 1 through the remaining rows, unknown words
// included.
TEST(CommandTable, LookupSetsDisplayFlagsAndBatchEnd)
{
    int rerun = 0, scene = 0, faded = 2;
    SetScriptHost({&rerun, &scene, &faded});
    struct Case {
        const char* text;
        int index;
        const char* rest;
        int scene, faded, batchEnd;
    } cases[] = {
        {"bgon(1)", 228, "(1)", 1, 2, 0},
        {"bout(500)", 201, "(500)", 0, 0, 1},
        {"cgoff", 231, "", 1, 0, 0},
        {"pause", 137, "", 1, 0, 1},
        {"wndon(0)", 224, "(0)", 1, 0, 1},
        {"title(\"x\")", 128, "(\"x\")", 1, 0, 0},
        {"dummy", 17, "", 1, 0, 0},
        {"bgonx(1)", -1, "(1)", 1, 0, 0},
        {"(1)", -1, "(1)", 1, 0, 0},
    };
    for (const auto& c : cases) {
        char word[kCommandWordMax + 1];
        const char* cursor = c.text;
        // 7 is a value the lookup does not produce here, so the check proves that batchEnd is
        // written even when the result is -1.
        int batchEnd = 7;
        EXPECT_EQ(c.index, LookupCommand(word, cursor, &batchEnd)) << c.text;
        // The word is consumed even when it is unknown: "bgonx(1)" leaves "(1)", and does not
        // match its prefix "bgon". With no word at all the cursor stays put.
        EXPECT_STREQ(c.rest, cursor) << c.text;
        EXPECT_EQ(c.scene, scene) << c.text;
        EXPECT_EQ(c.faded, faded) << c.text;
        EXPECT_EQ(c.batchEnd, batchEnd) << c.text;
    }
    // A word of 40 characters is cut at 32; the rest stays at the cursor.
    std::string longWord(40, 'a');
    char word[kCommandWordMax + 1];
    const char* cursor = longWord.c_str();
    // The batch-end pointer may be null. The buffer needs kCommandWordMax characters plus the
    // terminator; 40 - 32 leaves eight letters at the cursor.
    EXPECT_EQ(-1, LookupCommand(word, cursor, nullptr));
    EXPECT_EQ(32u, std::strlen(word));
    EXPECT_STREQ("aaaaaaaa", cursor);
    // The host holds pointers to this test's locals, so they must be withdrawn before the function
    // returns.
    SetScriptHost({nullptr, nullptr, nullptr});
}

namespace {
// Fills both name lists the parser searches. "q" is a container and "BAD" has sigil 0, so both are
// found by name but have no value that fits an argument.
class Arguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_state.Int("n", 7);
        m_state.Float("f", 0.5f);
        m_state.Str("s", "hi");
        m_state.Str("long", std::string(300, 'x').c_str());
        NodeAppend(&g_scriptVars, "q", SIGIL_LIST, nullptr);
        m_state.Int("LEFT", 0xFFF0, &g_namedConsts);
        m_state.Str("NAME", "konst", &g_namedConsts);
        m_state.Float("HALF", 0.25f, &g_namedConsts);
        NodeAppend(&g_namedConsts, "BAD", 0, nullptr);
    }

    // Parses text; the cursor's rest and the boxes' captions are checked by the callers.
    std::string Parse(const char* text)
    {
        // Slot 3 would read as 0x5A5A5A5A if a parse failed to clear it, which gives the zero
        // checks on empty lists something to catch.
        std::memset(g_argValues[3], 'Z', kArgumentSize); // stale bytes from an earlier command
        const char* cursor = text;
        ParseArgumentList(cursor, g_argValues, g_argTypes);
        return cursor;
    }

    CScriptState m_state;
};
}

// An empty text, an empty list and a text that does not start with a parenthesis all count as no
// arguments, without a message.
TEST_F(Arguments, NoListGivesTenEmptySlots)
{
    for (const char* text : {"", "()", "x"}) {
        CMessageBoxRecorder boxes;
        Parse(text);
        for (int i = 0; i < kArgumentSlots; ++i) {
            EXPECT_EQ(ARG_NONE, g_argTypes[i]) << text;
            EXPECT_EQ(0, IntAt(i)) << text;
        }
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

TEST_F(Arguments, LiteralsAndConstants)
{
    CMessageBoxRecorder boxes;
    // Nine values fill slots 0 to 8. A constant brings its own type: LEFT is 0xFFF0 and arrives as
    // 65520, not as a negative 16-bit number. The minus sign also applies to hexadecimal, so -0x10
    // gives -16.
    EXPECT_EQ("", Parse("(1,\"a\",-2.5,LEFT,~0,-0x10,NAME,HALF,'abc\")"));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(ARG_INT, g_argTypes[0]);
    EXPECT_EQ(1, IntAt(0));
    EXPECT_EQ(ARG_STRING, g_argTypes[1]);
    EXPECT_STREQ("a", g_argValues[1]);
    EXPECT_EQ(ARG_FLOAT, g_argTypes[2]);
    EXPECT_EQ(-2.5f, FloatAt(2));
    EXPECT_EQ(ARG_INT, g_argTypes[3]);
    EXPECT_EQ(65520, IntAt(3));
    EXPECT_EQ(-1, IntAt(4));
    EXPECT_EQ(-16, IntAt(5));
    EXPECT_EQ(ARG_STRING, g_argTypes[6]);
    EXPECT_STREQ("konst", g_argValues[6]);
    EXPECT_EQ(ARG_FLOAT, g_argTypes[7]);
    EXPECT_EQ(0.25f, FloatAt(7));
    // A single-quoted literal runs on to the next double quote.
    EXPECT_EQ(ARG_STRING, g_argTypes[8]);
    EXPECT_STREQ("abc", g_argValues[8]);
    EXPECT_EQ(ARG_NONE, g_argTypes[9]);
}

TEST_F(Arguments, NumbersWithoutSeparatorAreOneLiteral)
{
    Parse("(12)");
    EXPECT_EQ(12, IntAt(0));
    EXPECT_EQ(ARG_NONE, g_argTypes[1]);
    Parse("(1,2)");
    EXPECT_EQ(1, IntAt(0));
    EXPECT_EQ(2, IntAt(1));
    // The digits 2147483648 exceed the int range until the minus is applied, so this pins both
    // ends of the range.
    Parse("(-2147483648,2147483647)");
    EXPECT_EQ(INT32_MIN, IntAt(0));
    EXPECT_EQ(INT32_MAX, IntAt(1));
}

TEST_F(Arguments, VariablesTakeTheWrittenSigil)
{
    CMessageBoxRecorder boxes;
    Parse("(%n,$s,!f,$n,$long)");
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(ARG_INT, g_argTypes[0]);
    EXPECT_EQ(7, IntAt(0));
    EXPECT_EQ(ARG_STRING, g_argTypes[1]);
    EXPECT_STREQ("hi", g_argValues[1]);
    EXPECT_EQ(ARG_FLOAT, g_argTypes[2]);
    EXPECT_EQ(0.5f, FloatAt(2));
    // "$" before an integer passes its 4 bytes typed as text, and stale bytes never follow them.
    EXPECT_EQ(ARG_STRING, g_argTypes[3]);
    EXPECT_EQ(7, IntAt(3));
    // The integer 7 lies in memory as 07 00 00 00, so read as text it is one character long.
    EXPECT_EQ(1u, std::strlen(g_argValues[3]));
    // A long text is cut to the slot.
    EXPECT_EQ(std::string(255, 'x'), g_argValues[4]);
}

// A variable that cannot be read still uses up its slot: 5 lands in slot 2, not slot 0. Handlers
// can therefore rely on argument positions after such an error.
TEST_F(Arguments, MissingOrContainerVariableKeepsZeroAndGoesOn)
{
    CMessageBoxRecorder boxes;
    Parse("(%nope,%q,5)");
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("引数リスト中の変数%nopeは宣言されていません。", boxes.Boxes()[0].text);
    EXPECT_EQ("引数リスト中の変数%qの型が不正です。", boxes.Boxes()[1].text);
    EXPECT_EQ(kDebugCaption, boxes.Boxes()[0].caption);
    EXPECT_EQ(0, IntAt(0));
    EXPECT_EQ(0, IntAt(1));
    EXPECT_EQ(ARG_INT, g_argTypes[2]);
    EXPECT_EQ(5, IntAt(2));
}

// Unlike a bad variable, a bad constant ends parsing: values before it are kept, later slots stay
// ARG_NONE and the cursor skips to the line end. In "(1,2" the missing parenthesis makes the
// parser look for a third argument and find an empty name, hence the two spaces in the message.
TEST_F(Arguments, UnknownConstantStopsTheList)
{
    struct Case {
        const char* text;
        const char* message;
        int stored;
    } cases[] = {
        {"(1,NOPE,3)\r\nnext", "名前付き定数 NOPE は定義されていません。", 1},
        {"(1,2", "名前付き定数  は定義されていません。", 2},
        {"(1,BAD,3)", "名前付き定数 BAD の値が不正です。", 1},
    };
    for (const auto& c : cases) {
        CMessageBoxRecorder boxes;
        std::string rest = Parse(c.text);
        ASSERT_EQ(1u, boxes.Boxes().size()) << c.text;
        EXPECT_EQ(c.message, boxes.Boxes()[0].text);
        EXPECT_EQ(kDebugCaption, boxes.Boxes()[0].caption);
        // The line break itself is left unread, so "next" on the following line is not swallowed.
        EXPECT_TRUE(rest.empty() || rest.compare(0, 2, "\r\n") == 0) << c.text;
        for (int i = 0; i < c.stored; ++i)
            EXPECT_EQ(ARG_INT, g_argTypes[i]) << c.text;
        for (int i = c.stored; i < kArgumentSlots; ++i)
            EXPECT_EQ(ARG_NONE, g_argTypes[i]) << c.text;
    }
}

TEST_F(Arguments, AtMostTenValuesAndNoSlotBeyond)
{
    // Ten values are all stored, and the list counts as full.
    CMessageBoxRecorder boxes;
    Parse("(0,1,2,3,4,5,6,7,8,9)");
    // The box comes as soon as the tenth value is stored, although nothing has been dropped yet.
    ASSERT_EQ(1u, boxes.Boxes().size());
    for (int i = 0; i < kArgumentSlots; ++i)
        EXPECT_EQ(i, IntAt(i));
    boxes.Reset();

    // Eleven and more: ten are kept, the rest is read and dropped, and the list ends the line.
    char storage[kArgumentSlots + 1][kArgumentSize];
    // One slot more than the parser may use serves as a guard: its bytes are 'Z' and its type is
    // 99, and both must survive.
    char* slots[kArgumentSlots + 1];
    for (int i = 0; i <= kArgumentSlots; ++i) {
        std::memset(storage[i], 'Z', kArgumentSize);
        slots[i] = storage[i];
    }
    ArgType types[kArgumentSlots + 1];
    types[kArgumentSlots] = static_cast<ArgType>(99);
    const char* cursor = "(0,1,2,3,4,5,6,7,8,9,10,\"eleven\",12)more";
    ParseArgumentList(cursor, slots, types);
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("パラメータが多すぎます。以降のパラメータは捨てられます。", boxes.Boxes()[0].text);
    // Even "more", after the closing parenthesis, is skipped once the list has overflowed.
    EXPECT_STREQ("", cursor);
    for (int i = 0; i < kArgumentSlots; ++i) {
        int v;
        std::memcpy(&v, slots[i], 4);
        EXPECT_EQ(i, v);
    }
    // The guard has no terminator, so its length is passed explicitly.
    EXPECT_EQ(std::string(kArgumentSize, 'Z'), std::string(storage[kArgumentSlots], kArgumentSize));
    EXPECT_EQ(99, types[kArgumentSlots]);
}
