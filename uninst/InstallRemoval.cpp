#include "uninst/InstallRemoval.h"

#include "uninst/UninstPaths.h"

namespace {

const char kSetupIni[] = "setup.ini";

std::string WithoutTrailingSeparator(const std::string& dir)
{
    return dir.empty() ? dir : dir.substr(0, dir.size() - 1);
}

}

std::vector<std::string> BuildDeleteList(const std::vector<IniEntry>& entries,
                                         const std::string& installFolder,
                                         IUninstFileSystem& fs, int* findCloseFailures)
{
    std::vector<std::string> names;
    if (findCloseFailures)
        *findCloseFailures = 0;
    for (const IniEntry& entry : entries) {
        const std::string& value = entry.value;
        if (!IsConfinedName(value))
            continue;
        if (value.find('*') == std::string::npos) {
            names.push_back(value);
            continue;
        }
        std::vector<std::string> found;
        if (!fs.FindFiles(installFolder + value, &found) && findCloseFailures)
            ++*findCloseFailures;
        std::string dir = DirectoryPart(value);
        for (const std::string& file : found) {
            std::string name = dir + file;
            if (IsConfinedName(name))
                names.push_back(name);
        }
    }
    return names;
}

bool DeleteInstalledFiles(const std::string& installFolder, const std::vector<std::string>& names,
                          IUninstFileSystem& fs, IDeleteProgress& progress)
{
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
