/*
 * Looks up entries by name in an archive whose directory of fixed-size records starts at offset 0,
 * and reads their data. A lookup either walks the directory in the file or follows a linked list
 * that VpkCacheDirectory built beforehand. That call has to precede VpkOpen for the same path,
 * because the handle notes its path only when a slot already holds it. VpkSeekEntry, VpkReadEntry
 * and VpkGetEntryInfo ask VpkFindDirectory which way to go. Cached lookups share one remembered
 * node, which lets a repeated name start where it was last found.
 */
#include "game/graphics/Vpk.h"

#include <cstring>
#include <new>

// One slot for each archive path. A used slot may have an empty list, and slots become free again
// only through VpkFreeDirectories.
VpkDirSlot g_vpkDirCache[kVpkDirCacheSlots];

namespace {
// The latest successful lookup through the cache.
VpkHandle* s_pLastHandle = nullptr;
// Borrowed from a list in g_vpkDirCache, so it must be cleared before or with that list. After a
// miss it may be a first node with another name, which is why CachedStart compares the name before
// using it.
VpkDirNode* s_pLastNode = nullptr;

// Positions are kept in i32 fields; data beyond this cannot be addressed.
const long long kMaxPosition = 0x7FFFFFFF;

unsigned Le32(const unsigned char* p)
{
    // Little-endian: bytes 10 02 00 00 give 0x210, or 528. The top byte is made unsigned first
    // because a value of 128 or more shifted by 24 would not fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24);
}

// Folds ASCII letters only, whatever the locale; bytes from 0x80 up stay as they are.
unsigned char Lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
}

// A cheap first test that is looser than Lower: '[' and '{' also pass, being 0x20 apart.
// VpkNameDiffers makes the real decision.
bool FirstCharsMatch(const char* a, const char* b)
{
    unsigned char x = static_cast<unsigned char>(a[0]);
    unsigned char y = static_cast<unsigned char>(b[0]);
    return x == y || x + 0x20 == y || y + 0x20 == x;
}

bool NameMatches(const VpkEntry& entry, const char* name)
{
    return FirstCharsMatch(entry.name, name) && VpkNameDiffers(entry.name, name) == 0;
}

// A result of 0 means there is no value to report, also for an unknown what; the lookups then go
// on to the next entry of the same name.
int EntryValue(const VpkEntry& e, int what)
{
    switch (what) {
    case VPK_INFO_OFFSET:
        // In a cached node this is the absolute data position; in an entry fresh from the file it
        // is the distance from the entry's end.
        return static_cast<int>(e.offset);
    case VPK_INFO_SIZE:
        return static_cast<int>(e.size);
    case VPK_INFO_ATTRIBUTE:
        return e.attribute;
    case VPK_INFO_DATE:
        // 15 April 2003 becomes (2003 * 100 + 4) * 100 + 15 = 20030415; in the same way 14:05
        // becomes 1405 below.
        return (e.year * 100 + e.month) * 100 + e.day;
    case VPK_INFO_TIME:
        return e.hour * 100 + e.minute;
    default:
        return 0;
    }
}

bool SeekTo(HANDLE stream, long long position)
{
    return position >= 0 && VpkSeek(stream, position, FILE_BEGIN);
}

// Called after every read of an entry; nothing listens to it.
void VpkPostRead(const char* /*name*/, int /*code*/)
{
}

// Reads a directory from offset 0 with its own buffer; skips move forward only, so every walk
// ends at the end of the file at the latest.
class CDirReader {
public:
    // Moves the caller's stream to the start. If that fails, the first Fill refuses and the walk
    // sees no entries.
    explicit CDirReader(HANDLE stream) : m_hStream(stream), m_nPos(0), m_nHave(0), m_nAt(0),
                                         m_bFailed(!SeekTo(stream, 0)) {}

    // The next 32 bytes; false at the end of the file (or of the directory's readable bytes).
    bool Next(VpkEntry* entry)
    {
        unsigned char raw[kVpkEntrySize];
        // An entry may straddle two buffer fills, so it is gathered in pieces. One cut short by
        // the end of the file is dropped.
        for (size_t got = 0; got < sizeof(raw);) {
            if (m_nAt == m_nHave && !Fill())
                return false;
            size_t n = sizeof(raw) - got;
            if (n > m_nHave - m_nAt)
                n = m_nHave - m_nAt;
            std::memcpy(raw + got, m_buffer + m_nAt, n);
            m_nAt += n;
            got += n;
        }
        m_nPos += kVpkEntrySize;
        VpkDecodeEntry(raw, entry);
        return true;
    }

