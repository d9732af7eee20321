/*
 * Checks opening, sharing, reading and closing of files against real files in a temporary
 * directory made for each test. Open answers 1 or 0, while GetSize reports failure through an
 * optional flag because its 0 is also the size of an empty file. One handle object can be opened
 * again, which gives up the file it had.
 */
#include <gtest/gtest.h>

#include "framework/FileHandle.h"
#include "support/TestFiles.h"

namespace {

TEST(FileHandle, OpeningMissingFilesOnlyCreateMakesOne)
{
    CTempDir dir;
    std::string name = dir.File("missing.dat");
    for (int mode : {FILE_MODE_READ, FILE_MODE_WRITE, FILE_MODE_READWRITE}) {
        CFileHandle f;
        EXPECT_EQ(0, f.Open(name.c_str(), mode)) << mode;
        EXPECT_FALSE(f.IsOpen());
    }
    CFileHandle f;
    // The file is still missing here, so a 1 would mean that the unknown mode had been taken for
    // create.
    EXPECT_EQ(0, f.Open(name.c_str(), 4));
    EXPECT_EQ(0, f.Open(name.c_str(), -1));
    EXPECT_EQ(1, f.Open(name.c_str(), FILE_MODE_CREATE));
    f.Close();
    EXPECT_TRUE(FileExists(name));
}

TEST(FileHandle, CreateEmptiesAnExistingFile)
{
    CTempDir dir;
    std::string name = dir.File("f.dat");
    ASSERT_TRUE(WriteFileBytes(name, "hello"));
    CFileHandle f;
    ASSERT_EQ(1, f.Open(name.c_str(), FILE_MODE_CREATE));
    bool ok = false;
    // Size 0 alone would not tell an emptied file from a failed call; the flag does.
    EXPECT_EQ(0u, f.GetSize(&ok));
    EXPECT_TRUE(ok);
}

TEST(FileHandle, SharingFollowsTheMode)
{
    CTempDir dir;
    std::string name = dir.File("s.dat");
    ASSERT_TRUE(WriteFileBytes(name, "0123456789"));
    // The second open is tried while the first handle is still open. Only two readers can share; a
    // writer on either side makes the second open fail.
    struct Case {
        int first;
        int second;
        bool secondOpens;
    };
    const Case cases[] = {
        {FILE_MODE_READ, FILE_MODE_READ, true},
        {FILE_MODE_READ, FILE_MODE_WRITE, false},
        {FILE_MODE_WRITE, FILE_MODE_READ, false},
        {FILE_MODE_READWRITE, FILE_MODE_READ, false},
        {FILE_MODE_READWRITE, FILE_MODE_READWRITE, false},
    };
    for (const Case& c : cases) {
        // Local to the loop body, so both files are closed before the next case; a reader left
        // over would make the later writing opens fail.
        CFileHandle a, b;
        ASSERT_EQ(1, a.Open(name.c_str(), c.first));
        EXPECT_EQ(c.secondOpens ? 1 : 0, b.Open(name.c_str(), c.second))
            << c.first << " then " << c.second;
    }
}

TEST(FileHandle, ReadSizeAndReopen)
{
    CTempDir dir;
    std::string a = dir.File("a.dat"), b = dir.File("b.dat");
    ASSERT_TRUE(WriteFileBytes(a, "abcdef"));
    ASSERT_TRUE(WriteFileBytes(b, "xy"));
    CFileHandle f;
    ASSERT_EQ(1, f.Open(a.c_str(), FILE_MODE_READWRITE));
    bool ok = false;
    EXPECT_EQ(6u, f.GetSize(&ok));
    EXPECT_TRUE(ok);
    char buf[16] = {};
    // Asking for 16 bytes of a 6-byte file is a short read, not a failure. The zeroed buffer
    // leaves a terminator after the text.
    EXPECT_EQ(6u, f.Read(buf, sizeof(buf)));
    EXPECT_STREQ("abcdef", buf);
    EXPECT_EQ(0u, f.Read(buf, sizeof(buf))); // at the end
    // Opening again closes the first file: it is free for others at once.
    ASSERT_EQ(1, f.Open(b.c_str(), FILE_MODE_READ));
    CFileHandle other;
    // Read-write shares with nobody, so this succeeds only if the first handle has let go of the
    // file.
    EXPECT_EQ(1, other.Open(a.c_str(), FILE_MODE_READWRITE));
    EXPECT_EQ(2u, f.GetSize());
    f.Close();
    // The flag is still true from the earlier call, so the failing call has to write false itself.
    EXPECT_EQ(0u, f.GetSize(&ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(0u, f.Read(buf, 1));
}

TEST(FileHandle, LocalTimesOfAFreshFile)
{
    CTempDir dir;
    std::string name = dir.File("t.dat");
    ASSERT_TRUE(WriteFileBytes(name, "x"));
    CFileHandle f;
    ASSERT_EQ(1, f.Open(name.c_str(), FILE_MODE_READ));
    SYSTEMTIME write = {};
    // Null is passed for the times that are not wanted.
    EXPECT_TRUE(f.GetLocalTimes(nullptr, nullptr, &write));
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, write.wYear);
}

} // namespace
