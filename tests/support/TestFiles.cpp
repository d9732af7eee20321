/*
 * Makes temporary folders and files for the tests, reads them back, and plants and removes links
 * in them. Plain file work goes through Windows calls, while links are made and removed by Unix
 * programs started through Wine, with paths that UnixPath has translated. Such a program reports
 * no result, so the helpers that start one poll the file system until its effect shows or about 15
 * seconds have passed. Where no Unix path can be had, the link helpers return false.
 */
#include "support/TestFiles.h"

#include <windows.h>

#include <cstdio>

#include "framework/FinalPath.h"

// Tries up to 1000 names and keeps the first folder that CreateDirectoryA really makes, so a
// folder already there is never taken over. When none can be made, m_strPath stays empty, and
// callers can test for that.
CTempDir::CTempDir()
{
    char base[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, base);
    // GetTempPathA gives 0 on failure and the needed size when the buffer is too small; in both
    // cases the current folder is used instead.
    if (n == 0 || n >= MAX_PATH)
        lstrcpyA(base, ".\\");
    // Shared by all instances, so the folders of one process get different names, such as
    // vtest_1234_1 and vtest_1234_2; the process id keeps test processes that run side by side
    // apart.
    static LONG s_counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[MAX_PATH];
        std::snprintf(name, sizeof(name), "%svtest_%lu_%ld", base, GetCurrentProcessId(),
                      InterlockedIncrement(&s_counter));
        if (CreateDirectoryA(name, NULL)) {
            m_strPath = name;
            return;
        }
    }
}

CTempDir::~CTempDir()
{
    // With an empty path RemoveTree would search "\*", the root of the current drive.
    if (!m_strPath.empty())
        RemoveTree(m_strPath);
}

std::string CTempDir::File(const std::string& name) const
{
    return m_strPath + "\\" + name;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // Empty content needs no WriteFile: written stays 0, which equals the size, so the result is
    // still true.
    BOOL ok = bytes.empty() ||
              WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, NULL);
    CloseHandle(h);
    return ok && written == bytes.size();
}

bool ReadFileBytes(const std::string& path, std::string* bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD size = GetFileSize(h, NULL);
    bytes->assign(size, '\0');
    DWORD got = 0;
    // An empty file has no first byte to point at, so the read is skipped and got stays 0.
    BOOL ok = size == 0 || ReadFile(h, &(*bytes)[0], size, &got, NULL);
    CloseHandle(h);
    return ok && got == size;
}

bool FileExists(const std::string& path)
{
    // Folders have attributes too, so this is true for them as well as for files.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// A file of folder that Wine shows as the file it leads to: its final path is elsewhere.
bool IsFileLink(const std::string& folder, const std::string& name)
{
    // The folder is resolved as well, so a link higher up the path changes both sides alike and
    // does not count; only name itself leading elsewhere makes them differ. When either path
    // cannot be resolved, the file is taken as a plain one.
    std::string file, parent;
    if (!FinalPath(folder + "\\" + name, &file) || !FinalPath(folder, &parent))
        return false;
    return lstrcmpiA(file.c_str(), (parent + "\\" + name).c_str()) != 0;
}

// The entries "." and ".." do not count, and a search that cannot start counts as nothing shown.
bool HoldsNothingShown(const std::string& path)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return true;
    bool empty = true;
    do {
        std::string name = fd.cFileName;
        if (name != "." && name != "..")
            empty = false;
    } while (empty && FindNextFileA(h, &fd));
    FindClose(h);
    return empty;
}

// Declared ahead because RemoveTree uses it before its definition; the unnamed namespaces of one
// source file are the same namespace.
bool StartHostProgram(const std::vector<std::string>& utf8Arguments);

}

