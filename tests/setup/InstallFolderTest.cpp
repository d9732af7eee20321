#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "setup/common/InstallFolder.h"
#include "support/TestFiles.h"

namespace {

struct FolderCase {
    std::string path;
    RegisteredFolderState state;
    std::string folder; // what folder holds afterwards ("unchanged" when refused)
};

// Registered values as an earlier version or a hand may have left them. 表 is 95 5C in code
// page 932: its trail byte is no separator.
TEST(InstallFolder, RegisteredFoldersTheUninstallerTakes)
{
    const std::string kept = "unchanged";
    const FolderCase cases[] = {
        {"C:\\Tarvo\\Game\\", RFS_USABLE, "C:\\Tarvo\\Game\\"},
        {"C:\\Tarvo\\Game", RFS_USABLE, "C:\\Tarvo\\Game\\"},
        {"d:\\My Games\\100% 表示\\", RFS_USABLE, "d:\\My Games\\100% 表示\\"},
        {"C:\\表", RFS_USABLE, "C:\\表\\"},
        {"C:\\", RFS_USABLE, "C:\\"},
        // Drive-relative: a folder below whatever folder drive C: stands in.
        {"C:RelGame\\", RFS_NO_FOLDER_PATH, kept},
        {"C:", RFS_NO_FOLDER_PATH, kept},
        // Root-relative and relative: below the current drive or folder.
        {"\\Game\\", RFS_NO_FOLDER_PATH, kept},
        {"Game\\", RFS_NO_FOLDER_PATH, kept},
        {"\\\\server\\share\\Game\\", RFS_NO_FOLDER_PATH, kept},
        {"\\\\?\\C:\\Game\\", RFS_NO_FOLDER_PATH, kept},
        {"C:\\Tarvo\\..\\", RFS_NO_FOLDER_PATH, kept},
        {"C:\\Tarvo\\..", RFS_NO_FOLDER_PATH, kept},
        {"C:\\Tarvo\\.\\Game\\", RFS_NO_FOLDER_PATH, kept},
        {"C:\\Tarvo\\\\Game\\", RFS_NO_FOLDER_PATH, kept},
        {"C:\\Tarvo\\Game\\\\", RFS_NO_FOLDER_PATH, kept},
        {"C:\\Tarvo/Game\\", RFS_NO_FOLDER_PATH, kept},
        {"C:\\Tar|vo\\", RFS_NO_FOLDER_PATH, kept},
        {"C:\\Tarvo\\Game:stream\\", RFS_NO_FOLDER_PATH, kept},
        {"1:\\Game\\", RFS_NO_FOLDER_PATH, kept},
        {"", RFS_NO_FOLDER_PATH, kept},
        // Too long: 260 characters with the backslash added are the most a folder may have.
        {"C:\\" + std::string(256, 'a'), RFS_USABLE, "C:\\" + std::string(256, 'a') + "\\"},
        {"C:\\" + std::string(257, 'a'), RFS_NO_FOLDER_PATH, kept},
        {"C:\\" + std::string(1000, 'a') + "\\", RFS_NO_FOLDER_PATH, kept},
    };
    for (const FolderCase& c : cases) {
        std::string folder = kept;
        EXPECT_EQ(c.state, CheckRegisteredFolder(c.path, &folder)) << c.path;
        EXPECT_EQ(c.folder, folder) << c.path;
    }
}

// A registered folder that is a link leads to someone else's files; a real folder and one that
// is not there (any more) are taken.
TEST(InstallFolder, ALinkAsTheRegisteredFolderIsRefused)
{
    CTempDir base;
    CTempDir theirs;
    ASSERT_TRUE(CreateDirectoryA(base.File("real").c_str(), NULL));
    ASSERT_TRUE(WriteFileBytes(theirs.File("game.exe"), "theirs"));
    ASSERT_TRUE(PlantLink(base.File("linked"), theirs.Path()));
    ASSERT_TRUE(WriteFileBytes(base.File("file.txt"), "a file"));
    ASSERT_TRUE(PlantLink(base.File("filelink"), base.File("file.txt")));
    const std::string kept = "unchanged";
    const FolderCase cases[] = {
        {base.File("linked") + "\\", RFS_LINK, kept},
        {base.File("linked"), RFS_LINK, kept},
        {base.File("filelink") + "\\", RFS_LINK, kept},
        {base.File("real") + "\\", RFS_USABLE, base.File("real") + "\\"},
        {base.File("missing"), RFS_USABLE, base.File("missing") + "\\"},
    };
    for (const FolderCase& c : cases) {
        std::string folder = kept;
        EXPECT_EQ(c.state, CheckRegisteredFolder(c.path, &folder)) << c.path;
        EXPECT_EQ(c.folder, folder) << c.path;
    }
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(theirs.File("game.exe"), &bytes));
    EXPECT_EQ("theirs", bytes);
}

} // namespace
