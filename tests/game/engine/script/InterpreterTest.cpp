/*
 * Runs short scripts through the interpreter and judges them by a trace. Script lines append
 * letters to the string variable t, so its final text tells which lines ran and in what order,
 * while a recorder collects the message boxes that errors raise. A test writes its script, enters
 * it at a section and then either runs it to rest or single-steps the innermost context to look at
 * line numbers, labels and call stacks. The variables, labels and root context are globals, so
 * state carries over between runs inside one test and has to be reset by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/script/CommandTable.h"
#include "game/engine/script/Interpreter.h"
#include "game/engine/script/Lexer.h"
#include "ScriptTestState.h"
#include "support/MessageBoxRecorder.h"

namespace {
// The captions tell two kinds of report apart: this one comes with refused statements and names,
// the debug one with unknown words, missing sections and a stray ^ret.
const char kScriptCaption[] = "スクリプトエラー";
const char kDebugCaption[] = "デバッグ";

// Keeps the order of the boxes, so comparing with a list checks how many there were, their order
// and their captions at once.
std::vector<std::string> Captions(const CMessageBoxRecorder& boxes)
{
    std::vector<std::string> captions;
    for (const auto& b : boxes.Boxes())
        captions.push_back(b.caption);
    return captions;
}

// Every script of a test shares m_state, so variables made once serve all of its runs.
class Interpreter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host gets the addresses of the members, and the interpreter reports through them.
        // TearDown must replace them with null, or the pointers would outlive the fixture.
        SetScriptHost({&m_nRerun, &m_nScene, &m_nFaded});
        // The trace variable has to exist before a script appends to it, since assignment does not
        // create variables.
        m_state.Str("t", "");
    }
    void TearDown() override { SetScriptHost({nullptr, nullptr, nullptr}); }

    // Writes "::START", the lines and "::END" as script T, enters it and runs it to its end.
    std::string RunBody(const std::vector<std::string>& body, const char* name = "T")
    {
        // The trace is not cleared here: a second call returns the earlier text with the new text
        // behind it unless the caller empties t first.
        std::vector<std::string> lines = {"::START"};
        lines.insert(lines.end(), body.begin(), body.end());
        lines.push_back("::END");
        m_state.WriteScript(name, lines);
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(1, EnterScript(name, "START"));
        CScriptState::Run();
        return CScriptState::StrOf("t");
    }

    // Reads 1 after an ordinary step and 0 once the script rests, has stopped or has ended its
    // batch, so the tests use it to tell going on from standing still.
    int m_nRerun = 0;
    int m_nScene = 0;
    int m_nFaded = 0;
    CScriptState m_state;
};
}

// Each row starts with v at 10 and b at 4. The backquote raises to a power (10 to the 3rd is
// 1000), and ~= stores the complement of the right side (3 gives -4). Multiplication wraps at 32
// bits: 10 * 2147483647 is 5 * 2^32 - 10, which leaves -10.
TEST_F(Interpreter, IntegerAssignmentOperators)
{
    // A null caption means that no box may appear. The value -12345 marks rows whose statement is
    // refused because the target is unknown or is a string variable; v must then still be 10.
    struct Case {
        const char* line;
        int value;
        const char* caption;
    } cases[] = {
        {"%v+=3", 13, nullptr},   {"%v-=3", 7, nullptr},    {"%v*=3", 30, nullptr},
        {"%v/=3", 3, nullptr},    {"%v%=3", 1, nullptr},    {"%v`=3", 1000, nullptr},
        {"%v&=3", 2, nullptr},    {"%v|=3", 11, nullptr},   {"%v^=3", 9, nullptr},
        {"%v~=3", -4, nullptr},   {"%v=3", 3, nullptr},     {"%v=%b*2+1", 9, nullptr},
        {"%v+3", 10, nullptr},    {"%v&3", 10, nullptr},    {"%v", 10, nullptr},
        {"%v==3", 10, "KVT"},     {"%v<3", 10, "KVT"},      {"%v>=3", 10, "KVT"},
        {"%v/=0", 1, "ゼロ除算エラー"}, {"%v%=0", 0, "ゼロ除算エラー"},
        {"%v=-%b", 0, nullptr},   {"%v*=2147483647", -10, nullptr},
        {"%nope=1", -12345, kScriptCaption}, {"%t=1", -12345, kScriptCaption},
    };
    // The node pointer is kept so that each row can put 10 back directly, without going through
    // the interpreter under test.
    ScriptNode* v = m_state.Int("v", 10);
    m_state.Int("b", 4);
    for (const auto& c : cases) {
        *static_cast<int*>(v->value) = 10;
        // A new recorder for each row keeps one row's boxes out of the next row's comparison.
        CMessageBoxRecorder boxes;
        RunBody({c.line});
        // Translates the marker -12345 into the untouched starting value 10.
        EXPECT_EQ(c.value == -12345 ? 10 : c.value, CScriptState::IntOf("v")) << c.line;
        EXPECT_EQ(c.caption ? std::vector<std::string>{c.caption} : std::vector<std::string>{},
                  Captions(boxes))
            << c.line;
    }
    // The table compares captions only, so one comparison operator is run again to check that the
    // message quotes the operator as it was written.
    CMessageBoxRecorder boxes;
    RunBody({"%v==3"});
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("不正なオペレータ【==】が指定されています。", boxes.Boxes()[0].text);
}

// An operand that cannot be read counts as empty text and the rest of the expression is still
// used: $nope+"y" stores "y" after one box. A wrong target or operator leaves s at "old" instead.
TEST_F(Interpreter, StringAssignment)
{
    m_state.Str("b", "abc");
    m_state.Int("n", 1);
    // Constants are named without a sigil, and an integer one joins a text as its digits:
    // NAME+"-"+NUM gives "K-42".
    m_state.Str("NAME", "K", &g_namedConsts);
    m_state.Int("NUM", 42, &g_namedConsts);
    struct Case {
        const char* line;
        const char* value;
        std::vector<std::string> captions;
    } cases[] = {
        {"$s=$b+\"!\"", "abc!", {}},
        {"$s+=\"x\"+$b", "oldxabc", {}},
        {"$s=NAME+\"-\"+NUM", "K-42", {}},
        {"$s=\"\"", "", {}},
        {"$s-=\"x\"", "old", {}},
        {"$s", "old", {}},
        {"$s=$nope+\"y\"", "y", {kScriptCaption}},
        {"$s=$n", "", {kScriptCaption}},
        {"$s=NOPE", "", {kDebugCaption}},
        {"$n=\"x\"", "old", {kScriptCaption}},
    };
    ScriptNode* s = m_state.Str("s", "old");
    for (const auto& c : cases) {
        // Every row begins from "old", so an unchanged value can be told from an emptied one.
        SetNodeText(s, "old", 3);
        CMessageBoxRecorder boxes;
        RunBody({c.line});
        EXPECT_EQ(c.value, CScriptState::StrOf("s")) << c.line;
        EXPECT_EQ(c.captions, Captions(boxes)) << c.line;
    }

    // Appending never grows a text past the work size.
    SetNodeText(s, "", 0);
    CMessageBoxRecorder boxes;
    std::string chunk(200, 'z');
    RunBody({"%i=0", "^wh(%i<400)", "$s+=\"" + chunk + "\"", "%i+=1", "^endw"});
    // 65535 is 327 chunks of 200 characters and 135 of the next, so the chunk that no longer fits
    // is cut to the room left and not dropped whole.
    EXPECT_EQ(65535u, CScriptState::StrOf("s").size());
    EXPECT_FALSE(boxes.Boxes().empty());
}

TEST_F(Interpreter, EnterPlacesTheRootOnTheSectionLabel)
{
    m_state.WriteScript("E", {"::START", "$t+=\"s\"", "::SECOND", "$t+=\"2\"", ":here",
                              "$t+=\"h\"", "::END"});
    // The assignment under START must not run, so "s" is missing from every trace below.
    ASSERT_EQ(1, EnterScript("E", "SECOND"));
    EXPECT_EQ(3, g_rootContext.line);
    EXPECT_STREQ("E", g_rootContext.file);
    EXPECT_STREQ("SECOND", g_curSection);
    ScriptStep(InnermostContext());
    EXPECT_EQ(4, g_rootContext.line);
    EXPECT_EQ(1, m_nRerun);
    EXPECT_EQ("2", CScriptState::StrOf("t"));
    ScriptStep(InnermostContext());
    EXPECT_STREQ("here", g_curLabel);
    CScriptState::Run();
    EXPECT_EQ("2h", CScriptState::StrOf("t"));
    // At the end of the lines the script rests.
    EXPECT_EQ(0, m_nRerun);
    int line = g_rootContext.line;
    // A further step at rest must not move the line, or the context would run past the end of its
    // list.
    ScriptStep(InnermostContext());
    EXPECT_EQ(line, g_rootContext.line);
}

// Each body adds a different letter per branch, so a wrong skip shows up as an extra or missing
// letter. In the brk row, j = 1 adds "j" and j = 2 leaves the inner loop, then "o" follows; two
// outer passes make "jojo". In the cont row, i = 2 is passed over and 1, 3 and 4 each add an "x".
TEST_F(Interpreter, BlockSkippingTable)
{
    // The field what names the row in a failure message, as the bodies are too long to be
    // recognised from the trace alone.
    struct Case {
        const char* what;
        std::vector<std::string> body;
        const char* trace;
    } cases[] = {
        {"true if skips its else",
         {"%x=1", "^if(%x==1)", "$t+=\"a\"", "^else", "$t+=\"b\"", "^endi", "$t+=\"e\""}, "ae"},
        {"false if with an inner if/else directly before the outer else",
         {"%x=0", "^if(%x==1)", "$t+=\"a\"", "^if(%x==0)", "$t+=\"b\"", "^else", "$t+=\"c\"",
          "^endi", "^else", "$t+=\"d\"", "^endi", "$t+=\"e\""},
         "de"},
        {"elif chain takes the first true branch",
         {"%x=2", "^if(%x==1)", "$t+=\"a\"", "^elif(%x==2)", "$t+=\"b\"", "^elif(%x==2)",
          "$t+=\"c\"", "^else", "$t+=\"d\"", "^endi", "$t+=\"e\""},
         "be"},
        {"false if without else",
         {"%x=0", "^if(%x==1)", "$t+=\"a\"", "^endi", "$t+=\"e\""}, "e"},
        {"integer switch falls to df",
         {"%x=3", "^sw(%x)", "^case(1)", "$t+=\"1\"", "^case(2)", "$t+=\"2\"", "^df",
          "$t+=\"d\"", "^ends", "$t+=\"e\""},
         "de"},
        {"integer switch runs one case only",
         {"%x=2", "^sw(%x)", "^case(1)", "$t+=\"1\"", "^case(2)", "$t+=\"2\"", "^df",
          "$t+=\"d\"", "^ends", "$t+=\"e\""},
         "2e"},
        {"string switch passes an inner switch in the first case",
         {"$k=\"b\"", "^sw($k)", "^case(\"a\")", "^sw($k)", "^case(\"b\")", "$t+=\"x\"",
          "^ends", "^case(\"b\")", "$t+=\"b\"", "^ends", "$t+=\"e\""},
         "be"},
        {"switch on a literal runs no case",
         {"^sw(5)", "^case(5)", "$t+=\"5\"", "^ends", "$t+=\"e\""}, "e"},
        {"loop false at once, another loop after it",
         {"%i=5", "^wh(%i<3)", "$t+=\"a\"", "^wh(%i<9)", "$t+=\"n\"", "^endw", "^endw",
          "$t+=\"e\"", "%i=0", "^wh(%i<2)", "$t+=\"b\"", "%i+=1", "^endw"},
         "ebb"},
        {"counting loop", {"%i=0", "^wh(%i<3)", "$t+=\"x\"", "%i+=1", "^endw", "$t+=\"e\""},
         "xxxe"},
        {"cont skips the rest of the body",
         {"%i=0", "^wh(%i<4)", "%i+=1", "^if(%i==2)", "^cont", "^endi", "$t+=\"x\"", "^endw"},
         "xxx"},
        {"brk leaves the inner loop only",
         {"%i=0", "^wh(%i<2)", "%i+=1", "%j=0", "^wh(%j<5)", "%j+=1", "^if(%j==2)", "^brk",
          "^endi", "$t+=\"j\"", "^endw", "$t+=\"o\"", "^endw"},
         "jojo"},
    };
    // The variables are made up front because a script assignment to an unknown name is refused
    // with a box, and the rows allow none.
    m_state.Int("x", 0);
    m_state.Int("i", 0);
    m_state.Int("j", 0);
    m_state.Str("k", "");
    for (const auto& c : cases) {
        // RunBody returns everything gathered so far, so the trace is emptied for each row.
        SetNodeText(NodeFind("t", g_scriptVars), "", 0);
        CMessageBoxRecorder boxes;
        EXPECT_EQ(c.trace, RunBody(c.body)) << c.what;
        EXPECT_TRUE(boxes.Boxes().empty()) << c.what;
        // Only the base entry may remain: a record left by a loop or switch would mislead a later
        // ^ret, ^brk or ^endw.
        EXPECT_EQ(std::vector<std::string>{"top"}, CScriptState::CallStackNames()) << c.what;
    }
}

TEST_F(Interpreter, BlockLabelsNameTheirLines)
{
    m_state.Int("x", 1);
    std::vector<std::string> body;
    for (int i = 0; i < 10; ++i)
        body.push_back("!pad");
    body.push_back("^if(%x==1)"); // line 12
    std::vector<std::string> lines = {"::START"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.insert(lines.end(), {"^endi", "::END"});
    m_state.WriteScript("L", lines);
    ASSERT_EQ(1, EnterScript("L", "START"));
    for (int i = 0; i < 11; ++i)
        ScriptStep(InnermostContext());
    EXPECT_STREQ("^if12", g_curLabel);
    // The condition holds, so the next step goes to the line below; ^endi names itself with the
    // opening word and its own line number.
    ScriptStep(InnermostContext());
    EXPECT_STREQ("^if13", g_curLabel);
}

// A block that has to be skipped but never closes gives one box and stops the script, while a loop
// word outside a loop gives a box and the script goes on with the next line.
TEST_F(Interpreter, MissingClosingWordStopsTheScript)
{
    m_state.Int("x", 0);
    CMessageBoxRecorder boxes;
    EXPECT_EQ("", RunBody({"^if(%x==1)", "$t+=\"a\"", "$t+=\"b\""}));
    EXPECT_EQ(std::vector<std::string>{kScriptCaption}, Captions(boxes));
    // The script must be at a stop here and not merely at the end of a batch that would be
    // continued.
    EXPECT_EQ(0, m_nRerun);
    boxes.Reset();
    // The first trace was empty, so t needs no clearing. The "a" shows that the script went on
    // after the refused ^brk and ^endw, and the missing "n" shows that the last ^brk stopped it.
    EXPECT_EQ("a", RunBody({"^brk", "^endw", "$t+=\"a\"", "^cont", "^wh(%x==0)", "^brk",
                            "$t+=\"n\""}));
    // brk, endw and cont without a loop are refused; the last brk finds no endw and stops.
    EXPECT_EQ(4u, boxes.Boxes().size());
    // The record of the unfinished loop is gone too, although no ^endw was found for it.
    EXPECT_EQ(std::vector<std::string>{"top"}, CScriptState::CallStackNames());
}

TEST_F(Interpreter, SubroutinesAndReturns)
{
    // The ^jp(end) keeps the main path from falling into the subroutine a second time, where ^ret
    // would have no frame. The order is a, b from the subroutine, c after the return, then e.
    m_state.WriteScript("S", {"::START", "$t+=\"a\"", "^jsb(sub)", "$t+=\"c\"", "^jp(end)",
                              ":sub", "$t+=\"b\"", "^ret", ":end", "$t+=\"e\"", "::END"});
    ASSERT_EQ(1, EnterScript("S", "START"));
    CScriptState::Run();
    EXPECT_EQ("abce", CScriptState::StrOf("t"));
    EXPECT_STREQ("end", g_curLabel);
    EXPECT_EQ(std::vector<std::string>{"top"}, CScriptState::CallStackNames());
}

// The call names file and section, so SUB starts at PART and "wrong" never runs. The inner ^jsb
// returns inside SUB and the outer ^ret goes back to MAIN.
TEST_F(Interpreter, CallIntoAnotherFileAndBack)
{
    m_state.WriteScript("MAIN", {"::START", "$t+=\"m\"", ":lab", "^gsb(SUB.PART)",
                                 "$t+=\"back\"", "::END"});
    m_state.WriteScript("SUB", {"::START", "$t+=\"wrong\"", "::PART", "$t+=\"s\"",
                                "^jsb(inner)", "^ret", ":inner", "$t+=\"i\"", "^ret", "::END"});
    ASSERT_EQ(1, EnterScript("MAIN", "START"));
    CScriptState::Run();
    EXPECT_EQ("msiback", CScriptState::StrOf("t"));
    // The return has to restore file, section and local label together, because the called file
    // replaced them all while it ran.
    EXPECT_STREQ("MAIN", g_rootContext.file);
    EXPECT_STREQ("START", g_curSection);
    EXPECT_STREQ("lab", g_curLabel);
    EXPECT_EQ(std::vector<std::string>{"top"}, CScriptState::CallStackNames());
}

TEST_F(Interpreter, JumpOutOfSubroutineKeepsOnlyTheCallFrame)
{
    // A target that begins with a dot is a section of the current file. If ^jp left the ^jsb frame
    // in place, the first ^ret would come back to the line after ^jsb and "b" would be added
    // twice.
    m_state.WriteScript("J", {"::START", "^gsb(.SUB)", "$t+=\"r\"", "^ret", "::SUB",
                              "^jsb(a)", ":a", "%i=0", "^wh(%i<1)", "^jp(b)", "^endw", ":b",
                              "$t+=\"b\"", "^ret", "::END"});
    m_state.Int("i", 0);
    ASSERT_EQ(1, EnterScript("J", "START"));
    CMessageBoxRecorder boxes;
    CScriptState::Run();
    // jp dropped the jsb frame and the loop record; ret came back from the gsb; the last ret has
    // no frame left and stops the script.
    EXPECT_EQ("br", CScriptState::StrOf("t"));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("^gsb / ^jsb のない ^ret が発行されました。\n        スクリプトの実行を終了します。",
              boxes.Boxes()[0].text);
    EXPECT_EQ(kDebugCaption, boxes.Boxes()[0].caption);
    EXPECT_EQ(0, m_nRerun);
    // Stopping is lasting: another step neither moves the line nor asks for a further run.
    int line = g_rootContext.line;
    ScriptStep(InnermostContext());
    EXPECT_EQ(line, g_rootContext.line);
    EXPECT_EQ(0, m_nRerun);
}

// Three forms of target are followed in turn: a section of the same file, a string variable that
// holds "H.SEC", and a file with a section. Each adds one digit, and the lines behind each ^go
// never run.
TEST_F(Interpreter, GoTargets)
{
    m_state.WriteScript("G", {"::START", "$t+=\"1\"", "^go(.TWO)", "$t+=\"x\"", "::TWO",
                              ":in", "$t+=\"2\"", "^go($next)", "$t+=\"y\"", "::END"});
    m_state.WriteScript("H", {"::START", "$t+=\"H\"", "::SEC", "$t+=\"3\"", "^go(G.THREE)",
                              "::END"});
    m_state.Str("next", "H.SEC");
    CMessageBoxRecorder boxes;
    ASSERT_EQ(1, EnterScript("G", "START"));
    CScriptState::Run();
    // G has no section THREE: the loader says so and the script stops.
    EXPECT_EQ("123", CScriptState::StrOf("t"));
    EXPECT_EQ(std::vector<std::string>{kDebugCaption}, Captions(boxes));
    // The root already names G although the section was not found, so the file changes before the
    // section is looked up.
    EXPECT_STREQ("G", g_rootContext.file);

    // Targets refused for their form alone: too many parts, nothing but a dot, empty, a name of 17
    // letters, and a path. Unlike a well-formed target whose section is missing, these leave the
    // script running, so "e" is still added.
    for (const char* bad : {"^go(A.B.C)", "^go(.)", "^go()", "^go(FILENAMEOFSIXTEEN)",
                            "^go(..\\\\X)", "^gsb(A.B.C)"}) {
        SetNodeText(NodeFind("t", g_scriptVars), "", 0);
        boxes.Reset();
        EXPECT_EQ("e", RunBody({bad, "$t+=\"e\""})) << bad;
        EXPECT_EQ(std::vector<std::string>{kScriptCaption}, Captions(boxes)) << bad;
    }
}

// A failed ^gsb differs from a failed ^go: the caller's place was kept, so the script returns to
// it and goes on with "b".
TEST_F(Interpreter, CallIntoMissingSectionComesBack)
{
    m_state.WriteScript("OTHER", {"::START", "::END"});
    CMessageBoxRecorder boxes;
    EXPECT_EQ("ab", RunBody({"$t+=\"a\"", "^gsb(OTHER.NONE)", "$t+=\"b\""}));
    EXPECT_EQ(std::vector<std::string>{kDebugCaption}, Captions(boxes));
    // The caller's file must be current again after the failed load.
    EXPECT_STREQ("T", g_rootContext.file);
    boxes.Reset();
    SetNodeText(NodeFind("t", g_scriptVars), "", 0);
    // A missing file is the fallback script, whose START returns at once.
    EXPECT_EQ("ab", RunBody({"$t+=\"a\"", "^gsb(NOFILE)", "$t+=\"b\""}));
    EXPECT_EQ(std::vector<std::string>{"エラー"}, Captions(boxes));
}

// A refused ^jsb must not leave a frame behind, since a later ^ret would then return to a call
// that never happened.
TEST_F(Interpreter, MissingLabelIsReportedAndTheScriptGoesOn)
{
    CMessageBoxRecorder boxes;
    EXPECT_EQ("ab", RunBody({"$t+=\"a\"", "^jp(nowhere)", "^jsb(nowhere)", "$t+=\"b\""}));
    EXPECT_EQ((std::vector<std::string>{kScriptCaption, kScriptCaption}), Captions(boxes));
    EXPECT_EQ(std::vector<std::string>{"top"}, CScriptState::CallStackNames());
}

TEST_F(Interpreter, MacroRunsInAChildContextAndTheParentResumes)
{
    // The definition stands before ::START, so it is taken in when the file is loaded and not when
    // a line runs.
    m_state.WriteScript("M", {"^macro(\"SAY\")", "$t+=\"skipped\"", "$t+=\"1\"", "$t+=\"2\"",
                              "^endm", "::START", "$t+=\"<\"", "SAY", "$t+=\">\"", "SAY",
                              "::END"});
    ASSERT_EQ(1, EnterScript("M", "START"));
    ScriptStep(InnermostContext()); // "<"
    ScriptStep(InnermostContext()); // SAY: the macro context starts
    ScriptContext* macro = g_rootContext.child;
    ASSERT_NE(nullptr, macro);
    EXPECT_EQ(1, macro->line);
    EXPECT_EQ(macro, InnermostContext());
    // The root waits on the calling line while the child runs, so a later line number proves that
    // it resumed.
    int rootLine = g_rootContext.line;
    CScriptState::Run();
    // The line after the definition line is passed over; at its end the macro context is gone.
    EXPECT_EQ("<12>12", CScriptState::StrOf("t"));
    EXPECT_EQ(nullptr, g_rootContext.child);
    EXPECT_GT(g_rootContext.line, rootLine);
}

// A loop in a macro keeps its record on the child's call stack, and a name is looked up in the
// child's variables before the script's. The counter i is not in the child, so the script's own i
// is used.
TEST_F(Interpreter, MacroLoopsUseTheirOwnStackAndVariables)
{
    m_state.Int("i", 0);
    m_state.WriteScript("M", {"^macro(\"LOOP\")", "!first", "%i=0", "^wh(%i<2)",
                              "$t+=$local", "%i+=1", "^endw", "^endm", "::START", "LOOP",
                              "$t+=\".\"", "::END"});
    ASSERT_EQ(1, EnterScript("M", "START"));
    ScriptStep(InnermostContext()); // LOOP
    ASSERT_NE(nullptr, g_rootContext.child);
    // Both contexts get a variable called local. The trace "mm." shows that the child's value "m"
    // hides the script's "root".
    m_state.Str("local", "m", &g_rootContext.child->vars);
    m_state.Str("local", "root");
    ScriptStep(InnermostContext()); // %i=0
    ScriptStep(InnermostContext()); // ^wh
    // The root's stack is unchanged while the child's has the loop on top.
    EXPECT_EQ(std::vector<std::string>{"top"}, CScriptState::CallStackNames());
    ASSERT_NE(nullptr, g_rootContext.child->callStack);
    EXPECT_STREQ("wh", g_rootContext.child->callStack->name);
    CScriptState::Run();
    EXPECT_EQ("mm.", CScriptState::StrOf("t"));
}

// The label out belongs to the script and not to the macro, so the jump moves the root and
// discards the child. Neither the rest of the macro nor the "x" behind the call is reached.
TEST_F(Interpreter, JumpInsideAMacroEndsIt)
{
    m_state.WriteScript("M", {"^macro(\"GO\")", "!first", "$t+=\"m\"", "^jp(out)",
                              "$t+=\"never\"", "^endm", "::START", "GO", "$t+=\"x\"", ":out",
                              "$t+=\"o\"", "::END"});
    ASSERT_EQ(1, EnterScript("M", "START"));
    CScriptState::Run();
    EXPECT_EQ("mo", CScriptState::StrOf("t"));
    EXPECT_EQ(nullptr, g_rootContext.child);
}

// OUT calls IN from its own context, which gives "(i)". SELF calls itself without end; the nesting
// is cut off with a single box, every child context is removed and the script goes on with "e".
TEST_F(Interpreter, NestedAndRunawayMacros)
{
    m_state.WriteScript("M", {"^macro(\"IN\")", "!first", "$t+=\"i\"", "^endm",
                              "^macro(\"OUT\")", "!first", "$t+=\"(\"", "IN", "$t+=\")\"",
                              "^endm", "^macro(\"SELF\")", "!first", "SELF", "^endm",
                              "::START", "OUT", "SELF", "$t+=\"e\"", "::END"});
    ASSERT_EQ(1, EnterScript("M", "START"));
    CMessageBoxRecorder boxes;
    CScriptState::Run(100000);
    EXPECT_EQ("(i)e", CScriptState::StrOf("t"));
    EXPECT_EQ(std::vector<std::string>{kScriptCaption}, Captions(boxes));
    EXPECT_EQ(nullptr, g_rootContext.child);
}

TEST_F(Interpreter, AMacroIsCalledByItsCommandWord)
{
    // The word is command-word characters, at most 32 of them: a double-byte character ends it,
    // and a longer name is cut to its first 32 characters.
    const std::string name32(32, 'L');
    // The call with 33 characters is read as its first 32, so it finds the macro that adds "l"; an
    // "x" would mean that the last character counted.
    m_state.WriteScript("M", {"^macro(\"AB\")", "!first", "$t+=\"a\"", "^endm",
                              "^macro(\"" + name32 + "\")", "!first", "$t+=\"l\"", "^endm",
                              "^macro(\"" + name32 + "X\")", "!first", "$t+=\"x\"", "^endm",
                              "::START", "AB\x95\x5C", name32 + "X", "$t+=\"e\"", "::END"});
    ASSERT_EQ(1, EnterScript("M", "START"));
    CScriptState::Run(100000);
    EXPECT_EQ("ale", CScriptState::StrOf("t"));
}

// Stepping one command at a time shows what each finds in the globals: a raw text buffer for var,
// parsed arguments for title.
TEST_F(Interpreter, CommandsGetTheirInput)
{
    m_state.Int("n", 9);
    m_state.WriteScript("C", {"::START", "var %a, %b", "title(\"x\", %n)", "nosuch(1)",
                              "bout(10)", "$t+=\"after\"", "::END"});
    ASSERT_EQ(1, EnterScript("C", "START"));
    ScriptStep(InnermostContext());
    // After a command word g_commandIndex holds that command's number, and after an unknown word
    // it holds -1.
    EXPECT_EQ(3, g_commandIndex);
    // The blank after the comma is dropped, so five characters remain and the read position stands
    // at offset 5.
    EXPECT_STREQ("%a,%b", g_msgBuffer);
    EXPECT_EQ(g_msgBuffer + 5, g_rootContext.msgPos); // var read its line to the end
    ScriptStep(InnermostContext());
    EXPECT_EQ(128, g_commandIndex);
    EXPECT_STREQ("x", g_argValues[0]);
    EXPECT_EQ(ARG_INT, g_argTypes[1]);
    EXPECT_EQ(1, m_nRerun);
    CMessageBoxRecorder boxes;
    ScriptStep(InnermostContext());
    EXPECT_EQ(-1, g_commandIndex);
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("C(4行目): nosuch は命令でもマクロでもありません。", boxes.Boxes()[0].text);
    EXPECT_EQ(kDebugCaption, boxes.Boxes()[0].caption);
    // The flag is raised by hand beforehand, so the 0 after the step proves that bout cleared it.
    m_nScene = 1;
    ScriptStep(InnermostContext());
    EXPECT_EQ(201, g_commandIndex);
    EXPECT_EQ(0, m_nRerun); // the batch ends after a transition
    EXPECT_EQ(0, m_nScene);
    // The line behind bout waits for the next run and is not executed in the same batch.
    EXPECT_EQ("", CScriptState::StrOf("t"));
    CScriptState::Run();
    EXPECT_EQ("after", CScriptState::StrOf("t"));
}

TEST_F(Interpreter, AWordThatIsNoCommandIsNamedOnceForItsLine)
{
    // Physical lines, as the file shows them: the comment, the macro and the LF-only ends count.
    m_state.Int("i", 0);
    // One entry holds an LF of its own and so makes two physical lines, 8 and 9; the numbers in
    // the messages must follow the file and not the entries.
    m_state.WriteScript("UNKNOWN", {
                                       "^macro(\"mk\")",     // 1
                                       "passed(0)",          // 2: a macro's first line is passed
                                       "zork(2)",            // 3
                                       "$t+=\"m\"",          // 4
                                       "^endm",              // 5
                                       "::START",            // 6
                                       "# a comment",        // 7
                                       "^wh(%i<3)\nbgonn(1)", // 8, 9
                                       "Hello world",        // 10: half-width text is a word
                                       "mk",                 // 11
                                       "%i+=1",              // 12
                                       "^endw",              // 13
                                       "$t+=\"end\"",        // 14
                                       "::END",              // 15
                                   });
    CMessageBoxRecorder boxes;
    ASSERT_EQ(1, EnterScript("UNKNOWN", "START"));
    CScriptState::Run();
    EXPECT_EQ("mmmend", CScriptState::StrOf("t")); // the loop ran on past every report
    const std::vector<std::string> expected = {
        "UNKNOWN(9行目): bgonn は命令でもマクロでもありません。",
        "UNKNOWN(10行目): Helloworld は命令でもマクロでもありません。",
        "UNKNOWN(3行目): zork は命令でもマクロでもありません。",
    };
    std::vector<std::string> texts;
    for (const auto& b : boxes.Boxes()) {
        texts.push_back(b.text);
        EXPECT_EQ(kDebugCaption, b.caption);
    }
    EXPECT_EQ(expected, texts);

    // Loaded and run again, its lines have been named already (the macro keeps its first
    // definition).
    boxes.Reset();
    *static_cast<int*>(NodeFind("i", g_scriptVars)->value) = 0;
    // The trace is left as it was, so the second run's "mmmend" follows the first.
    ASSERT_EQ(1, EnterScript("UNKNOWN", "START"));
    CScriptState::Run();
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("マクロ名 mk は既に使用されています。", boxes.Boxes()[0].text);
    EXPECT_EQ("mmmendmmmend", CScriptState::StrOf("t"));
}

// The label is 80 bytes long and the section name 40, both longer than the name kept for display.
// Searching uses the whole label, and only the stored copy is shortened.
TEST_F(Interpreter, LongNamesNeverOverrunTheirBuffers)
{
    std::string label;
    for (int i = 0; i < 40; ++i)
        label += "あ";
    std::string longSection(40, 'S');
    m_state.WriteScript("N", {"::START", "^jsb(" + label + ")", "$t+=\"r\"", "^go(.START)",
                              ":" + label, "$t+=\"l\"", "^ret", "::" + longSection, "::END"});
    ASSERT_EQ(1, EnterScript("N", "START"));
    ScriptStep(InnermostContext()); // jsb: the label is found by its whole name
    // The cut falls between characters; half of a double-byte character at the end would spoil the
    // text.
    EXPECT_EQ(30u, std::strlen(g_curLabel)); // 15 whole characters
    EXPECT_EQ(label.substr(0, 30), g_curLabel);
    // These two steps run the subroutine's assignment and its ^ret, which is why "r" is not in the
    // trace yet.
    ScriptStep(InnermostContext());
    ScriptStep(InnermostContext());
    EXPECT_EQ("l", CScriptState::StrOf("t"));

    CMessageBoxRecorder boxes;
    SetNodeText(NodeFind("t", g_scriptVars), "", 0);
    // Names that are too long are refused and not shortened, since a shortened one could match
    // another section or file.
    EXPECT_EQ("e", RunBody({"^go(." + longSection + ")", "^gsb(" + std::string(200, 'F') + ")",
                            "$t+=\"e\""}));
    EXPECT_EQ((std::vector<std::string>{kScriptCaption, kScriptCaption}), Captions(boxes));
    // The refused ^go must leave the current section as it was.
    EXPECT_STREQ("START", g_curSection);
}

// Works on a hand-made list without a running script. The nodes are named 1 to 8, so the place
// where the search ends can be read back as a number.
TEST_F(Interpreter, SkipBlockFindsTheClosingLineOfItsOwnLevel)
{
    const char* lines[] = {"$a", "^if(1)", "^elif(2)", "^endi", "^else", "x", "^endi", "^endw"};
    ScriptNode* list = nullptr;
    char number[12];
    for (int i = 0; i < 8; ++i)
        NodeAppend(&list, IntToText(number, i + 1), SIGIL_STRING, lines[i]);
    struct Case {
        int start;
        BlockKind kind;
        int stopAtElse;
        bool found;
        int end;
    } cases[] = {
        {1, BLOCK_IF, 0, true, 7},  // the nested if on line 2 is passed whole
        {1, BLOCK_IF, 1, true, 4},  // the outer else stops it on the line before
        {3, BLOCK_IF, 1, true, 2},  // an elif on its own line: the holder goes before it
        {4, BLOCK_IF, 0, true, 4},  // the holder's own line counts
        {1, BLOCK_WH, 0, true, 8},  // other kinds' words pass
        {1, BLOCK_SW, 0, false, 8}, // none closes it: on the last line
    };
    for (const auto& c : cases) {
        // SkipBlock moves this copy through its address; the list head stays put for the release
        // at the end.
        ScriptNode* holder = list;
        for (int i = 1; i < c.start; ++i)
            holder = holder->next;
        EXPECT_EQ(c.found, SkipBlock(&holder, c.kind, c.stopAtElse)) << c.start;
        EXPECT_EQ(c.end, ParseIntLiteral(holder->name, nullptr)) << c.start;
    }
    NodeFreeList(&list);
}