    void Skip(unsigned count)
    {
        unsigned long long left = count;
        size_t inBuffer = m_nHave - m_nAt;
        if (left <= inBuffer) {
            m_nAt += static_cast<size_t>(left);
        } else {
            // The file pointer already stands behind the buffered bytes, so only the rest is
            // sought: skipping 1000 with 300 unread in the buffer seeks 700 ahead. A skip past the
            // end of the file shows up as an empty read in the next Fill.
            left -= inBuffer;
            m_nAt = m_nHave = 0;
            m_bFailed = m_bFailed || !VpkSeek(m_hStream, static_cast<long long>(left), FILE_CURRENT);
        }
        m_nPos += count;
    }

    // File position just behind the entry last read.
    long long Position() const { return m_nPos; }

private:
    // Overwrites the buffer, so it may be called only when m_nAt has reached m_nHave.
    bool Fill()
    {
        if (m_bFailed)
            return false;
        DWORD got = 0;
        if (!ReadFile(m_hStream, m_buffer, sizeof(m_buffer), &got, NULL) || got == 0)
            return false;
        m_nHave = got;
        m_nAt = 0;
        return true;
    }

    HANDLE m_hStream;
    // Counts the bytes consumed; the stream's own pointer runs ahead of it by what is still unread
    // in the buffer.
    long long m_nPos;
    size_t m_nHave;
    // The unread bytes are m_buffer[m_nAt] up to, but not including, m_buffer[m_nHave].
    size_t m_nAt;
    // Once set it stays set, so a failed seek ends the walk instead of reading entries from the
    // wrong place.
    bool m_bFailed;
    unsigned char m_buffer[16384];
};

// Walks the directory of the archive file: visit(entry, end, dataPos) for every normal entry
// whose data can be addressed, end being the file position just behind the entry; the walk stops
// when visit returns false. False when the reader cannot be made.
template <typename Visit>
bool WalkDirectory(HANDLE stream, Visit visit)
{
    // The visitor must not move the stream, because the reader's next Fill continues from the
    // stream's pointer.
    CDirReader* reader = new (std::nothrow) CDirReader(stream);
    if (!reader)
        return false;
    VpkEntry e;
    while (reader->Next(&e)) {
        unsigned char first = static_cast<unsigned char>(e.name[0]);
        // A zero first byte marks the end of the directory.
        if (first == 0x00)
            break;
        if (first == 0xFF) {
            // A first byte of 0xFF marks a gap whose length is in offset: if such an entry ends at
            // 64 with offset 96, the next entry is read at 160.
            reader->Skip(e.offset);
            continue;
        }
        long long end = reader->Position();
        // Offsets count from the end of their own entry: one ending at 64 with offset 1000 has its
        // data at 1064. The 64-bit sum cannot wrap, and an entry too far out is passed over
        // without ending the walk.
        long long dataPos = end + e.offset;
        if (dataPos > kMaxPosition)
            continue;
        if (!visit(e, end, dataPos))
            break;
    }
    delete reader;
    return true;
}

// Scans the archive file for the first normal entry named name that accepts(entry) ; on success
// header and data give its absolute positions.
template <typename Accept>
bool ScanFor(HANDLE stream, const char* name, Accept accept, VpkEntry* found, long long* header,
             long long* data)
{
    // The outputs are written only on a hit. The stream is left wherever the reader stopped, so
    // callers must seek before they read.
    bool ok = false;
    WalkDirectory(stream, [&](const VpkEntry& e, long long end, long long dataPos) {
        if (!NameMatches(e, name) || !accept(e))
            return true;
        *found = e;
        *header = end - static_cast<long long>(kVpkEntrySize);
        *data = dataPos;
        ok = true;
        return false;
    });
    return ok;
}

// The common start of the cached lookups: the last hit when it is this handle's and has the
// wanted name, else the first node (which becomes the last hit).
VpkDirNode* CachedStart(const char* name, VpkHandle* handle, VpkDirNode* first)
{
    // With duplicate names a repeated lookup starts at the earlier hit, not at the front of the
    // list.
    if (s_pLastNode && s_pLastHandle == handle && NameMatches(s_pLastNode->entry, name))
        return s_pLastNode;
    s_pLastHandle = handle;
    s_pLastNode = first;
    return first;
}

