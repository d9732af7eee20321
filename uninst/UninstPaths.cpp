/*
 * Trims, compares and checks names as plain strings, without touching the disk or the registry.
 */
#include "uninst/UninstPaths.h"

#include "framework/Sjis.h"
#include "setup/common/Text.h"

std::string FolderForRemoval(const std::string& folder)
{
    // "C:\" has 3 bytes and stays whole; "C:\Game\" loses its last byte. LastSeparator rules out a
    // final 0x5C that is a trail byte.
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
    // Runs one step past the end so that the last part is checked too: "A\" leaves it empty and
    // fails.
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
