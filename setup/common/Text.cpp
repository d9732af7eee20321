#include "setup/common/Text.h"

#include <cstring>

#include "framework/Sjis.h"

static char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

static bool EqualPrefix(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (IsSjisLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < n) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

bool TextEqualNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    size_t n = std::strlen(a);
    return n == std::strlen(b) && EqualPrefix(a, b, n);
}

bool TextStartsWithNoCase(const char* text, const char* prefix)
{
    if (!text || !prefix)
        return false;
    size_t n = std::strlen(prefix);
    return std::strlen(text) >= n && EqualPrefix(text, prefix, n);
}

bool EndsWithBackslash(const std::string& text)
{
    bool last = false;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsSjisLeadByte(c) && i + 1 < text.size()) {
            ++i;
            last = false;
            continue;
        }
        last = (c == '\\');
    }
    return last;
}

void AddBackslash(std::string* text)
{
    if (!EndsWithBackslash(*text))
        text->push_back('\\');
}

void DropBackslash(std::string* text)
{
    if (EndsWithBackslash(*text))
        text->erase(text->size() - 1);
}

std::string CutText(const std::string& text, size_t max)
{
    return text.substr(0, SjisCutLength(text.data(), text.size(), max));
}
