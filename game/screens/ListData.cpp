/*
 * Holds a list file as one raw image and answers questions about its 40-byte records, along with
 * the paging and scrolling arithmetic for showing them. The two loaders take over the image and
 * limit the counts at its end to the records that fit; Entry then checks each index against that
 * count, and the other accessors go through it. Groups are not stored as such: they are runs of
 * neighbouring entries with equal group values, found by scanning.
 */
#include "game/screens/ListData.h"

#include <cstring>

#include "framework/Sjis.h"
#include "game/core/SaveFile.h"

namespace {

// The group values whose first picture starts at the bottom and scrolls up.
struct ScrollRun {
    DWORD first;
    DWORD last;
};
// Both ends of a run are included. Values in the gaps, such as 5, 18, 41, 74 and 81, scroll down.
const ScrollRun kScrollUpRuns[] = {
    {1, 4}, {6, 10}, {95, 95}, {11, 17}, {19, 40}, {42, 73}, {75, 80}, {82, 82}, {83, 83}, {86, 94},
};

} // namespace

CListData::CListData() : m_pData(nullptr), m_nSize(0), m_nEntries(0), m_nGroups(0) {}

CListData::~CListData()
{
    Release();
}

void CListData::Release()
{
    delete[] m_pData;
    m_pData = nullptr;
    m_nSize = 0;
    m_nEntries = 0;
    m_nGroups = 0;
}

void CListData::Take(BYTE* image, size_t size)
{
    // The old image is deleted first, so the new one must not be the image already held.
    Release();
    m_pData = image;
    m_nSize = image ? size : 0;
}

void CListData::LoadCgList(BYTE* image, size_t size)
{
    Take(image, size);
    if (!m_pData || m_nSize < 8)
        return;
    // The last eight bytes are the two counts, entries first. An image too short for them stays
    // loaded with no entries.
    DWORD entries = GetLE32(m_pData + m_nSize - 8);
    DWORD groups = GetLE32(m_pData + m_nSize - 4);
    // Only whole records in front of the two counts exist.
    DWORD room = static_cast<DWORD>((m_nSize - 8) / LIST_ENTRY_SIZE);
    m_nEntries = static_cast<int>(entries < room ? entries : room);
    int runs = 0;
    for (int i = 0; i < m_nEntries; ++i)
        if (i == 0 || EntryGroup(i) != EntryGroup(i - 1))
            ++runs;
    // The stored group count may be lower than the number of runs but not higher, so each group
    // below m_nGroups has a first entry.
    m_nGroups = static_cast<int>(groups < static_cast<DWORD>(runs) ? groups : runs);
}

void CListData::LoadHmList(BYTE* image, size_t size)
{
    Take(image, size);
    if (!m_pData || m_nSize < 4)
        return;
    // Only the low byte of the closing word counts, so this form holds at most 255 entries.
    int count = m_pData[m_nSize - 4];
    int room = static_cast<int>((m_nSize - 4) / LIST_ENTRY_SIZE);
    m_nEntries = count < room ? count : room;
    m_nGroups = 0;
}

BYTE* CListData::Entry(int index) const
{
    if (!m_pData || index < 0 || index >= m_nEntries)
        return nullptr;
    return m_pData + static_cast<size_t>(index) * LIST_ENTRY_SIZE;
}

void CListData::EntryName(int index, char* out) const
{
    out[0] = 0;
    const BYTE* e = Entry(index);
    if (!e)
        return;
    size_t n = 0;
    // A name of 32 bytes fills its field without a NUL, so the scan also stops at the field's end;
    // out needs LIST_NAME_BUFFER bytes.
    while (n < LIST_NAME_SIZE && e[n])
        ++n;
    size_t keep = SjisCutLength(reinterpret_cast<const char*>(e), n, LIST_NAME_SIZE);
    std::memcpy(out, e, keep);
    out[keep] = 0;
}

