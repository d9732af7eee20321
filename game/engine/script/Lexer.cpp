/*
 * Cuts Shift-JIS script text into tokens and converts numbers and character widths, writing only
 * into buffers the caller gives. The character tests decide which bytes a reader takes, and each
 * reader moves the caller's cursor, so successive calls walk along one line; blanks are passed by
 * a call of their own. Number text is first collected by ReadNumberLiteral and can then be turned
 * into a value by the Parse functions, which take no cursor. The width converters share one pair
 * of tables for both directions. No state survives a call.
 */
#include "game/engine/script/Lexer.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/MessageBox.h"
#include "framework/Window.h"

namespace {
// Plain char may be signed, and bytes from 0x80 up would then be negative and fail the range tests
// on lead bytes and kana.
unsigned char At(const char* p)
{
    return static_cast<unsigned char>(*p);
}

// A lead byte with a trail byte behind it (a lead byte before the NUL is no character).
bool IsDoubleAt(const char* p)
{
    return IsSjisLeadByte(At(p)) && p[1] != '\0';
}

// The kept part of the token is the message itself, so the readers end the buffer with a NUL
// before they call this.
void ShowTokenError(const char* text, const char* caption)
{
    ShowSystemMessageBox(g_hMainWnd, text, caption, MB_OK);
}

bool IsAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int DigitValue(unsigned char c, int base)
{
    int v;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else
        return -1;
    // In base 10 the letter 'a' has the value 10 and is refused, which ends the number there; in
    // base 16 the same 10 is accepted.
    return v < base ? v : -1;
}

// Full-width codes of the half-width bytes 0x20-0x7E and 0xA1-0xDF, as code page 932 has them.
const unsigned short kFullAscii[0x7F - 0x20] = {
    0x8140, 0x8149, 0xFA57, 0x8194, 0x8190, 0x8193, 0x8195, 0xFA56,
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,
    0x8277, 0x8278, 0x8279, 0x816D, 0x815F, 0x816E, 0x814F, 0x8151,
    0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,
};
// The voiced sound marks 0xDE and 0xDF have entries of their own, so the bytes 0xB6 0xDE become
// the two characters 0x834A 0x814A and are not joined into one.
const unsigned short kFullKana[0xE0 - 0xA1] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342,
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B,
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,
};

// The full-width code of a half-width byte, or 0.
unsigned FullOf(unsigned char c)
{
    // The tables start at the first byte of their range: 'A' is 0x41, index 33, which holds
    // 0x8260.
    if (c >= 0x20 && c < 0x7F)
        return kFullAscii[c - 0x20];
    if (c >= 0xA1 && c < 0xE0)
        return kFullKana[c - 0xA1];
    return 0;
}

// The half-width byte of a full-width code, or 0.
unsigned char HalfOf(unsigned code)
{
    // The NEC-selected codes of the same two signs.
    if (code == 0xEEFC)
        return '"';
    if (code == 0xEEFB)
        return '\'';
    // Searching the tables of FullOf backwards keeps both directions in agreement. No entry
    // belongs to byte 0, so 0 can mean that nothing was found.
    for (unsigned c = 0x20; c < 0x7F; ++c)
        if (kFullAscii[c - 0x20] == code)
            return static_cast<unsigned char>(c);
    for (unsigned c = 0xA1; c < 0xE0; ++c)
        if (kFullKana[c - 0xA1] == code)
            return static_cast<unsigned char>(c);
    return 0;
}

// Appends n bytes to dst when they fit before the NUL slot.
bool Put(char* dst, size_t size, size_t* len, const char* bytes, size_t n)
{
    // A character goes in whole or not at all. With size 4 and 2 bytes stored, one more byte fits
    // beside the NUL, but a double-byte character does not.
    if (*len + n + 1 > size)
        return false;
    std::memcpy(dst + *len, bytes, n);
    *len += n;
    return true;
}
}

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

bool IsIdentifierChar(unsigned char c)
{
    // A single byte cannot show what follows it, so a lead byte right before the NUL passes here
    // although ReadIdentifier does not take it.
    return IsAsciiAlnum(c) || c == '_' || IsSjisLeadByte(c);
}

bool IsOperatorChar(unsigned char c)
{
    // strchr also finds the terminating NUL of its list; without the first test the end of the
    // text would count as an operator and ReadOperator would step past it.
    return c != '\0' && std::strchr("+-*/%`&|^~!><=", c) != nullptr;
}

bool IsNumberChar(unsigned char c)
{
    // Hex letters and the point pass with or without a "0x" prefix. "12ab" is therefore collected
    // as one token, of which ParseIntLiteral uses only 12.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '.';
}

void SkipBlanks(const char*& cursor)
{
    while (IsBlank(At(cursor)))
        ++cursor;
}

