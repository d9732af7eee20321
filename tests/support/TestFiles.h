#pragma once
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    const std::string& Path() const { return m_strPath; }
    // Path + "\\" + name.
    std::string File(const std::string& name) const;

private:
    std::string m_strPath;
};

bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool ReadFileBytes(const std::string& path, std::string* bytes);
bool FileExists(const std::string& path);
// Removes path and everything in it; a link in it (or path itself, when it is one), of a folder
// or of a file, even one that leads nowhere, is removed as a link, and what it leads to stays.
void RemoveTree(const std::string& path);
// The Unix path of a Windows path in this Wine session (UTF-8), "" when there is none.
std::string UnixPath(const std::string& path);
// Makes link a symbolic link of the build machine to target (a folder or file), as Windows makes
// a junction: Wine shows it as a reparse point. true when the link is there.
bool PlantLink(const std::string& link, const std::string& target);
// Makes link a second name of the file target (a hard link of the build machine).
bool PlantHardLink(const std::string& link, const std::string& target);
// Removes a link itself; its target stays.
bool RemoveLink(const std::string& link);
// Starts a program of the build machine (arguments in UTF-8, the first its path as Wine sees it,
// e.g. "Z:\\usr\\bin\\python3") and waits up to 15 s for path to appear; true when it did.
bool RunHostProgramUntilThere(const std::vector<std::string>& utf8Arguments,
                              const std::string& path);
// A Unix path of the build machine as Wine sees it (drive Z: is the root).
std::string HostPath(const std::string& unixPath);
