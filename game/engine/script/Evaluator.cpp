/*
 * Evaluates the script's integer expressions and single comparisons straight from the text, moving
 * the caller's cursor past what it has read. ExprSum calls ExprTerm, which calls ExprFactor, and a
 * parenthesis leads from there back to ExprSum. EvalCondition works apart from them: it reads two
 * operands and an operator, as text or as numbers by the first character. Errors show a message
 * and yield a substitute value, so evaluation always returns. The parenthesis depth and its
 * overflow flag are shared by all levels of the recursion.
 */
#include "game/engine/script/Evaluator.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/engine/script/Lexer.h"
#include "game/engine/script/ScriptContext.h"

// Indexed by the OP_ constants, so both orders must agree. The six comparisons from == to > have
// to stay together, because NumberCondition accepts them as one range.
const char* const g_operators[OP_COUNT + 1] = {
    "+=", "-=", "*=", "/=", "%=", "`=", "+", "-", "*", "/", "%", "`", "&=", "|=",
    "^=", "~=", "&", "|", "^", "~", "==", "!=", "<=", ">=", "<", ">", "=", "",
};

namespace {
const char kSyntaxCaption[] = "文法エラー";
const char kScriptErrorCaption[] = "スクリプトエラー";
const char kMissingVariable[] = "変数%c%sは宣言されていません。";
const char kWrongVariableType[] = "変数%c%sの型が不正です。";

// Parenthesis depth of the expression being read; bounded so that no script can exhaust the stack.
// Once too deep, the rest of the expression is dropped without further messages.
int s_depth = 0;
bool s_tooDeep = false;

void ShowDivisionMessage()
{
    ShowScriptMessage("式の記述に誤りがあります。正しい値は返りません。", "ゼロ除算エラー");
}

// A zero divisor, or INT_MIN by -1 (whose quotient has no 32-bit form), after a message.
bool RefusedDivision(int a, int b)
{
    if (b != 0 && !(a == INT_MIN && b == -1))
        return false;
    ShowDivisionMessage();
    return true;
}

// At the terminator no operator matches, so the loops of ExprTerm and ExprSum return one after
// another without reading more.
void SkipToEnd(const char*& cursor)
{
    cursor += std::strlen(cursor);
}


// Yields an empty text after a message when the variable is missing or holds a number, so callers
// never get null from those cases.
const char* VariableText(const char* name)
{
    ScriptNode* node = LookupScriptVar(name);
    if (!node) {
        ShowScriptNameMessage(kMissingVariable, '$', name, kScriptErrorCaption);
        return "";
    }
    if (node->sigil != SIGIL_STRING) {
        ShowScriptNameMessage(kWrongVariableType, '$', name, kScriptErrorCaption);
        return "";
    }
    return NodeText(node);
}

// Only the member that isFloat selects is meaningful; the other stays 0.
struct Number {
    bool isFloat;
    int i;
    float f;
};

// The number of "%name" or "!name"; 0 after a message when there is none or it holds text.
Number VariableNumber(int sigil, const char* name)
{
    Number n = {false, 0, 0.0f};
    // The lookup uses the name alone. The node's own sigil decides how the value is read, and the
    // one written in the script appears only in messages.
    ScriptNode* node = LookupScriptVar(name);
    if (!node) {
        ShowScriptNameMessage(kMissingVariable, sigil, name, kScriptErrorCaption);
    } else if (node->sigil == SIGIL_INT && node->value) {
        n.i = *static_cast<const int*>(node->value);
    } else if (node->sigil == SIGIL_FLOAT && node->value) {
        n.isFloat = true;
        n.f = *static_cast<const float*>(node->value);
    } else {
        ShowScriptNameMessage(kWrongVariableType, sigil, name, kScriptErrorCaption);
    }
    return n;
}

// Integer value of "%name" or "!name" (a float is truncated).
int VariableValue(int sigil, const char* name)
{
    Number n = VariableNumber(sigil, name);
    return n.isFloat ? FloatToInt(n.f) : n.i;
}

Number ReadNumberOperand(const char*& cursor)
{
    char sigil = *cursor;
    if (sigil == '%' || sigil == '!') {
        ++cursor;
        char name[kTokenSize];
        ReadIdentifier(cursor, name);
        return VariableNumber(sigil, name);
    }
    Number n = {false, 0, 0.0f};
    char literal[kNumberSize];
    ReadNumberLiteral(cursor, literal);
    // The point alone decides the type: 2.0 is a float, 2 an integer.
    if (FindChar(literal, '.') >= 0) {
        n.isFloat = true;
        ParseFloatLiteral(literal, &n.f);
    } else {
        ParseIntLiteral(literal, &n.i);
    }
    return n;
}

// "$name" or a quoted literal (any byte other than '$' stands for the opening quote).
std::string ReadStringOperand(const char*& cursor)
{
    char first = *cursor;
    // At the end of the text the cursor stays on the terminator instead of stepping over it.
    if (first)
        ++cursor;
    char token[kTokenSize];
    // The result is copied into a std::string, as token ends with this function and both operands
    // must exist side by side for the comparison.
    if (first == '$')
        return VariableText(ReadIdentifier(cursor, token));
    return ReadStringLiteral(cursor, token);
}

int StringCondition(const char*& cursor)
{
    std::string left = ReadStringOperand(cursor);
    SkipBlanks(cursor);
    char op[4];
    ReadOperator(cursor, op);
    int index = StringTableIndex(op, g_operators);
    SkipBlanks(cursor);
    std::string right = ReadStringOperand(cursor);

    // Compares byte values, so double-byte text is ordered by its encoding. Only ==, !=, < and >
    // are accepted; <= and >= reach the message and give 0.
    int order = std::strcmp(left.c_str(), right.c_str());
    switch (index) {
    case OP_EQ:
        return order == 0;
    case OP_NE:
        return order != 0;
    case OP_LT:
        return order < 0;
    case OP_GT:
        return order > 0;
    default:
        ShowScriptMessage("文字列の関係演算に使えない演算子が使用されています。", "デバッグ");
        return 0;
    }
}

double AsDouble(const Number& n)
{
    // A double holds every int and every float exactly. As floats, 16777217 and 16777216 would
    // compare equal.
    return n.isFloat ? static_cast<double>(n.f) : static_cast<double>(n.i);
}

// A relational operator (OP_EQ to OP_GT) applied to a and b.
template <typename T>
int Compare(int index, T a, T b)
{
    switch (index) {
    case OP_EQ: return a == b;
    case OP_NE: return a != b;
    case OP_LE: return a <= b;
    case OP_GE: return a >= b;
    case OP_LT: return a < b;
    // Stands for OP_GT, which is right only because the caller has already limited the index to
    // the comparisons.
    default: return a > b;
    }
}

int NumberCondition(const char*& cursor)
{
    Number left = ReadNumberOperand(cursor);
    SkipBlanks(cursor);
    char op[4];
    ReadOperator(cursor, op);
    int index = StringTableIndex(op, g_operators);
    SkipBlanks(cursor);
    Number right = ReadNumberOperand(cursor);
    // Checked after both operands are read, so the cursor is past the right one even when the
    // operator is refused.
    if (index < OP_EQ || index > OP_GT) {
        ShowScriptMessage("数値の関係演算に使えない演算子が使用されています。", "デバッグ");
        return 0;
    }
    if (left.isFloat || right.isFloat)
        return Compare(index, AsDouble(left), AsDouble(right));
    return Compare(index, left.i, right.i);
}
}

