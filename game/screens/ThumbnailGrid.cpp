/*
 * Lays out a page of thumbnails with tabs and a return button, decides which buttons are enabled
 * and where a cursor key leads, and supplies look-ups of script globals and whole-file reading for
 * lists. Button indexes tie the grid parts together: kGridButtons, SetGridEnabled and
 * GridNavigationTarget all rely on tabs first, then the return button, then the slots row by row.
 * SetGridEnabled must run after a change of page or item count, since navigation goes by the
 * enabled flags.
 */
#include "game/screens/ThumbnailGrid.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/ProgramFolder.h"
#include "framework/Sjis.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/GlobalVars.h"

namespace {

ScreenButton Tab(int i, int x)
{
    return {x, 29, 48, 32, 48 * i, 120, 48 * i, 152, 48 * i, 184, 48 * i, 184, 0};
}

// Slot (2, 1) lies at x = 309, y = 316 and takes its picture from (144, 216), the same place for
// all four source pairs. The rows come from a table because their spacing is uneven: 113, 111 and
// 113.
ScreenButton Slot(int r, int c)
{
    static const int kRowY[4] = {92, 205, 316, 429};
    int sx = 144 * c, sy = 108 * r;
    return {161 + 148 * c, kRowY[r], 144, 108, sx, sy, sx, sy, sx, sy, sx, sy, 0};
}

// Turns a wanted button into a hover index. The range check comes first, so callers may pass a
// computed neighbour without testing it.
int Enabled(const ScreenButton* buttons, int index)
{
    if (index < 0 || index >= GRID_BUTTONS || !buttons[index].enabled)
        return SCREEN_NO_HOVER;
    return index;
}

char FoldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares Shift-JIS names, ignoring the case of ASCII letters only.
bool SameNameAnyCase(const char* a, const char* b)
{
    for (;;) {
        unsigned char ca = static_cast<unsigned char>(*a);
        if (FoldAscii(*a) != FoldAscii(*b))
            return false;
        if (!ca)
            return true;
        ++a;
        ++b;
        // A trail byte is compared as it is.
        if (IsSjisLeadByte(ca) && *a) {
            if (*a != *b)
                return false;
            ++a;
            ++b;
        }
    }
}

} // namespace

// The order is the index: slot (r, c) must stand at 11 + 4 * r + c, which navigation reverses with
// / 4 and % 4.
const ScreenButton kGridButtons[GRID_BUTTONS] = {
    Tab(0, 385), Tab(1, 448), Tab(2, 511), Tab(3, 574), Tab(4, 637), Tab(5, 700),
    Tab(6, 754), Tab(7, 754), Tab(8, 754), Tab(9, 754),
    {621, 558, 128, 32, 480, 120, 480, 152, 480, 184, 480, 184, 0},
    Slot(0, 0), Slot(0, 1), Slot(0, 2), Slot(0, 3),
    Slot(1, 0), Slot(1, 1), Slot(1, 2), Slot(1, 3),
    Slot(2, 0), Slot(2, 1), Slot(2, 2), Slot(2, 3),
    Slot(3, 0), Slot(3, 1), Slot(3, 2), Slot(3, 3),
};

void SetGridEnabled(ScreenButton* buttons, int page, int pageCount, int itemCount)
{
    for (int i = 0; i < GRID_TABS; ++i)
        buttons[i].enabled = i < pageCount ? 1 : 0;
    buttons[GRID_RETURN].enabled = 1;
    for (int s = 0; s < GRID_SLOTS; ++s) {
        // With 40 items, page 2 starts at item 32, so slots 0 to 7 are enabled and 8 to 15 are
        // not. The product is 64-bit so that a large page cannot overflow.
        long long item = static_cast<long long>(page) * GRID_SLOTS + s;
        buttons[GRID_FIRST_SLOT + s].enabled = item < itemCount ? 1 : 0;
    }
}

