#pragma once
#include <windows.h>
#include "framework/Lock.h"

// Interface of a worker thread.
class IThread {
public:
    virtual ~IThread() {}
    virtual int Start() = 0;
    virtual void Stop() = 0;
    virtual DWORD ThreadMain() = 0;
};

// Worker thread whose body is ThreadMain; Stop signals m_hStopEvent and joins.
class CThread : public IThread {
public:
    CThread();
    ~CThread() override;
    // 0 ok (also when already running: no second thread is started), 1 failure.
    int Start() override;
    void Stop() override;
    bool IsRunning() const { return m_hThread != NULL; }

protected:
    HANDLE m_hThread;
    HANDLE m_hStopEvent;
    DWORD m_dwThreadId;
    CLock m_Lock;

private:
    static DWORD WINAPI ThreadEntry(LPVOID param);
};
