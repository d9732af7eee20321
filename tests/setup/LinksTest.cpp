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
// file outside it; one more file is a link to a file of the user's that is gone, and one a
// second name (a hard link) of a file of the user's.
struct LinkedTree {
    LinkedTree()
    {
        CreateDirectoryA(install.File("real").c_str(), NULL);
        WriteFileBytes(install.File("real\\a.txt"), "a");
        WriteFileBytes(install.File("game.exe"), "g");
        WriteFileBytes(user.File("mine.txt"), "mine");
        WriteFileBytes(user.File("other.dat"), "other");
        WriteFileBytes(user.File("gone.txt"), "gone");
        WriteFileBytes(shared.File("shared.txt"), "shared");
        planted = PlantLink(install.File("data"), user.Path()) &&
                  PlantLink(install.File("real\\linked.txt"), user.File("mine.txt")) &&
                  PlantLink(install.File("real\\gone.txt"), user.File("gone.txt")) &&
                  DeleteFileA(user.File("gone.txt").c_str()) &&
                  PlantHardLink(install.File("real\\hard.txt"), shared.File("shared.txt"));
    }
    CTempDir install;
    CTempDir user;
    CTempDir shared;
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
        // Wine shows nothing there, yet a create would make the file where it leads.
        {t.install.File("real\\gone.txt"), true},
        {t.install.File("real\\gone.txt\\"), true},
        // A second name of a file is the file itself: deleting it leaves the other name.
        {t.install.File("real\\hard.txt"), false},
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
    // The looks made nothing: no file where the missing names are, none where the link leads.
    EXPECT_FALSE(FileExists(t.install.File("missing")));
    EXPECT_FALSE(FileExists(t.user.File("gone.txt")));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(t.user.File("mine.txt"), &bytes));
    EXPECT_EQ("mine", bytes);
}

TEST(Links, AFileWithASecondNameIsToldApart)
{
    LinkedTree t;
    ASSERT_TRUE(t.planted);
    struct Case {
        std::string path;
        bool otherNames;
    } cases[] = {
        {t.install.File("real\\hard.txt"), true},
        {t.shared.File("shared.txt"), true},
        {t.install.File("real\\a.txt"), false},
        {t.install.File("game.exe"), false},
        {t.install.File("missing"), false},
        {t.install.File("real\\gone.txt"), false},
        {t.install.File("real"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.otherNames, HasOtherNames(c.path)) << c.path;
    // Once the second name is gone, the user's file is one file again and keeps its bytes.
    ASSERT_TRUE(DeleteFileA(t.install.File("real\\hard.txt").c_str()));
    EXPECT_FALSE(HasOtherNames(t.shared.File("shared.txt")));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(t.shared.File("shared.txt"), &bytes));
    EXPECT_EQ("shared", bytes);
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
        {folder, "real\\gone.txt", true, true, t.install.File("real\\gone.txt")},
        {folder, "real\\gone.txt\\x.txt", true, true, t.install.File("real\\gone.txt")},
        {folder, "real\\hard.txt", true, true, ""},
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
        // A hit that is a file link is the user's file, never installed; a second name of a
        // file is deleted as a name alone. A link that leads nowhere is no hit at all.
        if (stop)
            EXPECT_EQ((std::vector<std::string>{"game.exe", "real\\a.txt", "real\\hard.txt"}),
                      names);
        else
            EXPECT_EQ((std::vector<std::string>{"data\\mine.txt", "data\\mine.txt",
                                                "data\\other.dat", "game.exe", "real\\a.txt",
                                                "real\\hard.txt", "real\\linked.txt"}),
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
        ASSERT_TRUE(PlantLink(install.File("mine.txt"), user.File("mine.txt")));
        ASSERT_TRUE(WriteFileBytes(user.File("gone.txt"), "gone"));
        ASSERT_TRUE(PlantLink(install.File("gone.txt"), user.File("gone.txt")));
        ASSERT_TRUE(DeleteFileA(user.File("gone.txt").c_str()));
    }
    EXPECT_FALSE(FileExists(tree));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(user.File("mine.txt"), &bytes));
    EXPECT_EQ("mine", bytes);
}

}
