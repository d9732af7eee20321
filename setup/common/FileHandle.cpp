#include "setup/common/FileHandle.h"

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
    if (!m_hFile)
        return false;
    DWORD high = 0;
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(m_hFile, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return false;
    *size = (static_cast<unsigned long long>(high) << 32) | low;
    return true;
}
