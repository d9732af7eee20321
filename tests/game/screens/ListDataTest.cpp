/*
 * Checks the picture and scene lists, and the two grid screens built on them, with file images
 * made in memory. CgImage and HmImage turn Rec values into the stored bytes, CListData loads them,
 * and the tests compare counts, runs, names and seen marks with worked tables. GlobalVarsGuard
 * swaps the global variable list, so that a test decides which names count as seen. The album and
 * replay tests fill a screen's list and page fields by hand and call ComputePage without running
 * the screen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScreenTestKit.h"
#include "game/screens/AlbumScreen.h"
#include "game/screens/GlobalVars.h"
#include "game/screens/ListData.h"
#include "game/screens/ReplayScreen.h"
#include "game/screens/ThumbnailGrid.h"

namespace {

struct Rec {
    std::string name; // up to 32 bytes; a 32-byte name has no NUL in the file
    DWORD group;
};

void PutWord(std::vector<BYTE>* out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A record takes 40 bytes: 32 of name, a seen word that starts at 0, and the group word at byte
// 36. Six records make 240 bytes.
std::vector<BYTE> Records(const std::vector<Rec>& recs)
{
    std::vector<BYTE> out;
    for (const Rec& r : recs) {
        BYTE name[32] = {};
        std::memcpy(name, r.name.data(), r.name.size() < 32 ? r.name.size() : 32);
        out.insert(out.end(), name, name + 32);
        PutWord(&out, 0);
        PutWord(&out, r.group);
    }
    return out;
}

// cglist.dat: the records, then the entry count and the group count.
BYTE* CgImage(const std::vector<Rec>& recs, DWORD entries, DWORD groups, size_t* size,
              size_t cut = 0)
{
    std::vector<BYTE> out = Records(recs);
    PutWord(&out, entries);
    PutWord(&out, groups);
    // cut > 0 drops bytes from the front of the records, as a truncated copy of the file would.
    out.erase(out.begin(), out.begin() + static_cast<long>(cut));
    // The array has at least one byte even when the cut takes everything. The tests pass it to a
    // list and do not delete it themselves.
    BYTE* image = new BYTE[out.size() ? out.size() : 1];
    if (!out.empty())
        std::memcpy(image, out.data(), out.size());
    *size = out.size();
    return image;
}

BYTE* HmImage(const std::vector<Rec>& recs, DWORD tail, size_t* size)
{
    std::vector<BYTE> out = Records(recs);
    PutWord(&out, tail);
    BYTE* image = new BYTE[out.size()];
    std::memcpy(image, out.data(), out.size());
    *size = out.size();
    return image;
}

// Moves only the head pointer aside, so the earlier nodes stay as they are. The guard owns the
// nodes made from the names and frees them before it puts the old head back.
class GlobalVarsGuard {
public:
    explicit GlobalVarsGuard(const std::vector<std::string>& names)
    {
        m_saved = g_globalVars;
        g_globalVars = nullptr;
        for (const std::string& n : names) {
            int one = 1;
            NodeAppend(&g_globalVars, n.c_str(), SIGIL_INT, &one);
        }
    }
    ~GlobalVarsGuard()
    {
        NodeFreeList(&g_globalVars);
        g_globalVars = m_saved;
    }

private:
    ScriptNode* m_saved;
};

const std::vector<Rec> kThreeGroups = {
    {"cg01a", 1}, {"cg01b", 1}, {"cg01c", 1}, {"cg02a", 2}, {"cg03a", 7}, {"cg03b", 7},
};

} // namespace

TEST(ListDataTest, CgListCountsAreHeldToTheRecordsAndRuns)
{
    struct Case {
        const char* what;
        DWORD entries, groups;
        size_t cut;
        int wantEntries, wantGroups;
    };
    // A group is a run of equal group words, so 1 1 1 2 7 7 makes three. With 4 entries the words
    // 1 1 1 2 leave two runs, although the stored count says 3. With 20 bytes cut, 228 - 8 = 220
    // bytes hold 5 whole records.
    const Case cases[] = {
        {"as stored", 6, 3, 0, 6, 3},
        {"fewer groups than runs", 6, 2, 0, 6, 2},
        {"more groups than runs", 6, 40, 0, 6, 3},
        {"entry count beyond the records", 1000, 3, 0, 6, 3},
        {"huge counts", 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 6, 3},
        {"fewer entries: the runs they hold", 4, 3, 0, 4, 2},
        {"a partial record in front", 6, 3, 20, 5, -1},
        {"no entries", 0, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t size = 0;
        BYTE* image = CgImage(kThreeGroups, c.entries, c.groups, &size, c.cut);
        CListData list;
        list.LoadCgList(image, size);
        EXPECT_EQ(c.wantEntries, list.EntryCount());
        // The cut shifts the bytes by half a record, so the group words are no longer where they
        // belong; -1 leaves that count unchecked.
        if (c.wantGroups >= 0) {
            EXPECT_EQ(c.wantGroups, list.GroupCount());
        }
        // Holds for each case: a group has at least one entry, and the entries and the two closing
        // words fit in the image.
        EXPECT_LE(list.GroupCount(), list.EntryCount());
        EXPECT_LE(static_cast<size_t>(list.EntryCount()) * LIST_ENTRY_SIZE + 8, size);
    }
}

TEST(ListDataTest, ListsShorterThanTheirCountsLoadNothing)
{
    // These sizes are below the 8 bytes of the two closing words. The FF fill would give
    // impossible counts if they were read anyway.
    for (size_t size : {size_t(0), size_t(3), size_t(7)}) {
        SCOPED_TRACE(size);
        BYTE* image = new BYTE[8]();
        std::memset(image, 0xFF, 8);
        CListData list;
        list.LoadCgList(image, size);
        EXPECT_EQ(0, list.EntryCount());
        EXPECT_EQ(0, list.GroupCount());
        EXPECT_EQ(-1, list.GroupFirstEntry(0));
        EXPECT_EQ(-1, list.NextSeenEntry(0));
        char name[LIST_NAME_BUFFER] = "x";
        list.EntryName(0, name);
        EXPECT_STREQ("", name);
    }
    CListData hm;
    hm.LoadHmList(new BYTE[3](), 3);
    EXPECT_EQ(0, hm.EntryCount());
}

TEST(ListDataTest, GroupRunsAndPages)
{
    size_t size = 0;
    CListData list;
    BYTE* image = CgImage(kThreeGroups, 6, 3, &size);
    list.LoadCgList(image, size);
    const int first[] = {0, 3, 4};
    const int length[] = {3, 1, 2};
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(first[g], list.GroupFirstEntry(g));
        EXPECT_EQ(length[g], list.GroupLength(first[g]));
    }
    EXPECT_EQ(-1, list.GroupFirstEntry(3));
    EXPECT_EQ(-1, list.GroupFirstEntry(-1));
    // Sixteen items fill a page and a started page counts: 17 items need 2 pages, 255 need 16.
    const struct {
        int items, pages;
    } pages[] = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {32, 2}, {33, 3}, {255, 16}};
    for (const auto& p : pages)
        EXPECT_EQ(p.pages, ListPageCount(p.items)) << p.items;
}

TEST(ListDataTest, NamesAreBoundedAndFolderPartsRefused)
{
    // An empty name, "..", and names with a folder or drive part are not plain. In the seventh
    // name the byte 5C is the second half of a Shift-JIS character and no separator. Its literal
    // is split because the hex escape would otherwise take in the c of "cg".
    const std::vector<Rec> recs = {
        {std::string(32, 'a'), 1}, {"..", 1}, {"..\\system", 1}, {"sub/pic", 1}, {"c:pic", 1},
        {"", 1}, {"\x83\x5C" "cg", 1}, {"cg01", 1},
    };
    size_t size = 0;
    CListData list;
    BYTE* image = CgImage(recs, 8, 1, &size);
    list.LoadCgList(image, size);
    ASSERT_EQ(8, list.EntryCount());
    char name[LIST_NAME_BUFFER];
    list.EntryName(0, name);
    EXPECT_EQ(std::string(32, 'a'), name);
    const bool plain[] = {true, false, false, false, false, false, true, true};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(plain[i], list.HasPlainName(i)) << i;
}

TEST(ListDataTest, SeenMarksMatchInAnyCaseAndStepWithinTheGroup)
{
    GlobalVarsGuard vars({"CG01B", "cg03A", "Cg03b", "other"});
    size_t size = 0;
    CListData list;
    BYTE* image = CgImage(kThreeGroups, 6, 3, &size);
    list.LoadCgList(image, size);
    const bool seen[] = {false, true, false, false, true, true};
    for (int i = 0; i < 6; ++i) {
        // IsSeen is given no lookup function, so it can only report what CheckSeen stored before
        // it.
        EXPECT_EQ(seen[i], list.CheckSeen(i, IsGlobalVariableName, nullptr)) << i;
        EXPECT_EQ(seen[i], list.IsSeen(i)) << i;
    }
    // The seen word is set in the image itself.
    EXPECT_EQ(1, list.Data()[1 * LIST_ENTRY_SIZE + 32]);
    // The search includes its starting entry and ends with the group: from 2 it gives -1 although
    // entry 4 is seen, because entry 2 is the last of group 1. Starts at 6 and -1 lie outside the
    // list.
    const struct {
        int from, next;
    } steps[] = {{0, 1}, {1, 1}, {2, -1}, {3, -1}, {4, 4}, {5, 5}, {6, -1}, {-1, -1}};
    for (const auto& s : steps)
        EXPECT_EQ(s.next, list.NextSeenEntry(s.from)) << s.from;
}

TEST(ListDataTest, HmListTakesTheLowByteHeldToTheRecords)
{
    std::vector<Rec> recs;
    for (int i = 0; i < 20; ++i)
        recs.push_back({"hm" + std::to_string(i), 0});
    // The upper bytes are dropped: 0x100 + 17 gives 17 and 0xFFFFFF00 gives 0. 0xFF asks for 255
    // entries and is held to the 20 records.
    const struct {
        DWORD tail;
        int want;
    } cases[] = {{20, 20}, {0x100 + 17, 17}, {0xFFFFFF00u, 0}, {0xFF, 20}, {3, 3}};
    for (const auto& c : cases) {
        size_t size = 0;
        CListData list;
        BYTE* image = HmImage(recs, c.tail, &size);
    list.LoadHmList(image, size);
        EXPECT_EQ(c.want, list.EntryCount()) << c.tail;
    }
}

TEST(ListDataTest, ViewerGeometryStartRestAndClamp)
{
    struct Case {
        int w, h, dir;
        int startX, startY, restX, restY;
    };
    // Directions 0 and 1 scroll along y, from the top and from the bottom; 2 and 3 scroll along x,
    // from the left and from the right. The distance is what exceeds 800x600, so 1000x700 in
    // direction 1 starts at y = 100 and stays at x = 0, while 640x480 does not move.
    const Case cases[] = {
        {800, 600, 0, 0, 0, 0, 0},      {800, 1200, 0, 0, 0, 0, 600},
        {800, 1200, 1, 0, 600, 0, 0},   {1600, 600, 2, 0, 0, 800, 0},
        {1600, 600, 3, 800, 0, 0, 0},   {640, 480, 0, 0, 0, 0, 0},
        {640, 480, 1, 0, 0, 0, 0},      {640, 480, 3, 0, 0, 0, 0},
        {1000, 700, 1, 0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " dir " << c.dir);
        ViewerGeometry g = ComputeViewerGeometry(c.w, c.h, c.dir);
        EXPECT_EQ(c.startX, g.startX);
        EXPECT_EQ(c.startY, g.startY);
        EXPECT_EQ(c.restX, g.restX);
        EXPECT_EQ(c.restY, g.restY);
        // A scroll from the start reaches the rest without leaving the picture.
        int x = g.startX, y = g.startY;
        // The limit of 1000 steps turns a scroll that never arrives into a failure instead of an
        // endless loop.
        for (int i = 0; i < 1000 && (x != g.restX || y != g.restY); ++i) {
            x += g.stepX;
            y += g.stepY;
            ClampViewerPosition(g, &x, &y);
            ASSERT_GE(x, 0);
            ASSERT_GE(y, 0);
            ASSERT_LE(x + 800, c.w > 800 ? c.w : 800);
            ASSERT_LE(y + 600, c.h > 600 ? c.h : 600);
        }
        EXPECT_EQ(g.restX, x);
        EXPECT_EQ(g.restY, y);
    }
    // The height is divided only for two or more frames without the rgb flag. A negative height
    // counts by its size: -1200 over 2 frames gives 600.
    const struct {
        int h, frames;
        bool rgb;
        int want;
    } frames[] = {{1800, 3, false, 600}, {1800, 0, false, 1800}, {1800, 1, false, 1800},
                  {1800, 3, true, 1800}, {-1200, 2, false, 600}};
    for (const auto& f : frames)
        EXPECT_EQ(f.want, ViewerFrameHeight(f.h, f.frames, f.rgb)) << f.h << "/" << f.frames;
}

TEST(ListDataTest, ScrollStartTable)
{
    const struct {
        DWORD group;
        int dir;
    } cases[] = {{0, 0},  {1, 1},  {4, 1},  {5, 0},  {6, 1},  {10, 1}, {11, 1}, {17, 1},
                 {18, 0}, {19, 1}, {40, 1}, {41, 0}, {73, 1}, {74, 0}, {80, 1}, {81, 0},
                 {82, 1}, {83, 1}, {84, 0}, {85, 0}, {86, 1}, {94, 1}, {95, 1}, {96, 0}};
    // The sum also guards the groups that the samples below leave out: a single one changing would
    // move it from 88.
    int up = 0;
    for (DWORD g = 0; g < 200; ++g)
        up += AlbumScrollDirection(g);
    EXPECT_EQ(88, up);
    for (const auto& c : cases)
        EXPECT_EQ(c.dir, AlbumScrollDirection(c.group)) << c.group;
}

TEST(ListDataTest, GridEnabledFlagsAndNavigation)
{
    ScreenButton b[GRID_BUTTONS];
    // SetGridEnabled writes the flags into the records it is given, so the test works on a copy of
    // the table.
    std::memcpy(b, kGridButtons, sizeof(b));
    // Page 1 of 2 with 21 items: 5 slots on it.
    SetGridEnabled(b, 1, 2, 21);
    // Pages count from 0, so page 1 holds items 16 to 20. Records 0 and 1 are the tabs of the two
    // pages, 10 is the return button, and 11 to 15 are the slots in use.
    const int enabled[] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < GRID_BUTTONS; ++i)
        EXPECT_EQ(enabled[i], b[i].enabled) << i;
    const int N = SCREEN_NO_HOVER;
    // Slots stand four to a row: down from 11 is 15, and right from 14 leads nowhere although 15
    // is in use. Down from 12 would be the unused 16, so it goes to return. Up from the top row
    // goes to the tab of the current page, here 1.
    const struct {
        int hover;
        unsigned key;
        int target;
    } cases[] = {
        {N, KEY_UP, 11},      {N, KEY_RIGHT, 11},  {0, KEY_UP, N},       {0, KEY_DOWN, 11},
        {0, KEY_LEFT, N},     {0, KEY_RIGHT, 1},   {1, KEY_RIGHT, N},    {1, KEY_LEFT, 0},
        {10, KEY_UP, 15},     {10, KEY_DOWN, N},   {11, KEY_UP, 1},      {11, KEY_DOWN, 15},
        {12, KEY_DOWN, 10},   {11, KEY_LEFT, N},   {14, KEY_RIGHT, N},   {13, KEY_RIGHT, 14},
        {15, KEY_UP, 11},     {15, KEY_DOWN, 10},  {15, KEY_RIGHT, N},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.target, GridNavigationTarget(b, 1, c.hover, c.key))
            << "hover " << c.hover << " key " << c.key;
    // A full page: the bottom row leads to return, return up to the first column's bottom.
    SetGridEnabled(b, 0, 2, 21);
    EXPECT_EQ(10, GridNavigationTarget(b, 0, 23, KEY_DOWN));
    EXPECT_EQ(22, GridNavigationTarget(b, 0, 26, KEY_UP));
    EXPECT_EQ(23, GridNavigationTarget(b, 0, 10, KEY_UP));
    EXPECT_EQ(0, GridNavigationTarget(b, 0, 12, KEY_UP));
    // Tab 9 leads right to record 10, the return button.
    SetGridEnabled(b, 0, 10, 160);
    EXPECT_EQ(10, GridNavigationTarget(b, 0, 9, KEY_RIGHT));
}

TEST(ListDataTest, AlbumPageCountsSeenPictures)
{
    std::vector<Rec> recs;
    // 17 groups: group g has g % 3 + 1 pictures.
    for (int g = 0; g < 17; ++g)
        for (int i = 0; i <= g % 3; ++i)
            recs.push_back({"g" + std::to_string(g) + "_" + std::to_string(i), DWORD(100 + g)});
    GlobalVarsGuard vars({"G0_0", "g2_1", "g2_2", "g16_0"});
    size_t size = 0;
    CAlbumScreen album;
    BYTE* image = CgImage(recs, DWORD(recs.size()), 17, &size);
    album.m_CGList.LoadCgList(image, size);
    // Pages are counted in groups, not pictures: 33 pictures in 17 groups give 2 pages.
    album.m_nPageCount = ListPageCount(album.m_CGList.GroupCount());
    ASSERT_EQ(2, album.m_nPageCount);
    album.m_nPage = 0;
    album.ComputePage();
    EXPECT_EQ(1, album.m_bAnySeen[0]);
    EXPECT_EQ(1, album.m_nSeenCount[0]);
    EXPECT_EQ(1, album.m_nPictureCount[0]);
    EXPECT_EQ(0, album.m_bAnySeen[1]);
    EXPECT_EQ(2, album.m_nPictureCount[1]);
    EXPECT_EQ(2, album.m_nSeenCount[2]);
    EXPECT_EQ(3, album.m_nPictureCount[2]);
    // Group 15 has no seen picture, yet its slot is enabled: the slot only needs a group.
    EXPECT_EQ(1, album.m_Buttons[GRID_FIRST_SLOT + 15].enabled);
    album.m_nPage = 1;
    album.ComputePage();
    EXPECT_EQ(1, album.m_bAnySeen[0]);
    EXPECT_EQ(2, album.m_nPictureCount[0]);
    // Page 1 holds group 16 alone, so what page 0 left in the other slots must be cleared.
    for (int s = 1; s < GRID_SLOTS; ++s) {
        EXPECT_EQ(0, album.m_Buttons[GRID_FIRST_SLOT + s].enabled) << s;
        EXPECT_EQ(0, album.m_nPictureCount[s]) << s;
    }
}

TEST(ListDataTest, ReplayPageMarksSeenScenes)
{
    std::vector<Rec> recs;
    for (int i = 0; i < 18; ++i)
        recs.push_back({"hm" + std::to_string(i), 0});
    GlobalVarsGuard vars({"HM1", "hm17"});
    size_t size = 0;
    CReplayScreen replay;
    BYTE* image = HmImage(recs, 18, &size);
    replay.m_HmList.LoadHmList(image, size);
    replay.m_nPageCount = ListPageCount(replay.m_HmList.EntryCount());
    // Page 1 holds scenes 16 and 17, so slot 1 stands for hm17 and slot 2 has no scene.
    replay.m_nPage = 1;
    replay.ComputePage();
    EXPECT_EQ(0, replay.m_bSeen[0]);
    EXPECT_EQ(1, replay.m_bSeen[1]);
    EXPECT_EQ(1, replay.m_Buttons[GRID_FIRST_SLOT + 1].enabled);
    EXPECT_EQ(0, replay.m_Buttons[GRID_FIRST_SLOT + 2].enabled);
    EXPECT_TRUE(replay.m_HmList.IsSeen(17));
    replay.m_nPage = 0;
    replay.ComputePage();
    EXPECT_EQ(1, replay.m_bSeen[1]);
    EXPECT_EQ(0, replay.m_bSeen[2]);
}
