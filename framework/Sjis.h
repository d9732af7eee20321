#pragma once
#include <cstddef>

// Shift-JIS (code page 932): a lead byte starts a two-byte character whose trail byte may be any
// of 0x40-0xFC, including 0x5C ('\\') and 0x7C ('|').
inline bool IsSjisLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The first n bytes of a and b hold the same text with ASCII letters compared without regard to
// case; the trail byte of a two-byte character is compared exactly (0x41-0x5A there are no letters).
inline bool SjisPrefixEqualNoCase(const char* a, const char* b, size_t n)
{
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (IsSjisLeadByte(ca) && i + 1 < n) {
            if (ca != cb || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (fold(ca) != fold(cb))
            return false;
    }
    return true;
}

inline size_t SjisLength(const char* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Two NUL-ended texts are equal by SjisPrefixEqualNoCase; null equals only null.
inline bool SjisEqualNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    size_t n = SjisLength(a);
    return n == SjisLength(b) && SjisPrefixEqualNoCase(a, b, n);
}

inline bool SjisStartsWithNoCase(const char* text, const char* prefix)
{
    if (!text || !prefix)
        return false;
    size_t n = SjisLength(prefix);
    return SjisLength(text) >= n && SjisPrefixEqualNoCase(text, prefix, n);
}

// Length of the longest prefix of text[0..len) not longer than max bytes that ends on a whole
// character.
inline size_t SjisCutLength(const char* text, size_t len, size_t max)
{
    size_t i = 0;
    while (i < len) {
        size_t step = (IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < len) ? 2 : 1;
        if (i + step > max)
            break;
        i += step;
    }
    return i;
}

// Copies src into dst[size] (size >= 1), cut at a whole character, always NUL-terminated.
// Returns the number of bytes copied.
inline size_t SjisCopy(char* dst, size_t size, const char* src)
{
    if (size == 0)
        return 0;
    size_t len = 0;
    if (src)
        while (src[len])
            ++len;
    size_t n = SjisCutLength(src ? src : "", len, size - 1);
    for (size_t i = 0; i < n; ++i)
        dst[i] = src[i];
    dst[n] = '\0';
    return n;
}