void SkipToLineEnd(const char*& cursor)
{
    // A CR or LF standing alone does not end the line. Looking one byte ahead stays inside the
    // text because the current byte is not the NUL.
    while (*cursor && !(cursor[0] == '\r' && cursor[1] == '\n'))
        ++cursor;
}

char* ReadIdentifier(const char*& cursor, char* buffer)
{
    size_t len = 0;
    for (;;) {
        unsigned char c = At(cursor);
        size_t step;
        if (IsSjisLeadByte(c)) {
            // Taking two bytes here would carry the cursor over the NUL, so the token ends in
            // front of the stray lead byte.
            if (!IsDoubleAt(cursor))
                break;
            step = 2;
        } else if (IsAsciiAlnum(c) || c == '_') {
            step = 1;
        } else {
            break;
        }
        // With 254 bytes held, a double-byte character would make 256 and is refused, while a
        // single byte still fits. Whatever follows the lost character stays at the cursor for the
        // next read.
        if (len + step > kTokenSize - 1) {
            // The byte that fills the buffer is taken (with the rest of its character) and lost;
            // the kept text ends at a whole character.
            cursor += step;
            buffer[len] = '\0';
            ShowTokenError(buffer, "トークン取得エラー");
            return buffer;
        }
        std::memcpy(buffer + len, cursor, step);
        len += step;
        cursor += step;
    }
    buffer[len] = '\0';
    return buffer;
}

char* ReadOperator(const char*& cursor, char* buffer)
{
    size_t len = 0;
    if (IsOperatorChar(At(cursor))) {
        buffer[len++] = *cursor++;
        // Only '=' can be the second character: "<=" is one token, but "&&" takes two calls. The
        // buffer needs room for 3 bytes.
        if (*cursor == '=')
            buffer[len++] = *cursor++;
    }
    buffer[len] = '\0';
    return buffer;
}

char* ReadStringLiteral(const char*& cursor, char* buffer)
{
    size_t len = 0;
    bool cut = false;
    while (*cursor && *cursor != '"') {
        const char* start = cursor;
        size_t step;
        // The backslash itself is dropped and the character after it is copied unexamined, so an
        // escaped quote does not close the literal and an escaped n is just the letter n.
        if (*cursor == '\\') {
            ++cursor;
            start = cursor;
            // A backslash as the last byte has nothing to escape; stepping on would leave the
            // text.
            if (*cursor == '\0')
                break;
        }
        // Double-byte characters are taken in one step, so a trail byte equal to a backslash
        // (0x5C) is never tested as an escape.
        step = IsDoubleAt(cursor) ? 2 : 1;
        cursor += step;
        // The walk goes on without copying, so that the cursor still ends behind the closing quote
        // and the remainder is not read as script. A later, shorter character is not added either,
        // which would leave a gap in the text.
        if (cut)
            continue;
        if (len + step > kTokenSize - 1) {
            cut = true;
            continue;
        }
        std::memcpy(buffer + len, start, step);
        len += step;
    }
    if (*cursor == '"')
        ++cursor;
    buffer[len] = '\0';
    if (cut)
        ShowTokenError(buffer, "文字列取得エラー");
    return buffer;
}

char* ReadNumberLiteral(const char*& cursor, char* buffer)
{
    const size_t max = kNumberSize - 1;
    size_t len = 0;
    // Sign and prefix take at most 3 bytes, so they need no length check; the limit matters only
    // in the digit loop.
    if (*cursor == '-' || *cursor == '~')
        buffer[len++] = *cursor++;
    if (cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) {
        buffer[len++] = *cursor++;
        buffer[len++] = *cursor++;
    }
    while (IsNumberChar(At(cursor))) {
        if (len == max) {
            buffer[len] = '\0';
            ShowTokenError(buffer, "数値取得エラー");
            return buffer;
        }
        buffer[len++] = *cursor++;
    }
    buffer[len] = '\0';
    return buffer;
}

int ParseIntLiteral(const char* text, int* out)
{
    if (!text)
        text = "";
    char sign = 0;
    if (*text == '-' || *text == '~')
        sign = *text++;
    // Blanks are skipped after the sign, not before it: "- 5" gives -5, while " -5" stops at the
    // '-' and gives 0.
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    // Unsigned arithmetic wraps; the result is taken modulo 2^32.
    unsigned value = 0;
    for (int d; (d = DigitValue(At(text), base)) >= 0; ++text)
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (sign == '-')
        value = 0u - value;
    else if (sign == '~')
        value = ~value;
    // Copying the bits avoids converting an unsigned value that int cannot hold: "4294967295" and
    // "~0" both give 0xFFFFFFFF, read as -1.
    int result;
    std::memcpy(&result, &value, sizeof(result));
    if (out)
        *out = result;
    return result;
}

