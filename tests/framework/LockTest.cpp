/*
 * Checks a recursive lock, its scope guard and a thread base class with real threads. The owner
 * can always take a recursive lock again, so whether it is free is tested from a second thread,
 * which takes it, signals an event and releases it. The counting thread stays in its body until
 * its stop event is set, which keeps it running between Start and Stop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "framework/Lock.h"
#include "framework/Thread.h"

namespace {

struct TryArgs {
    CLock* lock;
    HANDLE taken;
};

DWORD WINAPI TakeAndRelease(LPVOID p)
{
    TryArgs* args = static_cast<TryArgs*>(p);
    args->lock->Lock();
    // Signalled while the lock is still held, so the event proves that the lock was obtained.
    SetEvent(args->taken);
    args->lock->Unlock();
    return 0;
}

// True when another thread gets the lock within the time.
bool OtherThreadGets(CLock& lock, DWORD ms, HANDLE* threadOut)
{
    // Static because after a timeout the function returns while the thread still waits for the
    // lock and will read these fields later. That thread must be joined before the next call
    // overwrites them.
    static TryArgs args;
    args.lock = &lock;
    args.taken = CreateEventA(NULL, TRUE, FALSE, NULL);
    *threadOut = CreateThread(NULL, 0, TakeAndRelease, &args, 0, NULL);
    // A timeout does not end the thread: it stays blocked, and the caller has to free the lock and
    // join it through the returned handle.
    bool got = WaitForSingleObject(args.taken, ms) == WAIT_OBJECT_0;
    return got;
}

TEST(Lock, RecursiveLockNeedsAsManyUnlocksBeforeAnotherThreadGetsIt)
{
    CLock lock;
    lock.Lock();
    lock.Lock();
    lock.Lock();
    EXPECT_TRUE(lock.IsOwner());
    EXPECT_EQ(3, lock.GetDepth());
    lock.Unlock();
    lock.Unlock();
    HANDLE thread = NULL;
    // Three locks less two unlocks leave a depth of 1, so the other thread must still be waiting
    // after 200 ms.
    EXPECT_FALSE(OtherThreadGets(lock, 200, &thread));
    lock.Unlock();
    // The last unlock lets the waiting thread through. It is joined here, before the lock it uses
    // goes out of scope.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
    CloseHandle(thread);
    EXPECT_FALSE(lock.IsOwner());
    // An extra Unlock does nothing.
    lock.Unlock();
    EXPECT_EQ(0, lock.GetDepth());
}

DWORD WINAPI UnlockFromOutside(LPVOID p)
{
    static_cast<CLock*>(p)->Unlock();
    return 0;
}

TEST(Lock, UnlockFromAThreadThatDoesNotOwnItDoesNothing)
{
    CLock lock;
    lock.Lock();
    HANDLE t = CreateThread(NULL, 0, UnlockFromOutside, &lock, 0, NULL);
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
    EXPECT_TRUE(lock.IsOwner());
    EXPECT_EQ(1, lock.GetDepth());
    lock.Unlock();
}

TEST(Lock, DestroyingAHeldLockReleasesIt)
{
    // In storage of the test's own, so that what the destructor leaves can be read.
    alignas(CLock) unsigned char storage[sizeof(CLock)];
    CLock* lock = new (storage) CLock;
    lock->Lock();
    lock->Lock();
    lock->~CLock();
    EXPECT_EQ(0, lock->GetDepth());
    EXPECT_FALSE(lock->IsOwner());
    // A lock made in its place is taken by another thread at once.
    lock = new (storage) CLock;
    HANDLE thread = NULL;
    EXPECT_TRUE(OtherThreadGets(*lock, 5000, &thread));
    if (thread) {
        WaitForSingleObject(thread, 5000);
        CloseHandle(thread);
    }
    // An object built by placement new is not destroyed by its scope, so the destructor is called
    // by hand.
    lock->~CLock();
}

TEST(Lock, GuardReleasesOnEveryPath)
{
    CLock lock;
    // Covers leaving by return and by reaching the end; the throw below covers stack unwinding.
    auto leaveEarly = [&](bool early) {
        CLockGuard guard(&lock);
        EXPECT_TRUE(lock.IsOwner());
        if (early)
            return;
    };
    leaveEarly(true);
    EXPECT_FALSE(lock.IsOwner());
    leaveEarly(false);
    EXPECT_EQ(0, lock.GetDepth());
    try {
        CLockGuard guard(&lock);
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(lock.IsOwner());
}

class CCountingThread : public CThread {
public:
    // Atomic because the started thread writes it and the test thread reads it.
    std::atomic<int> m_nRuns{0};
    DWORD ThreadMain() override
    {
        ++m_nRuns;
        // Keeps the thread alive, so that the second Start meets one that is still running.
        WaitForSingleObject(m_hStopEvent, INFINITE);
        return 5;
    }
};

TEST(Thread, StartRunsTheBodyOnceAndStopJoins)
{
    CCountingThread t;
    // Start gives 0 both for a new thread and for one already running, so only the run count tells
    // them apart.
    ASSERT_EQ(0, t.Start());
    EXPECT_EQ(0, t.Start()); // already running: no second thread
    t.Stop();
    // Stop has joined the thread, so its increment is done even if it was slow to start.
    EXPECT_EQ(1, t.m_nRuns.load());
    EXPECT_FALSE(t.IsRunning());
    t.Stop(); // twice is harmless
    // It can be started again after a stop.
    ASSERT_EQ(0, t.Start());
    t.Stop();
    EXPECT_EQ(2, t.m_nRuns.load());
}

TEST(Thread, StopOnANeverStartedThreadDoesNothing)
{
    CCountingThread t;
    t.Stop();
    EXPECT_EQ(0, t.m_nRuns.load());
}

} // namespace
