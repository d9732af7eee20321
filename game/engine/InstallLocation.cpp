/*
 * Decides whether the game runs from here or hands over to a registered installation elsewhere,
 * and finds the voice archive. LocateInstall takes the running program's path as the default;
 * ReadInstallInfo may then replace it from setup.ini and the install key, and a canonical
 * comparison settles the result. FindVoiceArchive works on the paths and the install type left
 * behind by that, so it has to come after LocateInstall. The locator reaches drives, files and
 * registry through IInstallEnvironment, while EnsureSaveFolder calls Windows directly.
 */
#include "game/engine/InstallLocation.h"

#include <cstdio>
#include <cstring>

#include "framework/AppServices.h"
#include "framework/FileHandle.h"
#include "framework/Sjis.h"
#include "game/engine/links/AppLinks.h"

static const char kInstallKeyBase[] = "Software\\Tarvo\\";
// Registry key names are at most 255 characters.
static const size_t kMaxKeyPath = 255;

// snprintf that reports whether the whole text fit.
template <typename... Args>
static bool FormatBounded(char* out, size_t size, const char* format, Args... args)
{
    // With no room at all not even the NUL could be written, so out is left untouched.
    if (size == 0)
        return false;
    int n = std::snprintf(out, size, format, args...);
    // snprintf returns the length the whole text needs, not what it wrote. With 261 bytes, 260
    // characters fit; a result of 261 means the text was cut.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        // A cut path could name some other file, so the caller gets an empty string instead.
        out[0] = '\0';
        return false;
    }
    return true;
}

bool CSystemInstallEnvironment::GetProgramPath(std::string* path)
{
    char buffer[kPathBufferSize] = {};
    DWORD n = GetModuleFileNameA(NULL, buffer, sizeof(buffer));
    // A path that filled the buffer may have been cut.
    if (n == 0 || n >= sizeof(buffer))
        return false;
    path->assign(buffer, n);
    return true;
}

UINT CSystemInstallEnvironment::DriveType(const char* root)
{
    return GetDriveTypeA(root);
}

// Really opens the file, so one that exists but cannot be read counts as absent.
bool CSystemInstallEnvironment::CanOpenForReading(const char* path)
{
    CFileHandle file;
    return file.Open(path, FILE_MODE_READ) == 1;
}

bool CSystemInstallEnvironment::FileExists(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Expands in two steps and falls back to the best form reached so far. GetLongPathNameA fails for
// a file that does not exist, which then keeps its full but unexpanded path. Both calls return the
// size they need when the buffer is too small, hence the n >= sizeof tests.
std::string CSystemInstallEnvironment::CanonicalPath(const char* path)
{
    char full[1024];
    DWORD n = GetFullPathNameA(path, sizeof(full), full, nullptr);
    if (n == 0 || n >= sizeof(full))
        return path;
    char longer[1024];
    n = GetLongPathNameA(full, longer, sizeof(longer));
    if (n == 0 || n >= sizeof(longer))
        return full;
    return longer;
}

std::string CSystemInstallEnvironment::ReadIniString(const char* file, const char* section,
                                                     const char* key, const char* fallback,
                                                     DWORD size)
{
    // At least one byte, so that &buffer[0] is valid even for size 0.
    std::string buffer(size ? size : 1, '\0');
    DWORD n = GetPrivateProfileStringA(section, key, fallback, &buffer[0], size, file);
    // The returned count leaves out the NUL: a value "Game" read with size 4096 gives 4, and the
    // string shrinks to those 4 characters.
    buffer.resize(n < buffer.size() ? n : buffer.size() - 1);
    return buffer;
}

bool CSystemInstallEnvironment::OpenInstallKey(const char* keyPath)
{
    // A key still open from an earlier call would lose its handle when m_hKey is overwritten.
    CloseInstallKey();
    // Only read: the key is setup's to create.
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &m_hKey) == ERROR_SUCCESS;
}

LONG CSystemInstallEnvironment::QueryValue(const char* name, DWORD* type, BYTE* data, DWORD* size)
{
    // Without an open key the caller sees an ordinary error code, which ReadStringValue handles
    // like a missing value.
    if (!m_hKey)
        return ERROR_INVALID_HANDLE;
    return RegQueryValueExA(m_hKey, name, nullptr, type, data, size);
}

void CSystemInstallEnvironment::CloseInstallKey()
{
    if (m_hKey) {
        RegCloseKey(m_hKey);
        // Cleared so that a second close, such as the destructor's, does nothing.
        m_hKey = NULL;
    }
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    // The sizes must match first: the prefix comparison alone would take "game" and "game.exe" as
    // equal.
    return a.size() == b.size() && SjisPrefixEqualNoCase(a.c_str(), b.c_str(), a.size());
}

