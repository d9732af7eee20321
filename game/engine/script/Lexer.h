#pragma once
#include <cstddef>

#include "framework/Sjis.h"

// Cursor-based readers of Shift-JIS script text. Each reader copies one token into the caller's
// buffer and leaves the cursor on the first byte it did not take; none reads past the text's NUL
// or writes past its buffer. Overlong tokens are cut at a whole character and shown in a message
// box owned by the main window.

const size_t kTokenSize = 256;    // identifier and string-literal buffers
const size_t kNumberSize = 32;    // number-literal buffers: 31 characters and the NUL
const size_t kIntTextSize = 12;   // IntToText: "-2147483648" and the NUL
const size_t kFloatTextSize = 32; // FloatToText

bool IsBlank(unsigned char c);
bool IsIdentifierChar(unsigned char c);
bool IsOperatorChar(unsigned char c);
bool IsNumberChar(unsigned char c);

// Past spaces and tabs.
void SkipBlanks(const char*& cursor);
// To the CR of the next CR LF pair or to the terminating NUL, never past either.
void SkipToLineEnd(const char*& cursor);
// Identifier characters (ASCII letters, digits, '_', double-byte characters) into a kTokenSize
// buffer; may be empty. Overlong: the 256th byte is taken and lost, the first 255 bytes (cut at a
// whole character) are kept, box "トークン取得エラー".
char* ReadIdentifier(const char*& cursor, char* buffer);
// One operator character and a following '=', or the empty text with the cursor unmoved.
char* ReadOperator(const char*& cursor, char* buffer);
// The cursor stands after the opening quote. Bytes up to the closing quote (taken, dropped); a
// backslash takes the next byte literally. Into a kTokenSize buffer; overlong: cut, the rest of
// the literal is passed over, box "文字列取得エラー". An unclosed literal ends at the NUL.
char* ReadStringLiteral(const char*& cursor, char* buffer);
// Optional '-' or '~', optional "0x"/"0X", then digits, A-F, a-f and '.' into a kNumberSize
// buffer. Overlong: 31 characters kept, the rest unread, box "数値取得エラー".
char* ReadNumberLiteral(const char*& cursor, char* buffer);

// Forms for cursors into writable text.
namespace lexer_detail {
template <typename Result, Result (*Read)(const char*&, char*)>
inline Result OnWritable(char*& cursor, char* buffer)
{
    const char* c = cursor;
    Result result = Read(c, buffer);
    cursor += c - cursor;
    return result;
}
}
inline void SkipBlanks(char*& cursor)
{
    const char* c = cursor;
    SkipBlanks(c);
    cursor += c - cursor;
}
inline void SkipToLineEnd(char*& cursor)
{
    const char* c = cursor;
    SkipToLineEnd(c);
    cursor += c - cursor;
}
inline char* ReadIdentifier(char*& cursor, char* buffer)
{
    return lexer_detail::OnWritable<char*, ReadIdentifier>(cursor, buffer);
}
inline char* ReadOperator(char*& cursor, char* buffer)
{
    return lexer_detail::OnWritable<char*, ReadOperator>(cursor, buffer);
}
inline char* ReadStringLiteral(char*& cursor, char* buffer)
{
    return lexer_detail::OnWritable<char*, ReadStringLiteral>(cursor, buffer);
}
inline char* ReadNumberLiteral(char*& cursor, char* buffer)
{
    return lexer_detail::OnWritable<char*, ReadNumberLiteral>(cursor, buffer);
}

// Optional leading '-' (negate) or '~' (invert the bits), then hexadecimal digits after "0x"/"0X"
// or decimal digits, up to the first byte that is no digit of the base. Wraps in 32 bits. An
// empty text gives 0. The value is also stored in *out when out is given.
int ParseIntLiteral(const char* text, int* out);
// The value as strtod reads it; *out (when given) receives it as a 32-bit float.
double ParseFloatLiteral(const char* text, float* out);
// Index of the first ch in text, or -1.
int FindChar(const char* text, char ch);
// Index of the first entry equal to text in a table ended by an empty string, or -1; the empty
// text never matches.
int StringTableIndex(const char* text, const char* const* table);
// Signed decimal text of n into a buffer of at least kIntTextSize bytes.
char* IntToText(char* buffer, int n);
// Integer part truncated toward zero, the full-width point "．" and six fraction digits (rounded,
// at most 999999, so the integer part never grows),
// into a buffer of at least kFloatTextSize bytes. NaN gives "0．000000"; the integer part is held
// to the 32-bit range, so infinities and huge values give the nearest end of that range.
char* FloatToText(char* buffer, float f);
// Full-width characters of code page 932 to their half-width bytes (letters, digits, signs,
// katakana). Characters without a half-width form, and single bytes, are copied unchanged.
// dst holds size bytes; the result is cut at a whole character and NUL-terminated.
char* ToHalfWidth(char* dst, const char* src, size_t size);
// Half-width bytes to their full-width characters of code page 932 (lead byte first). Bytes
// without a full-width form, and double-byte characters, are copied unchanged. dst holds size
// bytes; the result is cut at a whole character and NUL-terminated.
char* ToFullWidth(char* dst, const char* src, size_t size);
// A final page-wait escape "\f" or "\F" of text, or null. The backslash must be a character of
// its own (not the trail byte of a double-byte character).
const char* FindTrailingPageBreak(const char* text);
