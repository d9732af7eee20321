#pragma once

// Integer expressions and single comparisons on statement text (blanks already removed by the
// loader), read through a cursor that is advanced past what was taken.

// Indices into g_operators.
enum ScriptOperator {
    OP_ADD_ASSIGN = 0,
    OP_SUB_ASSIGN = 1,
    OP_MUL_ASSIGN = 2,
    OP_DIV_ASSIGN = 3,
    OP_MOD_ASSIGN = 4,
    OP_POW_ASSIGN = 5,
    OP_ADD = 6,
    OP_SUB = 7,
    OP_MUL = 8,
    OP_DIV = 9,
    OP_MOD = 10,
    OP_POW = 11,
    OP_AND_ASSIGN = 12,
    OP_OR_ASSIGN = 13,
    OP_XOR_ASSIGN = 14,
    OP_NOT_ASSIGN = 15,
    OP_AND = 16,
    OP_OR = 17,
    OP_XOR = 18,
    OP_NOT = 19,
    OP_EQ = 20,
    OP_NE = 21,
    OP_LE = 22,
    OP_GE = 23,
    OP_LT = 24,
    OP_GT = 25,
    OP_ASSIGN = 26,
    OP_COUNT = 27,
};

extern const char* const g_operators[OP_COUNT + 1]; // ended by an empty string

// Deepest parenthesis nesting an expression may have; deeper text is refused with a message.
const int kMaxExpressionDepth = 128;

// sum: term { (+ - & | ^) term }; term: factor { (* / % `) factor }; both left to right.
int ExprSum(const char*& cursor);
int ExprTerm(const char*& cursor);
int ExprFactor(const char*& cursor);
// One comparison of strings or numbers; the cursor stands after the control word's '('. 1 or 0.
int EvalCondition(const char*& cursor);

// Wrap-around arithmetic in 32 bits, as the scripts compute.
int WrapAdd(int a, int b);
int WrapSub(int a, int b);
int WrapMul(int a, int b);
// a / b and a % b truncated toward zero. A zero divisor shows the division message and gives 1
// for the quotient and 0 for the remainder; the most negative value divided by -1 shows it too
// and gives that value (the wrapped quotient) and 0.
int CheckedDivide(int a, int b);
int CheckedRemainder(int a, int b);
// base raised to |exponent| by squaring in wrap-around arithmetic; a negative exponent gives
// 1 / power truncated: 1 for base 1, +-1 for base -1, 0 otherwise (base 0 also shows the division
// message).
int WrappedPower(int base, int exponent);
// Truncation toward zero, held to the 32-bit range; NaN gives 0.
int FloatToInt(float value);
