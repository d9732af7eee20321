#include "setup/common/InstallFolder.h"

#include "setup/common/Links.h"
#include "setup/common/Text.h"

namespace {

const size_t kMaxPath = 260;

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "X:\dir\" from a registered folder, or false: no drive letter, a relative or UNC path, a part
// that is not confined, or a result longer than 260 characters.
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

}

RegisteredFolderState CheckRegisteredFolder(const std::string& path, std::string* folder)
{
    std::string normal;
    if (!NormalizeInstallFolder(path, &normal))
        return RFS_NO_FOLDER_PATH;
    // A drive root is never a link; anything below it may be.
    if (normal.size() > 3 && IsLink(normal))
        return RFS_LINK;
    *folder = normal;
    return RFS_USABLE;
}
