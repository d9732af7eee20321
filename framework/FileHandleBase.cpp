/*
 * Opens, reads and closes one Win32 file, with a null m_hFile meaning that nothing is open. Open
 * picks its CreateFileA arguments from a table by mode.
 */
#include "framework/FileHandleBase.h"

namespace {
// By mode: the access, the sharing and the creation.
struct ModeRow { DWORD access, share, creation; };
// Indexed directly by FileOpenMode, so the rows must keep the order of the enum.
const ModeRow kModes[] = {
    {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING},
    {GENERIC_WRITE, 0, OPEN_EXISTING},
    {GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING},
    {GENERIC_WRITE, 0, CREATE_ALWAYS},
};
}

int CFileHandleBase::Open(const char* name, int mode)
{
    Close();
    if (!name || mode < FILE_MODE_READ || mode > FILE_MODE_CREATE)
        return 0;
    const ModeRow& row = kModes[mode];
    HANDLE h = CreateFileA(name, row.access, row.share, NULL, row.creation, FILE_ATTRIBUTE_NORMAL,
                           NULL);
    // CreateFileA fails with INVALID_HANDLE_VALUE, not null; m_hFile stays null then, as the other
    // methods expect.
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    m_hFile = h;
    return 1;
}

void CFileHandleBase::Close()
{
    if (m_hFile) {
        CloseHandle(m_hFile);
        m_hFile = NULL;
    }
}

DWORD CFileHandleBase::Read(void* buffer, DWORD count)
{
    DWORD got = 0;
    if (!m_hFile || !ReadFile(m_hFile, buffer, count, &got, NULL))
        return 0;
    return got;
}

bool CFileHandleBase::ReadSize(unsigned long long* size)
{
    if (!m_hFile)
        return false;
    DWORD high = 0;
    // A low half of 0xFFFFFFFF can belong to a real size, so the last error decides; it is cleared
    // first so that an older error is not mistaken for this call's.
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(m_hFile, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return false;
    *size = (static_cast<unsigned long long>(high) << 32) | low;
    return true;
}
