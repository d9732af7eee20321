#pragma once
#include <string>

// The file operations of the uninstaller, so that its deleting can be watched on a fake tree.
class IUninstFileSystem {
public:
    virtual ~IUninstFileSystem() {}
    virtual bool RemoveFile(const std::string& path) = 0;
    // Removes an empty folder; a folder that holds anything stays.
    virtual bool RemoveFolder(const std::string& path) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool FolderExists(const std::string& path) = 0;
    // A link (a reparse point, or a file that leads elsewhere): never deleted or walked through.
    virtual bool IsLink(const std::string& path) = 0;
};

// The system's file functions.
class CWin32UninstFileSystem : public IUninstFileSystem {
public:
    bool RemoveFile(const std::string& path) override;
    bool RemoveFolder(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    bool IsLink(const std::string& path) override;
};
