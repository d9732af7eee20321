/*
 * Makes sure one program at a time holds a named mutex, which stays held until Release or
 * destruction.
 */
#include "framework/Mutex.h"

const char kSingleInstanceMutexName[] = "_K_V_T_8_";

int CMutex::Create(const char* name)
{
    if (m_hMutex)
        return 1;
    // An existing name is enough to refuse, even if nobody owns the mutex. A program that creates
    // it just after this check is caught by the wait in Hold.
    HANDLE other = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    if (other) {
        CloseHandle(other);
        return 0;
    }
    HANDLE h = CreateMutexA(NULL, FALSE, name);
    if (!h)
        return 0;
    return Hold(h);
}

int CMutex::Hold(HANDLE h)
{
    if (m_hMutex || !h)
        return m_hMutex ? 1 : 0;
    DWORD wait = WaitForSingleObject(h, 0);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
        m_hMutex = h;
        return 1;
    }
    CloseHandle(h);
    return 0;
}

void CMutex::Release()
{
    if (m_hMutex) {
        ReleaseMutex(m_hMutex);
        CloseHandle(m_hMutex);
        m_hMutex = NULL;
    }
}
