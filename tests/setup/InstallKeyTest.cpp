/*
 * Writes the two registry entries of an installed program under HKEY_LOCAL_MACHINE and reads them
 * back, so the process needs the right to write there. The first test goes through the writers and
 * then looks at the raw values; the second plants values by hand to try the reader at its edges;
 * the last one uses a key name that cannot be created. The first two share one subkey name and
 * rely on a scope guard to leave nothing behind for each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "setup/common/InstallKey.h"

namespace {

const char kSubKey[] = "VelmoraUnitTestKey";

// Deletes both keys when the scope ends, also when an ASSERT returns early. Deleting a key that is
// not there merely returns an error, so a test that makes just one of them can use it too.
struct KeyCleanup {
    ~KeyCleanup()
    {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, InstallKeyPath(kSubKey).c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKeyPath(kSubKey).c_str());
    }
};

TEST(InstallKey, WritesAndReadsBackTheValues)
{
    KeyCleanup cleanup;
    EXPECT_EQ("Software\\Tarvo\\" + std::string(kSubKey), InstallKeyPath(kSubKey));
    EXPECT_EQ("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\" + std::string(kSubKey),
              UninstallKeyPath(kSubKey));
    std::string path;
    // Has to come before the writes: a key that does not exist yet must make the read fail.
    EXPECT_FALSE(ReadInstallPath(kSubKey, &path));

    ASSERT_TRUE(WriteInstallKey(kSubKey, "C:\\Tarvo\\Game\\", INSTALL_MINIMAL, "game.exe"));
    ASSERT_TRUE(WriteUninstallEntry(kSubKey, "Sample", "C:\\Tarvo\\Game\\Uninst.exe"));
    ASSERT_TRUE(ReadInstallPath(kSubKey, &path));
    EXPECT_EQ("C:\\Tarvo\\Game\\", path);

    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, InstallKeyPath(kSubKey).c_str(), 0,
                                           KEY_READ, &key));
    char raw[64];
    DWORD size = sizeof(raw), type = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Exe", NULL, &type,
                                              reinterpret_cast<BYTE*>(raw), &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(9u, size); // stored with its NUL
    DWORD inst = 7;
    // The first query left the stored byte count in size, so the capacity is set anew.
    size = sizeof(inst);
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "InstType", NULL, &type,
                                              reinterpret_cast<BYTE*>(&inst), &size));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(1u, inst);
    RegCloseKey(key);

    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKeyPath(kSubKey).c_str(),
                                           0, KEY_READ, &key));
    std::string text;
    EXPECT_TRUE(ReadRegistryText(key, "DisplayName", &text));
    EXPECT_EQ("Sample", text);
    EXPECT_TRUE(ReadRegistryText(key, "UninstallString", &text));
    EXPECT_EQ("C:\\Tarvo\\Game\\Uninst.exe", text);
    EXPECT_FALSE(ReadRegistryText(key, "Missing", &text));
    RegCloseKey(key);
}

TEST(InstallKey, ReadsValuesStoredWithoutNulAndBoundsLongOnes)
{
    KeyCleanup cleanup;
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, InstallKeyPath(kSubKey).c_str(), 0,
                                             NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL));
    // Five bytes are D, colon, backslash, G, backslash: the NUL is left out.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Path", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>("D:\\G\\"), 5));
    std::string longText(3000, 'p');
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, "Exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText.c_str()),
                             static_cast<DWORD>(longText.size() + 1)));
    DWORD number = 5;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Num", 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&number), 4));
    std::string text;
    EXPECT_TRUE(ReadRegistryText(key, "Path", &text));
    EXPECT_EQ("D:\\G\\", text);
    // Larger than the buffer: not read at all, nothing overrun.
    text = "unchanged";
    EXPECT_FALSE(ReadRegistryText(key, "Exe", &text, 1024));
    EXPECT_EQ("unchanged", text);
    // A REG_DWORD is refused as text, although its 4 bytes would fit.
    EXPECT_FALSE(ReadRegistryText(key, "Num", &text));
    RegCloseKey(key);
    std::string path;
    EXPECT_TRUE(ReadInstallPath(kSubKey, &path));
    EXPECT_EQ("D:\\G\\", path);
}

} // namespace

namespace {

// Windows allows 255 characters in a key name, so 600 make both writers return false.
TEST(InstallKey, AKeyThatCannotBeMadeIsAFailedWrite)
{
    // A key name longer than the registry takes.
    std::string tooLong(600, 'k');
    EXPECT_FALSE(WriteInstallKey(tooLong, "C:\\G\\", 0, "game.exe"));
    EXPECT_FALSE(WriteUninstallEntry(tooLong, "Name", "C:\\G\\Uninst.exe"));
    std::string path;
    EXPECT_FALSE(ReadInstallPath(tooLong, &path));
}

} // namespace
