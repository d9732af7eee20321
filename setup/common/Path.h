#pragma once
#include "framework/PathParts.h"

// The installer programs' path: the shared parts with the folder operations of the installers.
class CPath : public CPathParts {
public:
    CPath() {}
    explicit CPath(const char* path) { Assign(path); }

    using CPathParts::Assign;
    bool Assign(const std::string& path) { return Assign(path.c_str()); }

    // The drive part, splitting first when every part is empty.
    const std::string& GetDrive();
    // The folder part becomes text, with a backslash at both ends.
    void SetDir(const char* text);
    // Drive and folder from path (a colon added to the drive, backslashes to the folder).
    void SetDriveDir(const char* path);
    // Appends a folder to the folder part.
    void AppendDir(const char* name);

    const std::string& Str() const { return m_strPath; }
    bool IsEmpty() const { return m_strPath.empty(); }
};
