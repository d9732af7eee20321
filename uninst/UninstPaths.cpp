#include "uninst/UninstPaths.h"

#include <vector>

#include "framework/Sjis.h"

namespace {

const size_t kMaxPath = 260;

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Splits at backslashes (and slashes, which the file functions take as separators too) that
// are whole characters. Empty parts are kept.
std::vector<std::string> SplitParts(const std::string& text)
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
bool IsChildPart(const std::string& part)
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

}

bool IsConfinedName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxPath)
        return false;
    for (const std::string& part : SplitParts(name))
        if (!IsChildPart(part))
            return false;
    return true;
}

bool NormalizeInstallFolder(const std::string& path, std::string* folder)
{
    if (path.size() < 3 || !IsAsciiLetter(path[0]) || path[1] != ':' || path[2] != '\\')
        return false;
    std::string rest = path.substr(3);
    if (!rest.empty()) {
        // One trailing backslash ends the folder; the parts before it must all be children.
        if (LastSeparator(rest) == rest.size() - 1 && rest[rest.size() - 1] == '\\')
            rest.erase(rest.size() - 1);
        if (!IsConfinedName(rest))
            return false;
        for (char c : rest)
            if (c == '/')
                return false;
    }
    std::string result = path.substr(0, 3) + rest;
    if (!rest.empty())
        result += '\\';
    if (result.size() > kMaxPath)
        return false;
    *folder = result;
    return true;
}

std::string FolderForRemoval(const std::string& folder)
{
    if (folder.size() <= 3 || folder[folder.size() - 1] != '\\' ||
        LastSeparator(folder) != folder.size() - 1)
        return folder;
    return folder.substr(0, folder.size() - 1);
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

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (IsSjisLeadByte(x) && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool IsConfinedSubKey(const std::string& subKey)
{
    if (subKey.empty() || subKey.size() > 255)
        return false;
    std::string part;
    for (size_t i = 0; i <= subKey.size(); ++i) {
        if (i == subKey.size()) {
            if (part.empty())
                return false;
            break;
        }
        unsigned char c = static_cast<unsigned char>(subKey[i]);
        if (IsSjisLeadByte(c) && i + 1 < subKey.size()) {
            part += subKey[i];
            part += subKey[++i];
            continue;
        }
        if (c < 0x20)
            return false;
        if (c == '\\') {
            if (part.empty())
                return false;
            part.clear();
        } else {
            part += subKey[i];
        }
    }
    return true;
}