// With nothing hovered, any key goes to the first slot, or nowhere on an empty page.
int GridNavigationTarget(const ScreenButton* buttons, int page, int hover, unsigned key)
{
    if (hover == SCREEN_NO_HOVER)
        return Enabled(buttons, GRID_FIRST_SLOT);
    if (hover < GRID_TABS) {
        switch (key) {
        case KEY_DOWN: return Enabled(buttons, GRID_FIRST_SLOT);
        case KEY_LEFT: return hover == 0 ? SCREEN_NO_HOVER : Enabled(buttons, hover - 1);
        case KEY_RIGHT: return Enabled(buttons, hover + 1);
        default: return SCREEN_NO_HOVER;
        }
    }
    if (hover == GRID_RETURN) {
        if (key != KEY_UP)
            return SCREEN_NO_HOVER;
        // The leftmost slots of rows 3, 2 and 1, tried from the bottom. Slots fill in order, so
        // the first enabled one marks the lowest of these rows in use.
        static const int kUp[] = {23, 19, 15};
        for (int s : kUp)
            if (buttons[s].enabled)
                return s;
        return SCREEN_NO_HOVER;
    }
    if (hover < GRID_FIRST_SLOT || hover >= GRID_BUTTONS)
        return SCREEN_NO_HOVER;
    int s = hover - GRID_FIRST_SLOT;
    int row = s / 4, col = s % 4;
    switch (key) {
    // Tab indexes equal page numbers, so up from the top row reaches the tab of the current page.
    case KEY_UP: return row == 0 ? Enabled(buttons, page) : Enabled(buttons, hover - 4);
    case KEY_DOWN: {
        if (row == 3)
            return Enabled(buttons, GRID_RETURN);
        // An empty place below falls through to the return button: with 6 items, down from slot 3
        // would need item 7 and so leaves the grid.
        int below = Enabled(buttons, hover + 4);
        return below != SCREEN_NO_HOVER ? below : Enabled(buttons, GRID_RETURN);
    }
    case KEY_LEFT: return col == 0 ? SCREEN_NO_HOVER : Enabled(buttons, hover - 1);
    case KEY_RIGHT: return col == 3 ? SCREEN_NO_HOVER : Enabled(buttons, hover + 1);
    default: return SCREEN_NO_HOVER;
    }
}

// The first node with the name decides: if it is no integer or has no value, the search ends with
// false and *value stays unchanged.
bool FindGlobalInt(const char* name, int* value)
{
    for (const ScriptNode* n = g_globalVars; n; n = n->next) {
        if (!SameNameAnyCase(n->name, name))
            continue;
        if (n->sigil != SIGIL_INT || !n->value)
            return false;
        // Copied bytewise, so the stored value needs no particular alignment.
        std::memcpy(value, n->value, sizeof(int));
        return true;
    }
    return false;
}

bool IsGlobalVariableName(const char* name, void*)
{
    for (const ScriptNode* n = g_globalVars; n; n = n->next)
        if (SameNameAnyCase(n->name, name))
            return true;
    return false;
}

namespace {

BYTE* NewListImage(size_t size)
{
    return new (std::nothrow) BYTE[size];
}

ListImageAllocator s_allocateListImage = &NewListImage;

// A list larger than this is no list of this game.
const DWORD kMaxListBytes = 64u * 1024 * 1024;

// Memory for a list of bytes bytes, or null when there is none for it.
BYTE* AllocateListImage(DWORD bytes)
{
    if (bytes > kMaxListBytes)
        return nullptr;
    // An empty list still gets one byte, because null is reserved for having no memory.
    return s_allocateListImage(bytes ? bytes : 1);
}

} // namespace

ListImageAllocator SetListImageAllocator(ListImageAllocator allocator)
{
    ListImageAllocator previous = s_allocateListImage;
    s_allocateListImage = allocator ? allocator : &NewListImage;
    return previous;
}

// The caller frees the image with delete[]. Once the file in the program folder opens, its outcome
// is final; the archive is tried only when the path does not fit or the file cannot be opened.
ListReadResult ReadListFile(const char* name, BYTE** out, DWORD* size)
{
    *out = nullptr;
    *size = 0;
    char path[MAX_PATH + 1];
    int n = std::snprintf(path, sizeof(path), "%s\\%s", g_programFolder, name);
    if (n > 0 && static_cast<size_t>(n) < sizeof(path)) {
        HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD high = 0;
            DWORD bytes = GetFileSize(file, &high);
            BYTE* image = nullptr;
            if (high == 0 && bytes != INVALID_FILE_SIZE)
                image = AllocateListImage(bytes);
            // A size that cannot be read or exceeds the limit also leaves image null, and so is
            // reported as no memory.
            if (!image) {
                CloseHandle(file);
                return LISTREAD_NO_MEMORY;
            }
            DWORD got = 0;
            // An empty file succeeds without a read, and a short read counts as a failure.
            bool ok = bytes == 0 || (ReadFile(file, image, bytes, &got, NULL) && got == bytes);
            CloseHandle(file);
            if (!ok) {
                delete[] image;
                return LISTREAD_MISSING;
            }
            *out = image;
            *size = bytes;
            return LISTREAD_OK;
        }
    }
    CScreenLinks* links = GetScreenLinks();
    int bytes = links->ScriptArchiveEntrySize(name);
    // Unlike an empty file on disk, an archive entry of size 0 counts as missing.
    if (bytes <= 0)
        return LISTREAD_MISSING;
    BYTE* image = AllocateListImage(static_cast<DWORD>(bytes));
    if (!image)
        return LISTREAD_NO_MEMORY;
    if (!links->ReadScriptArchiveEntry(name, image, static_cast<DWORD>(bytes))) {
        delete[] image;
        return LISTREAD_MISSING;
    }
    *out = image;
    *size = static_cast<DWORD>(bytes);
    return LISTREAD_OK;
}
