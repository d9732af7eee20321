/*
 * Reads the size and times of the open file, narrowing the 64-bit size to a DWORD and turning UTC
 * file times into local calendar times.
 */
#include "framework/FileHandle.h"

DWORD CFileHandle::GetSize(bool* ok)
{
    unsigned long long size = 0;
    // A size of 0xFFFFFFFF still fits. An empty file also returns 0, so only ok tells it from a
    // failure.
    bool fits = ReadSize(&size) && size <= 0xFFFFFFFFull;
    if (ok)
        *ok = fits;
    return fits ? static_cast<DWORD>(size) : 0;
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
