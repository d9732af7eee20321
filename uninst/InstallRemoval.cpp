#include "uninst/InstallRemoval.h"

#include "framework/Sjis.h"
#include "uninst/UninstPaths.h"

namespace {

const char kSetupIni[] = "setup.ini";

std::string WithoutTrailingSeparator(const std::string& dir)
{
    return dir.empty() ? dir : dir.substr(0, dir.size() - 1);
}

// Whether one of the folders of name (the innermost included) is a link. The system's removal
// of a link may take what it leads to with it (a file, an empty folder), so a link is left as
// it is.
bool ReachedThroughLink(const std::string& installFolder, const std::string& name,
                        IUninstFileSystem& fs)
{
    std::string dir = DirectoryPart(name);
    for (size_t i = 0; i < dir.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(dir[i]);
        if (IsSjisLeadByte(c) && i + 1 < dir.size()) {
            ++i;
            continue;
        }
        if ((c == '\\' || c == '/') && i > 0 && fs.IsLink(installFolder + dir.substr(0, i)))
            return true;
    }
    return false;
}

// Whether name itself, or a folder on the way to it, is a link.
bool LinkOnTheWay(const std::string& installFolder, const std::string& name, IUninstFileSystem& fs)
{
    return ReachedThroughLink(installFolder, name, fs) || fs.IsLink(installFolder + name);
}

}

bool DeleteInstalledFiles(const std::string& installFolder, const std::vector<std::string>& names,
                          IUninstFileSystem& fs, IDeleteProgress& progress)
{
    // Gone before the first name (or with no names at all) is stopped as well.
    if (!progress.KeepGoing())
        return false;
    // A link in the install folder's place: everything behind it is someone else's.
    if (fs.IsLink(FolderForRemoval(installFolder)))
        return true;
    for (const std::string& name : names) {
        if (!progress.KeepGoing())
            return false;
        if (!IsConfinedName(name) || EqualsNoCase(name, kSetupIni) ||
            LinkOnTheWay(installFolder, name, fs))
            continue;
        progress.ShowDeleting(name);
        fs.RemoveFile(installFolder + name);
    }
    for (const std::string& name : names) {
        if (!progress.KeepGoing())
            return false;
        if (!IsConfinedName(name) || ReachedThroughLink(installFolder, name, fs))
            continue;
        std::string dir = DirectoryPart(name);
        if (dir.empty())
            continue;
        std::string folder = installFolder + WithoutTrailingSeparator(dir);
        if (fs.FolderExists(folder))
            fs.RemoveFolder(folder);
    }
    if (!progress.KeepGoing())
        return false;
    fs.RemoveFolder(FolderForRemoval(installFolder));
    return true;
}

bool RemoveShortcuts(const std::string& programsFolder, const std::string& group,
                     const std::vector<IniEntry>& entries, IUninstFileSystem& fs)
{
    if (programsFolder.empty() || !IsConfinedName(group))
        return false;
    const std::string groupFolder = programsFolder + "\\" + group;
    // A group folder that is a link holds nothing of ours.
    if (fs.IsLink(groupFolder))
        return true;
    for (const IniEntry& entry : entries) {
        if (EqualsNoCase(entry.key, "Group"))
            continue;
        size_t comma = entry.value.find(',');
        if (comma == std::string::npos)
            continue;
        std::string name = entry.value.substr(comma + 1);
        if (!IsConfinedName(name))
            continue;
        // A shortcut replaced by a link leads to someone else's file.
        const std::string shortcut = groupFolder + "\\" + name + ".LNK";
        if (!fs.IsLink(shortcut))
            fs.RemoveFile(shortcut);
    }
    if (fs.FolderExists(groupFolder))
        fs.RemoveFolder(groupFolder);
    return true;
}
