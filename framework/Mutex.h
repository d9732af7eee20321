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
    // Keeps a mutex handle when it can be taken at once, also from an owner that ended without
    // releasing it (abandoned); 1 held, else 0 and the handle is closed.
    int Hold(HANDLE mutex);
    void Release();
    bool IsHeld() const { return m_hMutex != NULL; }

private:
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    HANDLE m_hMutex;
};
