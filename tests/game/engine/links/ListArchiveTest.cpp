/*
 * Runs LoadList on the album and replay screens with their list placed loose, in the script
 * archive or nowhere, and with memory granted or refused. Place builds a temporary game folder for
 * one case, and TestAllocate logs each request so the tests can compare sizes as well as message
 * boxes, loaded bytes and entry counts. The program folder, screen links, allocator and archive
 * pointer are global, so the fixture saves the first three and puts them back once the archive is
 * closed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/ProgramFolder.h"
#include "framework/Sjis.h"
#include "game/engine/links/GameScreenLinks.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/graphics/Vpk.h"
#include "game/screens/AlbumScreen.h"
#include "game/screens/ReplayScreen.h"
#include "game/screens/ScreenLinks.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestArchive.h"
#include "support/TestFiles.h"

// The CG album's and the scene replay's lists read through the game's own screen links from a
// loose file or the script archive, with list memory that can run out.

namespace {

// Writes the low byte first whatever the host's byte order: 0x40000000 becomes the bytes 00 00 00
// 40.
std::string Le32(unsigned v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// Gives a 40-byte record: the name padded with zeros to 32 bytes, a zero number, then the group.
// The copy has no bound of its own, so a name must fit in 32 bytes.
std::string Record(const char* name, unsigned group)
{
    std::string r(32, '\0');
    std::memcpy(&r[0], name, std::strlen(name));
    return r + Le32(0) + Le32(group);
}

// Two pictures in two groups; three scenes.
const std::string kCgList = Record("cg01", 1) + Record("cg02", 2) + Le32(2) + Le32(2);
// Three records of 40 bytes and one closing number make 124 bytes; the album list, with two
// records and two closing numbers, has 88. The allocator log is compared with these sizes.
const std::string kHmList = Record("hm01", 0) + Record("hm02", 0) + Record("hm03", 0) + Le32(3);

struct AllocatorLog {
    bool fail = false;
    std::vector<size_t> asked;
};
AllocatorLog s_alloc;

// The size is logged before the failure switch is looked at, so a refused request still shows in
// asked. Memory comes from new[] and has to go back through delete[].
BYTE* TestAllocate(size_t size)
{
    s_alloc.asked.push_back(size);
    return s_alloc.fail ? nullptr : new BYTE[size];
}

enum Where { IN_NEITHER, LOOSE_FILE, ARCHIVE_CACHED, ARCHIVE_SCANNED };

class ListArchiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(m_oldFolder, g_programFolder, sizeof(m_oldFolder));
        m_pOldLinks = GetScreenLinks();
        InstallGameScreenLinks();
        m_pOldAllocator = SetListImageAllocator(&TestAllocate);
        // The log is a global that outlives each test, so a failure switch or sizes left by an
        // earlier one are dropped here.
        s_alloc = AllocatorLog();
    }
    void TearDown() override
    {
        CloseArchive();
        SetListImageAllocator(m_pOldAllocator);
        SetScreenLinks(m_pOldLinks);
        std::memcpy(g_programFolder, m_oldFolder, sizeof(m_oldFolder));
    }

    // Can be called repeatedly: the pointer is nulled after closing, so TearDown skips VpkClose
    // when a test has already closed the archive. Cached directories go too, so that an
    // ARCHIVE_SCANNED case doesn't meet one from an earlier case.
    static void CloseArchive()
    {
        if (g_pScrArchive)
            VpkClose(g_pScrArchive);
        g_pScrArchive = nullptr;
        VpkFreeDirectories();
    }

    // A game folder of its own with the list where the case puts it; the script archive holds a
    // script beside it (or only the script when the list is elsewhere).
    void Place(const CTempDir& dir, Where where, const char* name, const std::string& list)
    {
        CloseArchive();
        SjisCopy(g_programFolder, sizeof(g_programFolder), dir.Path().c_str());
        if (where == LOOSE_FILE) {
            ASSERT_TRUE(WriteFileBytes(dir.File(name), list));
        }
        // The script entry is there in every case, so the archive exists and opens even when it
        // doesn't hold the list.
        std::vector<std::pair<std::string, std::string>> entries = {{"START.txt", "::START\r\n"}};
        if (where == ARCHIVE_CACHED || where == ARCHIVE_SCANNED)
            entries.push_back({name, list});
        const std::string path = dir.File("SCR.VPK");
        ASSERT_TRUE(WriteFileBytes(path, Archive(entries)));
        if (where != ARCHIVE_SCANNED)
            VpkCacheDirectory(path.c_str());
        g_pScrArchive = VpkOpen(path.c_str());
        ASSERT_TRUE(g_pScrArchive != nullptr);
    }

    char m_oldFolder[sizeof(g_programFolder)];
    CScreenLinks* m_pOldLinks = nullptr;
    ListImageAllocator m_pOldAllocator = nullptr;
};

TEST_F(ListArchiveTest, MemoryThatRunsOutIsReportedAsSuchOnBothReadingPaths)
{
    const char* const cgMissing = "cglist.datのファイルデータ取得に失敗しました。";
    const char* const cgNoMemory = "m_pCGListDataのメモリ取得に失敗しました。";
    const char* const hmMissing = "hmlist.datのファイルデータ取得に失敗しました。";
    const char* const hmNoMemory = "m_pHmListDataのメモリ取得に失敗しました。";
    struct Case {
        bool album;
        Where where;
        bool allocFails;
        const char* message; // null: none, the list loaded
        int entries;
    };
    const Case cases[] = {
        {true, ARCHIVE_CACHED, false, nullptr, 2},     {true, ARCHIVE_SCANNED, false, nullptr, 2},
        {true, ARCHIVE_CACHED, true, cgNoMemory, 0},   {true, ARCHIVE_SCANNED, true, cgNoMemory, 0},
        {true, LOOSE_FILE, false, nullptr, 2},         {true, LOOSE_FILE, true, cgNoMemory, 0},
        {true, IN_NEITHER, false, cgMissing, 0},       {false, ARCHIVE_CACHED, false, nullptr, 3},
        {false, ARCHIVE_CACHED, true, hmNoMemory, 0},  {false, ARCHIVE_SCANNED, true, hmNoMemory, 0},
        {false, LOOSE_FILE, true, hmNoMemory, 0},      {false, IN_NEITHER, false, hmMissing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.album ? "album" : "replay") << " where " << c.where
                                        << (c.allocFails ? " no memory" : ""));
        CTempDir dir;
        const char* name = c.album ? "cglist.dat" : "hmlist.dat";
        const std::string& list = c.album ? kCgList : kHmList;
        Place(dir, c.where, name, list);
        // Reset after Place, so that the log holds only what LoadList asks for.
        s_alloc = AllocatorLog();
        s_alloc.fail = c.allocFails;
        CMessageBoxRecorder boxes;

        CAlbumScreen album;
        CReplayScreen replay;
        // The cast on one arm gives both a common base type; without it the two unrelated pointer
        // types would not compile here.
        CPagedScreen* screen = c.album ? static_cast<CPagedScreen*>(&album) : &replay;
        const CListData& data = c.album ? album.m_CGList : replay.m_HmList;
        screen->LoadList();

        if (c.message) {
            ASSERT_EQ(1u, boxes.Boxes().size());
            EXPECT_EQ(c.message, boxes.Boxes()[0].text);
            EXPECT_EQ("メッセージ", boxes.Boxes()[0].caption);
            EXPECT_FALSE(data.IsLoaded());
        } else {
            EXPECT_TRUE(boxes.Boxes().empty());
            ASSERT_TRUE(data.IsLoaded());
            // Built from pointer and size, so the zero bytes inside the records are compared too.
            EXPECT_EQ(list, std::string(reinterpret_cast<const char*>(data.Data()), data.Size()));
        }
        EXPECT_EQ(c.entries, data.EntryCount());
        // The memory asked for is the list's own size, wherever it was found.
        if (c.where == IN_NEITHER)
            EXPECT_TRUE(s_alloc.asked.empty());
        else
            EXPECT_EQ(std::vector<size_t>{list.size()}, s_alloc.asked);
        CloseArchive(); // before its folder goes
    }
}

TEST_F(ListArchiveTest, AnArchiveEntryClaimingMoreThanAnyListIsNoMemoryAndNothingIsAsked)
{
    CTempDir dir;
    // Place is used for pointing the program folder at dir; its archive is then closed so that
    // SCR.VPK can be written again under the same name.
    Place(dir, ARCHIVE_CACHED, "cglist.dat", kCgList);
    CloseArchive();
    // The same archive with the entry's size field raised to 1 GB.
    std::string archive = Archive({{"START.txt", "::START\r\n"}, {"cglist.dat", kCgList}});
    // Four bytes replace four, so nothing after them moves. The entry now claims 1,073,741,824
    // bytes while its data is still 88 bytes long.
    archive.replace(32 + 20, 4, Le32(0x40000000u));
    const std::string path = dir.File("SCR.VPK");
    ASSERT_TRUE(WriteFileBytes(path, archive));
    // CloseArchive dropped the earlier directory, so this call reads the raised size from the new
    // file.
    VpkCacheDirectory(path.c_str());
    g_pScrArchive = VpkOpen(path.c_str());
    ASSERT_TRUE(g_pScrArchive != nullptr);

    CMessageBoxRecorder boxes;
    CAlbumScreen album;
    album.LoadList();
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("m_pCGListDataのメモリ取得に失敗しました。", boxes.Boxes()[0].text);
    // The allocator would have granted the request, so the empty log shows that the size was
    // turned down before any allocation.
    EXPECT_TRUE(s_alloc.asked.empty());
    EXPECT_FALSE(album.m_CGList.IsLoaded());
    // dir is destroyed when the test body ends, before TearDown runs, so closing can't be left to
    // TearDown.
    CloseArchive();
}

} // namespace
