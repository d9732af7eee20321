#include "uninst/UninstFileSystem.h"

#include <windows.h>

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
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CWin32UninstFileSystem::FindFiles(const std::string& pattern, std::vector<std::string>* names)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names->push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    return FindClose(search) != 0;
}
