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
void RemoveTree(const std::string& path);
// A Unix path of the build machine as Wine sees it (drive Z: is the root).
std::string HostPath(const std::string& unixPath);