void RemoveTree(const std::string& path)
{
    // A link goes as a link: what it leads to is not the tree's.
    DWORD top = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out before the reparse bit
    // means anything.
    if (top != INVALID_FILE_ATTRIBUTES && (top & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveLink(path);
        return;
    }
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string full = path + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                RemoveLink(full);
                continue;
            }
            // Deleting a file link under Wine would delete what it leads to.
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsFileLink(path, name)) {
                RemoveLink(full);
                continue;
            }
            // DeleteFileA refuses a read-only file, so the attributes are cleared first.
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileA(full.c_str());
        } while (FindNextFileA(h, &fd));
        // The search holds the folder open, so it must be closed before RemoveDirectoryA.
        FindClose(h);
    }
    // Goes on only when the folder exists, would not go and still lists as empty; one with visible
    // leftovers stays as it is.
    if (RemoveDirectoryA(path.c_str()) || top == INVALID_FILE_ATTRIBUTES || !HoldsNothingShown(path))
        return;
    // Only links that lead nowhere are left: Wine shows none of them.
    std::string unixPath = UnixPath(path);
    if (unixPath.empty() ||
        !StartHostProgram({"Z:\\bin\\find", unixPath, "-maxdepth", "1", "-type", "l", "-delete"}))
        return;
    // find runs on its own, so the removal is retried every 10 ms until the last link is gone, at
    // most 1500 times.
    for (int i = 0; i < 1500 && !RemoveDirectoryA(path.c_str()); ++i)
        Sleep(10);
}

// The function is looked up at run time because only Wine's kernel32 exports it; elsewhere the
// result is empty.
std::string UnixPath(const std::string& path)
{
    typedef char*(CDECL * UnixName)(LPCWSTR);
    UnixName function = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!function)
        return std::string();
    wchar_t wide[MAX_PATH * 2] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2))
        return std::string();
    char* name = function(wide);
    if (!name)
        return std::string();
    std::string result = name;
    // The name comes from the process heap and belongs to the caller, so it is copied first and
    // then freed there.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

namespace {

// Starts a program of the build machine with the given UTF-8 arguments (Wine starts Unix
// programs as well); true when it started. Wine gives no exit code of a Unix program, so the
// caller waits for what the program does.
bool StartHostProgram(const std::vector<std::string>& utf8Arguments)
{
    std::wstring line;
    for (const std::string& argument : utf8Arguments) {
        // With length -1 the count includes the ending null: "ab" gives 3, and the resize below
        // cuts the string back to 2.
        int n = MultiByteToWideChar(CP_UTF8, 0, argument.c_str(), -1, NULL, 0);
        if (n <= 0)
            return false;
        std::wstring wide(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, argument.c_str(), -1, &wide[0], n);
        wide.resize(static_cast<size_t>(n - 1));
        if (!line.empty())
            line += L' ';
        line += L'"' + wide + L'"';
    }
    std::vector<wchar_t> buffer(line.begin(), line.end());
    // CreateProcessW may write into its command line, so it gets a writable buffer with its own
    // ending null.
    buffer.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(NULL, buffer.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// Waits up to 15 s until path is there (or gone).
bool WaitForPath(const std::string& path, bool there)
{
    for (int i = 0; i < 1500; ++i) {
        if ((GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) == there)
            return true;
        Sleep(10);
    }
    return false;
}

}

bool PlantLink(const std::string& link, const std::string& target)
{
    std::string unixTarget = UnixPath(target);
    std::string unixLink = UnixPath(link);
    if (unixTarget.empty() || unixLink.empty())
        return false;
    // A name already taken must fail here, or WaitForPath would find the old entry and report it
    // as the new link.
    return GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES &&
           StartHostProgram({"Z:\\bin\\ln", "-s", unixTarget, unixLink}) && WaitForPath(link, true);
}

bool PlantHardLink(const std::string& link, const std::string& target)
{
    std::string unixTarget = UnixPath(target);
    std::string unixLink = UnixPath(link);
    if (unixTarget.empty() || unixLink.empty())
        return false;
    // Without -s, ln makes a hard link, which works only when both names lie on the same Unix file
    // system.
    return GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES &&
           StartHostProgram({"Z:\\bin\\ln", unixTarget, unixLink}) && WaitForPath(link, true);
}

bool RunHostProgramUntilThere(const std::vector<std::string>& utf8Arguments,
                              const std::string& path)
{
    // path should not exist before the call, or the wait ends at once and says nothing about the
    // program.
    return StartHostProgram(utf8Arguments) && WaitForPath(path, true);
}

bool RemoveLink(const std::string& link)
{
    std::string unixLink = UnixPath(link);
    if (unixLink.empty())
        return false;
    // rm without -r takes a link, never a folder.
    return StartHostProgram({"Z:\\bin\\rm", "-f", unixLink}) && WaitForPath(link, false);
}

// "/tmp/a.txt" becomes "Z:\tmp\a.txt". The input must begin with a slash, as "Z:" without one
// means the current folder of that drive.
std::string HostPath(const std::string& unixPath)
{
    std::string result = "Z:";
    for (char c : unixPath)
        result += (c == '/') ? '\\' : c;
    return result;
}