VpkDirNode* CachedFind(const char* name, VpkHandle* handle, VpkDirNode* first)
{
    for (VpkDirNode* node = CachedStart(name, handle, first); node; node = node->next) {
        if (NameMatches(node->entry, name)) {
            s_pLastHandle = handle;
            s_pLastNode = node;
            return node;
        }
    }
    return nullptr;
}

bool HasName(const char* name)
{
    return name && name[0];
}

// Moves the stream by offset or leaves it where it was. A target before the start of the file is
// refused without moving.
bool MoveRelative(HANDLE stream, int offset)
{
    LARGE_INTEGER zero, here, there, move;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(stream, zero, &here, FILE_CURRENT))
        return false;
    move.QuadPart = offset;
    long long want = here.QuadPart + offset;
    if (want >= 0 && SetFilePointerEx(stream, move, &there, FILE_CURRENT) &&
        there.QuadPart == want)
        return true;
    SetFilePointerEx(stream, here, NULL, FILE_BEGIN);
    return false;
}

// Reads the entry whose data lies at dataPos; see VpkReadEntry.
DWORD ReadAt(const char* name, HANDLE stream, long long dataPos, unsigned entrySize, void* buffer,
             DWORD size)
{
    if (!SeekTo(stream, dataPos))
        return 0;
    // A request larger than the entry is refused, not shortened. Size 0 asks for the whole entry,
    // so the buffer must then hold entrySize bytes.
    if (size > entrySize)
        return 0;
    DWORD read = VpkReadBlocks(stream, buffer, size ? size : entrySize);
    VpkPostRead(name, 0xFF);
    return read;
}

// Finds name through the cached directory and takes its data position as the handle's; the
// node, or null.
VpkDirNode* FindCachedEntry(const char* name, VpkHandle* handle, VpkDirNode* first)
{
    // After a miss the stream stands at the start of the file and the handle keeps its former
    // positions.
    if (!SeekTo(handle->m_hStream, 0))
        return nullptr;
    VpkDirNode* node = CachedFind(name, handle, first);
    if (!node)
        return nullptr;
    handle->m_nEntryPos = 0;
    // Already absolute, and it fits an int because WalkDirectory passes over anything beyond
    // kMaxPosition.
    handle->m_nDataPos = static_cast<int>(node->entry.offset);
    return node;
}

// Finds name by scanning the archive's directory and takes its positions as the handle's.
bool ScanEntry(const char* name, VpkHandle* handle, VpkEntry* e)
{
    long long header, data;
    auto any = [](const VpkEntry&) { return true; };
    if (!ScanFor(handle->m_hStream, name, any, e, &header, &data))
        return false;
    handle->m_nEntryPos = static_cast<int>(header);
    handle->m_nDataPos = static_cast<int>(data);
    return true;
}
}

void VpkDecodeEntry(const unsigned char* b, VpkEntry* e)
{
    // A name that fills the whole field has no terminating NUL, so it must be compared with a
    // length limit.
    std::memcpy(e->name, b, kVpkNameSize);
    e->offset = Le32(b + 16);
    e->size = Le32(b + 20);
    e->attribute = b[24];
    e->reserved = b[25];
    // Low byte first: D3 07 gives 0x07D3, the year 2003.
    e->year = static_cast<unsigned short>(b[26] | (b[27] << 8));
    e->month = b[28];
    e->day = b[29];
    e->hour = b[30];
    e->minute = b[31];
}

// Returns 0 for equal names, ignoring ASCII case, and 1 otherwise; null differs from everything.
// When max characters match without a NUL, b[max] is read, so a fixed-size entry name belongs in a
// and the terminated string in b.
int VpkNameDiffers(const char* a, const char* b, size_t max)
{
    if (!a || !b)
        return 1;
    for (size_t i = 0; i < max; ++i) {
        unsigned char x = Lower(static_cast<unsigned char>(a[i]));
        unsigned char y = Lower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return 1;
        if (x == 0)
            return 0;
    }
    // max bytes equal and a holds no NUL in them: b must end there.
    return b[max] != '\0';
}

