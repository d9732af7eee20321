#include "framework/Lock.h"

static const DWORD kNoOwner = 0xFFFFFFFFu;

CLock::CLock() : m_dwOwner(kNoOwner), m_nDepth(0)
{
    InitializeCriticalSection(&m_cs);
}

CLock::~CLock()
{
    // A lock destroyed while its owner still holds it is released first.
    if (IsOwner()) {
        while (m_nDepth > 0)
            Unlock();
    }
    DeleteCriticalSection(&m_cs);
}

DWORD CLock::Lock()
{
    EnterCriticalSection(&m_cs);
    DWORD id = GetCurrentThreadId();
    m_dwOwner = id;
    ++m_nDepth;
    return id;
}

void CLock::Unlock()
{
    // Leaving a critical section that another thread owns is undefined: refuse it.
    if (m_nDepth <= 0 || m_dwOwner != GetCurrentThreadId())
        return;
    if (--m_nDepth == 0)
        m_dwOwner = kNoOwner;
    LeaveCriticalSection(&m_cs);
}

bool CLock::IsOwner()
{
    return m_dwOwner == GetCurrentThreadId();
}

CLockGuard::CLockGuard(ILock* lock) : m_pLock(lock), m_nCount(0)
{
    if (m_pLock) {
        m_pLock->Lock();
        m_nCount = 1;
    }
}

CLockGuard::~CLockGuard()
{
    while (m_nCount > 0) {
        m_pLock->Unlock();
        --m_nCount;
    }
}
