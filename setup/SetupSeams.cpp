/*
 * Supplies the real system calls behind the table of function pointers that setup calls through.
 * GetSetupSeams returns the one shared table by reference, so a replaced member affects later
 * callers, while DefaultSetupSeams builds a fresh table of the real calls.
 */
#include "setup/SetupSeams.h"

#include <shellapi.h>
#include <shlobj.h>

#include "setup/common/FileHandle.h"

static BOOL RealExitWindows(UINT flags, DWORD reason)
{
    return ExitWindowsEx(flags, reason);
}

static int RealBrowseForFolder(HWND owner, std::string* path)
{
    HRESULT com = CoInitialize(NULL);
    BROWSEINFOA info = {};
    char display[MAX_PATH] = {};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    int chosen = 0;
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    if (item) {
        char folder[MAX_PATH] = {};
        // path is written only on success; after a cancelled choice it keeps its old value.
        if (SHGetPathFromIDListA(item, folder)) {
            *path = folder;
            chosen = 1;
        }
        // The shell allocates the item list and the caller has to free it.
        CoTaskMemFree(item);
    }
    // Each successful CoInitialize, S_FALSE included, needs its own CoUninitialize; a failed one
    // must have none.
    if (SUCCEEDED(com))
        CoUninitialize();
    return chosen;
}

static HINSTANCE RealOpenFolder(const char* folder)
{
    return ShellExecuteA(NULL, "open", folder, NULL, folder, SW_SHOWNORMAL);
}

static DWORD RealWriteFile(CFileHandle* file, const void* buffer, DWORD count)
{
    return file->Write(buffer, count);
}

SetupSeams DefaultSetupSeams()
{
    SetupSeams seams = {RealExitWindows, RealBrowseForFolder, RealOpenFolder, RealWriteFile};
    return seams;
}

SetupSeams& GetSetupSeams()
{
    static SetupSeams s_seams = DefaultSetupSeams();
    return s_seams;
}
