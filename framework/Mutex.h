#pragma once
#include <windows.h>

// The name of the mutex that game, setup and uninst share: only one of them runs at a time.
extern const char kSingleInstanceMutexName[];

class CMutex {
public:
    CMutex() : m_hMutex(NULL) {}
    ~CMutex() { Release(); }

    // 1 held, 0 another program holds the name (or it could not be made).
    int Create(const char* name);
    void Release();
    bool IsHeld() const { return m_hMutex != NULL; }

private:
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    HANDLE m_hMutex;
};
