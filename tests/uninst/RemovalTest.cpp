#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeFileSystem.h"
#include "uninst/InstallRemoval.h"

namespace {

const char kFolder[] = "C:\\Tarvo\\Game\\";

// Records the names shown and stops after a given number of questions.
class CProgress : public IDeleteProgress {
public:
    explicit CProgress(int allowed = 1 << 30) : m_nAllowed(allowed) {}
    bool KeepGoing() override { return m_nAllowed-- > 0; }
    void ShowDeleting(const std::string& name) override { m_shown.push_back(name); }
    std::vector<std::string> m_shown;

private:
    int m_nAllowed;
};

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (tolower(static_cast<unsigned char>(text[i])) !=
            tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The installed game, and the user's files beside it and elsewhere on the drive.
void MakeTree(CFakeFileSystem* fs)
{
    fs->AddFolder("C:\\Tarvo");
    fs->AddFolder("C:\\Tarvo\\Game");
    for (const char* file : {"game.exe", "Uninst.exe", "setup.ini", "GRP.VPK"})
        fs->AddFile(std::string(kFolder) + file);
    fs->AddFolder("C:\\Tarvo\\Game\\bgm");
    fs->AddFile("C:\\Tarvo\\Game\\bgm\\01.ogg");
    fs->AddFile("C:\\Tarvo\\Game\\bgm\\02.ogg");
    fs->AddFolder("C:\\Tarvo\\Game\\data");
    fs->AddFolder("C:\\Tarvo\\Game\\data\\deep");
    fs->AddFile("C:\\Tarvo\\Game\\data\\deep\\a.bin");
    fs->AddFile("C:\\Tarvo\\user.txt");
    fs->AddFile("C:\\Tarvo\\Other\\game.exe");
    fs->AddFile("C:\\user.txt");
    fs->AddFile("C:\\Windows\\win.ini");
}

// The install list as the file list gives it: patterns already expanded.
const std::vector<std::string> kListed = {"game.exe",    "Uninst.exe",  "setup.ini",
                                          "GRP.VPK",     "bgm\\01.ogg", "bgm\\02.ogg",
                                          "data\\deep\\a.bin"};

// Names that try to leave the install folder.
const std::vector<std::string> kLeaving = {
    "..\\user.txt",       "..\\Other\\game.exe",    "\\user.txt",   "C:\\Windows\\win.ini",
    "C:user.txt",         "bgm\\..\\..\\user.txt", "..\\*",        "...\\user.txt",
    "",                   "..\\Other",             "bgm\\..\\..",   "/user.txt",
    "..",
};

TEST(InstallRemoval, NamesThatLeaveTheFolderAreNeverTouched)
{
    CFakeFileSystem fs;
    MakeTree(&fs);
    CProgress progress;
    EXPECT_TRUE(DeleteInstalledFiles(kFolder, kLeaving, fs, progress));
    EXPECT_TRUE(progress.m_shown.empty());
    // Only the (still full) install folder is tried at the end.
    EXPECT_EQ((std::vector<std::string>{"C:\\Tarvo\\Game"}), fs.Removals());
    for (const std::string& path : fs.Touched())
        EXPECT_TRUE(StartsWithNoCase(path, "C:\\Tarvo\\Game")) << path;
    for (const char* kept : {"C:\\Tarvo\\user.txt", "C:\\Tarvo\\Other\\game.exe", "C:\\user.txt",
                             "C:\\Windows\\win.ini", "C:\\Tarvo\\Game\\game.exe"})
        EXPECT_TRUE(fs.Has(kept)) << kept;
}

TEST(InstallRemoval, DeletesTheListedFilesOnlyAndKeepsSetupIni)
{
    CFakeFileSystem fs;
    MakeTree(&fs);
    fs.AddFile("C:\\Tarvo\\Game\\save\\file01.dat");
    fs.AddFolder("C:\\Tarvo\\Game\\save");
    // Names that leave the folder among them are refused, whoever made the list.
    std::vector<std::string> names = kListed;
    names.insert(names.begin() + 2, kLeaving.begin(), kLeaving.end());
    CProgress progress;
    EXPECT_TRUE(DeleteInstalledFiles(kFolder, names, fs, progress));

    for (const char* gone : {"game.exe", "Uninst.exe", "GRP.VPK", "bgm\\01.ogg", "bgm\\02.ogg",
                             "data\\deep\\a.bin", "bgm", "data\\deep"})
        EXPECT_FALSE(fs.Has(std::string(kFolder) + gone)) << gone;
    // setup.ini stays for the batch; so does the folder that holds it, and the user's saves.
    for (const char* kept : {"setup.ini", "data", "save\\file01.dat", "save"})
        EXPECT_TRUE(fs.Has(std::string(kFolder) + kept)) << kept;
    EXPECT_TRUE(fs.Has("C:\\Tarvo\\Game"));
    for (const char* kept : {"C:\\Tarvo\\user.txt", "C:\\Tarvo\\Other\\game.exe", "C:\\user.txt",
                             "C:\\Windows\\win.ini", "C:\\Tarvo"})
        EXPECT_TRUE(fs.Has(kept)) << kept;
    for (const std::string& path : fs.Removals())
        EXPECT_TRUE(StartsWithNoCase(path, "C:\\Tarvo\\Game")) << path;
    EXPECT_EQ((std::vector<std::string>{"game.exe", "Uninst.exe", "GRP.VPK", "bgm\\01.ogg",
                                        "bgm\\02.ogg", "data\\deep\\a.bin"}),
              progress.m_shown);
    // Last step: the install folder itself, named without its trailing backslash.
    ASSERT_FALSE(fs.Removals().empty());
    EXPECT_EQ("C:\\Tarvo\\Game", fs.Removals().back());
}

TEST(InstallRemoval, SetupIniIsKeptInAnyCase)
{
    CFakeFileSystem fs;
    fs.AddFolder("C:\\G");
    fs.AddFile("C:\\G\\SETUP.INI");
    fs.AddFile("C:\\G\\sub\\setup.ini");
    fs.AddFolder("C:\\G\\sub");
    CProgress progress;
    EXPECT_TRUE(DeleteInstalledFiles("C:\\G\\", {"SETUP.INI", "sub\\setup.ini"}, fs, progress));
    EXPECT_TRUE(fs.Has("C:\\G\\SETUP.INI"));
    // Only the top one is the uninstaller's own: a setup.ini in a subfolder is an installed file.
    EXPECT_FALSE(fs.Has("C:\\G\\sub\\setup.ini"));
    EXPECT_FALSE(fs.Has("C:\\G\\sub"));
}

TEST(InstallRemoval, StopsWhenTheDialogGoesAndReportsIt)
{
    // The dialog is asked once before the passes, before each name of both passes and before
    // the install folder itself.
    struct Case {
        int allowed;
        size_t names;
        size_t shown;
    };
    const Case cases[] = {
        {0, 3, 0}, {1, 3, 0}, {3, 3, 2}, {4, 3, 3}, {7, 3, 3},
        // Gone with nothing to walk (a cancel that emptied the list) is stopped all the same.
        {0, 0, 0}, {1, 0, 0},
    };
    const std::vector<std::string> all = {"game.exe", "GRP.VPK", "bgm\\01.ogg"};
    for (const Case& c : cases) {
        CFakeFileSystem fs;
        MakeTree(&fs);
        std::vector<std::string> names(all.begin(), all.begin() + c.names);
        CProgress progress(c.allowed);
        EXPECT_FALSE(DeleteInstalledFiles(kFolder, names, fs, progress)) << c.allowed;
        EXPECT_EQ(c.shown, progress.m_shown.size()) << c.allowed;
        // The install folder is not touched once the dialog is gone.
        for (const std::string& path : fs.Removals())
            EXPECT_NE("C:\\Tarvo\\Game", path) << c.allowed;
    }
    CFakeFileSystem fs;
    CProgress enough(2);
    EXPECT_TRUE(DeleteInstalledFiles(kFolder, {}, fs, enough));
}

TEST(InstallRemoval, RootInstallFolderIsNeverRemovedAsABareDrive)
{
    CFakeFileSystem fs;
    fs.AddFile("D:\\game.exe");
    CProgress progress;
    EXPECT_TRUE(DeleteInstalledFiles("D:\\", {"game.exe"}, fs, progress));
    ASSERT_EQ(2u, fs.Removals().size());
    EXPECT_EQ("D:\\game.exe", fs.Removals()[0]);
    EXPECT_EQ("D:\\", fs.Removals()[1]);
}

const char kPrograms[] = "C:\\users\\p\\Start Menu\\Programs";

TEST(InstallRemoval, ShortcutsAndTheirGroup)
{
    CFakeFileSystem fs;
    const std::string group = std::string(kPrograms) + "\\Sample Game";
    fs.AddFolder(kPrograms);
    fs.AddFolder(group);
    fs.AddFile(group + "\\サンプル.LNK");
    fs.AddFile(group + "\\Uninstall.lnk");
    fs.AddFile(std::string(kPrograms) + "\\Other.LNK");
    fs.AddFile(std::string(kPrograms) + "\\Other\\x.LNK");
    const std::vector<IniEntry> start = {
        {"Group", "Sample Game"},
        {"1", "game.exe,サンプル"},
        {"2", "Uninst.exe,Uninstall"},
        {"3", "game.exe"},                 // no comma: skipped
        {"4", "game.exe,..\\Other"},       // leaves the group
        {"5", "game.exe,..\\Other\\x"},    // leaves the group
        {"6", "game.exe,C:\\Windows\\x"},  // a drive
    };
    EXPECT_TRUE(RemoveShortcuts(kPrograms, "Sample Game", start, fs));
    EXPECT_FALSE(fs.Has(group + "\\サンプル.LNK"));
    EXPECT_FALSE(fs.Has(group + "\\Uninstall.lnk"));
    EXPECT_FALSE(fs.Has(group));
    EXPECT_TRUE(fs.Has(std::string(kPrograms) + "\\Other.LNK"));
    EXPECT_TRUE(fs.Has(std::string(kPrograms) + "\\Other\\x.LNK"));
    for (const std::string& path : fs.Removals())
        EXPECT_TRUE(StartsWithNoCase(path, group)) << path;
}

TEST(InstallRemoval, GroupThatLeavesTheProgramsFolderIsRefused)
{
    for (const char* group : {"..", "..\\..", "\\Windows", "C:\\Windows", "", "Game\\..\\.."}) {
        CFakeFileSystem fs;
        fs.AddFolder("C:\\users\\p\\Start Menu");
        EXPECT_FALSE(RemoveShortcuts(kPrograms, group, {{"1", "a,b"}}, fs)) << group;
        EXPECT_TRUE(fs.Removals().empty()) << group;
    }
    CFakeFileSystem fs;
    EXPECT_FALSE(RemoveShortcuts("", "Game", {{"1", "a,b"}}, fs));
    EXPECT_TRUE(fs.Removals().empty());
}

TEST(InstallRemoval, GroupFolderThatHoldsOtherFilesStays)
{
    CFakeFileSystem fs;
    const std::string group = std::string(kPrograms) + "\\Game";
    fs.AddFolder(group);
    fs.AddFile(group + "\\Game.LNK");
    fs.AddFile(group + "\\Readme.LNK");
    EXPECT_TRUE(RemoveShortcuts(kPrograms, "Game", {{"Group", "Game"}, {"1", "g.exe,Game"}}, fs));
    EXPECT_FALSE(fs.Has(group + "\\Game.LNK"));
    EXPECT_TRUE(fs.Has(group + "\\Readme.LNK"));
    EXPECT_TRUE(fs.Has(group));
}

}

namespace {

// A folder of the install replaced by a link to the user's own folder: nothing behind the link
// is deleted, the link is not removed (the system's removal of a folder link may empty or take
// its target), and everything else of the install goes as before.
TEST(InstallRemoval, NothingIsDeletedThroughALink)
{
    struct Case {
        const char* link;        // below the install folder
        std::vector<const char*> gone;
        std::vector<const char*> kept;
    } cases[] = {
        {"bgm", {"game.exe", "data\\deep\\a.bin", "data\\deep"}, {"bgm", "bgm\\01.ogg", "bgm\\02.ogg"}},
        {"data", {"game.exe", "bgm\\01.ogg", "bgm"}, {"data", "data\\deep", "data\\deep\\a.bin"}},
        {"data\\deep", {"game.exe", "bgm"}, {"data\\deep", "data\\deep\\a.bin"}},
    };
    for (const Case& c : cases) {
        CFakeFileSystem fs;
        MakeTree(&fs);
        fs.AddLink(std::string(kFolder) + c.link);
        CProgress progress;
        EXPECT_TRUE(DeleteInstalledFiles(kFolder, kListed, fs, progress)) << c.link;
        for (const char* gone : c.gone)
            EXPECT_FALSE(fs.Has(std::string(kFolder) + gone)) << c.link << ": " << gone;
        for (const char* kept : c.kept)
            EXPECT_TRUE(fs.Has(std::string(kFolder) + kept)) << c.link << ": " << kept;
        const std::string behind = std::string(kFolder) + c.link;
        for (const std::string& path : fs.Removals())
            EXPECT_FALSE(StartsWithNoCase(path, behind)) << c.link << ": " << path;
        // The folder still holds the link: it stays.
        EXPECT_TRUE(fs.Has("C:\\Tarvo\\Game")) << c.link;
    }
}

// Installed files replaced by links to the user's own files: each link stays (deleting it would
// delete the user's file), and so does the folder that holds it; the rest goes.
TEST(InstallRemoval, AFileThatIsALinkIsLeftInPlace)
{
    struct Case {
        std::vector<const char*> links; // below the install folder
        std::vector<const char*> gone;
        std::vector<const char*> kept; // besides the links themselves
    } cases[] = {
        {{"game.exe"}, {"Uninst.exe", "GRP.VPK", "bgm", "data\\deep"}, {}},
        {{"bgm\\01.ogg"}, {"game.exe", "bgm\\02.ogg", "data\\deep"}, {"bgm"}},
        {{"data\\deep\\a.bin", "GRP.VPK"}, {"game.exe", "bgm"}, {"data\\deep", "data"}},
    };
    for (const Case& c : cases) {
        CFakeFileSystem fs;
        MakeTree(&fs);
        for (const char* link : c.links)
            fs.AddFileLink(std::string(kFolder) + link);
        CProgress progress;
        EXPECT_TRUE(DeleteInstalledFiles(kFolder, kListed, fs, progress)) << c.links[0];
        for (const char* gone : c.gone)
            EXPECT_FALSE(fs.Has(std::string(kFolder) + gone)) << c.links[0] << ": " << gone;
        for (const char* kept : c.kept)
            EXPECT_TRUE(fs.Has(std::string(kFolder) + kept)) << c.links[0] << ": " << kept;
        for (const char* link : c.links) {
            const std::string path = std::string(kFolder) + link;
            EXPECT_TRUE(fs.Has(path)) << link;
            for (const std::string& removal : fs.Removals())
                EXPECT_FALSE(StartsWithNoCase(removal, path)) << link << ": " << removal;
            for (const std::string& shown : progress.m_shown)
                EXPECT_NE(link, shown);
        }
        EXPECT_TRUE(fs.Has("C:\\Tarvo\\Game")) << c.links[0];
    }
}

// An install folder that is itself a link: nothing in it or of it is touched.
TEST(InstallRemoval, AnInstallFolderThatIsALinkIsLeftWhole)
{
    CFakeFileSystem fs;
    MakeTree(&fs);
    fs.AddLink("C:\\Tarvo\\Game");
    CProgress progress;
    EXPECT_TRUE(DeleteInstalledFiles(kFolder, kListed, fs, progress));
    EXPECT_TRUE(fs.Removals().empty());
    EXPECT_TRUE(progress.m_shown.empty());
    EXPECT_TRUE(fs.Has(std::string(kFolder) + "game.exe"));
}

TEST(InstallRemoval, AGroupFolderThatIsALinkIsLeftAlone)
{
    CFakeFileSystem fs;
    const std::string group = std::string(kPrograms) + "\\Game";
    fs.AddLink(group);
    fs.AddFile(group + "\\Game.LNK");
    EXPECT_TRUE(RemoveShortcuts(kPrograms, "Game", {{"Group", "Game"}, {"1", "g.exe,Game"}}, fs));
    EXPECT_TRUE(fs.Removals().empty());
    EXPECT_TRUE(fs.Has(group + "\\Game.LNK"));
}

}

namespace {

// A shortcut replaced by a link to a file of the user's stays with the group folder; the other
// shortcut goes.
TEST(InstallRemoval, AShortcutThatIsALinkIsLeftInPlace)
{
    CFakeFileSystem fs;
    const std::string group = std::string(kPrograms) + "\\Game";
    fs.AddFolder(group);
    fs.AddFileLink(group + "\\Game.LNK");
    fs.AddFile(group + "\\Uninstall.LNK");
    EXPECT_TRUE(RemoveShortcuts(
        kPrograms, "Game", {{"Group", "Game"}, {"1", "g.exe,Game"}, {"2", "u.exe,Uninstall"}}, fs));
    EXPECT_TRUE(fs.Has(group + "\\Game.LNK"));
    EXPECT_FALSE(fs.Has(group + "\\Uninstall.LNK"));
    EXPECT_TRUE(fs.Has(group));
    for (const std::string& path : fs.Removals())
        EXPECT_NE(group + "\\Game.LNK", path);
}

}