// The last character (not a trail byte) is a backslash or slash.
static bool EndsWithSeparator(const std::string& text)
{
    if (text.empty())
        return false;
    size_t len = text.size();
    // The second byte of a Shift-JIS character can be 0x5C, the code of the backslash. A folder
    // ending in 表 (bytes 95 5C) therefore has no separator at its end, although its last byte
    // looks like one.
    if (SjisCutLength(text.c_str(), len, len - 1) != len - 1)
        return false;
    return text[len - 1] == '\\' || text[len - 1] == '/';
}

bool IsSamePath(IInstallEnvironment* env, const char* a, const char* b)
{
    return EqualsIgnoringCase(env->CanonicalPath(a), env->CanonicalPath(b));
}

bool IsBareFileName(const char* name)
{
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        // Steps over both bytes of a two-byte character, so that a trail byte equal to a backslash
        // or '|' does not reject a valid name. A lead byte right before the NUL is checked as a
        // single byte, which keeps p from running past the end.
        if (IsSjisLeadByte(*p) && p[1]) {
            ++p;
            continue;
        }
        if (*p < 0x20 || std::strchr("\\/:*?\"<>|", *p))
            return false;
    }
    return true;
}

CInstallLocator::CInstallLocator(IInstallEnvironment* env)
    : m_bFullInstall(1), m_bLaunchInstalled(0), m_szSetupIni(), m_szVoiceArchive(), m_pEnv(env)
{
}

int CInstallLocator::FindFileOnCdDrives(const char* name, char* out, size_t size)
{
    if (size == 0)
        return 0;
    out[0] = '\0';
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        char root[4] = {letter, ':', '\\', '\0'};
        // The type is asked first, so files are opened on CD-ROM drives only.
        if (m_pEnv->DriveType(root) != DRIVE_CDROM)
            continue;
        if (!FormatBounded(out, size, "%c:\\%s", letter, name))
            continue;
        if (m_pEnv->CanOpenForReading(out))
            return 1;
    }
    return 0;
}

int CInstallLocator::LocateInstall()
{
    std::string running;
    if (!m_pEnv->GetProgramPath(&running) || !m_RunningPath.Assign(running.c_str())) {
        // Without its own path the game cannot tell where it runs: it runs here.
        m_RunningPath.Assign("");
        m_InstalledPath = m_RunningPath;
        m_bFullInstall = 1;
        m_bLaunchInstalled = 0;
        return 1;
    }
    // ReadInstallInfo can return early at several points; what is set here then stands: a full
    // install at the running path.
    m_bFullInstall = 1;
    m_InstalledPath = m_RunningPath;
    ReadInstallInfo();

    // Compared in canonical form, so that a short and a long name of this very program never
    // relaunch it; an installed program that is not there cannot be started either.
    m_bLaunchInstalled = 0;
    // Example: running D:\Demo\game.exe with "C:\Games" registered gives C:\Games\game.exe. If
    // that file exists, the result is 0 and it is to be launched; if not, the path goes back to
    // the running one and the result is 1.
    if (!IsSamePath(m_pEnv, m_InstalledPath.GetPath(), m_RunningPath.GetPath())) {
        if (m_pEnv->FileExists(m_InstalledPath.GetPath()))
            m_bLaunchInstalled = 1;
        else
            m_InstalledPath = m_RunningPath;
    }
    return m_bLaunchInstalled ? 0 : 1;
}

// Reads a text value into out; false for a missing, oversized, non-text or empty one. size must be
// at least 1. A REG_EXPAND_SZ value is taken as stored, without expanding its variables.
bool CInstallLocator::ReadStringValue(const char* name, char* out, size_t size)
{
    // One byte stays free for the NUL of a value stored without it.
    DWORD type = 0;
    DWORD bytes = static_cast<DWORD>(size - 1);
    std::memset(out, 0, size);
    LONG result = m_pEnv->QueryValue(name, &type, reinterpret_cast<BYTE*>(out), &bytes);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || bytes > size - 1) {
        // Missing, too long for a path, or not text.
        out[0] = '\0';
        return false;
    }
    // bytes now holds the stored length, at most size - 1 after the check above, so this write
    // stays inside the buffer.
    out[bytes] = '\0';
    return out[0] != '\0';
}

