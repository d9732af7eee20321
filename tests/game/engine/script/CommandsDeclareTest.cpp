/*
 * Runs the declaration commands (variables, constants, containers, globals and the debug display)
 * and checks what they leave behind. Script lines mostly go through the fixture's Run, which
 * returns the message boxes shown; the tests then inspect the variable list, "reg", which receives
 * results, and the saved global.dat. Variables, containers and globals persist between Run calls
 * of one test, so later steps build on earlier ones and their order matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CommandTestState.h"
#include "game/core/SaveFile.h"
#include "game/engine/script/Commands.h"

namespace {
using Boxes = std::vector<std::string>;

// Adds a view of the saved globals that decodes the file into a list of its own, so a value
// changed in memory but not saved would show up as a difference.
class DeclareCommands : public CommandTest {
protected:
    // The global variables as global.dat holds them, "name sigil value" each.
    std::vector<std::string> StoredGlobals() const
    {
        std::string bytes;
        // A missing file gets a marker of its own, distinct from a file that holds no globals.
        if (!ReadFileBytes(SaveFile("global.dat"), &bytes))
            return {"<no file>"};
        ScriptNode* list = nullptr;
        DecodeGlobalVariables(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                              &list);
        std::vector<std::string> out;
        for (ScriptNode* n = list; n; n = n->next) {
            // Whatever is neither integer nor text is printed as a float with six decimals, so 2.5
            // becomes "2.500000".
            std::string value = n->sigil == SIGIL_INT      ? std::to_string(IntValue(n))
                                : n->sigil == SIGIL_STRING ? TextValue(n)
                                                           : std::to_string(FloatValue(n));
            out.push_back(std::string(n->name) + " " + static_cast<char>(n->sigil) + " " + value);
        }
        // The decoded nodes belong to this function; the texts were copied out beforehand, so the
        // list can be freed here.
        NodeFreeList(&list);
        return out;
    }
};

// Nodes are appended in the order written and linked both ways, so !a, $b and %c end up as
// neighbours, with 0.0, empty text and 0 as starting values.
TEST_F(DeclareCommands, VarDeclaresEachItemInOrder)
{
    EXPECT_EQ(Boxes{}, Run({"var !a, $b, %c"}));
    ScriptNode* a = Var("a");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0.0f, FloatValue(a));
    ASSERT_NE(nullptr, a->next);
    EXPECT_STREQ("b", a->next->name);
    EXPECT_EQ("", TextValue(a->next));
    EXPECT_EQ(0, IntValue(Var("c")));
    EXPECT_EQ(a->next, Var("c")->prev);

    // Declared again: the message, a second node, and the first one stays the one found.
    EXPECT_EQ(Boxes{"デバッグ: 変数 a が再宣言されました。"}, Run({"var %a"}));
    // Lookup stops at the first match, so the new integer "a" at the end of the list stays hidden
    // behind the float.
    EXPECT_EQ(a, Var("a"));
    EXPECT_EQ(SIGIL_FLOAT, a->sigil);
    EXPECT_STREQ("a", NodeLast(g_scriptVars)->name);
    EXPECT_EQ(SIGIL_INT, NodeLast(g_scriptVars)->sigil);
}

// A bad item is reported and skipped, and the rest of the line is still declared: "&x, %y" gives
// one message and a usable y. A sigil with no name after it is refused as well. The rows share one
// variable list, so their names must differ to avoid redeclaration messages.
TEST_F(DeclareCommands, VarRefusesItemsWithoutSigil)
{
    struct Case {
        const char* line;
        const char* message; // null: none
        const char* declared;
    } cases[] = {
        {"var(%p,%q)", nullptr, "q"},
        {"var &x, %y", "デバッグ: 変数&xの宣言に不正な識別子が使用されています。", "y"},
        {"var(z)", "デバッグ: 変数zの宣言に不正な識別子が使用されています。", nullptr},
        {"var %", "デバッグ: 変数%の宣言に不正な識別子が使用されています。", nullptr},
        {"var %名前", nullptr, "名前"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.message ? Boxes{c.message} : Boxes{}, Run({c.line})) << c.line;
        if (c.declared) {
            EXPECT_NE(nullptr, Var(c.declared)) << c.line;
        }
    }
    EXPECT_EQ(nullptr, Var("x"));
    EXPECT_EQ(nullptr, Var("z"));
}

// Each line runs twice, with dbg at 0 and then at 1. While it is 0 even the complaint about an
// undeclared variable is suppressed. A number, or a variable without parentheses, shows nothing in
// either state.
TEST_F(DeclareCommands, DebugShowsOnlyWhileDbgIsSet)
{
    m_state.Int("x", 42);
    m_state.Str("s", "abc");
    m_state.Float("f", 2.5f);
    NodeAppend(&g_scriptVars, "q", SIGIL_LIST, nullptr);
    struct Case {
        const char* line;
        const char* message; // null: none
    } cases[] = {
        {"debug(%x)", "debugコマンド実行: 整数変数 x の値は 42 です。"},
        {"debug($s)", "debugコマンド実行: 文字列変数 s の値は abc です。"},
        {"debug(!f)", "debugコマンド実行: 実数変数 f の値は 2.500000 です。"},
        {"debug(%nope)", "debugコマンド実行: 変数 nope は宣言されていません。"},
        {"debug(%q)", "debugコマンド実行: q は表示できません。"},
        {"debug(\"見て\")", "debugコマンド実行: 見て"},
        {"debug(12)", nullptr},
        {"debug%x", nullptr},
    };
    for (const auto& c : cases) {
        *static_cast<int*>(m_pDbg->value) = 0;
        EXPECT_EQ(Boxes{}, Run({c.line})) << c.line;
        *static_cast<int*>(m_pDbg->value) = 1;
        EXPECT_EQ(c.message ? Boxes{c.message} : Boxes{}, Run({c.line})) << c.line;
    }
}

// Calls the handler directly, with msgPos on a prepared buffer, because the position it leaves
// behind is part of the check.
TEST_F(DeclareCommands, DebugReadsItsLineToTheEndAndBoundsItsText)
{
    char text[] = "(%x)";
    std::strcpy(g_msgBuffer, text);
    g_rootContext.msgPos = g_msgBuffer;
    CMessageBoxRecorder boxes;
    CmdDebug(); // dbg is 0
    EXPECT_TRUE(boxes.Boxes().empty());
    // All four characters of "(%x)" are consumed although nothing was shown; otherwise the
    // argument would remain as unread script text.
    EXPECT_EQ(g_msgBuffer + 4, g_rootContext.msgPos);

    *static_cast<int*>(m_pDbg->value) = 1;
    // 5000 multibyte characters are far more than the box text may hold, so the value has to be
    // cut.
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += "あ";
    m_state.Str("long", big.c_str());
    std::strcpy(g_msgBuffer, "($long)");
    g_rootContext.msgPos = g_msgBuffer;
    CmdDebug();
    ASSERT_EQ(1u, boxes.Boxes().size());
    const std::string& shown = boxes.Boxes()[0].text;
    EXPECT_LT(shown.size(), 1200u);
    EXPECT_EQ(0u, shown.find("文字列変数 long の値は あああ"));
    // The closing words must follow a whole character. A cut in the middle of one would leave a
    // stray byte before the space, and this match would fail.
    EXPECT_EQ(shown.size() - std::strlen("あ です。"), shown.rfind("あ です。"));
}

// Constants are stored in the same list as script variables, so a constant cannot share a name
// with a variable. The last form shows that the parentheses are optional.
TEST_F(DeclareCommands, DefDeclaresConstantsOnce)
{
    EXPECT_EQ(Boxes{}, Run({"def(N,10)", "def(H,0x1F)", "def(M,-5)", "def(T,~0)", "def(F,1.5)",
                           "def(S,\"名前\")", "def体力,7"}));
    EXPECT_EQ(10, IntValue(Var("N")));
    EXPECT_EQ(31, IntValue(Var("H")));
    EXPECT_EQ(-5, IntValue(Var("M")));
    EXPECT_EQ(-1, IntValue(Var("T")));
    EXPECT_EQ(1.5f, FloatValue(Var("F")));
    EXPECT_EQ("名前", TextValue(Var("S")));
    EXPECT_EQ(7, IntValue(Var("体力")));

    // A second def is refused outright: N stays 10 and the list holds a single node, whereas var
    // adds a second node after its message.
    EXPECT_EQ(Boxes{"デバッグ: 定数 N が再宣言されているか、同じ名前の変数が存在します。"},
              Run({"def(N,3)"}));
    EXPECT_EQ(10, IntValue(Var("N")));
    EXPECT_EQ(Var("N"), NodeFind("N", g_scriptVars));
    int count = 0;
    for (ScriptNode* n = g_scriptVars; n; n = n->next)
        count += std::strcmp(n->name, "N") == 0;
    EXPECT_EQ(1, count);
    // An empty name is an argument error, even with a valid value after it.
    EXPECT_EQ(Boxes{"デバッグ: defコマンドの引数が不正です。"}, Run({"def(,3)"}));
}

// Both containers add at the end; only the removing side differs. The queue 5, 6, 7 gives 5 and
// keeps 6 and 7, while the stack 1, 2 gives 2 and keeps 1. Elements are named after the kind of
// container, not after the variable.
TEST_F(DeclareCommands, QueuesGiveTheirFirstAndStacksTheirLastElement)
{
    EXPECT_EQ(Boxes{}, Run({"que(\"q\",5)", "enque(\"q\",6,7)", "deque(\"q\")"}));
    EXPECT_EQ(5, IntValue(Reg()));
    EXPECT_EQ((std::vector<std::string>{"que%6", "que%7"}), Elements("q"));

    EXPECT_EQ(Boxes{}, Run({"stack(\"s\",1)", "push(\"s\",2)", "pop(\"s\")"}));
    EXPECT_EQ(2, IntValue(Reg()));
    EXPECT_EQ(std::vector<std::string>{"stack%1"}, Elements("s"));

    // Values keep their type; reg is retyped to it.
    EXPECT_EQ(Boxes{}, Run({"push(\"s\",\"上\")", "pop(\"s\")"}));
    EXPECT_EQ("上", TextValue(Reg()));
    EXPECT_EQ(Boxes{}, Run({"pop(\"s\")"}));
    EXPECT_EQ(1, IntValue(Reg()));
    EXPECT_EQ(std::vector<std::string>{}, Elements("s"));
}

TEST_F(DeclareCommands, EmptyOrMissingContainersLeaveRegAlone)
{
    m_state.Int("n", 4);
    EXPECT_EQ(Boxes{}, Run({"que(\"q\")", "stack(\"s\")", "pool(\"p\",1)"}));
    // Declared without a value, a container holds one typeless element.
    EXPECT_EQ(std::vector<std::string>{std::string("que") + '\0'}, Elements("q"));
    // The element's sigil is 0, so the listing ends in a NUL character. It is appended as a
    // character because a string built from a literal would stop before it.
    EXPECT_EQ(std::vector<std::string>{std::string("stack") + '\0'}, Elements("s"));
    EXPECT_EQ(std::vector<std::string>{"pool%1"}, Elements("p"));
    // 77 is a marker: any command below that touched reg would change it.
    SetRegInt(77);
    // Taking it says nothing and leaves reg alone.
    EXPECT_EQ(Boxes{}, Run({"deque(\"q\")", "pop(\"s\")"}));
    EXPECT_EQ(77, IntValue(Reg()));
    EXPECT_EQ(std::vector<std::string>{}, Elements("q"));
    EXPECT_EQ(std::vector<std::string>{}, Elements("s"));
    // The first two rows find containers emptied just above, which now count as empty and are
    // reported. A variable of another type is treated as undeclared when used as a container, yet
    // its name still blocks a new declaration.
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"deque(\"q\")", "デバッグ: キュー変数 q は空です。"},
        {"pop(\"s\")", "デバッグ: スタック変数 s は空です。"},
        {"deque(\"z\")", "デバッグ: キュー変数 z が宣言されていません。"},
        {"pop(\"z\")", "デバッグ: スタック変数 z が宣言されていません。"},
        {"enque(\"z\",1)", "デバッグ: キュー変数 z が宣言されていません。"},
        {"push(\"n\",1)", "デバッグ: スタック変数 n が宣言されていません。"},
        {"deque(\"n\")", "デバッグ: キュー変数 n が宣言されていません。"},
        {"que(\"q\",1)", "デバッグ: キュー変数 q が再宣言されました。"},
        {"stack(\"n\",1)", "デバッグ: スタック変数 n が再宣言されました。"},
        {"pool(\"p\")", "デバッグ: プール変数 p が再宣言されました。"},
        {"que(1)", "デバッグ: queコマンドの引数が不正です。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Boxes{c.message}, Run({c.line})) << c.line;
        EXPECT_EQ(77, IntValue(Reg())) << c.line;
    }
    // The refused declarations changed nothing: n keeps its integer, and the 1 offered to q was
    // not added.
    EXPECT_EQ(4, IntValue(Var("n")));
    EXPECT_EQ(std::vector<std::string>{}, Elements("q"));
}

// reg receives the value from before the call, or -1 when the global did not exist. Thus writing 1
// to a new %f gives -1, writing 3 gives 1, and reading gives 3. As -1 means "read", it is not
// stored when passed this way.
TEST_F(DeclareCommands, GlobalReadsWithMinusOneAndWritesOtherwise)
{
    std::string file = SaveFile("global.dat");
    struct Step {
        const char* line;
        int reg;
        bool written;
    } steps[] = {
        {"global(%f,-1)", -1, false}, // no such global: nothing is written
        {"global(%f,1)", -1, true},   // new
        {"global(%f,3)", 1, true},    // the old value
        {"global(%f,-1)", 3, false},
        {"global(%f)", 3, true},      // no value writes 0
        {"global(%f,-1)", 0, false},
    };
    for (const auto& s : steps) {
        // Removing the file first makes its existence afterwards proof of a write. The values
        // survive in memory: the third step still gets 1 back.
        DeleteFileA(file.c_str());
        EXPECT_EQ(Boxes{}, Run({s.line})) << s.line;
        EXPECT_EQ(s.reg, IntValue(Reg())) << s.line;
        EXPECT_EQ(s.written, FileExists(file)) << s.line;
    }
    EXPECT_EQ(Boxes{}, Run({"global(%f,5)"}));
    EXPECT_EQ(std::vector<std::string>{"f % 5"}, StoredGlobals());
}

// Values may be literals or variables, and a missing value stores 0, 0.0 or empty text according
// to the sigil.
TEST_F(DeclareCommands, GlobalValueForms)
{
    m_state.Int("n", 12);
    m_state.Str("t", "文字");
    EXPECT_EQ(Boxes{}, Run({"global(%a,%n)", "global(!b,2.5)", "global($c,\"x\")",
                           "global($d,$t)", "global(!e)", "global($g)"}));
    EXPECT_EQ((std::vector<std::string>{"a % 12", "b ! 2.500000", "c $ x", "d $ 文字",
                                        "e ! 0.000000", "g $ "}),
              StoredGlobals());

    // A value of another type retypes the global; reg gets the old value with its own type.
    EXPECT_EQ(Boxes{}, Run({"global($a,\"now\")"}));
    EXPECT_EQ(12, IntValue(Reg()));
    EXPECT_EQ(Boxes{}, Run({"global(%c,5)"}));
    EXPECT_EQ("x", TextValue(Reg()));
    // Reading the float b with an integer sigil puts 2.5 into reg as 2, while the stored global
    // keeps its type and fraction.
    EXPECT_EQ(Boxes{}, Run({"global(%b,-1)"}));
    EXPECT_EQ(2, IntValue(Reg()));
    EXPECT_EQ((std::vector<std::string>{"a $ now", "b ! 2.500000", "c % 5", "d $ 文字",
                                        "e ! 0.000000", "g $ "}),
              StoredGlobals());
}

TEST_F(DeclareCommands, GlobalRefusesWhatItCannotRead)
{
    std::string file = SaveFile("global.dat");
    // The error does not stop the declaration: h is still created and saved with 0.
    EXPECT_EQ(Boxes{"デバッグ: globalコマンドの引数変数が存在しません。"}, Run({"global(%h,%nope)"}));
    EXPECT_EQ(std::vector<std::string>{"h % 0"}, StoredGlobals());
    DeleteFileA(file.c_str());
    // With the file deleted and reg marked, the refusals below must neither save nor return
    // anything. A literal has to suit the sigil written in the command, so text for %h and a
    // number for $h are both rejected, as is a name without a sigil or a sigil without a name.
    SetRegInt(77);
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"global(x,1)", "デバッグ: グローバル変数xの宣言に型識別子がありません。"},
        {"global(%,1)", "デバッグ: globalコマンドの引数が不正です。"},
        {"global(%h,\"text\")", "デバッグ: globalコマンドの引数が不正です。"},
        {"global($h,5)", "デバッグ: globalコマンドの引数が不正です。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Boxes{c.message}, Run({c.line})) << c.line;
        EXPECT_FALSE(FileExists(file)) << c.line;
        EXPECT_EQ(77, IntValue(Reg())) << c.line;
    }
}

// ExecGlobal takes the text that would follow "global(", closing parenthesis included, and needs
// no running script. The second call stores 0 and leaves the earlier 1 in reg, the same exchange
// of old for new as the script command.
TEST_F(DeclareCommands, ExecGlobalTakesTheTextOfTheMenu)
{
    CMessageBoxRecorder boxes;
    ExecGlobal("%btl_easy_g, 1)");
    ExecGlobal("%btl_easy_g, 0)");
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(1, IntValue(Reg()));
    EXPECT_EQ(std::vector<std::string>{"btl_easy_g % 0"}, StoredGlobals());
}
} // namespace
