/*
 * Tests the script lexer: skipping blanks, reading tokens, turning literals into numbers and
 * numbers into text, and converting between half and full width. The token readers share a
 * signature, so their cases stand in tables that RunReadCases plays back, checking the token, the
 * place where the cursor stops and the bytes behind the buffer. Tokens cut for length are reported
 * in message boxes, which a CMessageBoxRecorder created before the calls collects. The plain
 * Japanese literals have to compile to Shift-JIS bytes, since they are compared with text written
 * as escapes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "game/engine/script/Lexer.h"
#include "support/MessageBoxRecorder.h"

namespace {
typedef char* (*Reader)(const char*&, char*);

struct ReadCase {
    const char* what;
    Reader reader;
    std::string input;
    std::string token;
    std::string rest; // what the cursor stands on
};

void RunReadCases(const ReadCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const ReadCase& c = cases[i];
        SCOPED_TRACE(c.what);
        // A guard behind the buffer catches writes past it.
        char buffer[kTokenSize + 8];
        // The fill is not zero, so a missing terminator shows as Z characters behind the token.
        std::memset(buffer, 0x5A, sizeof(buffer));
        const char* cursor = c.input.c_str();
        c.reader(cursor, buffer);
        EXPECT_EQ(c.token, std::string(buffer));
        EXPECT_EQ(c.rest, std::string(cursor));
        for (size_t k = kTokenSize; k < sizeof(buffer); ++k)
            EXPECT_EQ(0x5A, buffer[k]);
    }
}
}

TEST(Lexer, Skips)
{
    const char* p = "  \tx";
    SkipBlanks(p);
    EXPECT_STREQ("x", p);
    SkipBlanks(p);
    EXPECT_STREQ("x", p);

    // A lone CR does not stop SkipToLineEnd, which runs on to the NUL here; a CR LF pair does, and
    // the cursor stays on its CR.
    const char* q = "abc\rdef";
    SkipToLineEnd(q);
    EXPECT_EQ('\0', *q);
    const char* r = "ab\r\ncd";
    SkipToLineEnd(r);
    EXPECT_STREQ("\r\ncd", r);

    char writable[] = " \tz";
    // A char* variable cannot bind to a const char*& parameter, so SkipBlanks has to accept a
    // writable cursor as well.
    char* w = writable;
    SkipBlanks(w);
    EXPECT_EQ('z', *w);
}

TEST(Lexer, Readers)
{
    const std::string kAi = "\x88\xA4"; // a double-byte character
    const std::string kHyou = "\x95\x5C"; // its trail byte is a backslash
    // String rows start behind the opening quote, and the closing quote is consumed with the
    // token. A lead byte right before the NUL is not taken, as a two-byte step would pass the end
    // of the text. The number reader only collects characters: 12AB comes back whole, and
    // ParseIntLiteral makes 12 of it.
    const ReadCase cases[] = {
        {"identifier with double-byte characters", ReadIdentifier, kAi + kAi + "_1(", kAi + kAi + "_1",
         "("},
        {"identifier from a digit", ReadIdentifier, "9abc=1", "9abc", "=1"},
        {"empty identifier", ReadIdentifier, "+x", "", "+x"},
        {"lead byte before the NUL is left", ReadIdentifier, "ab\x88", "ab", "\x88"},
        {"operator with equals", ReadOperator, "<=5", "<=", "5"},
        {"single equals", ReadOperator, "=5", "=", "5"},
        {"no operator", ReadOperator, "5", "", "5"},
        {"double equals", ReadOperator, "==1", "==", "1"},
        {"string with escaped quote", ReadStringLiteral, "a\\\"b\"c", "a\"b", "c"},
        {"string with escaped backslash", ReadStringLiteral, "a\\\\\"c", "a\\", "c"},
        {"double-byte trail backslash is no escape", ReadStringLiteral, kHyou + "\"x", kHyou, "x"},
        {"backslash before the NUL", ReadStringLiteral, "ab\\", "ab", ""},
        {"unclosed string ends at the NUL", ReadStringLiteral, "abc", "abc", ""},
        {"negative hex number", ReadNumberLiteral, "-0x1F)", "-0x1F", ")"},
        {"float number", ReadNumberLiteral, "1.5)", "1.5", ")"},
        {"letters in a decimal", ReadNumberLiteral, "12AB,", "12AB", ","},
        {"tilde", ReadNumberLiteral, "~0", "~0", ""},
    };
    CMessageBoxRecorder boxes;
    RunReadCases(cases, sizeof(cases) / sizeof(cases[0]));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(Lexer, OverlongTokensAreCutAndReported)
{
    const std::string kAi = "\x88\xA4";
    const std::string long255 = std::string(255, 'a');
    // A token keeps at most 255 bytes, and the kinds differ in what happens to the excess. An
    // identifier of 300 bytes loses one byte and leaves 300 - 256 = 44 for the next read. A string
    // is skipped up to and including its closing quote, so reading goes on at x. A number keeps 31
    // characters and leaves the other 9 unread.
    const ReadCase cases[] = {
        // The 256th byte is taken and lost.
        {"identifier of 300 bytes", ReadIdentifier, std::string(300, 'a') + "(", long255,
         std::string(44, 'a') + "("},
        {"identifier of 256 bytes", ReadIdentifier, std::string(256, 'a') + "(", long255, "("},
        {"double-byte character at the buffer's end", ReadIdentifier,
         std::string(254, 'a') + kAi + "b", std::string(254, 'a'), "b"},
        {"string of 300 bytes", ReadStringLiteral, std::string(300, 's') + "\"x",
         std::string(255, 's'), "x"},
        {"string with a double-byte character at the end", ReadStringLiteral,
         std::string(254, 's') + kAi + "\"x", std::string(254, 's'), "x"},
        {"number of 40 digits", ReadNumberLiteral, std::string(40, '1'), std::string(31, '1'),
         std::string(9, '1')},
    };
    // Captions in the order of the rows above; the kind of reader decides which one is shown.
    const char* captions[] = {"トークン取得エラー", "トークン取得エラー", "トークン取得エラー",
                              "文字列取得エラー", "文字列取得エラー", "数値取得エラー"};
    CMessageBoxRecorder boxes;
    RunReadCases(cases, sizeof(cases) / sizeof(cases[0]));
    ASSERT_EQ(6u, boxes.Boxes().size());
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(captions[i], boxes.Boxes()[i].caption);
        EXPECT_EQ(cases[i].token, boxes.Boxes()[i].text);
        EXPECT_EQ(static_cast<UINT>(MB_OK), boxes.Boxes()[i].flags);
    }
    // A number of exactly 31 characters is no error.
    char num[kNumberSize];
    // 3 + 28 = 31 characters, the most a number keeps.
    std::string n31 = "-0x" + std::string(28, 'F');
    const char* p = n31.c_str();
    ReadNumberLiteral(p, num);
    EXPECT_EQ(n31, num);
    // Nor is an identifier of exactly 255 bytes.
    char id[kTokenSize];
    std::string i255 = long255 + "(";
    p = i255.c_str();
    ReadIdentifier(p, id);
    EXPECT_EQ(long255, id);
    EXPECT_STREQ("(", p);
    EXPECT_EQ(6u, boxes.Boxes().size());
}

TEST(Lexer, ParseInt)
{
    // Parsing stops at the first character that is no digit of the base, so 12AB gives 12 and 0xG
    // gives 0. The tilde inverts the bits of the value: 0x0F is 15, and ~15 is -16.
    struct {
        const char* text;
        int value;
    } cases[] = {
        {"-0x1F", -31},
        {"~0", -1},
        {"", 0},
        {"12AB", 12},
        {"0x7fffffff", 0x7FFFFFFF},
        {"4294967295", -1},         // wraps in 32 bits
        {"4294967296", 0},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"99999999999999999999", static_cast<int>(0x630FFFFFu)}, // 10^20 - 1 modulo 2^32
        {"0x", 0},
        {"0xG", 0},
        {"~0x0F", -16},
    };
    for (const auto& c : cases) {
        // No row expects 12345, so an out parameter left unwritten shows even in the rows whose
        // value is 0.
        int out = 12345;
        EXPECT_EQ(c.value, ParseIntLiteral(c.text, &out)) << c.text;
        EXPECT_EQ(c.value, out) << c.text;
    }
    float f = 0;
    EXPECT_DOUBLE_EQ(1.5, ParseFloatLiteral("1.5", &f));
    EXPECT_EQ(1.5f, f);
    EXPECT_DOUBLE_EQ(-250.0, ParseFloatLiteral("-2.5e2", &f));
}

TEST(Lexer, SmallHelpers)
{
    EXPECT_EQ(1, FindChar("1.5", '.'));
    EXPECT_EQ(-1, FindChar("15", '.'));
    EXPECT_EQ(-1, FindChar("", '.'));

    // An empty string ends the table, so looking up an empty string gives -1 and not its index 3.
    const char* table[] = {"if", "else", "endif", ""};
    EXPECT_EQ(1, StringTableIndex("else", table));
    EXPECT_EQ(-1, StringTableIndex("", table));
    EXPECT_EQ(-1, StringTableIndex("ELSE", table));

    char buffer[kIntTextSize];
    EXPECT_STREQ("-5", IntToText(buffer, -5));
    EXPECT_STREQ("-2147483648", IntToText(buffer, std::numeric_limits<int>::min()));

    // 0x81 opens the first Shift-JIS lead range, which ends at 0x9F; 0x80 and 0xA0 lie just
    // outside it.
    EXPECT_TRUE(IsSjisLeadByte(0x81));
    EXPECT_TRUE(IsSjisLeadByte(0xEF));
    EXPECT_FALSE(IsSjisLeadByte(0x80));
    EXPECT_FALSE(IsSjisLeadByte(0xA0));
}

TEST(Lexer, FloatToText)
{
    // The decimal point is the full-width one. The fraction is rounded to six digits, since 0.7f
    // is slightly below 0.7 and still gives 700000, but it is held at 999999 where rounding would
    // carry into the integer part. A sign survives an integer part of 0, as in -0.5, yet negative
    // zero has none. Values outside int are clamped to its limits, and NaN becomes 0.
    struct {
        float value;
        const char* text;
    } cases[] = {
        {1.5f, "1．500000"},
        {-2.25f, "-2．250000"},
        {-0.5f, "-0．500000"},
        {0.0f, "0．000000"},
        {-0.0f, "0．000000"},
        {0.7f, "0．700000"},
        // The integer part is truncated, not rounded up by the fraction.
        {0.99999994f, "0．999999"},
        {0.9999999f, "0．999999"},
        {1.9999999f, "1．999999"},
        {-0.99999994f, "-0．999999"},
        {std::numeric_limits<float>::quiet_NaN(), "0．000000"},
        {std::numeric_limits<float>::infinity(), "2147483647．000000"},
        {-std::numeric_limits<float>::infinity(), "-2147483648．000000"},
        {3.0e38f, "2147483647．000000"},
    };
    for (const auto& c : cases) {
        char buffer[kFloatTextSize];
        EXPECT_STREQ(c.text, FloatToText(buffer, c.value)) << c.value;
    }
}

TEST(Lexer, WidthConversion)
{
    struct {
        const char* half;
        const char* full;
    } pairs[] = {
        {"A1 z", "Ａ１　ｚ"},
        {"!\"#$%&'()*+,-./", "！＂＃＄％＆＇（）＊＋，－．／"},
        {":;<=>?@[\\]^_`{|}~", "：；＜＝＞？＠［＼］＾＿｀｛｜｝～"},
        {"\xB1\xB2\xB3\xB0\xA1\xDE", "アイウー。゛"},
    };
    for (const auto& p : pairs) {
        char buffer[128];
        EXPECT_STREQ(p.full, ToFullWidth(buffer, p.half, sizeof(buffer))) << p.half;
        EXPECT_STREQ(p.half, ToHalfWidth(buffer, p.full, sizeof(buffer))) << p.half;
    }
    char buffer[16];
    // No counterpart: copied unchanged.
    EXPECT_STREQ("ガあx", ToHalfWidth(buffer, "ガあｘ", sizeof(buffer)));
    EXPECT_STREQ("\x01あ", ToFullWidth(buffer, "\x01あ", sizeof(buffer)));
    // The NEC-selected code of the full-width quote.
    EXPECT_STREQ("\"", ToHalfWidth(buffer, "\xEE\xFC", sizeof(buffer)));
    // Cut at a whole character.
    char small[4];
    // In full width AB needs four bytes and a NUL, so a buffer of four holds only the first
    // character.
    EXPECT_STREQ("Ａ", ToFullWidth(small, "AB", sizeof(small)));
    EXPECT_STREQ("ab\x88", ToHalfWidth(small, "ab\x88", sizeof(small)));
}

TEST(Lexer, TrailingPageBreak)
{
    std::string a = "\x88\xA4\\f";
    EXPECT_EQ(a.c_str() + 2, FindTrailingPageBreak(a.c_str()));
    EXPECT_EQ(nullptr, FindTrailingPageBreak("\x88\xA4@f"));
    EXPECT_EQ(nullptr, FindTrailingPageBreak("f"));
    std::string b = "x\\F";
    EXPECT_EQ(b.c_str() + 1, FindTrailingPageBreak(b.c_str()));
    // 0x95 0x5C is one character; its trail byte is no escape.
    EXPECT_EQ(nullptr, FindTrailingPageBreak("\x95\x5C" "f"));
}
