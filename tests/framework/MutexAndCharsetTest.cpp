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
