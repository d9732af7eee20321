#include <gtest/gtest.h>

#include <cstring>

#include "framework/Mutex.h"
#include "framework/Sjis.h"
#include "framework/WindowHandle.h"
#include "support/MessageBoxRecorder.h"

namespace {

TEST(Mutex, OnlyTheFirstHolderRuns)
{
    const char* name = "_velmora_test_mutex_";
    CMutex first, second;
    EXPECT_EQ(1, first.Create(name));
    EXPECT_EQ(0, second.Create(name));
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_EQ(1, second.Create(name));
    EXPECT_STREQ("_K_V_T_8_", kSingleInstanceMutexName);
}

DWORD WINAPI OwnAndDie(LPVOID p)
{
    WaitForSingleObject(static_cast<HANDLE>(p), 0);
    return 0; // ends owning it: the mutex is abandoned
}

TEST(Mutex, AnAbandonedMutexIsTakenOver)
{
    const char* name = "_velmora_abandoned_";
    HANDLE h = CreateMutexA(NULL, FALSE, name);
    ASSERT_TRUE(h != NULL);
    HANDLE t = CreateThread(NULL, 0, OwnAndDie, h, 0, NULL);
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
    // The name still exists (our handle), so Create finds another holder...
    CMutex m;
    EXPECT_EQ(0, m.Create(name));
    CloseHandle(h);
    // ...and once the dead owner's object is gone, the name is free again.
    EXPECT_EQ(1, m.Create(name));
}

DWORD WINAPI OwnAndSignal(LPVOID p)
{
    HANDLE* handles = static_cast<HANDLE*>(p);
    WaitForSingleObject(handles[0], 0);
    SetEvent(handles[1]);
    return 0; // ends owning the mutex: it is abandoned
}

struct HolderArgs {
    HANDLE mutex;
    HANDLE held;
    HANDLE release;
};

DWORD WINAPI HoldUntilTold(LPVOID p)
{
    HolderArgs* args = static_cast<HolderArgs*>(p);
    WaitForSingleObject(args->mutex, 0);
    SetEvent(args->held);
    WaitForSingleObject(args->release, 5000);
    ReleaseMutex(args->mutex);
    return 0;
}

TEST(Mutex, AMutexLeftByADeadOwnerIsHeldAfterItsAbandonment)
{
    HANDLE mutex = CreateMutexA(NULL, FALSE, NULL);
    HANDLE owned = CreateEventA(NULL, TRUE, FALSE, NULL);
    ASSERT_TRUE(mutex && owned);
    HANDLE handles[2] = {mutex, owned};
    HANDLE t = CreateThread(NULL, 0, OwnAndSignal, handles, 0, NULL);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, 5000));
    CloseHandle(t);
    CloseHandle(owned);
    // The wait that Hold makes is the first since the owner died: it reports the abandonment.
    HANDLE probe = NULL;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), mutex, GetCurrentProcess(), &probe, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    CMutex m;
    EXPECT_EQ(1, m.Hold(mutex));
    EXPECT_TRUE(m.IsHeld());
    // Held by this thread now: a second wait here returns at once as a recursive take.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(probe, 0));
    ReleaseMutex(probe);
    m.Release();
    EXPECT_FALSE(m.IsHeld());
    CloseHandle(probe);
}

TEST(Mutex, AMutexHeldByALiveOwnerIsRefusedAndClosed)
{
    HolderArgs args = {CreateMutexA(NULL, FALSE, NULL), CreateEventA(NULL, TRUE, FALSE, NULL),
                       CreateEventA(NULL, TRUE, FALSE, NULL)};
    HANDLE t = CreateThread(NULL, 0, HoldUntilTold, &args, 0, NULL);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(args.held, 5000));
    HANDLE copy = NULL;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), args.mutex, GetCurrentProcess(), &copy, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    CMutex m;
    EXPECT_EQ(0, m.Hold(copy));
    EXPECT_FALSE(m.IsHeld());
    SetEvent(args.release);
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
    CloseHandle(args.mutex);
    CloseHandle(args.held);
    CloseHandle(args.release);
}

TEST(Charset, LiteralsReachTheProgramAsShiftJis)
{
    const unsigned char expected[] = {0x83, 0x81, 0x83, 0x62, 0x83, 0x5A, 0x81, 0x5B, 0x83, 0x57};
    const char* text = "メッセージ";
    ASSERT_EQ(sizeof(expected), std::strlen(text));
    EXPECT_EQ(0, std::memcmp(expected, text, sizeof(expected)));
    EXPECT_EQ(932u, GetACP());
}

TEST(Sjis, CopiesAreCutAtAWholeCharacter)
{
    char buf[4];
    EXPECT_EQ(3u, SjisCopy(buf, sizeof(buf), "abcdef"));
    EXPECT_STREQ("abc", buf);
    EXPECT_EQ(3u, SjisCopy(buf, sizeof(buf), "a表b"));
    EXPECT_EQ(0, std::strncmp(buf, "a表", 3));
    EXPECT_EQ(2u, SjisCopy(buf, sizeof(buf), "表ソ")); // the second character does not fit
    EXPECT_STREQ("表", buf);
    char one[1];
    EXPECT_EQ(0u, SjisCopy(one, sizeof(one), "x"));
    EXPECT_STREQ("", one);
    // A lone lead byte at the end counts as one byte.
    const char lone[] = {'a', static_cast<char>(0x95), 0};
    EXPECT_EQ(2u, SjisCopy(buf, sizeof(buf), lone));
}

// ASCII letters fold, the trail byte of a two-byte character never does ("\x83\x41" is ア, "\x83\x61"
// is another character).
TEST(Sjis, ComparesWithoutRegardToCaseOnlyASCIILetters)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        bool starts; // b begins a
    };
    const Case cases[] = {
        {"IPAGothic", "ipagothic", true, true},
        {"ItemFull", "item", false, true},
        {"\x83\x41", "\x83\x61", false, false},
        {"x\x83\x41y", "X\x83\x41", false, true},
        {"ab", "abc", false, false},
        {"", "", true, true},
        {"[", "{", false, false}, // not letters, though 0x20 apart
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, SjisEqualNoCase(c.a, c.b)) << c.a << " / " << c.b;
        EXPECT_EQ(c.starts, SjisStartsWithNoCase(c.a, c.b)) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(SjisEqualNoCase(nullptr, nullptr));
    EXPECT_FALSE(SjisEqualNoCase("a", nullptr));
    EXPECT_FALSE(SjisStartsWithNoCase(nullptr, ""));
}

TEST(WindowHandle, MessageBoxesUseTheDefaultCaption)
{
    CMessageBoxRecorder rec;
    rec.Answer(IDNO);
    CWindowHandle w;
    w.Attach(NULL);
    EXPECT_EQ(IDNO, w.ShowMessageBox("本文", nullptr, MB_YESNO));
    EXPECT_EQ(IDOK, w.ShowMessageBox("x", "確認", MB_OK));
    ASSERT_EQ(2u, rec.Boxes().size());
    EXPECT_EQ("メッセージ", rec.Boxes()[0].caption);
    EXPECT_EQ("本文", rec.Boxes()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO), rec.Boxes()[0].flags);
    EXPECT_EQ("確認", rec.Boxes()[1].caption);
}

} // namespace
