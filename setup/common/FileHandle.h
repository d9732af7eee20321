#pragma once
#include "framework/FileHandleBase.h"

// The installer programs' file handle: the four modes, reading and writing.
class CFileHandle : public CFileHandleBase {
public:
    CFileHandle() {}

    // Bytes written; 0 on failure.
    DWORD Write(const void* buffer, DWORD count);
    // The low 32 bits of the size.
    DWORD GetSize();
    // The whole size; false when it cannot be read.
    bool GetSize64(unsigned long long* size);
};
