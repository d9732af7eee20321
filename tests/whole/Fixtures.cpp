/*
 * Prepares the surroundings that whole-program tests run in: a folder standing in for a CD-ROM,
 * registry keys of an install, and copies of the game with its scripts and sample data. The disc
 * and key classes undo their work in their destructors, while copied files stay in the folder the
 * caller gave. A global test environment also clears disc and registry around the whole run, which
 * covers what an aborted run left behind. The copy functions report failure by their result and
 * leave behind what was already copied.
 */
#include "whole/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "support/TestFiles.h"
#include "whole/Driver.h"

const char kWholeTestSubKey[] = "VelmoraWholeTest";

namespace {

const char kInstallKeyBase[] = "Software\\Tarvo";

// Every whole-program run starts and ends without a registered install, so that a key left by
// an earlier run never makes the build-tree game start another copy, and with an empty disc.
class CFreshInstallState : public testing::Environment {
public:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    static void Clean()
    {
        HKEY key = NULL;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKeyBase, 0, KEY_ALL_ACCESS, &key) ==
            ERROR_SUCCESS) {
            // The values go one by one, since the base key itself is kept. A value that is absent
            // just makes its delete fail, which is fine here.
            for (const char* name : {"Path", "Exe", "InstType"})
                RegDeleteValueA(key, name);
            RegDeleteKeyA(key, kWholeTestSubKey);
            RegCloseKey(key);
        }
        // Creating and destroying the object is the whole point: constructor and destructor both
        // empty the disc folder.
        CFixtureDisc disc;
    }
};

// Runs during static initialisation, so the environment is registered before the tests start. The
// test framework owns the object and deletes it; nothing else may.
testing::Environment* const s_pFreshState =
    testing::AddGlobalTestEnvironment(new CFreshInstallState);

} // namespace

// Empties the folder, then looks for its drive. m_cLetter stays 0 when the mark cannot be written
// or no CD-ROM drive shows it.
CFixtureDisc::CFixtureDisc() : m_strFolder(SessionPath("cdrom")), m_cLetter(0)
{
    CreateDirectoryA(m_strFolder.c_str(), nullptr);
    Empty();
    // Which CD-ROM drive shows this folder: the one where a fresh mark appears.
    char mark[64];
    // Process id and tick count make the text differ from the mark of another test program or an
    // earlier run, so equal contents identify this very folder.
    std::snprintf(mark, sizeof(mark), "disc %lu %lu", GetCurrentProcessId(), GetTickCount());
    std::string markName = "velmora-disc.id";
    if (!Put(markName, mark))
        return;
    // For 'D' the root is "D:\" and the file read is D:\velmora-disc.id. The first drive with the
    // same mark sets m_cLetter, which ends the loop.
    for (char letter = 'A'; letter <= 'Z' && !m_cLetter; ++letter) {
        char root[4] = {letter, ':', '\\', '\0'};
        if (GetDriveTypeA(root) != DRIVE_CDROM)
            continue;
        std::string seen;
        if (ReadFileBytes(std::string(root) + markName, &seen) && seen == mark)
            m_cLetter = letter;
    }
    DeleteFileA((m_strFolder + "\\" + markName).c_str());
}

CFixtureDisc::~CFixtureDisc()
{
    Empty();
}

bool CFixtureDisc::Put(const std::string& name, const std::string& bytes) const
{
    return WriteFileBytes(m_strFolder + "\\" + name, bytes);
}

// Removes the contents but keeps the folder, so a drive mapped to it stays valid. A missing folder
// counts as empty.
void CFixtureDisc::Empty() const
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((m_strFolder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        // RemoveTree empties and removes folders; a file on the disc's root is deleted here.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveTree(m_strFolder + "\\" + name);
        else
            DeleteFileA((m_strFolder + "\\" + name).c_str());
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

// Opens the key if it exists and creates it otherwise. On failure the handle is NULL and both
// setters return false, so tests learn of it there.
CInstallKey::CInstallKey(const std::string& subKey)
    : m_strPath(std::string(kInstallKeyBase) + "\\" + subKey), m_hKey(NULL)
{
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_strPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &m_hKey, nullptr) != ERROR_SUCCESS)
        m_hKey = NULL;
}

