/*
 * Adds writing and size queries to the base handle; Write and GetSize return 0 without an open
 * file.
 */
#include "setup/common/FileHandle.h"

DWORD CFileHandle::Write(const void* buffer, DWORD count)
{
    DWORD put = 0;
    if (!m_hFile || !WriteFile(m_hFile, buffer, count, &put, NULL))
        return 0;
    return put;
}

DWORD CFileHandle::GetSize()
{
    return m_hFile ? GetFileSize(m_hFile, NULL) : 0;
}

bool CFileHandle::GetSize64(unsigned long long* size)
{
    return ReadSize(size);
}
