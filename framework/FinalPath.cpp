/*
 * Opens a path and asks Windows for the final name behind the handle, looking the function up at
 * run time and returning false when a step fails.
 */
#include "framework/FinalPath.h"

#include <windows.h>

namespace {

typedef DWORD(WINAPI* FinalPathFunction)(HANDLE, LPSTR, DWORD, DWORD);

FinalPathFunction FinalPathName()
{
    static FinalPathFunction s_function = reinterpret_cast<FinalPathFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                               "GetFinalPathNameByHandleA")));
    return s_function;
}

}

bool FinalPath(const std::string& path, std::string* final)
{
    FinalPathFunction function = FinalPathName();
    if (!function)
        return false;
    // Access 0 asks for neither reading nor writing, and FILE_FLAG_BACKUP_SEMANTICS is what lets a
    // directory be opened.
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    char buffer[1024] = {};
    DWORD n = function(h, buffer, sizeof(buffer), 0);
    CloseHandle(h);
    // A name that does not fit makes the function return the size it needs instead.
    if (n == 0 || n >= sizeof(buffer))
        return false;
    *final = buffer;
    return true;
}
