#pragma once
#include <windows.h>

#include <cstddef>

// Reader of the game's archives: a directory of 32-byte entries from offset 0, then the data.
// Entries are stored as they are (no compression). Up to three directories are kept in memory.

const size_t kVpkEntrySize = 32;
const size_t kVpkNameSize = 16;
const size_t kVpkPathSize = 264;
const int kVpkDirCacheSlots = 3;

// What VpkGetEntryInfo asks for.
enum VpkInfo {
    VPK_INFO_OFFSET = 0,
    VPK_INFO_SIZE = 1,
    VPK_INFO_ATTRIBUTE = 2,
    VPK_INFO_DATE = 3, // (year * 100 + month) * 100 + day
    VPK_INFO_TIME = 4, // hour * 100 + minute
};

// One directory entry as decoded from its 32 bytes. The name need not hold a NUL in its 16 bytes.
struct VpkEntry {
    char name[kVpkNameSize];
    unsigned offset; // normal: from the end of this entry to its data; skip: bytes to skip
    unsigned size;
    unsigned char attribute;
    unsigned char reserved;
    unsigned short year;
    unsigned char month;
    unsigned char day;
    unsigned char hour;
    unsigned char minute;
};

// A cached directory entry: offset holds the absolute file position of the data.
struct VpkDirNode {
    VpkEntry entry;
    VpkDirNode* next;
};

struct VpkDirSlot {
    bool m_bUsed;
    char m_szPath[kVpkPathSize];
    VpkDirNode* m_pFirst;
};

// An open archive.
struct VpkHandle {
    HANDLE m_hStream;
    int m_nEntryPos; // header of the entry last found by a scan (0 when found through the cache)
    int m_nDataPos;  // data of the entry last found
    char m_szPath[kVpkPathSize]; // the cache key, empty when the directory is not cached
};

extern VpkDirSlot g_vpkDirCache[kVpkDirCacheSlots];

// Decodes one entry from 32 bytes.
void VpkDecodeEntry(const unsigned char* bytes, VpkEntry* entry);

void VpkCacheDirectory(const char* path);
void VpkFreeDirectories();
VpkHandle* VpkOpen(const char* path);
// 0 for none, else 1. Forgets the last hit when it belongs to this handle.
int VpkClose(VpkHandle* handle);
VpkDirNode* VpkFindDirectory(VpkHandle* handle);

int VpkGetEntryInfo(const char* name, int what, VpkHandle* handle);
int VpkSeekEntry(const char* name, int offset, VpkHandle* handle);
// Bytes read: size bytes of the entry (0: all of it); 0 when the entry is missing, size is larger
// than the entry, or the file delivers fewer bytes. Without a name, size bytes from the start of
// the file. The caller's buffer holds at least the bytes asked for.
DWORD VpkReadEntry(const char* name, void* buffer, DWORD size, VpkHandle* handle);

// size, or 0 when an argument is 0 or the file delivers fewer bytes than asked.
DWORD VpkReadBlocks(HANDLE stream, void* buffer, DWORD size);
// Moves the file position; false when the move fails.
bool VpkSeek(HANDLE stream, long long offset, DWORD origin);
// 0 when the names are equal without regard to ASCII case. At most max bytes of a are read (a
// directory name need not hold a NUL); b is a NUL-terminated text.
int VpkNameDiffers(const char* a, const char* b, size_t max = kVpkNameSize);

int VpkQueryCached(const char* name, int what, VpkHandle* handle, VpkDirNode* first);
int VpkSeekCached(const char* name, int offset, VpkHandle* handle, VpkDirNode* first);
DWORD VpkReadCached(const char* name, void* buffer, DWORD size, VpkHandle* handle,
                    VpkDirNode* first);
