#pragma once
#include "framework/PathParts.h"

// The game's path: the shared parts, with the drive part as it stands.
class CPath : public CPathParts {
public:
    CPath() {}
    explicit CPath(const char* path) { Assign(path); }

    const std::string& GetDrive() const { return m_strDrive; }
};
