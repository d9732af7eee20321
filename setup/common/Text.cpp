#include "setup/common/Text.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/Sjis.h"

bool TextEqualNoCase(const char* a, const char* b)
{
    return SjisEqualNoCase(a, b);
}

bool TextStartsWithNoCase(const char* text, const char* prefix)
{
    return SjisStartsWithNoCase(text, prefix);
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

std::string FormatText(const char* format, const std::string& text)
{
    // The formats are short messages: the text plus this much always fits.
    std::vector<char> buffer(text.size() + 256);
    std::snprintf(buffer.data(), buffer.size(), format, text.c_str());
    return buffer.data();
}

std::string CutText(const std::string& text, size_t max)
{
    return text.substr(0, SjisCutLength(text.data(), text.size(), max));
}

static const size_t kMaxConfinedName = 260;

// Splits at backslashes (and slashes, which the file functions take as separators too) that
// are whole characters. Empty parts are kept.
static std::vector<std::string> SplitParts(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsSjisLeadByte(c) && i + 1 < text.size()) {
            parts.back() += text[i];
            parts.back() += text[++i];
            continue;
        }
        if (c == '\\' || c == '/')
            parts.emplace_back();
        else
            parts.back() += text[i];
    }
    return parts;
}

// A part of a path that names a child of the folder before it. The file functions drop
// trailing dots and blanks, so "..." or ". ." would act as a step up or stay in place.
static bool IsChildPart(const std::string& part)
{
    if (part.empty())
        return false;
    bool onlyDotsAndBlanks = true;
    for (size_t i = 0; i < part.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(part[i]);
        if (IsSjisLeadByte(c) && i + 1 < part.size()) {
            onlyDotsAndBlanks = false;
            ++i;
            continue;
        }
        if (c < 0x20 || c == ':' || c == '"' || c == '<' || c == '>' || c == '|')
            return false;
        if (c != '.' && c != ' ')
            onlyDotsAndBlanks = false;
    }
    return !onlyDotsAndBlanks;
}

// Index of the last separator that is a whole character, npos when there is none.
size_t LastSeparator(const std::string& text)
{
    size_t last = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsSjisLeadByte(c) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/')
            last = i;
    }
    return last;
}

bool IsConfinedName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxConfinedName)
        return false;
    for (const std::string& part : SplitParts(name))
        if (!IsChildPart(part))
            return false;
    return true;
}

std::string DirectoryPart(const std::string& name)
{
    size_t last = LastSeparator(name);
    return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

std::string FileNamePart(const std::string& path)
{
    size_t last = LastSeparator(path);
    return last == std::string::npos ? path : path.substr(last + 1);
}

