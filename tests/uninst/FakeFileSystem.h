#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "uninst/UninstFileSystem.h"

// A file tree in memory (names compared without regard to ASCII case) that records every call,
// so that a test sees each path the uninstaller touched.
class CFakeFileSystem : public IUninstFileSystem {
public:
    void AddFile(const std::string& path);
    void AddFolder(const std::string& path);
    // A link to a folder: it reads as an existing folder that is a link.
    void AddLink(const std::string& path);
    // A link to a file: it reads as an existing file that is a link.
    void AddFileLink(const std::string& path);
    bool Has(const std::string& path) const;

    bool RemoveFile(const std::string& path) override;
    bool RemoveFolder(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    bool IsLink(const std::string& path) override;

    // The paths given to RemoveFile and RemoveFolder, in call order.
    const std::vector<std::string>& Removals() const { return m_removals; }
    // Every path the code asked about or changed.
    const std::vector<std::string>& Touched() const { return m_touched; }

private:
    static std::string Key(const std::string& path);

    std::map<std::string, std::string> m_files; // key -> the name as added
    std::set<std::string> m_folders;
    std::set<std::string> m_links;
    std::vector<std::string> m_removals;
    std::vector<std::string> m_touched;
};