// Goes through unsigned arithmetic because signed overflow is undefined in C++: INT_MAX + 1 gives
// INT_MIN.
int WrapAdd(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int WrapSub(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Keeps the low 32 bits, so 65536 * 65536 gives 0.
int WrapMul(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Truncates toward zero, so -7 / 2 is -3. After the message a zero divisor gives 1, and INT_MIN by
// -1 gives INT_MIN, the wrapped quotient.
int CheckedDivide(int a, int b)
{
    if (RefusedDivision(a, b))
        return b == 0 ? 1 : INT_MIN;
    return a / b;
}

int CheckedRemainder(int a, int b)
{
    // INT_MIN % -1 is undefined in C++ just as the division is, so it is refused here too.
    if (RefusedDivision(a, b))
        return 0;
    return a % b;
}

int WrappedPower(int base, int exponent)
{
    // A negative exponent means a fraction, which truncates to 0 except for the bases 1 and -1.
    // Base 0 would divide by zero and shows the message.
    if (exponent < 0) {
        if (base == 1)
            return 1;
        // Compared with 0 and not 1, since -3 % 2 is -1 in C++.
        if (base == -1)
            return (exponent % 2 != 0) ? -1 : 1;
        if (base == 0)
            ShowDivisionMessage();
        return 0;
    }
    uint32_t result = 1;
    uint32_t factor = static_cast<uint32_t>(base);
    // Squares the factor for each bit of the exponent. For 3 to the 5th: bit 1 gives 3, the factor
    // grows to 9 and 81, and the last bit gives 3 * 81 = 243. Exponent 0 leaves 1.
    for (uint32_t n = static_cast<uint32_t>(exponent); n; n >>= 1) {
        if (n & 1)
            result *= factor;
        factor *= factor;
    }
    return static_cast<int>(result);
}

int FloatToInt(float value)
{
    // Only NaN differs from itself. The limits below matter because converting a float outside the
    // int range is undefined.
    if (value != value)
        return 0;
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

// Reads a parenthesis, a variable or a literal, and skips blanks on both sides so that callers can
// test the next byte directly. Float variables are truncated to integers.
int ExprFactor(const char*& cursor)
{
    SkipBlanks(cursor);
    int value = 0;
    unsigned char first = static_cast<unsigned char>(*cursor);
    if (first == '(') {
        ++cursor;
        // A parenthesis at depth 0 begins anew, which clears the flag left by an earlier
        // expression.
        if (s_depth == 0)
            s_tooDeep = false;
        if (s_depth >= kMaxExpressionDepth) {
            ShowScriptMessage("式の括弧が深すぎます。", kSyntaxCaption);
            s_tooDeep = true;
            SkipToEnd(cursor);
            return 0;
        }
        ++s_depth;
        value = ExprSum(cursor);
        --s_depth;
        // Each open level leaves here in turn, without complaining about its own missing bracket.
        if (s_tooDeep)
            return 0;
        if (*cursor == ')') {
            ++cursor;
        } else {
            ShowScriptMessage("閉じカッコが見つかりません。", kSyntaxCaption);
            if (*cursor)
                ++cursor;
        }
    } else if (first == '%' || first == '!') {
        ++cursor;
        char name[kTokenSize];
        ReadIdentifier(cursor, name);
        value = VariableValue(first, name);
    } else if ((first >= '0' && first <= '9') || first == '-' || first == '~') {
        char literal[kNumberSize];
        ReadNumberLiteral(cursor, literal);
        if (std::strcmp(literal, "-") == 0) {
            // A minus before anything but a literal ends the expression.
            SkipToEnd(cursor);
            return 0;
        }
        value = ParseIntLiteral(literal, nullptr);
    } else {
        // The cursor is not moved. The calling loops still end, because each of their passes
        // consumes an operator first.
        ShowScriptMessage("式の記述に誤りがあります。", kSyntaxCaption);
        return 0;
    }
    SkipBlanks(cursor);
    return value;
}

// Works from left to right with the power operator at the same level as multiplication: 2*3`2 is 6
// squared, 36.
int ExprTerm(const char*& cursor)
{
    int value = ExprFactor(cursor);
    for (;;) {
        char op = *cursor;
        if (op != '*' && op != '/' && op != '%' && op != '`')
            return value;
        ++cursor;
        int right = ExprFactor(cursor);
        switch (op) {
        case '*': value = WrapMul(value, right); break;
        case '/': value = CheckedDivide(value, right); break;
        case '%': value = CheckedRemainder(value, right); break;
        default: value = WrappedPower(value, right); break;
        }
    }
}

// The bit operators share the level of + and -, from left to right: 6|1+1 is 7 + 1 = 8. It stops
// at a closing bracket, which ExprFactor consumes.
int ExprSum(const char*& cursor)
{
    int value = ExprTerm(cursor);
    for (;;) {
        char op = *cursor;
        if (op != '+' && op != '-' && op != '&' && op != '|' && op != '^')
            return value;
        ++cursor;
        int right = ExprTerm(cursor);
        switch (op) {
        case '+': value = WrapAdd(value, right); break;
        case '-': value = WrapSub(value, right); break;
        case '&': value &= right; break;
        case '|': value |= right; break;
        default: value ^= right; break;
        }
    }
}

// Reads exactly one comparison and gives 1 or 0. Operands are single variables or literals, not
// sums or parentheses, and whatever follows the right one is left for the caller.
int EvalCondition(const char*& cursor)
{
    SkipBlanks(cursor);
    if (*cursor == '$' || *cursor == '"')
        return StringCondition(cursor);
    return NumberCondition(cursor);
}
