#pragma once
#include <windows.h>

#include <string>

class CIniFile;

// One file of an install list: the disc that holds it and its path relative to the source folder
// and to the install folder.
struct FileListNode {
    int nDisc;
    char szName[128];
    FileListNode* pNext;
};

// The files of one list section of setup.ini (ItemFull or ItemMini), in the file's key order,
// with star patterns expanded against a folder (the disc when installing, the install folder
// when removing). Every name stays inside the folder it is joined to.
class CFileList {
public:
    static constexpr size_t kMaxName = 127;

    CFileList();
    ~CFileList();

    // 1 built; 0 when an entry names a path that would leave the folder or is too long (refused
    // receives it; the list is then empty).
    int Build(const CIniFile& ini, const char* section, const char* searchFolder,
              std::string* refused);
    // Appends a node per file that pattern finds in searchFolder; returns the new tail.
    FileListNode* ExpandWildcard(const char* pattern, FileListNode* tail, int disc,
                                 const char* searchFolder, HWND owner);
    FileListNode* Append(FileListNode* tail, int disc, const std::string& name);
    void Free();
    // With it set, a pattern whose folder is reached through a link expands to nothing, and a
    // hit that is a link itself is left out (the uninstaller: the files behind a link were never
    // installed there).
    void SetStopAtLinks(bool stop) { m_bStopAtLinks = stop; }

    FileListNode* First() const { return m_Head.pNext; }
    unsigned Count() const;

    // A confined name (see Text.h) of at most kMaxName bytes.
    static bool IsConfinedName(const std::string& name);
    // The disc number of a key ("2:5" -> 2); 0 when it holds none.
    static int DiscOfKey(const std::string& key);

private:
    CFileList(const CFileList&) = delete;
    CFileList& operator=(const CFileList&) = delete;

    FileListNode m_Head;
    bool m_bStopAtLinks;
};