void VpkCacheDirectory(const char* path)
{
    // The length limit makes the strcpy below fit and guarantees that path comparisons meet a NUL.
    if (!path || !path[0] || std::strlen(path) >= kVpkPathSize)
        return;
    VpkDirSlot* slot = nullptr;
    for (VpkDirSlot& s : g_vpkDirCache) {
        // The whole table is searched for the path before a free slot is taken, so a path is never
        // cached twice.
        if (s.m_bUsed && VpkNameDiffers(s.m_szPath, path, kVpkPathSize) == 0)
            return;
        if (!s.m_bUsed && !slot)
            slot = &s;
    }
    // With every slot taken the archive stays uncached, and its handles scan the file.
    if (!slot)
        return;
    // The slot is claimed before the file is opened. If opening fails, the empty list makes
    // lookups scan the file, and later calls for this path return early.
    slot->m_bUsed = true;
    std::strcpy(slot->m_szPath, path);
    slot->m_pFirst = nullptr;

    HANDLE stream = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (stream == INVALID_HANDLE_VALUE)
        return;
    // Appending through tail keeps file order, so the first of several equal names is the same as
    // in a scan.
    VpkDirNode** tail = &slot->m_pFirst;
    WalkDirectory(stream, [&](const VpkEntry& e, long long, long long dataPos) {
        VpkDirNode* node = new (std::nothrow) VpkDirNode;
        if (!node)
            return false;
        node->entry = e;
        // Nodes do not keep their place in the file, so the relative offset is made absolute here.
        node->entry.offset = static_cast<unsigned>(dataPos);
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
        return true;
    });
    CloseHandle(stream);
}

// Node pointers held by callers become invalid. Open handles remain usable: VpkFindDirectory no
// longer finds their path, and they scan instead.
void VpkFreeDirectories()
{
    for (VpkDirSlot& s : g_vpkDirCache) {
        for (VpkDirNode* node = s.m_pFirst; node;) {
            VpkDirNode* next = node->next;
            delete node;
            node = next;
        }
        s.m_pFirst = nullptr;
        s.m_szPath[0] = '\0';
        s.m_bUsed = false;
    }
    s_pLastHandle = nullptr;
    s_pLastNode = nullptr;
}

// The caller owns the handle and gives it back with VpkClose; null when the file cannot be opened
// or memory runs out.
VpkHandle* VpkOpen(const char* path)
{
    if (!path || !path[0])
        return nullptr;
    HANDLE stream = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (stream == INVALID_HANDLE_VALUE)
        return nullptr;
    VpkHandle* handle = new (std::nothrow) VpkHandle();
    if (!handle) {
        CloseHandle(stream);
        return nullptr;
    }
    handle->m_hStream = stream;
    if (std::strlen(path) < kVpkPathSize) {
        for (const VpkDirSlot& s : g_vpkDirCache) {
            if (s.m_bUsed && VpkNameDiffers(s.m_szPath, path, kVpkPathSize) == 0) {
                std::strcpy(handle->m_szPath, path);
                break;
            }
        }
    }
    return handle;
}

int VpkClose(VpkHandle* handle)
{
    if (!handle)
        return 0;
    // A later handle may get the same address; it must not follow this one's last hit.
    if (s_pLastHandle == handle) {
        s_pLastHandle = nullptr;
        s_pLastNode = nullptr;
    }
    CloseHandle(handle->m_hStream);
    delete handle;
    return 1;
}

// Searches by path on each call, so a handle holds no pointer into the lists. Null also stands for
// an empty list.
VpkDirNode* VpkFindDirectory(VpkHandle* handle)
{
    if (!handle || !handle->m_szPath[0])
        return nullptr;
    for (const VpkDirSlot& s : g_vpkDirCache)
        if (s.m_bUsed && VpkNameDiffers(s.m_szPath, handle->m_szPath, kVpkPathSize) == 0)
            return s.m_pFirst;
    return nullptr;
}

int VpkQueryCached(const char* name, int what, VpkHandle* handle, VpkDirNode* first)
{
    if (!HasName(name) || !handle)
        return -1;
    for (VpkDirNode* node = CachedStart(name, handle, first); node; node = node->next) {
        if (!NameMatches(node->entry, name))
            continue;
        s_pLastHandle = handle;
        s_pLastNode = node;
        int value = EntryValue(node->entry, what);
        // A zero value does not end the search; a later entry of the same name may supply one.
        // Without any, the answer is -1.
        if (value != 0)
            return value;
    }
    return -1;
}

