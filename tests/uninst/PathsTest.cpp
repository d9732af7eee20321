/*
 * Checks the string rules that decide which names the uninstaller may act on and how it splits and
 * compares paths. Two tables pair a name with the expected verdict, one for file names and one for
 * registry-style subkeys, and a loop runs each row. The remaining tests compare single results.
 * Double-byte names run through them, because a trail byte can equal a backslash or an ASCII
 * letter.
 */
#include <gtest/gtest.h>

#include <string>

#include "uninst/UninstPaths.h"

namespace {

struct NameCase {
    const char* name;
    bool confined;
};

// 表 is 95 5C and ソ is 83 5C in code page 932: the 5C trail byte is no separator.
const NameCase kNameCases[] = {
    {"game.exe", true},
    {"data\\bg01.bmp", true},
    {"data/bg01.bmp", true},
    {"save\\*.dat", true},
    {"表\\ソ.txt", true},
    {"表", true},
    {"a..b.txt", true},
    {".hidden", true},
    {"", false},
    {"..", false},
    {"..\\user.txt", false},
    {"data\\..\\..\\user.txt", false},
    {"data/../user.txt", false},
    {".\\game.exe", false},
    {"...", false},
    {". .", false},
    {"data\\...\\x", false},
    {"\\Windows\\win.ini", false},
    {"/etc", false},
    {"C:\\Windows\\win.ini", false},
    {"C:win.ini", false},
    {"file.txt:stream", false},
    {"data\\\\x.txt", false},
    {"data\\", false},
    {"\\\\server\\share\\x", false},
    {"a\"b", false},
    {"a|b", false},
    {"a\nb", false},
};

TEST(UninstPaths, ConfinedNames)
{
    // The brackets make an empty or blank name visible in a failure message.
    for (const NameCase& c : kNameCases)
        EXPECT_EQ(c.confined, IsConfinedName(c.name)) << "[" << c.name << "]";
    // Plain letters throughout, so length alone is the ground for refusal.
    EXPECT_FALSE(IsConfinedName(std::string(261, 'a')));
}

TEST(UninstPaths, FolderForRemovalKeepsTheRootWhole)
{
    EXPECT_EQ("C:\\Tarvo\\Game", FolderForRemoval("C:\\Tarvo\\Game\\"));
    // The root keeps its backslash: a bare C: would mean the current folder on that drive.
    EXPECT_EQ("C:\\", FolderForRemoval("C:\\"));
    // The last byte of 表 is 5C but no separator.
    EXPECT_EQ("C:\\表", FolderForRemoval("C:\\表"));
    EXPECT_EQ("C:\\表", FolderForRemoval("C:\\表\\"));
}

TEST(UninstPaths, PartsOfNames)
{
    EXPECT_EQ("data\\", DirectoryPart("data\\a.bmp"));
    // Either slash separates; the part runs through the last one and keeps it.
    EXPECT_EQ("a\\b/", DirectoryPart("a\\b/c"));
    EXPECT_EQ("", DirectoryPart("表"));
    EXPECT_EQ("表\\", DirectoryPart("表\\ソ"));
    EXPECT_EQ("ソ", FileNamePart("C:\\表\\ソ"));
    EXPECT_EQ("表", FileNamePart("表"));
}

TEST(UninstPaths, EqualsNoCaseFoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(EqualsNoCase("SETUP.INI", "setup.ini"));
    // A name that is only the beginning of the other is not equal.
    EXPECT_FALSE(EqualsNoCase("setup.ini", "setup.in"));
    // ア is 83 41 and 83 61 is another character: trail bytes are not folded.
    EXPECT_FALSE(EqualsNoCase("\x83\x41", "\x83\x61"));
    // Folding resumes after a double-byte character.
    EXPECT_TRUE(EqualsNoCase("表A", "表a"));
}

struct SubKeyCase {
    const char* subKey;
    bool confined;
};

const SubKeyCase kSubKeyCases[] = {
    {"SampleGame", true},
    {"Maker\\Game", true},
    {"表示", true},
    {"Game 1.0", true},
    {"", false},
    {"\\", false},
    {"\\Game", false},
    {"Game\\", false},
    {"Maker\\\\Game", false},
    {"Game\t\x01", false},
};

TEST(UninstPaths, ConfinedSubKeys)
{
    for (const SubKeyCase& c : kSubKeyCases)
        EXPECT_EQ(c.confined, IsConfinedSubKey(c.subKey)) << "[" << c.subKey << "]";
    // As with file names, an overlong key is refused though its characters are fine.
    EXPECT_FALSE(IsConfinedSubKey(std::string(256, 'k')));
}

}
