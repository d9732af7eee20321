/*
 * Checks how CFileList turns a section of setup.ini into a linked list of disc numbers and file
 * names. The tests that build a list work in a temporary folder, point a CIniFile at the setup.ini
 * there and call Build with the folder's path ending in a backslash. Names then flattens the nodes
 * to strings such as 1:game.exe for comparing. Refusal is all or nothing: Build returns 0, hands
 * back the offending name and leaves no node behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/common/FileList.h"
#include "setup/common/IniFile.h"
#include "support/TestFiles.h"

namespace {

// Follows pNext from First until null, so the strings keep the list's own order and an empty list
// gives an empty vector.
std::vector<std::string> Names(const CFileList& list)
{
    std::vector<std::string> names;
    for (FileListNode* n = list.First(); n; n = n->pNext)
        names.push_back(std::to_string(n->nDisc) + ":" + n->szName);
    return names;
}

TEST(FileList, ConfinedNames)
{
    // A name passes at 127 bytes and fails at 128. Dots as such do no harm: dots..in.name passes,
    // while a part made of nothing but dots and blanks fails.
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {
        {"game.exe", true},
        {"grp\\bg01.bmp", true},
        {"a\\b\\c.txt", true},
        {"\x95\x5C\\x.txt", true}, // 表\x.txt: the trail byte is no separator
        {"", false},
        {"..\\evil.exe", false},
        {"grp\\..\\..\\evil.exe", false},
        {"grp/../x", false},
        {"..", false},
        {".\\x", false},
        {"\\Windows\\x.dll", false},
        {"/etc", false},
        {"C:\\x.txt", false},
        {"C:x.txt", false},
        {"a\\\\b", false},
        {"dots..in.name", true},
        // Parts the file functions shorten to "." or "..", and names no file can have.
        {"...\\x.txt", false},
        {". .\\x.txt", false},
        {"grp\\.. \\x.txt", false},
        {"grp\\", false},
        {"a\"b.txt", false},
        {"a|b.txt", false},
        {"a\tb.txt", false},
        {std::string(127, 'n'), true},
        {std::string(128, 'n'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ok, CFileList::IsConfinedName(c.name)) << c.name;
    // The disc is the number before the colon, which may have several digits; a key that does not
    // start with a number gives 0.
    EXPECT_EQ(2, CFileList::DiscOfKey("2:5"));
    EXPECT_EQ(12, CFileList::DiscOfKey("12:1"));
    EXPECT_EQ(0, CFileList::DiscOfKey("x:1"));
}

TEST(FileList, BuildsInKeyOrderAndExpandsPatterns)
{
    CTempDir disc;
    CreateDirectoryA(disc.File("grp").c_str(), NULL);
    CreateDirectoryA(disc.File("grp\\sub").c_str(), NULL);
    ASSERT_TRUE(WriteFileBytes(disc.File("grp\\a.bmp"), "a"));
    ASSERT_TRUE(WriteFileBytes(disc.File("grp\\b.bmp"), "bb"));
    ASSERT_TRUE(WriteFileBytes(disc.File("grp\\c.txt"), "c"));
    ASSERT_TRUE(WriteFileBytes(disc.File("top.dat"), "t"));
    // game.exe is not created here, yet it must be listed: an entry without a wildcard is taken as
    // written. The pattern grp\none*.x matches nothing, which adds no node and does not fail the
    // build.
    ASSERT_TRUE(WriteFileBytes(disc.File("setup.ini"),
                               "[ItemFull]\r\n"
                               "1:1=game.exe\r\n"
                               "1:2=grp\\*.bmp\r\n"
                               "2:1=*.dat\r\n"
                               "2:2=grp\\*\r\n"
                               "2:3=grp\\none*.x\r\n"));
    CIniFile ini;
    ini.SetFile(disc.File("setup.ini").c_str());
    CFileList list;
    std::string refused;
    ASSERT_EQ(1, list.Build(ini, "ItemFull", (disc.Path() + "\\").c_str(), &refused));
    // Seven nodes are due: 1 for game.exe, 2 for the bitmaps, 1 for *.dat, 3 for grp\* and 0 for
    // the last pattern. The count is asserted before the indexes and iterator offsets below rely
    // on it.
    std::vector<std::string> names = Names(list);
    // FindFirstFile's order is the folder's; the patterns' hits are sorted here by name.
    ASSERT_EQ(7u, names.size());
    EXPECT_EQ("1:game.exe", names[0]);
    std::vector<std::string> bmp(names.begin() + 1, names.begin() + 3);
    std::sort(bmp.begin(), bmp.end());
    EXPECT_EQ("1:grp\\a.bmp", bmp[0]);
    EXPECT_EQ("1:grp\\b.bmp", bmp[1]);
    // A fixed index works because *.dat has one hit; its place after the disc 1 entries shows that
    // key order holds across patterns.
    EXPECT_EQ("2:top.dat", names[3]);
    // The folder grp\sub is no file.
    std::vector<std::string> all(names.begin() + 4, names.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ("2:grp\\a.bmp", all[0]);
    EXPECT_EQ("2:grp\\b.bmp", all[1]);
    EXPECT_EQ("2:grp\\c.txt", all[2]);
    list.Free();
    EXPECT_TRUE(list.First() == nullptr);
}

TEST(FileList, AnEntryLeavingTheFolderRefusesTheList)
{
    const char* bad[] = {"..\\x.exe", "C:\\boot.ini", "\\x", "..\\*"};
    // Each bad entry comes after a valid game.exe, so the empty list also shows that good entries
    // before it are not kept.
    for (const char* b : bad) {
        CTempDir disc;
        ASSERT_TRUE(WriteFileBytes(disc.File("setup.ini"),
                                   std::string("[ItemFull]\n1:1=game.exe\n1:2=") + b + "\n"));
        CIniFile ini;
        ini.SetFile(disc.File("setup.ini").c_str());
        CFileList list;
        std::string refused;
        EXPECT_EQ(0, list.Build(ini, "ItemFull", (disc.Path() + "\\").c_str(), &refused)) << b;
        EXPECT_EQ(b, refused);
        EXPECT_TRUE(list.First() == nullptr);
    }
}

// A pattern's hit whose name would not fit a node (over 127 bytes with its folder) refuses the
// list for setup, named as the list's other bad entries are; the uninstaller passes over it and
// keeps the rest, since no install can have put it there.
TEST(FileList, APatternHitTooLongForANodeRefusesTheListOrIsPassedOver)
{
    CTempDir disc;
    ASSERT_TRUE(CreateDirectoryA(disc.File("grp").c_str(), NULL));
    const std::string longest = std::string(127 - 4, 'n');  // "grp\" + 123: fits
    const std::string tooLong = std::string(127 - 3, 'm');  // "grp\" + 124: 128 bytes
    ASSERT_TRUE(WriteFileBytes(disc.File("grp\\" + longest), "n"));
    ASSERT_TRUE(WriteFileBytes(disc.File("grp\\" + tooLong), "m"));
    ASSERT_TRUE(WriteFileBytes(disc.File("grp\\a.bmp"), "a"));
    ASSERT_TRUE(WriteFileBytes(disc.File("setup.ini"),
                               "[ItemFull]\r\n1:1=game.exe\r\n1:2=grp\\*\r\n"));
    CIniFile ini;
    ini.SetFile(disc.File("setup.ini").c_str());
    for (bool skip : {false, true}) {
        CFileList list;
        list.SetSkipUnfitHits(skip);
        std::string refused;
        int built = list.Build(ini, "ItemFull", (disc.Path() + "\\").c_str(), &refused);
        std::vector<std::string> names = Names(list);
        std::sort(names.begin(), names.end());
        if (!skip) {
            EXPECT_EQ(0, built);
            EXPECT_EQ("grp\\" + tooLong, refused);
            EXPECT_TRUE(names.empty());
        } else {
            EXPECT_EQ(1, built);
            EXPECT_TRUE(refused.empty());
            // Both sides are sorted because the folder gives its hits in no promised order.
            std::vector<std::string> want = {"1:game.exe", "1:grp\\" + longest, "1:grp\\a.bmp"};
            std::sort(want.begin(), want.end());
            EXPECT_EQ(want, names);
        }
    }
}

} // namespace
