#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/common/FileList.h"
#include "setup/common/IniFile.h"
#include "setup/common/Links.h"
#include "support/TestFiles.h"

namespace {

// An install folder whose data folder and one file are links to the user's own folder and
// file outside it.
struct LinkedTree {
    LinkedTree()
    {
        CreateDirectoryA(install.File("real").c_str(), NULL);
        WriteFileBytes(install.File("real\\a.txt"), "a");
        WriteFileBytes(install.File("game.exe"), "g");
        WriteFileBytes(user.File("mine.txt"), "mine");
        WriteFileBytes(user.File("other.dat"), "other");
        planted = PlantLink(install.File("data"), user.Path()) &&
                  PlantLink(install.File("real\\linked.txt"), user.File("mine.txt"));
    }
    CTempDir install;
    CTempDir user;
    bool planted = false;
};

TEST(Links, ReadAsLinksWhereverTheyStand)
{
    LinkedTree t;
    ASSERT_TRUE(t.planted);
    struct Case {
        std::string path;
        bool link;
    } cases[] = {
        {t.install.File("data"), true},
        {t.install.File("data\\"), true},
        {t.install.File("real\\linked.txt"), true},
        {t.install.File("real"), false},
        {t.install.File("real\\a.txt"), false},
        {t.install.File("game.exe"), false},
        {t.install.File("missing"), false},
        {t.install.Path(), false},
        {"C:\\", false},
        // Behind a link a file is no link itself: the walk finds the folder first.
        {t.install.File("data\\mine.txt"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.link, IsLink(c.path)) << c.path;
}

TEST(Links, TheFirstLinkOnTheWayIntoAFolder)
{
    LinkedTree t;
    ASSERT_TRUE(t.planted);
    const std::string folder = t.install.Path() + "\\";
    struct Case {
        std::string folder;
        std::string name;
        bool checkFolder;
        bool checkLast;
        std::string found;
    } cases[] = {
        {folder, "game.exe", true, true, ""},
        {folder, "real\\a.txt", true, true, ""},
        {folder, "new\\deeper\\x.txt", true, true, ""},
        {folder, "data\\mine.txt", true, true, t.install.File("data")},
        {folder, "data\\sub\\x.txt", false, false, t.install.File("data")},
        {folder, "data/mine.txt", true, true, t.install.File("data")},
        {folder, "data", true, true, t.install.File("data")},
        {folder, "data", true, false, ""},
        {folder, "real\\linked.txt", true, true, t.install.File("real\\linked.txt")},
        {folder, "real\\linked.txt", true, false, ""},
        // The folder itself is a link.
        {t.install.File("data") + "\\", "mine.txt", true, true, t.install.File("data")},
        {t.install.File("data") + "\\", "mine.txt", false, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, FindLinkOnTheWay(c.folder, c.name, c.checkFolder, c.checkLast))
            << c.folder << " " << c.name;
}

TEST(Links, APatternDoesNotWalkIntoALinkWhenToldSo)
{
    LinkedTree t;
    ASSERT_TRUE(t.planted);
    std::string ini = t.install.File("setup.ini");
    ASSERT_TRUE(WriteFileBytes(ini, "[ItemFull]\r\n1:1=game.exe\r\n1:2=data\\*\r\n"
                                    "1:3=data\\*.txt\r\n1:4=real\\*\r\n"));
    CIniFile file;
    file.SetFile(ini.c_str());
    const std::string folder = t.install.Path() + "\\";
    for (bool stop : {false, true}) {
        CFileList list;
        list.SetStopAtLinks(stop);
        ASSERT_EQ(1, list.Build(file, "ItemFull", folder.c_str(), nullptr));
        std::vector<std::string> names;
        for (FileListNode* n = list.First(); n; n = n->pNext)
            names.push_back(n->szName);
        // The order of a folder's files is the system's.
        std::sort(names.begin(), names.end());
        if (stop)
            EXPECT_EQ((std::vector<std::string>{"game.exe", "real\\a.txt", "real\\linked.txt"}),
                      names);
        else
            EXPECT_EQ((std::vector<std::string>{"data\\mine.txt", "data\\mine.txt",
                                                "data\\other.dat", "game.exe", "real\\a.txt",
                                                "real\\linked.txt"}),
                      names);
    }
}

TEST(Links, RemovingTheTestTreeKeepsWhatALinkLeadsTo)
{
    CTempDir user;
    ASSERT_TRUE(WriteFileBytes(user.File("mine.txt"), "mine"));
    std::string tree;
    {
        CTempDir install;
        tree = install.Path();
        ASSERT_TRUE(PlantLink(install.File("data"), user.Path()));
    }
    EXPECT_FALSE(FileExists(tree));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(user.File("mine.txt"), &bytes));
    EXPECT_EQ("mine", bytes);
}

}
