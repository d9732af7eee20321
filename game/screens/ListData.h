#pragma once
#include <windows.h>

#include <cstddef>

// One record of cglist.dat and hmlist.dat: a picture's or scene's name (also the name of the
// global variable that marks it seen), its seen word and its group value.
struct ListDataEntry {
    char name[32];
    DWORD seen;
    DWORD group;
};

const size_t LIST_ENTRY_SIZE = 40;
const size_t LIST_NAME_SIZE = 32;
// A list name as a string: the 32 bytes of the record and a NUL they may lack.
const size_t LIST_NAME_BUFFER = LIST_NAME_SIZE + 1;

// Whether a global variable of this name exists (names compared without regard to case).
typedef bool (*ListSeenTest)(const char* name, void* context);

// The list files are read whole and kept; every count in them is checked against the bytes that
// really hold records, so a truncated or lying file never leads a read past the image.
class CListData {
public:
    CListData();
    ~CListData();

    // Takes the image (new[]; the list deletes it). The CG form ends with the entry count and
    // the group count (u32 each), the scene form with a u32 whose low byte counts the entries.
    void LoadCgList(BYTE* image, size_t size);
    void LoadHmList(BYTE* image, size_t size);
    void Release();

    bool IsLoaded() const { return m_pData != nullptr; }
    int EntryCount() const { return m_nEntries; }
    int GroupCount() const { return m_nGroups; }

    // The entry's name, bounded and NUL-ended ("" for an index outside the list).
    void EntryName(int index, char* out) const;
    // The name makes a file name of the picture folder: not empty and no drive or folder part.
    bool HasPlainName(int index) const;
    DWORD EntryGroup(int index) const;
    bool IsSeen(int index) const;
    void MarkSeen(int index);
    // Looks the entry's name up and marks it seen when found; the result of the look-up.
    bool CheckSeen(int index, ListSeenTest seen, void* context);

    // The first entry of the n-th run of equal group values, or -1.
    int GroupFirstEntry(int group) const;
    // Entries of the run that starts at first.
    int GroupLength(int first) const;
    // From index on, the first seen entry of the run of index's group value that starts at or
    // before index, or -1 when the group (or the list) ends first.
    int NextSeenEntry(int index) const;

    // What the raw image says, for the checks of the tests.
    const BYTE* Data() const { return m_pData; }
    size_t Size() const { return m_nSize; }

private:
    CListData(const CListData&) = delete;
    CListData& operator=(const CListData&) = delete;

    BYTE* Entry(int index) const;
    void Take(BYTE* image, size_t size);

    BYTE* m_pData;
    size_t m_nSize;
    int m_nEntries;
    int m_nGroups;
};

// Pages of 16 for n items.
int ListPageCount(int items);

// The CG viewer's geometry for a picture of width W and frame height H: the start and rest
// positions of a scroll direction (0 down, 1 up, 2 right, 3 left) and the clamp of a position,
// both within 0 … W − 800 and 0 … H − 600 (0 when the picture is not larger than the screen).
struct ViewerGeometry {
    int maxX;
    int maxY;
    int startX, startY;
    int restX, restY;
    int stepX, stepY; // the move of one scroll step
};
ViewerGeometry ComputeViewerGeometry(int width, int frameHeight, int direction);
void ClampViewerPosition(const ViewerGeometry& g, int* x, int* y);
// Height of one frame: the picture's height divided by its frame count (never by 0).
int ViewerFrameHeight(int height, int frameCount, bool plainRgb);
// Whether the album's first picture of a group with this value scrolls upwards.
int AlbumScrollDirection(DWORD groupValue);
