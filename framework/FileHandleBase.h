#pragma once
#include <windows.h>

enum FileOpenMode {
    FILE_MODE_READ = 0,      // read, others may read too
    FILE_MODE_WRITE = 1,     // write an existing file, no sharing
    FILE_MODE_READWRITE = 2, // read and write an existing file, no sharing
    FILE_MODE_CREATE = 3,    // create or empty, no sharing
};

// One Win32 file handle opened in one of four fixed modes, and read from. The game's and the
// installers' CFileHandle build on it.
class CFileHandleBase {
public:
    // 1 ok, 0 failure. A handle that is open is closed first.
    int Open(const char* name, int mode);
    void Close();
    bool IsOpen() const { return m_hFile != NULL; }

    // Bytes read; 0 when ReadFile fails.
    DWORD Read(void* buffer, DWORD count);

protected:
    CFileHandleBase() : m_hFile(NULL) {}
    ~CFileHandleBase() { Close(); }

    // The whole size; false when it cannot be read.
    bool ReadSize(unsigned long long* size);

    HANDLE m_hFile;

private:
    CFileHandleBase(const CFileHandleBase&) = delete;
    CFileHandleBase& operator=(const CFileHandleBase&) = delete;
};
