/*
 * Checks how script text is evaluated as an integer expression or as a condition. Both evaluators
 * take the cursor by reference and move it past what they read, so a test compares the value, the
 * remaining text and any message box. A faulty expression still yields a value; the box is what
 * tells it from a good one. The fixture supplies the variables, written with % for integers, ! for
 * floats and $ for strings.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "game/engine/script/Evaluator.h"
#include "ScriptTestState.h"
#include "support/MessageBoxRecorder.h"

namespace {
const char kZeroCaption[] = "ゼロ除算エラー";
const char kSyntaxCaption[] = "文法エラー";
const char kScriptCaption[] = "スクリプトエラー";
const char kDebugCaption[] = "デバッグ";

struct ExprCase {
    const char* text;
    int value;
    const char* caption; // of the one box expected, or null for none
    const char* rest;    // what the cursor is left on
};

// Evaluates one case: its value, where the cursor stops and the one box (or none) it shows.
void CheckCase(const ExprCase& c, int (*eval)(const char*&))
{
    // A new recorder for each case, so a box from one row cannot count for the next.
    CMessageBoxRecorder boxes;
    const char* cursor = c.text;
    EXPECT_EQ(c.value, eval(cursor)) << c.text;
    EXPECT_STREQ(c.rest, cursor) << c.text;
    if (c.caption) {
        // Guards the access to element 0 below. On failure it leaves only CheckCase, and the loop
        // over the table goes on.
        ASSERT_EQ(1u, boxes.Boxes().size()) << c.text;
        EXPECT_EQ(c.caption, boxes.Boxes()[0].caption) << c.text;
    } else {
        EXPECT_TRUE(boxes.Boxes().empty()) << c.text;
    }
}

class Evaluator : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_state.Int("a", 21);
        m_state.Int("n", 3);
        m_state.Float("f", 1.5f);
        m_state.Float("neg", -2.7f);
        // Far beyond the int range, so reading it has to clamp.
        m_state.Float("huge", 1e20f);
        m_state.Str("s", "abc");
        m_state.Str("t", "abd");
    }
    CScriptState m_state;
};
}

// Some rows pin down the binding of operators: + comes before &, so 2+3&1 is 5&1 = 1. | and ^ go
// left to right, 7^3 = 4. The power sign ` ranks with *, so 2*3`2 is 6`2 = 36. Overflow wraps
// around, and a negative power is cut towards zero, so 2`(0-1) is 0.
TEST_F(Evaluator, ExpressionTable)
{
    // Faulty rows go on with a substitute: dividing by zero gives 1, so 6*2/0*5 ends as 1*5 = 5,
    // while a remainder by zero gives 0. INT_MIN / -1 is treated as a fault too, since 2^31 does
    // not fit an int. An unknown variable or one of the wrong type counts as 0.
    const ExprCase cases[] = {
        {"1-2-3", -4, nullptr, ""},
        {"7/2", 3, nullptr, ""},
        {"(0-7)/2", -3, nullptr, ""},
        {"(0-7)%2", -1, nullptr, ""},
        {"2`10", 1024, nullptr, ""},
        {"2`(0-1)", 0, nullptr, ""},
        {"1`(0-5)", 1, nullptr, ""},
        {"(0-1)`(0-3)", -1, nullptr, ""},
        {"(0-1)`(0-4)", 1, nullptr, ""},
        {"5`0", 1, nullptr, ""},
        {"2`31", INT_MIN, nullptr, ""},
        {"3`40", 689956897, nullptr, ""}, // 3^40 mod 2^32
        {"0x10+1", 17, nullptr, ""},
        {"~0", -1, nullptr, ""},
        {"2+3&1", 1, nullptr, ""},
        {"6|1^3", 4, nullptr, ""},
        {"2*3`2", 36, nullptr, ""},
        {"1+2*3", 7, nullptr, ""},
        {"12AB", 12, nullptr, ""},
        {"((((1+1))))*2", 4, nullptr, ""},
        {"%a*2", 42, nullptr, ""},
        {"%a-%n", 18, nullptr, ""},
        {"!f*2", 2, nullptr, ""},
        {"!neg", -2, nullptr, ""},
        {"!huge", INT_MAX, nullptr, ""},
        {"2147483647+1", INT_MIN, nullptr, ""},
        {"65536*65536", 0, nullptr, ""},
        {"0-2147483647-2", INT_MAX, nullptr, ""},
        {"6*2/0*5", 5, kZeroCaption, ""},
        {"7%0", 0, kZeroCaption, ""},
        {"-2147483648/-1", INT_MIN, kZeroCaption, ""},
        {"-2147483648%-1", 0, kZeroCaption, ""},
        {"0`(0-1)", 0, kZeroCaption, ""},
        {"(1+2", 3, kSyntaxCaption, ""},
        {"(1+2]5", 3, kSyntaxCaption, "5"},
        {"-%a+5", 0, nullptr, ""},
        {"%nope+1", 1, kScriptCaption, ""},
        {"%s+1", 1, kScriptCaption, ""},
        {"$s", 0, kSyntaxCaption, "$s"},
        {"4)rest", 4, nullptr, ")rest"},
    };
    for (const auto& c : cases)
        CheckCase(c, ExprSum);
}

TEST_F(Evaluator, ZeroDivisionMessageOncePerDivision)
{
    // Evaluation continues after a fault, so each of the two bad operations shows its own box.
    CMessageBoxRecorder boxes;
    const char* cursor = "8/0+9%0+1";
    EXPECT_EQ(2, ExprSum(cursor)); // 1 + 0 + 1
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("式の記述に誤りがあります。正しい値は返りません。", boxes.Boxes()[0].text);
}

TEST_F(Evaluator, DeepNestingIsRefusedWithOneMessage)
{
    // Far deeper than the limit: the value is 0 and there is one box in total, not one per
    // bracket.
    std::string text(5000, '(');
    text += "1";
    text += std::string(5000, ')');
    CMessageBoxRecorder boxes;
    const char* cursor = text.c_str();
    EXPECT_EQ(0, ExprSum(cursor));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ(kSyntaxCaption, boxes.Boxes()[0].caption);

    // The limit itself still evaluates.
    std::string deep(kMaxExpressionDepth, '(');
    deep += "7";
    deep += std::string(kMaxExpressionDepth, ')');
    // The recorder still holds the box from the refused text.
    boxes.Reset();
    cursor = deep.c_str();
    EXPECT_EQ(7, ExprSum(cursor));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A plain C++ cast is undefined for NaN and for values outside the int range. Here NaN gives 0 and
// the rest clamp. 2147483520 is the largest float below 2^31, so it must come through exactly.
TEST(EvaluatorArithmetic, FloatToIntIsDefinedForEveryFloat)
{
    EXPECT_EQ(0, FloatToInt(std::nanf("")));
    EXPECT_EQ(INT_MAX, FloatToInt(INFINITY));
    EXPECT_EQ(INT_MIN, FloatToInt(-INFINITY));
    EXPECT_EQ(INT_MAX, FloatToInt(2147483648.0f));
    EXPECT_EQ(INT_MIN, FloatToInt(-2147483648.0f));
    EXPECT_EQ(2147483520, FloatToInt(2147483520.0f));
    EXPECT_EQ(-2, FloatToInt(-2.9f));
    EXPECT_EQ(0, FloatToInt(-0.5f));
}

TEST_F(Evaluator, ConditionTable)
{
    // A condition stops at its closing bracket and leaves it unread, even when more text follows.
    // Strings support ==, !=, < and >; other operators, or none, give 0 and a debug box. Numbers
    // are not cut to integers first: %n<3.5 holds because 3 < 3.5, whereas 3 < 3 would fail.
    const ExprCase cases[] = {
        {"$s==\"abc\")", 1, nullptr, ")"},
        {"$s!=\"abc\")", 0, nullptr, ")"},
        {"$s<$t)", 1, nullptr, ")"},
        {"$t>$s)", 1, nullptr, ")"},
        {"\"ab\"<\"abc\")", 1, nullptr, ")"},
        {"\"\x82\xa0\">\"z\")", 1, nullptr, ")"}, // bytes compare unsigned
        {"$s<=\"abc\")", 0, kDebugCaption, ")"},
        {"$s=\"abc\")", 0, kDebugCaption, ")"},
        {"$nope==\"\")", 1, kScriptCaption, ")"},
        {"%n!=3)", 0, nullptr, ")"},
        {"%n==3)", 1, nullptr, ")"},
        {"%n=3)", 0, kDebugCaption, ")"},
        {"%n)", 0, kDebugCaption, ")"},
        {"%n<=3)", 1, nullptr, ")"},
        {"%n>=4)", 0, nullptr, ")"},
        {"%n>-1)", 1, nullptr, ")"},
        {"%a>%n)", 1, nullptr, ")"},
        {"!f<2)", 1, nullptr, ")"},
        {"!f==1.5)", 1, nullptr, ")"},
        {"%n<3.5)", 1, nullptr, ")"},
        {"!f>%n)", 0, nullptr, ")"},
        {"%n==3)%n==4", 1, nullptr, ")%n==4"},
        // A bare name is no number: nothing is read and no operator follows.
        {"LEFT==0)", 0, kDebugCaption, "LEFT==0)"},
        {"BEEF==0)", 1, nullptr, ")"},
        {"0x10==16)", 1, nullptr, ")"},
    };
    for (const auto& c : cases)
        CheckCase(c, EvalCondition);
}

TEST_F(Evaluator, MacroVariablesComeFirst)
{
    ScriptContext macro = {};
    m_state.Int("a", 5, &macro.vars);
    g_pRunningContext = &macro;
    const char* cursor = "%a+%n";
    // %a comes from the macro and %n, which the macro lacks, from the ordinary variables: 5 + 3 =
    // 8.
    EXPECT_EQ(8, ExprSum(cursor));
    // Without a running context the outer %a counts again, 21 + 3 = 24. The global must also not
    // keep pointing at the local macro.
    g_pRunningContext = nullptr;
    cursor = "%a+%n";
    EXPECT_EQ(24, ExprSum(cursor));
    NodeFreeList(&macro.vars);
}
