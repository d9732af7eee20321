#pragma once
#include <windows.h>

#include <string>

// The sub-key of the install key that the whole-program tests register installs under.
extern const char kWholeTestSubKey[];

// The disc in the session's CD-ROM drive (tools/wine-session maps a drive letter to the
// session's folder cdrom with drive type "cdrom"). The disc is emptied when the object is made
// and when it goes.
class CFixtureDisc {
public:
    CFixtureDisc();
    ~CFixtureDisc();

    // The drive letter that shows the disc folder, 0 when no CD-ROM drive does.
    char Letter() const { return m_cLetter; }
    const std::string& Folder() const { return m_strFolder; }
    bool Put(const std::string& name, const std::string& bytes) const;
    void Empty() const;

private:
    std::string m_strFolder;
    char m_cLetter;
};

// A key under HKEY_LOCAL_MACHINE\Software\Tarvo, removed again when the object goes.
class CInstallKey {
public:
    explicit CInstallKey(const std::string& subKey);
    ~CInstallKey();
    bool IsOpen() const { return m_hKey != NULL; }
    // Stored with the terminating NUL, as setup stores it.
    bool SetText(const char* name, const std::string& text);
    bool SetNumber(const char* name, DWORD value);

private:
    std::string m_strPath;
    HKEY m_hKey;
};

// Copies the built game.exe into folder with a START script whose story is empty (a game
// without one stops at a message box); the copy's path, or "" on failure.
std::string CopyGameTo(const std::string& folder);
// Writes folder\txt\NAME.TXT (Shift-JIS script text).
bool PutGameScript(const std::string& folder, const std::string& name, const std::string& text);
// Copies the sample game's scripts into folder\txt and the movie they play into folder\movie.
bool CopySampleScriptsTo(const std::string& folder);
// Copies every file of the sample game's folder sub (e.g. "grp") into folder\sub; of "grp" all
// but the brand logo's pictures, which CopySampleLogoTo adds.
bool CopySampleFolderTo(const std::string& folder, const std::string& sub);
bool CopySampleLogoTo(const std::string& folder);
// Copies the sample game's sounds (bgm, se, cv) and its movie into folder.
bool CopySampleSoundsTo(const std::string& folder);
// Copies the album's and the replay's lists (cglist.dat, hmlist.dat) into folder.
bool CopySampleListsTo(const std::string& folder);
bool FolderExists(const std::string& path);