double ParseFloatLiteral(const char* text, float* out)
{
    // strtod knows no '~', so a literal with that sign gives 0. The returned double keeps
    // precision that the float in *out may lose.
    double value = text ? std::strtod(text, nullptr) : 0.0;
    if (out)
        *out = static_cast<float>(value);
    return value;
}

int FindChar(const char* text, char ch)
{
    if (!text)
        return -1;
    // Bytes are compared, not characters, so a trail byte equal to ch also matches.
    for (int i = 0; text[i]; ++i)
        if (text[i] == ch)
            return i;
    return -1;
}

int StringTableIndex(const char* text, const char* const* table)
{
    if (!text || !*text || !table)
        return -1;
    // A null entry ends the table as well as an empty string. The comparison is case-sensitive,
    // and the first of equal entries wins.
    for (int i = 0; table[i] && table[i][0]; ++i)
        if (std::strcmp(table[i], text) == 0)
            return i;
    return -1;
}

char* IntToText(char* buffer, int n)
{
    std::snprintf(buffer, kIntTextSize, "%d", n);
    return buffer;
}

char* FloatToText(char* buffer, float f)
{
    double v = f;
    bool negative = false;
    double whole = 0.0;
    double fraction = 0.0;
    if (!std::isnan(v)) {
        negative = v < 0.0;
        double a = std::fabs(v);
        whole = std::floor(a);
        // The integer part is truncated, never rounded up by its fraction.
        fraction = std::floor((a - whole) * 1000000.0 + 0.5);
        // A float of about 0.99999988 rounds to 1000000 millionths, which would need seven digits,
        // so it is shown as 999999.
        if (fraction > 999999.0)
            fraction = 999999.0;
        double limit = negative ? 2147483648.0 : 2147483647.0;
        // An infinite value has left NaN in fraction, which is replaced here. The limit also keeps
        // the casts below within range: -3e9 becomes -2147483648 with a zero fraction.
        if (whole > limit) {
            whole = limit;
            fraction = 0.0;
        }
    }
    unsigned long w = static_cast<unsigned long>(whole);
    unsigned long d = static_cast<unsigned long>(fraction);
    // A tiny negative value such as -0.0000001 rounds to zero and is shown without a minus.
    if (w == 0 && d == 0)
        negative = false;
    std::snprintf(buffer, kFloatTextSize, "%s%lu．%06lu", negative ? "-" : "", w, d);
    return buffer;
}

char* ToHalfWidth(char* dst, const char* src, size_t size)
{
    if (!dst || size == 0)
        return dst;
    size_t len = 0;
    for (const char* p = src ? src : ""; *p;) {
        if (IsDoubleAt(p)) {
            unsigned code = (At(p) << 8) | At(p + 1);
            char half = static_cast<char>(HalfOf(code));
            // A result of 0 from HalfOf means no half-width form, and the two source bytes are
            // copied. 0x82 0x60 makes the code 0x8260 and shrinks to 'A'.
            bool fits = half ? Put(dst, size, &len, &half, 1) : Put(dst, size, &len, p, 2);
            if (!fits)
                break;
            p += 2;
        } else {
            if (!Put(dst, size, &len, p, 1))
                break;
            ++p;
        }
    }
    dst[len] = '\0';
    return dst;
}

char* ToFullWidth(char* dst, const char* src, size_t size)
{
    if (!dst || size == 0)
        return dst;
    size_t len = 0;
    // Text may double in length, so a dst of twice the source bytes plus one is enough to avoid a
    // cut.
    for (const char* p = src ? src : ""; *p;) {
        size_t step = IsDoubleAt(p) ? 2 : 1;
        unsigned code = step == 1 ? FullOf(At(p)) : 0;
        bool fits;
        if (code) {
            char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            fits = Put(dst, size, &len, pair, 2);
        } else {
            fits = Put(dst, size, &len, p, step);
        }
        if (!fits)
            break;
        p += step;
    }
    dst[len] = '\0';
    return dst;
}

const char* FindTrailingPageBreak(const char* text)
{
    if (!text)
        return nullptr;
    const char* last = nullptr;   // start of the last character
    const char* before = nullptr; // start of the one before it
    // Only a walk from the start tells a backslash from a trail byte: in 0x83 0x5C 'f' the
    // character before the 'f' starts at 0x83, so no page break is found.
    for (const char* p = text; *p; p += IsDoubleAt(p) ? 2 : 1) {
        before = last;
        last = p;
    }
    if (before && *before == '\\' && last == before + 1 && (*last == 'f' || *last == 'F'))
        return before;
    return nullptr;
}
