#pragma once
#include <string>

// The installer programs' path: kept whole and split into drive, folder, name and extension
// (Shift-JIS aware: a trail byte 0x5C is no separator). A full path is at most 260 characters;
// a change that would make it longer leaves it as it was.
class CPath {
public:
    static constexpr size_t kMaxPath = 260;

    CPath() {}
    explicit CPath(const char* path) { Assign(path); }

    bool Assign(const char* path);
    bool Assign(const std::string& path) { return Assign(path.c_str()); }
    void Split();
    bool Make();

    const char* GetDir();
    const char* GetFileName();
    const std::string& GetDrive();
    void SetFileName(const char* name);
    void SetExtension(const char* ext);
    // The folder part becomes text, with a backslash at both ends.
    void SetDir(const char* text);
    // Drive and folder from path (a colon added to the drive, backslashes to the folder).
    void SetDriveDir(const char* path);
    // Appends a folder to the folder part.
    void AppendDir(const char* name);

    const char* GetPath() const { return m_strPath.c_str(); }
    const std::string& Str() const { return m_strPath; }
    bool IsEmpty() const { return m_strPath.empty(); }
    const std::string& GetDirPart() const { return m_strDir; }
    const std::string& GetName() const { return m_strName; }
    const std::string& GetExt() const { return m_strExt; }

    static void SplitText(const std::string& text, std::string* drive, std::string* dir,
                          std::string* name, std::string* ext);

private:
    std::string m_strPath;
    std::string m_strDrive;
    std::string m_strDir;
    std::string m_strName;
    std::string m_strExt;
    std::string m_strResult;
};
