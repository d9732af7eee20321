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

    // 1 built; 0 when an entry names a path that would leave the folder or is too long, or a
    // pattern finds a file whose name is no confined name of at most kMaxName bytes (refused
    // receives it; the list is then empty).
    int Build(const CIniFile& ini, const char* section, const char* searchFolder,
              std::string* refused);
    // Appends a node per file that pattern finds in searchFolder; returns the new tail. A hit
    // whose name is unfit for a node is left out; unfit, when given and empty, receives it.
    FileListNode* ExpandWildcard(const char* pattern, FileListNode* tail, int disc,
                                 const char* searchFolder, HWND owner,
                                 std::string* unfit = nullptr);
    FileListNode* Append(FileListNode* tail, int disc, const std::string& name);
    void Free();
    // With it set, a pattern whose folder is reached through a link expands to nothing, and a
    // hit that is a link itself is left out (the uninstaller: the files behind a link were never
    // installed there).
    void SetStopAtLinks(bool stop) { m_bStopAtLinks = stop; }
    // With it set, a pattern's hit whose name is unfit for a node is passed over instead of
    // refusing the list (the uninstaller: setup never installs such a file, so it is the user's).
    void SetSkipUnfitHits(bool skip) { m_bSkipUnfitHits = skip; }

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
    bool m_bSkipUnfitHits;
};
