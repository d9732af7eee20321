#pragma once
#include <windows.h>

enum FileOpenMode {
    FILE_MODE_READ = 0,      // read, others may read too
    FILE_MODE_WRITE = 1,     // write an existing file, no sharing
    FILE_MODE_READWRITE = 2, // read and write an existing file, no sharing
    FILE_MODE_CREATE = 3,    // create or empty, no sharing
};

// The installer programs' file handle: the four modes, reading and writing.
class CFileHandle {
public:
    CFileHandle() : m_hFile(NULL) {}
    ~CFileHandle() { Close(); }

    // 1 ok, 0 failure. A handle that is open is closed first.
    int Open(const char* name, int mode);
    void Close();
    bool IsOpen() const { return m_hFile != NULL; }

    // Bytes read or written; 0 on failure.
    DWORD Read(void* buffer, DWORD count);
    DWORD Write(const void* buffer, DWORD count);
    // The low 32 bits of the size.
    DWORD GetSize();
    // The whole size; false when it cannot be read.
    bool GetSize64(unsigned long long* size);

private:
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    HANDLE m_hFile;
};
