#include "uninst/InstallRemoval.h"

#include "uninst/UninstPaths.h"

namespace {

const char kSetupIni[] = "setup.ini";

std::string WithoutTrailingSeparator(const std::string& dir)
{
    return dir.empty() ? dir : dir.substr(0, dir.size() - 1);
}

}

bool DeleteInstalledFiles(const std::string& installFolder, const std::vector<std::string>& names,
                          IUninstFileSystem& fs, IDeleteProgress& progress)
{
    // Gone before the first name (or with no names at all) is stopped as well.
    if (!progress.KeepGoing())
        return false;
    for (const std::string& name : names) {
        if (!progress.KeepGoing())
            return false;
        if (!IsConfinedName(name) || EqualsNoCase(name, kSetupIni))
            continue;
        progress.ShowDeleting(name);
        fs.RemoveFile(installFolder + name);
    }
    for (const std::string& name : names) {
        if (!progress.KeepGoing())
            return false;
        if (!IsConfinedName(name))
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
    for (const IniEntry& entry : entries) {
        if (EqualsNoCase(entry.key, "Group"))
            continue;
        size_t comma = entry.value.find(',');
        if (comma == std::string::npos)
            continue;
        std::string name = entry.value.substr(comma + 1);
        if (!IsConfinedName(name))
            continue;
        fs.RemoveFile(groupFolder + "\\" + name + ".LNK");
    }
    if (fs.FolderExists(groupFolder))
        fs.RemoveFolder(groupFolder);
    return true;
}
