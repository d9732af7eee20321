#include "uninst/UninstPaths.h"

#include "framework/Sjis.h"
#include "setup/common/Text.h"

namespace {

const size_t kMaxPath = 260;

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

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

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && TextEqualNoCase(a.c_str(), b.c_str());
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
