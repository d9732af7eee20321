#pragma once
#include <windows.h>

enum FileOpenMode {
    FILE_MODE_READ = 0,      // read, others may read too
    FILE_MODE_WRITE = 1,     // write an existing file, no sharing
    FILE_MODE_READWRITE = 2, // read and write an existing file, no sharing
    FILE_MODE_CREATE = 3,    // create or empty, no sharing
};

// One Win32 file handle opened in one of four fixed modes.
class CFileHandle {
public:
    CFileHandle() : m_hFile(NULL) {}
    ~CFileHandle() { Close(); }

    // 1 ok, 0 failure. A handle that is open is closed first.
    int Open(const char* name, int mode);
    void Close();
    bool IsOpen() const { return m_hFile != NULL; }
    HANDLE GetHandle() const { return m_hFile; }

    // Bytes read; 0 when ReadFile fails.
    DWORD Read(void* buffer, DWORD count);
    // The file's size; 0 with *ok false when the size cannot be read or does not fit 32 bits.
    DWORD GetSize(bool* ok = nullptr);
    BOOL GetTime(FILETIME* creation, FILETIME* access, FILETIME* write);
    BOOL GetLocalTimes(SYSTEMTIME* creation, SYSTEMTIME* access, SYSTEMTIME* write);

private:
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    HANDLE m_hFile;
};
