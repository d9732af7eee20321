/*
 * Tests how CInstallLocator decides whether the running program is the installed one or should
 * hand over to another copy, and how EnsureSaveFolder makes the save folder. The decision tests
 * run a table of cases against CFakeEnvironment, whose maps stand for drives, files, setup.ini and
 * registry. A test fills those maps first, then calls LocateInstall and reads the locator's public
 * members. A second group swaps most of the fake for the real system, writing a temporary registry
 * key and real files, to check short path names and letter case. The EnsureSaveFolder tests work
 * in temporary directories and count the message boxes shown.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/engine/InstallLocation.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"

namespace {

const char kRunning[] = "C:\\Run\\game.exe";

// Folds ASCII letters only, which is enough for the paths used here. It stands in for the
// case-insensitive file system: names are folded both when stored and when looked up.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A registry value as raw bytes. The string's length is the stored size, so a value may lack its
// NUL or hold zero bytes in the middle.
struct RegValue {
    DWORD type;
    std::string bytes;
};

// A machine made of tables: drive types, readable files, setup.ini values, install keys and the
// short names that canonical expansion turns into long ones.
class CFakeEnvironment : public IInstallEnvironment {
public:
    std::string program = kRunning;
    // A letter that is missing here reports DRIVE_NO_ROOT_DIR, so a test lists just the drives it
    // needs.
    std::map<char, UINT> drives;
    // Lookups fold the path they are given but not the entries, so an entry with a lower-case
    // letter would never be found.
    std::set<std::string> files;                           // upper case
    std::map<std::string, std::string> subKeys;            // setup.ini path (upper) -> SubKey
    // Key path -> value name -> value. Unlike the real registry, both are matched by exact
    // spelling, so the locator has to build the path just as the case writes it.
    std::map<std::string, std::map<std::string, RegValue>> keys;
    std::map<std::string, std::string> longNames;          // upper short -> long
    // Records attempts, including those that fail, in order. It is not cleared between locators
    // that share one environment.
    std::vector<std::string> opened;
    bool keyOpen = false;
    std::string currentKey;

    bool GetProgramPath(std::string* path) override
    {
        *path = program;
        return !program.empty();
    }
    UINT DriveType(const char* root) override
    {
        auto it = drives.find(root[0]);
        return it == drives.end() ? DRIVE_NO_ROOT_DIR : it->second;
    }
    bool CanOpenForReading(const char* path) override { return files.count(Upper(path)) != 0; }
    bool FileExists(const char* path) override { return files.count(Upper(path)) != 0; }
    // A path with no entry comes back unchanged, so just the short names a test registers are
    // expanded.
    std::string CanonicalPath(const char* path) override
    {
        auto it = longNames.find(Upper(path));
        return it == longNames.end() ? path : it->second;
    }
    // The expectations pin what the locator asks for: section Reg, key SubKey and a 4096-byte
    // limit. A file without an entry yields the caller's fallback, as a missing ini key would.
    std::string ReadIniString(const char* file, const char* section, const char* key,
                              const char* fallback, DWORD size) override
    {
        EXPECT_STREQ("Reg", section);
        EXPECT_STREQ("SubKey", key);
        EXPECT_EQ(4096u, size);
        auto it = subKeys.find(Upper(file));
        return it == subKeys.end() ? fallback : it->second;
    }
    bool OpenInstallKey(const char* keyPath) override
    {
        opened.push_back(keyPath);
        keyOpen = keys.count(keyPath) != 0;
        currentKey = keyPath;
        return keyOpen;
    }
    // Follows the contract of RegQueryValueEx: on entry *size is the room in data, on return the
    // size of the value. A missing value leaves all the outputs untouched.
    LONG QueryValue(const char* name, DWORD* type, BYTE* data, DWORD* size) override
    {
        // Fails the test when a value is read before the key was opened or after it was closed.
        EXPECT_TRUE(keyOpen);
        auto& values = keys[currentKey];
        auto it = values.find(name);
        if (it == values.end())
            return ERROR_FILE_NOT_FOUND;
        *type = it->second.type;
        // A value of exactly *size bytes still succeeds. With 260 bytes of room, a 260-byte text
        // without NUL is copied whole and nothing in the buffer ends it, while a 405-byte value
        // returns ERROR_MORE_DATA with data unwritten.
        if (it->second.bytes.size() > *size) {
            *size = static_cast<DWORD>(it->second.bytes.size());
            return ERROR_MORE_DATA;
        }
        std::copy(it->second.bytes.begin(), it->second.bytes.end(), data);
        *size = static_cast<DWORD>(it->second.bytes.size());
        return ERROR_SUCCESS;
    }
    void CloseInstallKey() override { keyOpen = false; }
};

// The NUL is appended as a one-character string because appending the literal "\0" would add
// nothing.
RegValue Text(const std::string& s) { return {REG_SZ, s + std::string(1, '\0')}; }
RegValue TextWithoutNul(const std::string& s) { return {REG_SZ, s}; }
// Copies the four bytes of the DWORD as they lie in memory, so 1 becomes 01 00 00 00. The explicit
// length keeps the zero bytes.
RegValue Number(DWORD n) { return {REG_DWORD, std::string(reinterpret_cast<char*>(&n), 4)}; }

// Opened as it stands when no disc is found. Otherwise SubKey is appended, so "Disc" gives
// Software\Tarvo\Disc.
const char kRootKey[] = "Software\\Tarvo\\";

// One row of the table: the machine to build, then the state expected after LocateInstall.
struct InstallCase {
    const char* name;
    // Disc in R: with setup.ini (SubKey "Disc"); setup.ini beside the program (SubKey "Prog").
    bool disc;
    // Matters only together with a disc, since the locator reads no setup.ini without one.
    bool programIni;
    std::string discSubKey;
    const char* keyPath; // key that holds the values, null for none
    std::vector<std::pair<std::string, RegValue>> values;
    // Folded to upper case when loaded, so rows may spell these paths naturally.
    std::vector<std::string> existing; // files that exist besides the running program
    // Expected:
    const char* openedKey; // null: no key opened
    // Compared with its letter case and spelling. When the registered copy is the running program
    // under another spelling, the registered spelling is expected; when no usable copy is found,
    // it is kRunning.
    const char* installed;
    // 0 only in the rows where InstType is a REG_DWORD of 1. A missing value, 0, 2 or the text "1"
    // all expect 1.
    int full;
    // 1 when the registered program exists and is not the running one. LocateInstall must then
    // return 0, otherwise 1.
    int launch;
    int messages;
};

// The rows go from finding the key, through InstType, Path and Exe, to malformed values. Those are
// not reported: an unusable Path falls back to the running program, and an Exe that holds a folder
// or drive is replaced by game.exe inside Path. Only SubKey "0" shows a message. The Path of 3 +
// 257 = 260 bytes has the length of MAX_PATH and no NUL; the 300-character SubKey exceeds the
// registry's 255-character limit for a key name, so no key is opened.
const std::vector<InstallCase>& Cases()
{
    static const std::vector<InstallCase> cases = {
        {"no disc, no key", false, false, "Disc", nullptr, {}, {}, kRootKey, kRunning, 1, 0, 0},
        {"no disc, root key without Path", false, false, "Disc", kRootKey,
         {{"InstType", Number(1)}}, {}, kRootKey, kRunning, 0, 0, 0},
        {"no disc, root key elsewhere", false, false, "Disc", kRootKey,
         {{"Path", Text("D:\\Inst\\")}, {"Exe", Text("game.exe")}}, {"D:\\Inst\\game.exe"},
         kRootKey, "D:\\Inst\\game.exe", 1, 1, 0},
        {"disc's setup.ini names the key", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Path", Text("D:\\Inst\\")}}, {"D:\\Inst\\game.exe"}, "Software\\Tarvo\\Disc",
         "D:\\Inst\\game.exe", 1, 1, 0},
        {"program folder's setup.ini preferred", true, true, "Disc", "Software\\Tarvo\\Prog",
         {{"Path", Text("D:\\Prog\\")}}, {"D:\\Prog\\game.exe"}, "Software\\Tarvo\\Prog",
         "D:\\Prog\\game.exe", 1, 1, 0},
        {"SubKey 0", true, false, "0", nullptr, {}, {}, nullptr, kRunning, 1, 0, 1},
        {"no key", true, false, "Disc", nullptr, {}, {}, "Software\\Tarvo\\Disc", kRunning, 1, 0,
         0},
        {"InstType 0", true, false, "Disc", "Software\\Tarvo\\Disc", {{"InstType", Number(0)}},
         {}, "Software\\Tarvo\\Disc", kRunning, 1, 0, 0},
        {"InstType 1", true, false, "Disc", "Software\\Tarvo\\Disc", {{"InstType", Number(1)}},
         {}, "Software\\Tarvo\\Disc", kRunning, 0, 0, 0},
        {"InstType 2", true, false, "Disc", "Software\\Tarvo\\Disc", {{"InstType", Number(2)}},
         {}, "Software\\Tarvo\\Disc", kRunning, 1, 0, 0},
        {"InstType as text", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"InstType", Text("1")}}, {}, "Software\\Tarvo\\Disc", kRunning, 1, 0, 0},
        {"Path without Exe", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Path", Text("D:\\Inst\\")}}, {"D:\\Inst\\game.exe"}, "Software\\Tarvo\\Disc",
         "D:\\Inst\\game.exe", 1, 1, 0},
        {"Path and Exe", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Path", Text("D:\\Inst\\")}, {"Exe", Text("play.exe")}}, {"D:\\Inst\\play.exe"},
         "Software\\Tarvo\\Disc", "D:\\Inst\\play.exe", 1, 1, 0},
        {"Exe without Path renames here", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Exe", Text("play.exe")}}, {"C:\\Run\\play.exe"}, "Software\\Tarvo\\Disc",
         "C:\\Run\\play.exe", 1, 1, 0},
        {"Path without its backslash", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Path", Text("D:\\Inst")}}, {"D:\\Inst\\game.exe"}, "Software\\Tarvo\\Disc",
         "D:\\Inst\\game.exe", 1, 1, 0},
        {"registered is this one in other case", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Path", Text("c:\\RUN\\")}, {"Exe", Text("GAME.EXE")}}, {}, "Software\\Tarvo\\Disc",
         "c:\\RUN\\GAME.EXE", 1, 0, 0},
        {"registered is this one by its short name", true, false, "Disc",
         "Software\\Tarvo\\Disc", {{"Path", Text("C:\\RUNNIN~1\\")}}, {},
         "Software\\Tarvo\\Disc", "C:\\RUNNIN~1\\game.exe", 1, 0, 0},
        {"installed program missing", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Path", Text("D:\\Gone\\")}}, {}, "Software\\Tarvo\\Disc", kRunning, 1, 0, 0},
        {"values without their NUL", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Path", TextWithoutNul("D:\\Inst\\")}, {"Exe", TextWithoutNul("play.exe")}},
         {"D:\\Inst\\play.exe"}, "Software\\Tarvo\\Disc", "D:\\Inst\\play.exe", 1, 1, 0},
        {"Path filling the buffer without NUL", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Path", TextWithoutNul("D:\\" + std::string(257, 'a'))}}, {},
         "Software\\Tarvo\\Disc", kRunning, 1, 0, 0},
        {"Path longer than the buffer", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Path", Text("D:\\" + std::string(400, 'a') + "\\")}}, {}, "Software\\Tarvo\\Disc",
         kRunning, 1, 0, 0},
        {"Path as a number", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Path", Number(7)}}, {}, "Software\\Tarvo\\Disc", kRunning, 1, 0, 0},
        {"empty Path", true, false, "Disc", "Software\\Tarvo\\Disc", {{"Path", Text("")}}, {},
         "Software\\Tarvo\\Disc", kRunning, 1, 0, 0},
        {"Exe with a folder", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Path", Text("D:\\Inst\\")}, {"Exe", Text("..\\..\\Windows\\evil.exe")}},
         {"D:\\Inst\\game.exe", "D:\\Windows\\evil.exe"}, "Software\\Tarvo\\Disc",
         "D:\\Inst\\game.exe", 1, 1, 0},
        {"Exe with a drive", true, false, "Disc", "Software\\Tarvo\\Disc",
         {{"Path", Text("D:\\Inst\\")}, {"Exe", Text("E:evil.exe")}}, {"D:\\Inst\\game.exe"},
         "Software\\Tarvo\\Disc", "D:\\Inst\\game.exe", 1, 1, 0},
        {"SubKey too long for a key name", true, false, std::string(300, 'k'), nullptr,
         {}, {}, nullptr, kRunning, 1, 0, 0},
    };
    return cases;
}

TEST(InstallLocator, Cases)
{
    // Environment, recorder and locator are built anew for each row, so no state passes from one
    // to the next. A failing ASSERT leaves the whole test, though, and the rows after it do not
    // run.
    for (const InstallCase& c : Cases()) {
        // Adds the row's name to failure messages, which would otherwise all point at the same
        // lines.
        SCOPED_TRACE(c.name);
        CFakeEnvironment env;
        env.files.insert(Upper(kRunning));
        env.drives['C'] = DRIVE_FIXED;
        env.drives['D'] = DRIVE_FIXED;
        if (c.disc) {
            env.drives['R'] = DRIVE_CDROM;
            env.files.insert("R:\\SETUP.INI");
            env.subKeys["R:\\SETUP.INI"] = c.discSubKey;
        }
        if (c.programIni) {
            env.files.insert("C:\\RUN\\SETUP.INI");
            env.subKeys["C:\\RUN\\SETUP.INI"] = "Prog";
        }
        // The key comes into being with its first value, so a row with a keyPath but no values
        // would behave as if the key were missing.
        if (c.keyPath)
            for (const auto& v : c.values)
                env.keys[c.keyPath][v.first] = v.second;
        for (const std::string& f : c.existing)
            env.files.insert(Upper(f));
        env.longNames["C:\\RUNNIN~1\\GAME.EXE"] = kRunning;

        CMessageBoxRecorder boxes;
        CInstallLocator locator(&env);
        int here = locator.LocateInstall();
        if (c.openedKey) {
            // One attempt is expected even where the key does not exist: the locator must not go
            // on to try the root key. The ASSERT also guards the index below.
            ASSERT_EQ(1u, env.opened.size());
            EXPECT_EQ(c.openedKey, env.opened[0]);
        } else {
            EXPECT_TRUE(env.opened.empty());
        }
        // The key must be closed on each path through LocateInstall, including those that reject a
        // value.
        EXPECT_FALSE(env.keyOpen);
        EXPECT_STREQ(kRunning, locator.m_RunningPath.GetPath());
        EXPECT_STREQ(c.installed, locator.m_InstalledPath.GetPath());
        EXPECT_EQ(c.full, locator.m_bFullInstall);
        EXPECT_EQ(c.launch, locator.m_bLaunchInstalled);
        EXPECT_EQ(c.launch ? 0 : 1, here);
        // ASSERT rather than EXPECT, because the text check below indexes the first box.
        ASSERT_EQ(static_cast<size_t>(c.messages), boxes.Boxes().size());
        if (c.messages) {
            EXPECT_EQ("初期化ファイルのレジストリ指定で失敗しました。", boxes.Boxes()[0].text);
        }
    }
}

// The disc decides whether setup.ini is looked for at all; the copy beside the program then wins
// over the disc's. Three locators share one environment that changes between them.
TEST(InstallLocator, SetupIniComesFromTheProgramFolderWhenADiscHoldsOne)
{
    CFakeEnvironment env;
    env.drives['R'] = DRIVE_CDROM;
    env.files = {"R:\\SETUP.INI"};
    CInstallLocator onlyDisc(&env);
    onlyDisc.LocateInstall();
    EXPECT_STREQ("R:\\setup.ini", onlyDisc.m_szSetupIni);

    env.files.insert("C:\\RUN\\SETUP.INI");
    CInstallLocator both(&env);
    both.LocateInstall();
    // Keeps the folder's spelling from the program path, although the fake stores the file in
    // upper case.
    EXPECT_STREQ("C:\\Run\\setup.ini", both.m_szSetupIni);

    // Without a disc no setup.ini is read, even beside the program.
    env.drives.clear();
    CInstallLocator none(&env);
    none.LocateInstall();
    EXPECT_STREQ("", none.m_szSetupIni);
    // Takes the last entry because the two earlier locators have added theirs to the same list.
    EXPECT_EQ(kRootKey, env.opened.back());
}

// Covers the return value and also what is left in the buffer, which differs between a failed
// search and no search at all.
TEST(InstallLocator, FindFileOnCdDrivesTakesTheFirstCdromThatOpens)
{
    CFakeEnvironment env;
    env.drives = {{'D', DRIVE_FIXED}, {'E', DRIVE_CDROM}, {'F', DRIVE_CDROM}, {'G', DRIVE_CDROM},
                  {'H', DRIVE_REMOTE}};
    // D: and H: hold the file but are not CD-ROMs, and E: is a CD-ROM without it. F: is therefore
    // the first match, ahead of G:.
    env.files = {"D:\\CV.VPK", "F:\\CV.VPK", "G:\\CV.VPK", "H:\\CV.VPK"};
    CInstallLocator locator(&env);
    char out[kPathBufferSize];
    EXPECT_EQ(1, locator.FindFileOnCdDrives("CV.VPK", out, sizeof(out)));
    EXPECT_STREQ("F:\\CV.VPK", out);

    env.files = {"D:\\CV.VPK"};
    EXPECT_EQ(0, locator.FindFileOnCdDrives("CV.VPK", out, sizeof(out)));
    // After a failed search the buffer keeps the last path tried, here on G:, so callers must go
    // by the return value and not by a non-empty buffer.
    EXPECT_STREQ("G:\\CV.VPK", out);

    env.drives = {{'D', DRIVE_FIXED}};
    EXPECT_EQ(0, locator.FindFileOnCdDrives("CV.VPK", out, sizeof(out)));
    // With no CD-ROM drive no path is tried, and the buffer is emptied instead of keeping
    // G:\CV.VPK from the call before.
    EXPECT_STREQ("", out);

    // A name that does not fit the buffer is never cut into another path.
    env.drives = {{'E', DRIVE_CDROM}};
    // E:\CV.VPK.LONG needs 14 characters and a NUL, well over these 8 bytes.
    char small[8];
    EXPECT_EQ(0, locator.FindFileOnCdDrives("CV.VPK.LONG", small, sizeof(small)));
    EXPECT_STREQ("", small);
}

// The calls reuse one locator, so each also shows that the result of the previous one is replaced.
// A full install takes the archive from the install folder, any other from the CD drives.
TEST(InstallLocator, VoiceArchive)
{
    CFakeEnvironment env;
    env.drives = {{'E', DRIVE_CDROM}, {'F', DRIVE_CDROM}};
    env.files = {"F:\\CV.VPK"};
    CInstallLocator locator(&env);
    locator.m_InstalledPath.Assign("D:\\Inst\\game.exe");

    locator.m_bFullInstall = 1;
    locator.FindVoiceArchive();
    // The folder part keeps its own backslash and another is added before the name, hence the
    // doubled separator. The file is not in the fake, so the path is built without checking that
    // it exists.
    EXPECT_STREQ("D:\\Inst\\\\CV.VPK", locator.m_szVoiceArchive);

    locator.m_bFullInstall = 0;
    locator.FindVoiceArchive();
    EXPECT_STREQ("F:\\CV.VPK", locator.m_szVoiceArchive);

    env.files.clear();
    locator.FindVoiceArchive();
    // Nothing opens now, yet the path stays filled: it is the last one tried, F: being the last
    // CD-ROM drive.
    EXPECT_STREQ("F:\\CV.VPK", locator.m_szVoiceArchive);

    env.drives.clear();
    locator.FindVoiceArchive();
    EXPECT_STREQ("", locator.m_szVoiceArchive);

    // An install folder too long for the buffer leaves no cut path behind.
    locator.m_bFullInstall = 1;
    // The program path has 3 + 250 + 6 = 259 characters and fits MAX_PATH with its NUL. Its folder
    // of 254 plus \CV.VPK makes 261, which does not.
    locator.m_InstalledPath.Assign(("D:\\" + std::string(250, 'a') + "\\g.exe").c_str());
    locator.FindVoiceArchive();
    EXPECT_STREQ("", locator.m_szVoiceArchive);
}

// A bare name has no folder, drive, wildcard or control character and is not empty, "." or "..".
// In code page 932 the second byte of 表 is 5C, the code of the backslash, so a scan by single
// bytes would wrongly reject 表.exe.
TEST(InstallLocator, BareFileNames)
{
    const struct {
        const char* name;
        bool bare;
    } cases[] = {
        {"game.exe", true},  {"ゲーム.exe", true}, {"表.exe", true},    {"", false},
        {".", false},        {"..", false},        {"a\\b.exe", false}, {"a/b.exe", false},
        {"C:b.exe", false},  {"*.exe", false},     {"a?.exe", false},   {"a|b", false},
        {"a\tb.exe", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bare, IsBareFileName(c.name)) << c.name;
}

TEST(InstallLocator, CaseFoldingLeavesTwoByteCharactersAlone)
{
    EXPECT_TRUE(EqualsIgnoringCase("C:\\Run\\Game.EXE", "c:\\run\\game.exe"));
    EXPECT_FALSE(EqualsIgnoringCase("C:\\Run", "C:\\Rum"));
    // A string that is merely the beginning of the other is no match.
    EXPECT_FALSE(EqualsIgnoringCase("C:\\Run", "C:\\Run2"));
    // ａ (82 81) and ｂ (82 82): the trail bytes are no letters to fold.
    EXPECT_FALSE(EqualsIgnoringCase("\x82\x81", "\x82\x82"));
    // 83 61 is ャ, 83 41 is ア: a trail byte 'a' must not match 'A'.
    EXPECT_FALSE(EqualsIgnoringCase("\x83\x61", "\x83\x41"));
}

// The machine's own registry and file system, with a disc whose setup.ini names a key of this
// test's own (no game of this prefix reads it).
const char kUnitSubKey[] = "VelmoraUnitTest";

// Overrides only what would depend on the machine's drives and on the program being run. Key
// access, value queries, FileExists and CanonicalPath stay those of CSystemInstallEnvironment, and
// these are what the test exercises.
class CRegistryOnlyEnvironment : public CSystemInstallEnvironment {
public:
    std::string program;
    bool GetProgramPath(std::string* path) override
    {
        *path = program;
        return true;
    }
    // R: is the one CD-ROM whatever the machine has, so a real disc drive cannot change the
    // outcome.
    UINT DriveType(const char* root) override
    {
        return root[0] == 'R' ? DRIVE_CDROM : DRIVE_FIXED;
    }
    // No other path opens, so a setup.ini beside the program is not found and the one on R: is
    // used.
    bool CanOpenForReading(const char* path) override
    {
        return std::string(path) == "R:\\setup.ini";
    }
    std::string ReadIniString(const char*, const char*, const char*, const char*, DWORD) override
    {
        return kUnitSubKey;
    }
};

// Owns a registry key for the length of a test: created in the constructor, closed and deleted in
// the destructor, also when an ASSERT leaves the test early. Writing under HKEY_LOCAL_MACHINE
// normally needs administrator rights, so callers check Get() before using Set.
class CTestKey {
public:
    explicit CTestKey(const std::string& path) : m_strPath(path), m_hKey(NULL)
    {
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &m_hKey, nullptr);
    }
    ~CTestKey()
    {
        if (m_hKey)
            RegCloseKey(m_hKey);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, m_strPath.c_str());
    }
    // Stored as given: without a NUL unless bytes ends in one.
    bool Set(const char* name, DWORD type, const std::string& bytes)
    {
        return RegSetValueExA(m_hKey, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
    }
    HKEY Get() const { return m_hKey; }

private:
    std::string m_strPath;
    HKEY m_hKey;
};

// Registers one real program under its short folder name and in other letter case, then asks
// twice: once running as that very file, once as a different one. The first must stay, the second
// must hand over.
TEST(SystemInstallEnvironment, ShortRegisteredNameOfTheRunningProgramRunsHere)
{
    CTempDir run;
    CTempDir inst;
    std::string installedDir = inst.Path() + "\\Installed Game Folder";
    ASSERT_TRUE(CreateDirectoryA(installedDir.c_str(), nullptr));
    std::string installed = installedDir + "\\LongProgramName.exe";
    ASSERT_TRUE(WriteFileBytes(installed, "MZ"));
    ASSERT_TRUE(WriteFileBytes(run.File("game.exe"), "MZ"));
    char shortDir[MAX_PATH];
    ASSERT_NE(0u, GetShortPathNameA(installedDir.c_str(), shortDir, sizeof(shortDir)));
    // A volume may be set up without 8.3 names, and GetShortPathName then returns the long one.
    // The test stops here in that case, since it would no longer compare two spellings.
    ASSERT_NE(installedDir, shortDir);

    CTestKey key(std::string("Software\\Tarvo\\") + kUnitSubKey);
    ASSERT_TRUE(key.Get() != NULL);
    // Path by its short name and stored without its NUL; Exe in other letter case.
    ASSERT_TRUE(key.Set("Path", REG_SZ, std::string(shortDir) + "\\"));
    ASSERT_TRUE(key.Set("Exe", REG_SZ, std::string("LONGPROGRAMNAME.EXE")));
    DWORD minimal = 1;
    ASSERT_TRUE(key.Set("InstType", REG_DWORD, std::string(reinterpret_cast<char*>(&minimal), 4)));

    CRegistryOnlyEnvironment env;
    env.program = installed;
    CInstallLocator here(&env);
    EXPECT_EQ(1, here.LocateInstall());
    EXPECT_EQ(0, here.m_bLaunchInstalled);
    EXPECT_EQ(0, here.m_bFullInstall);
    EXPECT_EQ(std::string("Software\\Tarvo\\") + kUnitSubKey, here.m_strKeyPath);

    env.program = run.File("game.exe");
    CInstallLocator elsewhere(&env);
    EXPECT_EQ(0, elsewhere.LocateInstall());
    EXPECT_EQ(1, elsewhere.m_bLaunchInstalled);
    // The registered spelling is kept as it is; expansion serves the comparison and does not
    // rewrite the stored path.
    EXPECT_STREQ((std::string(shortDir) + "\\LONGPROGRAMNAME.EXE").c_str(),
                 elsewhere.m_InstalledPath.GetPath());

    EXPECT_TRUE(env.FileExists(installed.c_str()));
    // A directory does not count as an existing file, so a Path that leads to a folder is no
    // program.
    EXPECT_FALSE(env.FileExists(installedDir.c_str()));
    EXPECT_FALSE(env.OpenInstallKey("Software\\Tarvo\\VelmoraNoSuchKey"));
}

// Compares with GetDriveTypeA itself, so the result does not depend on which letters the machine
// uses. The test executable serves as a file that surely exists and can be read.
TEST(SystemInstallEnvironment, AsksTheSystemForDriveTypes)
{
    CSystemInstallEnvironment env;
    for (const char* root : {"C:\\", "Z:\\", "Q:\\"})
        EXPECT_EQ(GetDriveTypeA(root), env.DriveType(root)) << root;
    std::string path;
    ASSERT_TRUE(env.GetProgramPath(&path));
    EXPECT_TRUE(env.FileExists(path.c_str()));
    EXPECT_TRUE(env.CanOpenForReading(path.c_str()));
}

// The folder is passed once with and once without its trailing backslash. Both must lead to the
// same save folder, and the second call must treat the existing one as success.
TEST(EnsureSaveFolder, CreatesTheFolderOnce)
{
    CTempDir dir;
    CMessageBoxRecorder boxes;
    EXPECT_EQ(1, EnsureSaveFolder((dir.Path() + "\\").c_str()));
    DWORD attributes = GetFileAttributesA(dir.File("save").c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(1, EnsureSaveFolder(dir.Path().c_str()));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(EnsureSaveFolder, AFileNamedSaveIsLeftAlone)
{
    CTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("save"), "x"));
    CMessageBoxRecorder boxes;
    // Success here means only that the name exists: the return value does not prove that save is a
    // directory.
    EXPECT_EQ(1, EnsureSaveFolder(dir.Path().c_str()));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(dir.File("save"), &bytes));
    EXPECT_EQ("x", bytes);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(EnsureSaveFolder, AFolderThatCannotBeMadeIsReported)
{
    CTempDir dir;
    // Neither parent exists, and just the last level is created, so the call must fail. The
    // trailing backslash lets the expected message be put together by simply adding "save".
    std::string missing = dir.File("no\\such\\");
    CMessageBoxRecorder boxes;
    EXPECT_EQ(0, EnsureSaveFolder(missing.c_str()));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("指定のフォルダ " + missing + "save が作成できません。", boxes.Boxes()[0].text);
    EXPECT_EQ("KVT", boxes.Boxes()[0].caption);
}

} // namespace
