#pragma once
#include <windows.h>

// Interface of a lock.
class ILock {
public:
    virtual ~ILock() {}
    virtual DWORD Lock() = 0;
    virtual void Unlock() = 0;
    virtual bool IsOwner() = 0;
};

// Recursive critical-section lock that knows its owner thread and depth.
class CLock : public ILock {
public:
    CLock();
    ~CLock() override;
    DWORD Lock() override;
    // Only the owning thread releases; any other call does nothing.
    void Unlock() override;
    bool IsOwner() override;
    int GetDepth() const { return m_nDepth; }

private:
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    CRITICAL_SECTION m_cs;
    volatile DWORD m_dwOwner;
    int m_nDepth;
};

// Takes a lock once and releases it as often as it was taken.
class CLockGuard {
public:
    explicit CLockGuard(ILock* lock);
    ~CLockGuard();

private:
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

    ILock* m_pLock;
    int m_nCount;
};
