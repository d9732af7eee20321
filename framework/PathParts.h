#pragma once
#include <string>

// A path kept whole and split into drive, folder, name and extension (Shift-JIS aware: a trail
// byte 0x5C is no separator). A full path is at most 260 characters; a change that would make
// it longer leaves it as it was. The game's and the installers' CPath build on it.
class CPathParts {
public:
    static constexpr size_t kMaxPath = 260;

    // false (and nothing changed) when the path is longer than kMaxPath.
    bool Assign(const char* path);
    void Split();
    // Joins the parts into the full path when they fit; otherwise restores them from it.
    bool Make();

    const char* GetDir();
    const char* GetFileName();
    void SetFileName(const char* name);
    void SetExtension(const char* ext);

    const char* GetPath() const { return m_strPath.c_str(); }
    const std::string& GetDirPart() const { return m_strDir; }
    const std::string& GetName() const { return m_strName; }
    const std::string& GetExt() const { return m_strExt; }

    // Splits text into the four parts without touching any object.
    static void SplitText(const std::string& text, std::string* drive, std::string* dir,
                          std::string* name, std::string* ext);

protected:
    CPathParts() {}
    ~CPathParts() {}

    std::string m_strPath;
    std::string m_strDrive;
    std::string m_strDir;
    std::string m_strName;
    std::string m_strExt;
    std::string m_strResult;
};
