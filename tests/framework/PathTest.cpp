/*
 * Splits Windows paths into drive, folder, name and extension, then changes parts of them and
 * compares the whole path. Each test assigns a string to a CPath and reads it back through the
 * getters, so the setters are checked by the path they leave behind. Double-byte names with a 5C
 * trail byte and lengths around the 260-character limit are the edge cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/Path.h"

namespace {

struct SplitCase {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
};

// 表 is 95 5C and ソ is 83 5C in code page 932: the 5C trail byte is no separator.
const SplitCase kSplitCases[] = {
    {"C:\\x\\a.exe", "C:", "\\x\\", "a", ".exe"},
    {"C:\\x\\a", "C:", "\\x\\", "a", ""},
    {"\\x\\y\\a.b.c", "", "\\x\\y\\", "a.b", ".c"},
    {"a.txt", "", "", "a", ".txt"},
    {"C:a.txt", "C:", "", "a", ".txt"},
    {"d:/x/y.z", "d:", "/x/", "y", ".z"},
    {"C:\\dir.d\\name", "C:", "\\dir.d\\", "name", ""},
    {"C:\\表\\ソ.txt", "C:", "\\表\\", "ソ", ".txt"},
    {"C:\\ソ表", "C:", "\\", "ソ表", ""},
    {"", "", "", "", ""},
    {"C:\\", "C:", "\\", "", ""},
};

TEST(Path, SplitTable)
{
    for (const SplitCase& c : kSplitCases) {
        CPath p;
        ASSERT_TRUE(p.Assign(c.path)) << c.path;
        EXPECT_EQ(c.drive, p.GetDrive()) << c.path;
        EXPECT_EQ(c.dir, p.GetDirPart()) << c.path;
        EXPECT_EQ(c.name, p.GetName()) << c.path;
        EXPECT_EQ(c.ext, p.GetExt()) << c.path;
        // The std::string makes this a comparison of text; two char pointers would be compared by
        // address.
        EXPECT_EQ(c.path, std::string(p.GetPath()));
    }
}

TEST(Path, SetFileNameAndExtension)
{
    CPath p("C:\\x\\a.exe");
    p.SetFileName("b.txt");
    EXPECT_STREQ("C:\\x\\b.txt", p.GetPath());
    CPath q("C:\\x\\a");
    q.SetExtension("avi");
    EXPECT_STREQ("C:\\x\\a.avi", q.GetPath());
    // The dot is optional: "avi" and ".mpg" both end up with exactly one.
    q.SetExtension(".mpg");
    EXPECT_STREQ("C:\\x\\a.mpg", q.GetPath());
    CPath s("C:\\表\\ソ.exe");
    s.SetFileName("表.dat");
    EXPECT_STREQ("C:\\表\\表.dat", s.GetPath());
    // GetDir includes the drive, while GetDirPart in the table above leaves it out.
    EXPECT_STREQ("C:\\表\\", s.GetDir());
    EXPECT_STREQ("表.dat", s.GetFileName());
}

TEST(Path, TooLongResultsLeaveThePathAsItWas)
{
    // 3 + 250 + 1 = 254 characters, so a file name of up to 6 still fits in 260.
    std::string dir = "C:\\" + std::string(250, 'd') + "\\";
    std::string full = dir + "a.exe"; // 259 characters
    ASSERT_EQ(259u, full.size());
    CPath p;
    ASSERT_TRUE(p.Assign(full.c_str()));
    p.SetFileName("abcd.exe"); // would be 262
    EXPECT_EQ(full, p.GetPath());
    // The parts must stay unchanged too, not just the joined path.
    EXPECT_EQ("a", p.GetName());
    p.SetFileName("ab.exe"); // exactly 260
    EXPECT_EQ(dir + "ab.exe", p.GetPath());
    p.SetFileName("abc.exe"); // 261: refused
    EXPECT_EQ(dir + "ab.exe", p.GetPath());
    // A path longer than 260 characters is refused whole.
    std::string tooLong(261, 'x');
    CPath q("C:\\a.b");
    EXPECT_FALSE(q.Assign(tooLong.c_str()));
    EXPECT_STREQ("C:\\a.b", q.GetPath());
    // The limit is inclusive: 260 is taken, 261 was refused above.
    EXPECT_TRUE(q.Assign(std::string(260, 'x').c_str()));
}

TEST(Path, GetDirWithoutDriveSplitsAgainEachCall)
{
    CPath p("\\folder\\file.ext");
    EXPECT_STREQ("\\folder\\", p.GetDir());
    // The second call must not build on the first one's result.
    EXPECT_STREQ("\\folder\\", p.GetDir());
    EXPECT_STREQ("file.ext", p.GetFileName());
}

} // namespace
