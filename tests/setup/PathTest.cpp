/*
 * Checks how CPath splits and edits Windows paths, and how the text helpers treat backslashes and
 * letter case, with Shift-JIS text whose second bytes look like ASCII. The two table tests build a
 * fresh CPath for each row, so no edit carries over into the next, while the length test keeps one
 * path through all its steps to show that a refused change leaves it as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "setup/common/Path.h"
#include "setup/common/Text.h"

namespace {

// "表" is 0x95 0x5C and "ポ" 0x83 0x7C: their trail bytes look like a backslash and a bar.
const std::string kHyo = "\x95\x5C";
const std::string kPo = "\x83\x7C";

TEST(InstallerPath, SplitStepsOverTrailBytes)
{
    // In the row "C:\\dir\\" + kHyo the last byte is 0x5C, so a bytewise search for the last
    // backslash would cut the character in two and leave the name empty. The last row shows that a
    // forward slash also ends a folder and that only the last dot starts the extension.
    struct Case {
        std::string path, drive, dir, name, ext;
    } cases[] = {
        {"C:\\x\\a.exe", "C:", "\\x\\", "a", ".exe"},
        {"C:\\" + kHyo + "\\a.txt", "C:", "\\" + kHyo + "\\", "a", ".txt"},
        {"C:\\dir\\" + kHyo, "C:", "\\dir\\", kHyo, ""},
        {"C:\\" + kHyo + kPo + ".dat", "C:", "\\", kHyo + kPo, ".dat"},
        {"name", "", "", "name", ""},
        {"", "", "", "", ""},
        {"a/b/c.d.e", "", "a/b/", "c.d", ".e"},
    };
    for (const Case& c : cases) {
        CPath p(c.path.c_str());
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.path, p.Str());
        EXPECT_EQ(c.drive, p.GetDrive());
        EXPECT_EQ(c.dir, p.GetDirPart());
        EXPECT_EQ(c.name, p.GetName());
        EXPECT_EQ(c.ext, p.GetExt());
    }
}

TEST(InstallerPath, FolderOperationsAddBackslashesOnlyWhereMissing)
{
    struct Case {
        const char* what;
        std::string start;
        std::string arg;
        std::string result;
    } cases[] = {
        {"SetDir", "C:\\old\\a.exe", "game", "C:\\game\\a.exe"},
        {"SetDir", "C:\\old\\a.exe", "\\game\\", "C:\\game\\a.exe"},
        // A folder ending in 表 has no backslash yet.
        {"SetDir", "C:\\a.exe", kHyo, "C:\\" + kHyo + "\\a.exe"},
        {"SetDriveDir", "C:\\x\\a.exe", "D:\\y\\", "D:\\y\\a.exe"},
        {"SetDriveDir", "C:\\x\\a.exe", "D:\\" + kHyo + "\\", "D:\\" + kHyo + "\\a.exe"},
        {"AppendDir", "C:\\Tarvo\\", "Game", "C:\\Tarvo\\Game\\"},
        {"AppendDir", "C:\\" + kHyo + "\\", "Game", "C:\\" + kHyo + "\\Game\\"},
        // The name part stays behind the folders.
        {"AppendDir", "C:\\" + kHyo, "Game", "C:\\Game\\" + kHyo},
        {"AppendDir", "C:\\Tarvo\\", kHyo, "C:\\Tarvo\\" + kHyo + "\\"},
        {"SetFileName", "C:\\x\\a.exe", "b.txt", "C:\\x\\b.txt"},
        {"SetExtension", "C:\\x\\a", "avi", "C:\\x\\a.avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.start + " " + c.arg);
        CPath p(c.start.c_str());
        std::string w = c.what;
        // The final else runs SetExtension for whatever name is left, so a row with a new
        // operation needs its own branch here.
        if (w == "SetDir")
            p.SetDir(c.arg.c_str());
        else if (w == "SetDriveDir")
            p.SetDriveDir(c.arg.c_str());
        else if (w == "AppendDir")
            p.AppendDir(c.arg.c_str());
        else if (w == "SetFileName")
            p.SetFileName(c.arg.c_str());
        else
            p.SetExtension(c.arg.c_str());
        EXPECT_EQ(c.result, p.Str());
    }
}

TEST(InstallerPath, TooLongChangesLeaveThePath)
{
    // The start is 3 + 250 + 1 = 254 characters; ten letters and a closing backslash would make
    // 265, more than the 260 that Assign accepts below.
    std::string start = "C:\\" + std::string(250, 'a') + "\\";
    CPath p(start.c_str());
    p.AppendDir("abcdefghij");
    EXPECT_EQ(start, p.Str());
    EXPECT_EQ("\\" + std::string(250, 'a') + "\\", p.GetDirPart());
    std::string over(261, 'b');
    EXPECT_FALSE(p.Assign(over.c_str()));
    EXPECT_EQ(start, p.Str());
    EXPECT_TRUE(p.Assign(std::string(260, 'b')));
}

TEST(InstallerText, BackslashAndCaseAreShiftJisAware)
{
    struct Case {
        std::string text;
        bool endsWithBackslash;
    } cases[] = {
        {"C:\\", true}, {"C:\\" + kHyo, false}, {kHyo + "\\", true}, {"", false}, {"\\", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.endsWithBackslash, EndsWithBackslash(c.text)) << c.text;
    std::string t = "C:\\" + kHyo;
    AddBackslash(&t);
    EXPECT_EQ("C:\\" + kHyo + "\\", t);
    // The first call takes off the added backslash; the second must change nothing, since the 0x5C
    // now at the end belongs to kHyo.
    DropBackslash(&t);
    DropBackslash(&t);
    EXPECT_EQ("C:\\" + kHyo, t);

    EXPECT_TRUE(TextEqualNoCase("ItemFull", "ITEMFULL"));
    // Two katakana whose trail bytes differ only as 'A' and 'a' differ.
    EXPECT_FALSE(TextEqualNoCase("\x83\x41", "\x83\x61"));
    EXPECT_TRUE(TextStartsWithNoCase("GameFolder2", "gamefolder"));
    EXPECT_FALSE(TextStartsWithNoCase("Gam", "game"));
    // The text is four bytes long, and a cut at three would keep only the lead byte 0x95, so the
    // whole character goes.
    EXPECT_EQ("ab", CutText("ab" + kHyo, 3));
}

} // namespace
