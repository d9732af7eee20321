/*
 * Reads and writes whole save files in a temporary save folder, and packs values into the
 * dword-aligned records that such files hold. The file tests compare what is on disk with what was
 * asked for, also when the file is missing, held by another handle or too large for memory. The
 * codec tests write with CRecordWriter and read the bytes back with CRecordReader in the same
 * order, since the records carry no field marks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SaveFolderFixture.h"
#include "game/core/SaveFile.h"

namespace {

class SaveFileTest : public SaveFolderTest {};

TEST_F(SaveFileTest, WriteSetsTheEndBehindTheData)
{
    const std::string path = SavePath("a.dat");
    // The file starts longer than the new data: after writing 4 bytes it must be 4 long, not 100,
    // and after writing none it must be empty.
    ASSERT_TRUE(WriteFileBytes(path, std::string(100, 'x')));
    ASSERT_EQ(WriteSaveFile(path.c_str(), "abcd", 4), 1);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, &bytes));
    EXPECT_EQ(bytes, "abcd");
    ASSERT_EQ(WriteSaveFile(path.c_str(), "", 0), 1);
    ASSERT_TRUE(ReadFileBytes(path, &bytes));
    EXPECT_EQ(bytes, "");
}

TEST_F(SaveFileTest, ReadTellsMissingFromUnreadable)
{
    std::vector<unsigned char> data;
    EXPECT_EQ(ReadSaveFile(SavePath("none.dat").c_str(), &data, 100), SAVEREAD_MISSING);
    ASSERT_TRUE(WriteFileBytes(SavePath("b.dat"), "12345678"));
    EXPECT_EQ(ReadSaveFile(SavePath("b.dat").c_str(), &data, 100), SAVEREAD_OK);
    EXPECT_EQ(std::string(data.begin(), data.end()), "12345678");
    // The last argument limits the bytes read: 3 of the 8 arrive, and they replace the previous
    // contents of data.
    EXPECT_EQ(ReadSaveFile(SavePath("b.dat").c_str(), &data, 3), SAVEREAD_OK);
    EXPECT_EQ(std::string(data.begin(), data.end()), "123");

    ASSERT_TRUE(WriteFileBytes(SavePath("empty.dat"), ""));
    // An empty file is read successfully; only an absent one counts as missing.
    EXPECT_EQ(ReadSaveFile(SavePath("empty.dat").c_str(), &data, 100), SAVEREAD_OK);
    EXPECT_TRUE(data.empty());

    // While this handle is open without sharing, every other open fails. The file does exist, so
    // the read must report FAILED and not MISSING.
    HANDLE other = HoldExclusively("b.dat");
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadSaveFile(SavePath("b.dat").c_str(), &data, 100), SAVEREAD_FAILED);
    EXPECT_EQ(WriteSaveFile(SavePath("b.dat").c_str(), "zz", 2), 0);
    EXPECT_EQ(CreateSaveFile(SavePath("b.dat").c_str(), "zz", 2), 0);
    // The handle must be closed before the check below can open the file.
    CloseHandle(other);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(SavePath("b.dat"), &bytes));
    EXPECT_EQ(bytes, "12345678");
}

TEST_F(SaveFileTest, ReadingMoreThanMemoryHoldsFails)
{
    // 3 GB cannot be held by a 32-bit process: the read fails instead of throwing.
    const DWORD huge = 0xC0000000u;
    ASSERT_TRUE(MakeLargeFile("huge.dat", huge));
    CSaveFile file;
    ASSERT_EQ(file.Open(SavePath("huge.dat").c_str(), CSaveFile::SAVEFILE_READ), 1);
    // The three bytes put in beforehand show that a failed read empties the vector.
    std::vector<unsigned char> data(3, 'x');
    EXPECT_EQ(file.ReadAll(&data, huge), 0);
    EXPECT_TRUE(data.empty());
    // An open handle would stand in the way of the second read and of the deletion.
    file.Close();
    std::vector<unsigned char> read;
    EXPECT_EQ(ReadSaveFile(SavePath("huge.dat").c_str(), &read, huge), SAVEREAD_FAILED);
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(DeleteFileA(SavePath("huge.dat").c_str()));
}

TEST_F(SaveFileTest, OpenFileIsExclusiveAndLocked)
{
    const std::string path = SavePath("c.dat");
    ASSERT_TRUE(WriteFileBytes(path, "data"));
    CSaveFile file;
    ASSERT_EQ(file.Open(path.c_str(), CSaveFile::SAVEFILE_UPDATE), 1);
    ASSERT_EQ(file.Lock(4), 1);
    // No second handle, not even one that would only read.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    file.Close();
    // Asks for exclusive access, which succeeds only if Close has left no handle behind.
    h = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    NULL);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST_F(SaveFileTest, CreateNeverEmptiesAnExistingFile)
{
    const std::string path = SavePath("d.dat");
    ASSERT_EQ(CreateSaveFile(path.c_str(), "new", 3), 1);
    // The second call must fail and not truncate: "new" is still there afterwards.
    EXPECT_EQ(CreateSaveFile(path.c_str(), "", 0), 0);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, &bytes));
    EXPECT_EQ(bytes, "new");
}

TEST(RecordCodec, PaddedStrings)
{
    CRecordWriter w;
    w.PutPaddedString("");
    w.PutPaddedString("abc");
    w.PutPaddedString("abcd");
    w.PutInt(-2);
    // A string takes its bytes plus at least one NUL, rounded up to 4: "" and "abc" take 4, "abcd"
    // takes 8. With the integer that makes 20.
    EXPECT_EQ(w.Size(), 4u + 4u + 8u + 4u);
    // The length is given because the text contains NULs. The integer is stored low byte first, so
    // -2 is FE FF FF FF.
    EXPECT_EQ(std::string(w.Bytes().begin(), w.Bytes().end()),
              std::string("\0\0\0\0abc\0abcd\0\0\0\0\xFE\xFF\xFF\xFF", 20));

    CRecordReader r(w.Bytes().data(), w.Bytes().size());
    char text[8];
    ASSERT_TRUE(r.GetPaddedString(text, sizeof(text)));
    EXPECT_STREQ(text, "");
    ASSERT_TRUE(r.GetPaddedString(text, sizeof(text)));
    EXPECT_STREQ(text, "abc");
    // Only "ab" and the NUL fit, but the reader still moves on by the full 8 bytes; otherwise
    // GetInt below would not find -2.
    ASSERT_TRUE(r.GetPaddedString(text, 3)); // cut to fit
    EXPECT_STREQ(text, "ab");
    int v = 0;
    ASSERT_TRUE(r.GetInt(&v));
    EXPECT_EQ(v, -2);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.GetInt(&v));
}

TEST(RecordCodec, TruncatedInputStopsCleanly)
{
    const unsigned char bytes[] = {'a', 'b', 'c', 'd', 'e', 1, 2};
    CRecordReader r(bytes, sizeof(bytes));
    char text[16];
    EXPECT_FALSE(r.GetPaddedString(text, sizeof(text))); // no NUL before the end
    // A failed read does not move the position, so the same bytes can still be read as a number.
    EXPECT_EQ(r.Position(), 0u);
    unsigned u = 0;
    ASSERT_TRUE(r.GetUInt(&u));
    // 7 - 4 leaves 3 bytes, too few for a dword, and they stay unread.
    EXPECT_FALSE(r.GetUInt(&u)); // three bytes left
    EXPECT_EQ(r.Remaining(), 3u);
}

TEST(RecordCodec, CutAtAWholeCharacter)
{
    const char sjis[] = "a\x82\xA0\x82\xA2"; // a, two two-byte characters
    CRecordWriter w;
    w.PutPaddedString(sjis);
    CRecordReader r(w.Bytes().data(), w.Bytes().size());
    char text[3];
    // Two bytes fit before the NUL, "a" and the lead byte 82. The lead byte alone is dropped.
    ASSERT_TRUE(r.GetPaddedString(text, sizeof(text)));
    EXPECT_STREQ(text, "a");
}

} // namespace