CInstallKey::~CInstallKey()
{
    if (m_hKey)
        RegCloseKey(m_hKey);
    // Deletes by path, even when the constructor got no handle. RegDeleteKeyA refuses a key that
    // has subkeys.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, m_strPath.c_str());
}

bool CInstallKey::SetText(const char* name, const std::string& text)
{
    // The stored size of a REG_SZ includes the terminator: "abc" is written as 4 bytes.
    return m_hKey && RegSetValueExA(m_hKey, name, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(text.c_str()),
                                    static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool CInstallKey::SetNumber(const char* name, DWORD value)
{
    return m_hKey && RegSetValueExA(m_hKey, name, 0, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&value),
                                    sizeof(value)) == ERROR_SUCCESS;
}

// Gives the path of the copied program, or "" when the copy or its script fails. The minimal START
// script stands until a test replaces it with PutGameScript.
std::string CopyGameTo(const std::string& folder)
{
    std::string copy = folder + "\\game.exe";
    if (!CopyFileA(GameExe().c_str(), copy.c_str(), FALSE))
        return std::string();
    return PutGameScript(folder, "START", "::START\r\n::END\r\n") ? copy : std::string();
}

bool PutGameScript(const std::string& folder, const std::string& name, const std::string& text)
{
    std::string scripts = folder + "\\txt";
    // The result is ignored because the folder often exists already; if it could not be made, the
    // write below fails and reports it.
    CreateDirectoryA(scripts.c_str(), nullptr);
    return WriteFileBytes(scripts + "\\" + name + ".TXT", text);
}

bool CopySampleScriptsTo(const std::string& folder)
{
    std::string source = SourcePath("sample/txt");
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((source + "\\*.TXT").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool copied = true;
    do {
        std::string bytes;
        // After the first failure the short circuit skips further copies while the loop runs out.
        // Dropping the last 4 characters turns "START.TXT" into "START", because PutGameScript
        // adds the extension again.
        copied = copied && ReadFileBytes(source + "\\" + data.cFileName, &bytes) &&
                 PutGameScript(folder, std::string(data.cFileName, std::strlen(data.cFileName) - 4),
                               bytes);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // The scripts end on the sample movie: without it the game stops at its load error.
    return copied && CopySampleFolderTo(folder, "movie");
}

// Copies one level only, skipping subfolders, and overwrites files of the same name. An absent
// source folder gives false, though the target folder has been created by then.
bool CopySampleFolderTo(const std::string& folder, const std::string& sub)
{
    std::string source = SourcePath("sample/" + sub);
    std::string target = folder + "\\" + sub;
    CreateDirectoryA(target.c_str(), NULL);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((source + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool copied = true;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // The brand logo runs before every script: only the tests that ask for it get it.
        if (sub == "grp" && _strnicmp(data.cFileName, "ld_logo", 7) == 0)
            continue;
        copied = copied && CopyFileA((source + "\\" + data.cFileName).c_str(),
                                     (target + "\\" + data.cFileName).c_str(), FALSE);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return copied;
}

bool CopySampleLogoTo(const std::string& folder)
{
    CreateDirectoryA((folder + "\\grp").c_str(), NULL);
    bool copied = true;
    for (const char* name : {"ld_logo.bmp", "ld_logo2.bmp"})
        copied = copied && CopyFileA(SourcePath(std::string("sample/grp/") + name).c_str(),
                                     (folder + "\\grp\\" + name).c_str(), FALSE);
    return copied;
}

// Stops at the first part that fails, so the later ones are then not copied.
bool CopySampleSoundsTo(const std::string& folder)
{
    return CopySampleFolderTo(folder, "bgm") && CopySampleFolderTo(folder, "se") &&
           CopySampleFolderTo(folder, "cv") &&
           CopyFileA(SourcePath("sample/clip.avi").c_str(), (folder + "\\clip.avi").c_str(), FALSE);
}

bool CopySampleListsTo(const std::string& folder)
{
    bool copied = true;
    for (const char* name : {"cglist.dat", "hmlist.dat"})
        copied = copied && CopyFileA(SourcePath(std::string("sample/") + name).c_str(),
                                     (folder + "\\" + name).c_str(), FALSE);
    return copied;
}

bool FolderExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so a missing path
    // would pass as a folder without the first test.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
