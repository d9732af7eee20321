/*
 * Maps each operation to a Win32 call and reports the result as a bool; the cause of a failure
 * isn't kept.
 */
#include "uninst/UninstFileSystem.h"

#include <windows.h>

#include "setup/common/Links.h"

bool CWin32UninstFileSystem::RemoveFile(const std::string& path)
{
    return DeleteFileA(path.c_str()) != 0;
}

bool CWin32UninstFileSystem::RemoveFolder(const std::string& path)
{
    return RemoveDirectoryA(path.c_str()) != 0;
}

bool CWin32UninstFileSystem::FileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CWin32UninstFileSystem::FolderExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so a missing path would otherwise pass as a
    // folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CWin32UninstFileSystem::IsLink(const std::string& path)
{
    // The leading :: is needed; without it the method would call itself.
    return ::IsLink(path);
}
