/*
 * Turns a section of setup.ini into a linked list of files. Build checks each value, then appends
 * it as it stands or, if it holds a star, appends the files the pattern finds. m_Head is an empty
 * node inside the object, so there is a tail to append to even in an empty list. A refused entry
 * empties the whole list, so no partial list is left.
 */
#include "setup/common/FileList.h"

#include <cstring>
#include <new>

#include "framework/Sjis.h"
#include "setup/common/IniFile.h"
#include "setup/common/InstallerMessage.h"
#include "setup/common/Links.h"
#include "setup/common/Text.h"

CFileList::CFileList() : m_Head(), m_bStopAtLinks(false), m_bSkipUnfitHits(false)
{
}

CFileList::~CFileList()
{
    Free();
}

void CFileList::Free()
{
    // Starts behind m_Head, which is part of the object and must not be deleted. An empty list
    // passes through unchanged.
    FileListNode* node = m_Head.pNext;
    while (node) {
        FileListNode* next = node->pNext;
        delete node;
        node = next;
    }
    m_Head.pNext = nullptr;
}

unsigned CFileList::Count() const
{
    unsigned n = 0;
    for (FileListNode* node = m_Head.pNext; node; node = node->pNext)
        ++n;
    return n;
}

bool CFileList::IsConfinedName(const std::string& name)
{
    // 127 bytes and the final NUL fill szName exactly, so a name that passes is stored without
    // being cut.
    return name.size() <= kMaxName && ::IsConfinedName(name);
}

int CFileList::DiscOfKey(const std::string& key)
{
    int disc = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            break;
        // Keeps the number from overflowing: "1234567" stops at 123456, as that is already above
        // 99999.
        if (disc > 99999)
            break;
        disc = disc * 10 + (c - '0');
    }
    return disc;
}

// tail must be the last node, because its link is overwritten. Callers carry on with the returned
// node; when memory runs out that is the old tail.
FileListNode* CFileList::Append(FileListNode* tail, int disc, const std::string& name)
{
    FileListNode* node = new (std::nothrow) FileListNode();
    if (!node)
        return tail;
    node->nDisc = disc;
    SjisCopy(node->szName, sizeof(node->szName), name.c_str());
    node->pNext = nullptr;
    tail->pNext = node;
    return node;
}

FileListNode* CFileList::ExpandWildcard(const char* pattern, FileListNode* tail, int disc,
                                        const char* searchFolder, HWND owner, std::string* unfit)
{
    std::string search = std::string(searchFolder ? searchFolder : "") + pattern;
    // The search returns bare file names, so the pattern's folder is put back in front: for
    // "data\*.bmp" the hit "a.bmp" becomes "data\a.bmp".
    std::string dir = DirectoryPart(pattern);
    if (m_bStopAtLinks && !FindLinkOnTheWay(searchFolder ? searchFolder : "", pattern, false,
                                            false)
                               .empty())
        return tail;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(search.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return tail;
    do {
        // Folders are no files to copy or delete.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        std::string name = dir + found.cFileName;
        if (!IsConfinedName(name)) {
            // A hit that no node can hold (too long for its name): the caller decides.
            if (unfit && unfit->empty())
                *unfit = name;
            continue;
        }
        // A hit that is a link is the user's own file, not one that was installed.
        if (m_bStopAtLinks && ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                               IsLink(std::string(searchFolder ? searchFolder : "") + name)))
            continue;
        tail = Append(tail, disc, name);
    } while (FindNextFileA(h, &found));
    if (!FindClose(h))
        InstallerMessageBox(owner, "FindClose()に失敗しました。", MB_ICONERROR);
    return tail;
}

int CFileList::Build(const CIniFile& ini, const char* section, const char* searchFolder,
                     std::string* refused)
{
    Free();
    FileListNode* tail = &m_Head;
    for (const std::string& key : ini.GetKeyNames(section)) {
        // Looked up by name, and the lookup stops at the first match: a key that occurs twice
        // yields the first value both times.
        std::string value = ini.GetProfileString(section, key.c_str(), "");
        if (value.empty())
            continue;
        // Checked before the pattern is expanded, so a refused pattern never reaches the disk
        // search.
        if (!IsConfinedName(value)) {
            if (refused)
                *refused = value;
            Free();
            return 0;
        }
        int disc = DiscOfKey(key);
        if (std::strchr(value.c_str(), '*')) {
            std::string unfit;
            // A pattern without hits adds no node and is no error.
            tail = ExpandWildcard(value.c_str(), tail, disc, searchFolder, ini.GetOwner(), &unfit);
            // A file that would be installed under a cut name, or not at all, refuses the list;
            // the uninstaller passes over it, as no install can have put it there.
            if (!unfit.empty() && !m_bSkipUnfitHits) {
                if (refused)
                    *refused = unfit;
                Free();
                return 0;
            }
        } else {
            tail = Append(tail, disc, value);
        }
    }
    return 1;
}
