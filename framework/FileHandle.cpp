#include "framework/FileHandle.h"

namespace {
struct ModeRow {
    DWORD access;
    DWORD share;
    DWORD creation;
};
const ModeRow kModes[] = {
    {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING},
    {GENERIC_WRITE, 0, OPEN_EXISTING},
    {GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING},
    {GENERIC_WRITE, 0, CREATE_ALWAYS},
};
}

int CFileHandle::Open(const char* name, int mode)
{
    Close();
    if (!name || mode < FILE_MODE_READ || mode > FILE_MODE_CREATE)
        return 0;
    const ModeRow& row = kModes[mode];
    HANDLE h = CreateFileA(name, row.access, row.share, NULL, row.creation, FILE_ATTRIBUTE_NORMAL,
                           NULL);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    m_hFile = h;
    return 1;
}

void CFileHandle::Close()
{
    if (m_hFile) {
        CloseHandle(m_hFile);
        m_hFile = NULL;
    }
}

DWORD CFileHandle::Read(void* buffer, DWORD count)
{
    DWORD got = 0;
    if (!m_hFile || !ReadFile(m_hFile, buffer, count, &got, NULL))
        return 0;
    return got;
}

DWORD CFileHandle::GetSize(bool* ok)
{
    if (ok)
        *ok = false;
    if (!m_hFile)
        return 0;
    DWORD high = 0;
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(m_hFile, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return 0;
    if (high != 0)
        return 0;
    if (ok)
        *ok = true;
    return low;
}

BOOL CFileHandle::GetTime(FILETIME* creation, FILETIME* access, FILETIME* write)
{
    return m_hFile ? GetFileTime(m_hFile, creation, access, write) : FALSE;
}

BOOL CFileHandle::GetLocalTimes(SYSTEMTIME* creation, SYSTEMTIME* access, SYSTEMTIME* write)
{
    FILETIME times[3];
    if (!GetTime(&times[0], &times[1], &times[2]))
        return FALSE;
    SYSTEMTIME* out[3] = {creation, access, write};
    BOOL result = FALSE;
    for (int i = 0; i < 3; ++i) {
        if (!out[i])
            continue;
        FILETIME local;
        result = FileTimeToLocalFileTime(&times[i], &local) && FileTimeToSystemTime(&local, out[i]);
    }
    return result;
}
