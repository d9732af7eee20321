/*
 * Tests reading entries from archives that BuildArchive puts together in memory: a directory of
 * 32-byte records, then the data. Many tests write the same bytes to two files and cache the
 * directory of one, so that the lookup through the cache and the scan of the file must give the
 * same answers. Cached directories outlast a handle, so the fixture frees them before and after
 * each test. The later tests cover stale lookups, endless or cut-off directories and damaged
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/graphics/Vpk.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"

namespace {
// One directory record for the test writer: a normal entry with its data, or a skip entry that
// skips `skip` filler bytes.
struct Item {
    // The record has room for 16 bytes; a longer name is cut there.
    std::string name;
    std::string data;
    bool isSkip = false;
    // Used by skip entries alone, as the number of filler bytes after the record.
    unsigned skip = 0;
    unsigned char attribute = 0;
    unsigned short year = 0;
    unsigned char month = 0, day = 0, hour = 0, minute = 0;
};

// The date, time and attribute stay 0; a test that needs them sets them on the returned item.
Item Entry(const std::string& name, const std::string& data)
{
    Item i;
    i.name = name;
    i.data = data;
    return i;
}

Item Skip(unsigned bytes)
{
    Item i;
    i.isSkip = true;
    i.skip = bytes;
    return i;
}

// Writes the lowest byte first, whatever the byte order of the machine: 267 (0x10B) becomes 0B 01
// 00 00. It overwrites four bytes that must already exist and does not lengthen the string.
void Put32(std::string* s, size_t at, unsigned v)
{
    for (int k = 0; k < 4; ++k)
        (*s)[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Directory (with filler after skip entries), an end entry, then the data of every entry.
std::string BuildArchive(const std::vector<Item>& items, bool endEntry = true)
{
    std::string dir;
    // Where each record ends, before its filler. Data offsets are counted from this point and not
    // from the start of the file.
    std::vector<size_t> entryEnds(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        std::string e(32, '\0');
        const Item& it = items[i];
        if (it.isSkip) {
            // A first byte of 0xFF marks a skip entry. Its filler length takes the place that
            // holds the data offset in a normal entry.
            e[0] = static_cast<char>(0xFF);
            Put32(&e, 16, it.skip);
        } else {
            // A shorter name is followed by zeros, while one of exactly 16 bytes has no terminator
            // and runs straight into the offset field.
            std::memcpy(&e[0], it.name.data(), it.name.size() < 16 ? it.name.size() : 16);
            Put32(&e, 20, static_cast<unsigned>(it.data.size()));
            e[24] = static_cast<char>(it.attribute);
            // The year takes two bytes, low byte first; the other date and time fields take one
            // each.
            e[26] = static_cast<char>(it.year & 0xFF);
            e[27] = static_cast<char>(it.year >> 8);
            e[28] = static_cast<char>(it.month);
            e[29] = static_cast<char>(it.day);
            e[30] = static_cast<char>(it.hour);
            e[31] = static_cast<char>(it.minute);
        }
        dir += e;
        entryEnds[i] = dir.size();
        if (it.isSkip)
            dir += std::string(it.skip, '\x5A');
    }
    // A record of zeros closes the directory. Leaving it out lets a test have the directory run to
    // the end of the file.
    if (endEntry)
        dir += std::string(32, '\0');
    std::string data;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].isSkip)
            continue;
        // Data positions depend on the full directory length, so they are filled in by this second
        // pass. With one entry the directory is 64 bytes and the record ends at 32, which gives an
        // offset of 32.
        size_t pos = dir.size() + data.size();
        Put32(&dir, entryEnds[i] - 16, static_cast<unsigned>(pos - entryEnds[i]));
        data += items[i].data;
    }
    return dir + data;
}

// Looks up the size first and then reads the whole entry, with 0 as the count. The two marker
// strings tell a missing or empty entry from one that was found but could not be read in full.
std::string ReadAll(const char* name, VpkHandle* h)
{
    int size = VpkGetEntryInfo(name, VPK_INFO_SIZE, h);
    if (size <= 0)
        return "<none>";
    std::string buffer(size, '\0');
    DWORD got = VpkReadEntry(name, &buffer[0], 0, h);
    if (got != static_cast<DWORD>(size))
        return "<failed>";
    return buffer;
}

class Vpk : public ::testing::Test {
protected:
    // The cache is shared by the whole process, so directories left by an earlier test would take
    // slots from this one.
    void SetUp() override { VpkFreeDirectories(); }
    void TearDown() override { VpkFreeDirectories(); }

    // Returns the full path, which is what the cache and open calls take.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = m_dir.File(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    CTempDir m_dir;
};
}

TEST_F(Vpk, SkipEntriesCountIntoDataPositionsCachedAndScanned)
{
    // The two skips differ in length, so leaving either one out of the sum gives a wrong data
    // position.
    std::string bytes = BuildArchive({Skip(100), Entry("ONE.BMP", "first"), Skip(7),
                                      Entry("TWO.BMP", "second!")});
    std::string cachedPath = Write("C.VPK", bytes);
    std::string scannedPath = Write("S.VPK", bytes);
    // Just this path is cached. The second file has the same bytes but another name, so it is
    // scanned.
    VpkCacheDirectory(cachedPath.c_str());
    VpkHandle* cached = VpkOpen(cachedPath.c_str());
    VpkHandle* scanned = VpkOpen(scannedPath.c_str());
    ASSERT_NE(nullptr, cached);
    ASSERT_NE(nullptr, scanned);
    EXPECT_NE(nullptr, VpkFindDirectory(cached));
    EXPECT_EQ(nullptr, VpkFindDirectory(scanned));

    // Directory: skip (32) + 100 filler, ONE (32), skip (32) + 7, TWO (32), end (32) = 267.
    const int oneData = 267;
    // The data of ONE is the five bytes of "first", and TWO follows directly.
    const int twoData = 267 + 5;
    for (VpkHandle* h : {cached, scanned}) {
        SCOPED_TRACE(h == cached ? "cached" : "scanned");
        EXPECT_EQ("first", ReadAll("ONE.BMP", h));
        EXPECT_EQ("second!", ReadAll("TWO.BMP", h));
        EXPECT_EQ(oneData, VpkSeekEntry("ONE.BMP", 0, h));
        EXPECT_EQ(twoData, VpkSeekEntry("TWO.BMP", 0, h));
        // A missing name gives 0 from a seek but -1 from an information request, so callers must
        // test for different values.
        EXPECT_EQ(0, VpkSeekEntry("THREE.BMP", 0, h));
        EXPECT_EQ(-1, VpkGetEntryInfo("THREE.BMP", VPK_INFO_SIZE, h));
    }
    // The offset: absolute through the cache, the raw field by scanning (from the entry's end).
    EXPECT_EQ(oneData, VpkGetEntryInfo("ONE.BMP", VPK_INFO_OFFSET, cached));
    // The record of ONE ends at 32 + 100 + 32 = 164, so its stored offset is 267 - 164 = 103.
    EXPECT_EQ(oneData - 164, VpkGetEntryInfo("ONE.BMP", VPK_INFO_OFFSET, scanned));
    EXPECT_EQ(1, VpkClose(cached));
    EXPECT_EQ(1, VpkClose(scanned));
    // Closing returns 1 for an open handle and 0 for null.
    EXPECT_EQ(0, VpkClose(nullptr));
}

TEST_F(Vpk, ScannedSeekLeavesTheFileAtTheHeader)
{
    // Two records and the end entry take 96 bytes, so the data of the first entry starts at 96.
    std::string path = Write("A.VPK", BuildArchive({Entry("FIRST.OGG", "abc"), Entry("B", "d")}));
    VpkHandle* h = VpkOpen(path.c_str());
    ASSERT_NE(nullptr, h);
    int data = VpkSeekEntry("first.ogg", 0, h);
    EXPECT_EQ(96, data);
    // The header position and the data position are kept apart: the seek returns the second but
    // leaves the file at the first.
    EXPECT_EQ(0, h->m_nEntryPos);
    EXPECT_EQ(96, h->m_nDataPos);
    char header[10] = {};
    DWORD got = 0;
    // Reads the stream directly to prove where it stands. The tenth byte of the buffer stays 0 and
    // ends the string.
    ReadFile(h->m_hStream, header, 9, &got, NULL);
    EXPECT_STREQ("FIRST.OGG", header);
    // Relative moves: from where the file stands; one before the start fails and changes nothing.
    EXPECT_EQ(-9, VpkSeekEntry(nullptr, -9, h));
    EXPECT_EQ(0, VpkSeekEntry(nullptr, -1000, h));
    ReadFile(h->m_hStream, header, 9, &got, NULL);
    EXPECT_STREQ("FIRST.OGG", header);
    VpkClose(h);
}

TEST_F(Vpk, NamesCompareWithoutCaseAndAtMost16Bytes)
{
    // '@' and '`' differ by 0x20, just as 'A' and 'a' do, so folding by that bit alone would
    // wrongly treat the second pair as equal.
    struct {
        const char* a;
        const char* b;
        int differs;
    } cases[] = {
        {"START.SCR", "start.scr", 0}, {"Start.Scr", "START.SCR", 0}, {"A@", "a`", 1},
        {"AB", "ABC", 1},               {"ABC", "AB", 1},             {"", "", 0},
        {"\x88\xA4", "\x88\xC4", 1}, // only ASCII letters fold
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.differs, VpkNameDiffers(c.a, c.b) != 0) << c.a << " / " << c.b;

    // A 16-byte name without NUL, directly followed by the offset field.
    std::string bytes = BuildArchive({Entry("ABCDEFGHIJKLMNOP", "sixteen"), Entry("x", "y")});
    std::string path = Write("N.VPK", bytes);
    std::string scannedPath = Write("M.VPK", bytes);
    VpkCacheDirectory(path.c_str());
    VpkHandle* cached = VpkOpen(path.c_str());
    VpkHandle* scanned = VpkOpen(scannedPath.c_str());
    for (VpkHandle* h : {cached, scanned}) {
        EXPECT_EQ("sixteen", ReadAll("abcdefghijklmnop", h));
        // The name asked for has a 17th letter that cannot be in the record, so equality of the
        // first 16 is not enough. The 15-letter name below must not match as a prefix either.
        EXPECT_EQ("<none>", ReadAll("ABCDEFGHIJKLMNOPQ", h));
        EXPECT_EQ("<none>", ReadAll("ABCDEFGHIJKLMNO", h));
        EXPECT_EQ("y", ReadAll("X", h));
    }
    VpkClose(cached);
    VpkClose(scanned);
}

TEST_F(Vpk, EmptyEntriesAndReadSizes)
{
    Item dated = Entry("DATED", "12345");
    dated.attribute = 0x20;
    dated.year = 2004;
    dated.month = 7;
    dated.day = 9;
    dated.hour = 23;
    dated.minute = 5;
    // TWICE is stored first without data and then with two bytes, to see which of the two a lookup
    // finds.
    std::string bytes = BuildArchive({Entry("EMPTY", ""), Entry("TWICE", ""), Entry("TWICE", "xy"),
                                      dated});
    std::string cachedPath = Write("E.VPK", bytes);
    std::string scannedPath = Write("F.VPK", bytes);
    VpkCacheDirectory(cachedPath.c_str());
    VpkHandle* cached = VpkOpen(cachedPath.c_str());
    VpkHandle* scanned = VpkOpen(scannedPath.c_str());
    for (VpkHandle* h : {cached, scanned}) {
        SCOPED_TRACE(h == cached ? "cached" : "scanned");
        // An entry of size 0 counts as not there. For the same reason the search passes the empty
        // TWICE and finds the one of 2 bytes.
        EXPECT_EQ(-1, VpkGetEntryInfo("EMPTY", VPK_INFO_SIZE, h));
        EXPECT_EQ(2, VpkGetEntryInfo("TWICE", VPK_INFO_SIZE, h));
        EXPECT_EQ(0x20, VpkGetEntryInfo("DATED", VPK_INFO_ATTRIBUTE, h));
        // The date is packed in decimal: 2004 * 10000 + 7 * 100 + 9. The time below is 23 * 100 +
        // 5 = 2305.
        EXPECT_EQ(20040709, VpkGetEntryInfo("DATED", VPK_INFO_DATE, h));
        EXPECT_EQ(2305, VpkGetEntryInfo("DATED", VPK_INFO_TIME, h));
        // An unknown kind of information and a null handle both give -1, the same answer as a
        // missing entry.
        EXPECT_EQ(-1, VpkGetEntryInfo("DATED", 7, h));
        EXPECT_EQ(-1, VpkGetEntryInfo("DATED", VPK_INFO_SIZE, nullptr));

        char buffer[16];
        // The filler shows how far each read writes.
        std::memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(5u, VpkReadEntry("dated", buffer, 0, h));
        EXPECT_EQ("12345", std::string(buffer, 5));
        std::memset(buffer, '#', sizeof(buffer));
        // A smaller count reads just the beginning; the fourth byte has to keep its filler.
        EXPECT_EQ(3u, VpkReadEntry("DATED", buffer, 3, h));
        EXPECT_EQ("123#", std::string(buffer, 4));
        std::memset(buffer, '#', sizeof(buffer));
        // Six is more than the five bytes stored. The request is refused as a whole, with nothing
        // written, and is not shortened to five.
        EXPECT_EQ(0u, VpkReadEntry("DATED", buffer, 6, h));
        EXPECT_EQ(std::string(16, '#'), std::string(buffer, 16));
        EXPECT_EQ(0u, VpkReadEntry("EMPTY", buffer, 0, h));
        EXPECT_EQ(0u, VpkReadEntry("NOSUCH", buffer, 0, h));
        // Without a name: bytes from the start of the file.
        EXPECT_EQ(5u, VpkReadEntry(nullptr, buffer, 5, h));
        EXPECT_EQ("EMPTY", std::string(buffer, 5));
        // Here 0 cannot mean the whole entry, as no entry is named, so nothing is read.
        EXPECT_EQ(0u, VpkReadEntry(nullptr, buffer, 0, h));
    }
    VpkClose(cached);
    VpkClose(scanned);
}

TEST_F(Vpk, AFourthArchiveIsReadByScanning)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(Write("A" + std::to_string(i) + ".VPK",
                              BuildArchive({Entry("E", "data" + std::to_string(i))})));
    // The first three archives take the slots of the cache; the fourth finds none free.
    for (const std::string& p : paths)
        VpkCacheDirectory(p.c_str());
    VpkCacheDirectory(paths[0].c_str()); // already cached: nothing changes
    // A missing archive takes no slot away from the first three.
    for (int i = 0; i < 4; ++i) {
        VpkHandle* h = VpkOpen(paths[i].c_str());
        ASSERT_NE(nullptr, h);
        // Having no cached directory is no error: the fourth archive still has to give its data in
        // the next check.
        EXPECT_EQ(i < 3, VpkFindDirectory(h) != nullptr) << i;
        EXPECT_EQ("data" + std::to_string(i), ReadAll("e", h));
        VpkClose(h);
    }
    EXPECT_EQ(nullptr, VpkOpen(m_dir.File("MISSING.VPK").c_str()));
}

TEST_F(Vpk, MissingArchiveInTheCacheIsScannedOnceItExists)
{
    std::string path = m_dir.File("LATE.VPK");
    // The file does not exist yet, so there is no directory to keep, and the call must not leave
    // an empty one that would hide the entries written below.
    VpkCacheDirectory(path.c_str());
    WriteFileBytes(path, BuildArchive({Entry("LATE", "here")}));
    VpkHandle* h = VpkOpen(path.c_str());
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(nullptr, VpkFindDirectory(h));
    EXPECT_EQ("here", ReadAll("LATE", h));
    VpkClose(h);
}

TEST_F(Vpk, ClosingForgetsTheLastHit)
{
    // SAME has another place and length in each archive: 6 bytes at 99 here, 14 bytes at 64 in the
    // other. A hit remembered from the first would give wrong data in the second.
    std::string a = Write("A.VPK", BuildArchive({Entry("Z", "pad"), Entry("SAME", "from a")}));
    std::string b = Write("B.VPK", BuildArchive({Entry("SAME", "from b, longer")}));
    VpkCacheDirectory(a.c_str());
    VpkCacheDirectory(b.c_str());
    // Whether an address is used again is up to the allocator, so several rounds make it more
    // likely to happen.
    for (int round = 0; round < 8; ++round) {
        VpkHandle* ha = VpkOpen(a.c_str());
        EXPECT_EQ("from a", ReadAll("SAME", ha));
        VpkClose(ha);
        // The allocator is likely to give this handle the address just freed.
        VpkHandle* hb = VpkOpen(b.c_str());
        EXPECT_EQ("from b, longer", ReadAll("SAME", hb));
        VpkClose(hb);
    }
}

TEST_F(Vpk, DirectoryWalksEnd)
{
    // A skip of 0xFFFFFFE0 would lead back to the skip entry itself if it were taken as -32.
    std::string bytes = BuildArchive({Entry("A", "1")});
    std::string looping = std::string(32, '\0');
    looping[0] = static_cast<char>(0xFF);
    // Taken as unsigned, the skip leads far past the end of the file, so the walk stops there and
    // the entry behind it is not found.
    Put32(&looping, 16, 0xFFFFFFE0u);
    std::string path = Write("L.VPK", looping + bytes);
    std::string scanned = Write("L2.VPK", looping + bytes);
    VpkCacheDirectory(path.c_str());
    VpkHandle* h = VpkOpen(path.c_str());
    VpkHandle* s = VpkOpen(scanned.c_str());
    EXPECT_EQ(-1, VpkGetEntryInfo("A", VPK_INFO_SIZE, h));
    EXPECT_EQ(-1, VpkGetEntryInfo("A", VPK_INFO_SIZE, s));
    VpkClose(h);
    VpkClose(s);

    // No end entry: the directory ends with the file.
    std::string open = Write("O.VPK", BuildArchive({Entry("A", "")}, false));
    VpkHandle* o = VpkOpen(open.c_str());
    EXPECT_EQ(0, VpkSeekEntry("B", 0, o));
    VpkClose(o);
}

TEST_F(Vpk, DataPastTheEndIsAFailedRead)
{
    std::string bytes = BuildArchive({Entry("BIG", std::string(100, 'b'))});
    // The file shrinks from 164 to 154 bytes, which leaves 90 of the 100 that the directory
    // promises.
    bytes.resize(bytes.size() - 10);
    std::string cachedPath = Write("T.VPK", bytes);
    std::string scannedPath = Write("U.VPK", bytes);
    VpkCacheDirectory(cachedPath.c_str());
    for (const std::string& p : {cachedPath, scannedPath}) {
        VpkHandle* h = VpkOpen(p.c_str());
        // The size comes from the directory alone, so it does not reveal that data is missing.
        EXPECT_EQ(100, VpkGetEntryInfo("BIG", VPK_INFO_SIZE, h));
        // One byte more than the file, because the last read below asks for that many.
        std::string buffer(bytes.size() + 1, '\0');
        // A partial read counts as a failure: the result is 0 and not 90.
        EXPECT_EQ(0u, VpkReadEntry("BIG", &buffer[0], 0, h));
        DWORD whole = static_cast<DWORD>(bytes.size());
        EXPECT_EQ(whole, VpkReadEntry(nullptr, &buffer[0], whole, h));
        EXPECT_EQ(0u, VpkReadEntry(nullptr, &buffer[0], whole + 1, h));
        VpkClose(h);
    }
}

TEST_F(Vpk, TruncatedAndCorruptedArchivesReadSafely)
{
    // The directory takes 180 bytes (four records, 20 of filler and the end entry) and the data
    // 48, so the file has 228.
    const std::string valid = BuildArchive({Skip(20), Entry("PIC.BMP", std::string(40, 'p')),
                                            Entry("pic2.pxl", "qq"), Entry("S.SCR", "script")});
    const char* names[] = {"PIC.BMP", "PIC2.PXL", "S.SCR", "NONE"};
    CMessageBoxRecorder boxes;
    auto exercise = [&](const std::string& bytes, bool cache) {
        // Each route has a file name of its own, rewritten for every variant.
        std::string path = m_dir.File(cache ? "X.VPK" : "Y.VPK");
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        // The same path returns with new bytes, and caching a path that is already cached changes
        // nothing. Without this the directory of the variant before would be used.
        VpkFreeDirectories();
        if (cache)
            VpkCacheDirectory(path.c_str());
        VpkHandle* h = VpkOpen(path.c_str());
        ASSERT_NE(nullptr, h);
        // Any read into a buffer of the file's length stays inside it: the file has no more.
        std::vector<char> buffer(bytes.size() + 1);
        for (const char* name : names) {
            // With a damaged record this can be any number, so it is passed on as a count just
            // when positive.
            int size = VpkGetEntryInfo(name, VPK_INFO_SIZE, h);
            VpkSeekEntry(name, 0, h);
            DWORD got = VpkReadEntry(name, buffer.data(), size > 0 ? size : 0, h);
            // A read gives all that was asked for or nothing, even when the directory is wrong.
            EXPECT_TRUE(got == 0 || (size > 0 && got == static_cast<DWORD>(size)));
            EXPECT_LE(got, bytes.size());
        }
        VpkClose(h);
    };
    // Cuts at every length from an empty file to one byte short, so each field and each piece of
    // data is broken off once.
    for (size_t len = 0; len < valid.size(); ++len) {
        SCOPED_TRACE(len);
        exercise(valid.substr(0, len), true);
        exercise(valid.substr(0, len), false);
    }
    // Flips of every byte of the directory with a few patterns.
    const unsigned char patterns[] = {0xFF, 0x80, 0x01, 0x00};
    // The last 48 bytes are entry data. Everything before them is changed, including the filler
    // and the end entry.
    for (size_t at = 0; at < valid.size() - 48; ++at) {
        for (unsigned char pattern : patterns) {
            SCOPED_TRACE(at);
            std::string bad = valid;
            bad[at] = static_cast<char>(bad[at] ^ pattern);
            exercise(bad, true);
            exercise(bad, false);
        }
    }
    // Damage has to show in the return values alone, without a message box.
    EXPECT_TRUE(boxes.Boxes().empty());
}
