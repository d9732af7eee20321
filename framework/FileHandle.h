#pragma once
#include "framework/FileHandleBase.h"

// The game's file handle: the four modes, reading, the size and the file's times.
class CFileHandle : public CFileHandleBase {
public:
    CFileHandle() {}

    HANDLE GetHandle() const { return m_hFile; }

    // The file's size; 0 with *ok false when the size cannot be read or does not fit 32 bits.
    DWORD GetSize(bool* ok = nullptr);
    BOOL GetTime(FILETIME* creation, FILETIME* access, FILETIME* write);
    BOOL GetLocalTimes(SYSTEMTIME* creation, SYSTEMTIME* access, SYSTEMTIME* write);
};
