#include "setup/common/Links.h"

#include <windows.h>

#include "framework/FinalPath.h"
#include "framework/Sjis.h"
#include "setup/common/Text.h"

namespace {

// A name that the system shows nothing of and yet will not let be created: a link that leads
// nowhere (Wine hides it from every look, and a create goes through it to where it leads). The
// probe leaves nothing behind: a file it makes is its own, deleted as it is closed.
bool TakenButUnseen(const std::string& path)
{
    if (path.find_first_of("*?") != std::string::npos)
        return false;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, 0, NULL, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, NULL);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

std::string WithoutTrailingBackslash(const std::string& path)
{
    std::string text = path;
    // A drive root keeps its backslash: "X:" alone names the drive's current folder.
    if (text.size() > 3 && EndsWithBackslash(text))
        DropBackslash(&text);
    return text;
}

}

bool IsLink(const std::string& path)
{
    std::string text = WithoutTrailingBackslash(path);
    DWORD attributes = GetFileAttributesA(text.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND && TakenButUnseen(text);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    // A file: its final path must be its folder's final path and its own name.
    size_t cut = LastSeparator(text);
    if (cut == std::string::npos || cut == 0)
        return false;
    std::string parent = text.substr(0, cut);
    if (parent.size() == 2 && parent[1] == ':')
        parent += '\\';
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(text.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    std::string finalFile, finalParent;
    if (!FinalPath(text, &finalFile) || !FinalPath(parent, &finalParent))
        return false;
    AddBackslash(&finalParent);
    return !TextEqualNoCase(finalFile.c_str(), (finalParent + found.cFileName).c_str());
}

std::string FindLinkOnTheWay(const std::string& folder, const std::string& name, bool checkFolder,
                             bool checkLast)
{
    if (checkFolder && IsLink(folder))
        return WithoutTrailingBackslash(folder);
    std::string base = folder;
    AddBackslash(&base);
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (IsSjisLeadByte(c) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if ((c == '\\' || c == '/') && i > 0) {
            std::string path = base + name.substr(0, i);
            if (IsLink(path))
                return path;
        }
    }
    if (checkLast && !name.empty()) {
        std::string path = base + name;
        if (IsLink(path))
            return WithoutTrailingBackslash(path);
    }
    return std::string();
}

bool HasOtherNames(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool shared = GetFileInformationByHandle(h, &info) && info.nNumberOfLinks > 1;
    CloseHandle(h);
    return shared;
}
