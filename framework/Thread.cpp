/*
 * Runs ThreadMain on a worker thread and ends it through a stop event, which ThreadMain has to
 * watch itself.
 */
#include "framework/Thread.h"

CThread::CThread() : m_hThread(NULL), m_hStopEvent(NULL), m_dwThreadId(0)
{
}

CThread::~CThread()
{
}

DWORD WINAPI CThread::ThreadEntry(LPVOID param)
{
    return static_cast<CThread*>(param)->ThreadMain();
}

int CThread::Start()
{
    if (m_hThread)
        return 0;
    if (!m_hStopEvent) {
        // Manual reset: once set, the event stays signalled however often the worker checks it.
        m_hStopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
        if (!m_hStopEvent)
            return 1;
    }
    ResetEvent(m_hStopEvent);
    m_hThread = CreateThread(NULL, 0x200000, ThreadEntry, this, 0, &m_dwThreadId);
    if (!m_hThread) {
        CloseHandle(m_hStopEvent);
        m_hStopEvent = NULL;
        return 1;
    }
    return 0;
}

void CThread::Stop()
{
    if (m_hStopEvent) {
        SetEvent(m_hStopEvent);
        if (m_hThread) {
            // Waits without limit, so Stop must not be called from the worker. The event is closed
            // only after the thread has ended.
            WaitForSingleObject(m_hThread, INFINITE);
            CloseHandle(m_hThread);
            m_hThread = NULL;
        }
        CloseHandle(m_hStopEvent);
        m_hStopEvent = NULL;
    }
}