int VpkGetEntryInfo(const char* name, int what, VpkHandle* handle)
{
    if (!HasName(name) || !handle)
        return -1;
    if (VpkDirNode* first = VpkFindDirectory(handle))
        return VpkQueryCached(name, what, handle, first);
    VpkEntry e;
    long long header, data;
    // Applies the rule of VpkQueryCached to the scan: entries whose value is 0 are passed over.
    auto nonZero = [what](const VpkEntry& entry) { return EntryValue(entry, what) != 0; };
    if (!ScanFor(handle->m_hStream, name, nonZero, &e, &header, &data))
        return -1;
    return EntryValue(e, what);
}

int VpkSeekCached(const char* name, int offset, VpkHandle* handle, VpkDirNode* first)
{
    if (!handle)
        return 0;
    // A non-zero offset is a move relative to the current position; name and directory are then
    // ignored and the offset itself is the success value.
    if (offset != 0)
        return MoveRelative(handle->m_hStream, offset) ? offset : 0;
    if (!HasName(name) || !FindCachedEntry(name, handle, first))
        return 0;
    if (!SeekTo(handle->m_hStream, handle->m_nDataPos))
        return 0;
    return handle->m_nDataPos;
}

int VpkSeekEntry(const char* name, int offset, VpkHandle* handle)
{
    if (!handle)
        return 0;
    if (offset != 0)
        return MoveRelative(handle->m_hStream, offset) ? offset : 0;
    if (VpkDirNode* first = VpkFindDirectory(handle))
        return VpkSeekCached(name, 0, handle, first);
    if (!HasName(name))
        return 0;
    VpkEntry e;
    if (!ScanEntry(name, handle, &e))
        return 0;
    // The stream ends at the entry's header, while the return value is the data position: with
    // header 32 and data 1064 it stands at 32 and 1064 is returned.
    if (!SeekTo(handle->m_hStream, handle->m_nEntryPos))
        return 0;
    return handle->m_nDataPos;
}

DWORD VpkReadCached(const char* name, void* buffer, DWORD size, VpkHandle* handle,
                    VpkDirNode* first)
{
    if (!handle || !buffer)
        return 0;
    if (!HasName(name))
        return VpkReadEntry(name, buffer, size, handle);
    VpkDirNode* node = FindCachedEntry(name, handle, first);
    if (!node)
        return 0;
    return ReadAt(name, handle->m_hStream, handle->m_nDataPos, node->entry.size, buffer, size);
}

DWORD VpkReadEntry(const char* name, void* buffer, DWORD size, VpkHandle* handle)
{
    if (!handle || !buffer)
        return 0;
    if (!HasName(name)) {
        // Without a name the bytes come raw from the start of the file, and no entry can supply a
        // length, so size must be given.
        if (size == 0 || !SeekTo(handle->m_hStream, 0))
            return 0;
        DWORD read = VpkReadBlocks(handle->m_hStream, buffer, size);
        VpkPostRead(name, 0xFF);
        return read;
    }
    if (VpkDirNode* first = VpkFindDirectory(handle))
        return VpkReadCached(name, buffer, size, handle, first);
    VpkEntry e;
    if (!ScanEntry(name, handle, &e))
        return 0;
    return ReadAt(name, handle->m_hStream, handle->m_nDataPos, e.size, buffer, size);
}

// All or nothing: the result is size or 0, though a failed read may already have changed part of
// the buffer.
DWORD VpkReadBlocks(HANDLE stream, void* buffer, DWORD size)
{
    if (!stream || stream == INVALID_HANDLE_VALUE || !buffer || size == 0)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    DWORD done = 0;
    while (done < size) {
        DWORD chunk = size - done;
        // Reads at most 1 MB at a time: 2.5 MB takes calls of 1, 1 and 0.5 MB if each is filled. A
        // shorter read simply continues from done.
        if (chunk > (1u << 20))
            chunk = 1u << 20;
        DWORD got = 0;
        if (!ReadFile(stream, out + done, chunk, &got, NULL) || got == 0)
            return 0;
        done += got;
    }
    return size;
}

bool VpkSeek(HANDLE stream, long long offset, DWORD origin)
{
    if (!stream || stream == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER move;
    move.QuadPart = offset;
    return SetFilePointerEx(stream, move, NULL, origin) != FALSE;
}