bool CListData::HasPlainName(int index) const
{
    char name[LIST_NAME_BUFFER];
    EntryName(index, name);
    if (!name[0])
        return false;
    for (size_t i = 0; name[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // The second byte of a Shift-JIS character can be 0x5C, the code of a backslash, so both
        // bytes are skipped together.
        if (IsSjisLeadByte(c) && name[i + 1]) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':')
            return false;
    }
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

DWORD CListData::EntryGroup(int index) const
{
    const BYTE* e = Entry(index);
    return e ? GetLE32(e + 36) : 0;
}

bool CListData::IsSeen(int index) const
{
    const BYTE* e = Entry(index);
    return e && GetLE32(e + 32) != 0;
}

void CListData::MarkSeen(int index)
{
    BYTE* e = Entry(index);
    if (!e)
        return;
    // Writes the seen word as a little-endian 1, in the image in memory.
    e[32] = 1;
    e[33] = e[34] = e[35] = 0;
}

bool CListData::CheckSeen(int index, ListSeenTest seen, void* context)
{
    char name[LIST_NAME_BUFFER];
    EntryName(index, name);
    // A failed look-up does not clear a seen word that is already set.
    if (!name[0] || !seen || !seen(name, context))
        return false;
    MarkSeen(index);
    return true;
}

int CListData::GroupFirstEntry(int group) const
{
    if (group < 0 || group >= m_nGroups)
        return -1;
    // Counts runs, not distinct values: the group values 7, 7, 3, 7 make three runs, and group 2
    // starts at entry 3.
    int run = -1;
    for (int i = 0; i < m_nEntries; ++i) {
        if (i == 0 || EntryGroup(i) != EntryGroup(i - 1))
            ++run;
        if (run == group)
            return i;
    }
    return -1;
}

int CListData::GroupLength(int first) const
{
    if (first < 0 || first >= m_nEntries)
        return 0;
    DWORD value = EntryGroup(first);
    // Counting starts at first itself, so an index in the middle of a run gives only the rest of
    // it.
    int n = first;
    while (n < m_nEntries && EntryGroup(n) == value)
        ++n;
    return n - first;
}

int CListData::NextSeenEntry(int index) const
{
    if (index < 0 || index >= m_nEntries)
        return -1;
    // The entry at index is tested too, so a caller looking for the following one passes index +
    // 1.
    DWORD value = EntryGroup(index);
    for (int i = index; i < m_nEntries && EntryGroup(i) == value; ++i)
        if (IsSeen(i))
            return i;
    return -1;
}

int ListPageCount(int items)
{
    // Rounds up: 16 items make one page, 17 make two.
    return items <= 0 ? 0 : (items + 15) / 16;
}

ViewerGeometry ComputeViewerGeometry(int width, int frameHeight, int direction)
{
    ViewerGeometry g;
    // A picture no larger than the screen has nothing to scroll over.
    g.maxX = width > 800 ? width - 800 : 0;
    g.maxY = frameHeight > 600 ? frameHeight - 600 : 0;
    g.startX = g.startY = g.restX = g.restY = g.stepX = g.stepY = 0;
    // Scrolling runs from start to rest in steps of 4. A picture 1000 high has maxY = 400, so
    // direction 1 goes from 400 up to 0 in 100 steps; an unknown direction is treated as 0.
    switch (direction) {
    case 1: g.startY = g.maxY; g.stepY = -4; break;
    case 2: g.restX = g.maxX; g.stepX = 4; break;
    case 3: g.startX = g.maxX; g.stepX = -4; break;
    default: g.restY = g.maxY; g.stepY = 4; break;
    }
    return g;
}

void ClampViewerPosition(const ViewerGeometry& g, int* x, int* y)
{
    if (*x < 0)
        *x = 0;
    if (*x > g.maxX)
        *x = g.maxX;
    if (*y < 0)
        *y = 0;
    if (*y > g.maxY)
        *y = g.maxY;
}

int ViewerFrameHeight(int height, int frameCount, bool plainRgb)
{
    // A negative height, as in a top-down bitmap, counts by its size: -1200 with two frames gives
    // 600.
    if (height < 0)
        height = -height;
    if (plainRgb || frameCount <= 1)
        return height;
    return height / frameCount;
}

int AlbumScrollDirection(DWORD groupValue)
{
    for (const ScrollRun& r : kScrollUpRuns)
        if (r.first <= groupValue && groupValue <= r.last)
            return 1;
    return 0;
}