void CInstallLocator::ReadInstallInfo()
{
    char keyPath[kPathBufferSize] = {};
    char discIni[kPathBufferSize] = {};
    // A disc with setup.ini leads to the sub-key named there. Without one the program folder's
    // setup.ini is not looked at, and the base key itself is read.
    if (FindFileOnCdDrives("setup.ini", discIni, sizeof(discIni))) {
        // The program folder's setup.ini is preferred to the disc's.
        CPath running = m_RunningPath;
        if (!FormatBounded(m_szSetupIni, sizeof(m_szSetupIni), "%s%s", running.GetDir(),
                           "setup.ini") ||
            !m_pEnv->CanOpenForReading(m_szSetupIni))
            SjisCopy(m_szSetupIni, sizeof(m_szSetupIni), discIni);
        // The fallback "0" doubles as the sign of a missing entry, so a SubKey that really is "0"
        // is refused too.
        std::string subKey = m_pEnv->ReadIniString(m_szSetupIni, "Reg", "SubKey", "0", 4096);
        if (subKey == "0") {
            AppMessageBox("初期化ファイルのレジストリ指定で失敗しました。", 0);
            return;
        }
        // A sub-key too long for a key name opens nothing.
        if (!FormatBounded(keyPath, sizeof(keyPath), "%s%s", kInstallKeyBase, subKey.c_str()) ||
            std::strlen(keyPath) > kMaxKeyPath)
            return;
    } else {
        SjisCopy(keyPath, sizeof(keyPath), kInstallKeyBase);
    }

    if (!m_pEnv->OpenInstallKey(keyPath))
        return;
    m_strKeyPath = keyPath;

    char value[kPathBufferSize];
    if (ReadStringValue("Path", value, sizeof(value))) {
        CPath running = m_RunningPath;
        std::string folder = value;
        if (!EndsWithSeparator(folder))
            folder += '\\';
        // The key holds just a folder; the installed program is assumed to have the running one's
        // file name until the "Exe" value below says otherwise.
        std::string installed = folder + running.GetFileName();
        if (!m_InstalledPath.Assign(installed.c_str()))
            m_InstalledPath = m_RunningPath;
    }

    DWORD type = 0;
    DWORD instType = 0;
    DWORD bytes = sizeof(instType);
    LONG result =
        m_pEnv->QueryValue("InstType", &type, reinterpret_cast<BYTE*>(&instType), &bytes);
    // Only a DWORD of exactly 1 means that the voice archive stays on the disc. A missing value,
    // another type or another number counts as a full install.
    if (result == ERROR_SUCCESS && type == REG_DWORD && bytes == sizeof(instType) && instType == 1)
        m_bFullInstall = 0;
    else
        m_bFullInstall = 1;

    // The program's name only: a value with a folder part could point anywhere.
    if (ReadStringValue("Exe", value, sizeof(value)) && IsBareFileName(value)) {
        // Changed on a copy and read back: m_InstalledPath takes the new name only if the path is
        // within the limit and the name came out as given.
        CPath installed = m_InstalledPath;
        installed.SetFileName(value);
        if (std::strlen(installed.GetPath()) <= CPath::kMaxPath &&
            EqualsIgnoringCase(installed.GetFileName(), value))
            m_InstalledPath = installed;
    }
    // The returns above all happen before a key is open, so this one close is enough.
    m_pEnv->CloseInstallKey();
}

void CInstallLocator::FindVoiceArchive()
{
    m_szVoiceArchive[0] = '\0';
    if (m_bFullInstall) {
        CPath installed = m_InstalledPath;
        // The folder keeps its backslash; the file system takes the doubled one.
        FormatBounded(m_szVoiceArchive, sizeof(m_szVoiceArchive), "%s\\CV.VPK",
                      installed.GetDir());
    } else {
        // The result is not checked: when no disc has the archive, the buffer keeps the path tried
        // last, or stays empty without any CD-ROM drive. A non-empty path is thus no proof that
        // the file exists.
        FindFileOnCdDrives("CV.VPK", m_szVoiceArchive, sizeof(m_szVoiceArchive));
    }
}

int EnsureSaveFolder(const char* folder)
{
    // A null or empty folder gives the relative path "save", which lies in the current directory.
    std::string base = folder ? folder : "";
    if (!base.empty() && base.back() != '\\' && base.back() != '/')
        base += '\\';
    std::string path = base + "save";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        // Any entry of that name counts, a file too: its writes fail later.
        FindClose(find);
        return 1;
    }
    // CreateDirectoryA makes just the last level, so the parent folder must exist already.
    if (path.size() <= CPath::kMaxPath && CreateDirectoryA(path.c_str(), nullptr))
        return 1;
    char text[kPathBufferSize + 64];
    std::snprintf(text, sizeof(text), "指定のフォルダ %s が作成できません。", path.c_str());
    AppMessageBox(text, 0);
    return 0;
}
