/*
 * Pins down how setup.ini is read, first as plain text and then as a file. Look hands a string to
 * the static CIniFile::LookUp without touching the disk, while the file tests give a CIniFile its
 * path through SetFile. A lookup falls back to the caller's default when the section, key or value
 * is missing, and a null key asks for the section's key names instead. Cut, overlong and random
 * text checks the size limits, and the last test compares the reader with the system's own writer.
 */
#include <gtest/gtest.h>

#include <string>

#include "setup/common/IniFile.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"

namespace {

// The length goes along with the pointer, so a NUL inside the text and a last line without a line
// feed reach the reader as they are.
std::string Look(const std::string& text, const char* section, const char* key,
                 const char* def = "0")
{
    return CIniFile::LookUp(text.data(), text.size(), section, key, def);
}

const char kSample[] =
    "[Default]\r\n"
    "Folder = My Game\r\n"
    "[Init]\r\n"
    "GameDisk=2\r\n"
    "FullSize=123456789012\r\n"
    "[Reg]\r\n"
    "SubKey=\r\n"
    "DisplayName=Sample\tGame\r\n"
    "[Start]\r\n"
    "Group=Velmora\r\n"
    "a=game.exe,Game\r\n"
    "b=Uninst.exe,Remove\r\n"
    "[Later]\r\n"
    "InstDisk=3\r\n";

TEST(IniFile, ValuesOfTheSetupTable)
{
    std::string s = kSample;
    // A key missing from its section is still found further down: InstDisk is asked of [Init] and
    // comes from [Later] as 3. The section itself must exist, so [Missing] gives the default
    // although Folder stands elsewhere. A null default counts as an empty string.
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        std::string expected;
    } cases[] = {
        {"Default", "Folder", "0", "MyGame"},           // blanks dropped
        {"default", "FOLDER", "0", "MyGame"},           // no regard to case
        {"Init", "GameDisk", "1", "2"},
        {"Init", "FullSize", "0", "123456789012"},
        {"Init", "MiniSize", "0", "0"},                 // missing: the default
        {"Reg", "SubKey", "0", "0"},                    // empty value: the default
        {"Reg", "DisplayName", "0", "SampleGame"},      // tabs dropped
        {"Init", "InstDisk", "1", "3"},                 // found in a later section
        {"Missing", "Folder", "x", "x"},
        {"Init", "GameDisk", nullptr, "2"},
        {"Init", "Nothing", nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Look(s, c.section, c.key, c.def)) << c.section << " " << c.key;
}

TEST(IniFile, KeyListOfASection)
{
    std::string s = kSample;
    // Each name ends in a NUL and one more NUL ends the list: 6 + 2 + 2 + 1 = 11 bytes. The length
    // is spelled out because a plain literal would stop at the first NUL. InstDisk from [Later] is
    // absent, so a key list, unlike a value lookup, ends with its section.
    EXPECT_EQ(std::string("Group\0a\0b\0\0", 11), Look(s, "Start", nullptr, ""));
    EXPECT_EQ("none", Look(s, "Nowhere", nullptr, "none"));
    // An empty section gives the default.
    EXPECT_EQ("d", Look("[A]\n[B]\nx=1\n", "A", nullptr, "d"));
}

TEST(IniFile, LineEndsAndBrokenText)
{
    // The two texts with a NUL carry explicit lengths, 19 and 21, that count it; without them the
    // string would end there and lose the tail the reader has to ignore.
    struct Case {
        const char* what;
        std::string text;
        const char* section;
        const char* key;
        std::string expected;
    } cases[] = {
        {"LF alone", "[Init]\nGameDisk=4\n", "Init", "GameDisk", "4"},
        {"no final line feed", "[Init]\nGameDisk=5", "Init", "GameDisk", "5"},
        {"CR at the very end", "[Init]\r\nGameDisk=6\r", "Init", "GameDisk", "6"},
        {"embedded NUL ends the text", std::string("[Init]\n\0GameDisk=7\n", 19), "Init",
         "GameDisk", "0"},
        {"NUL inside a line", std::string("[Init]\nGameDisk=8\0 9\n", 21), "Init", "GameDisk",
         "8"},
        {"value up to the next equals sign", "[Init]\nGameDisk=1=2\n", "Init", "GameDisk", "1"},
        {"section without bracket end", "[Init\nGameDisk=3\n", "Init", "GameDisk", "3"},
        {"truncated key", "[Init]\nGameDi", "Init", "GameDisk", "0"},
        {"empty text", "", "Init", "GameDisk", "0"},
        {"only line feeds", "\n\n\n", "Init", "GameDisk", "0"},
        {"key before any section", "GameDisk=9\n[Init]\n", "Init", "GameDisk", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Look(c.text, c.section, c.key)) << c.what;
}

TEST(IniFile, OverlongLinesAndResultsAreBounded)
{
    // A line of 5000 characters keeps its first 1023; the next line still reads.
    std::string longValue(5000, 'v');
    std::string text = "[Init]\nLong=" + longValue + "\nGameDisk=2\n";
    std::string got = Look(text, "Init", "Long");
    // Long= takes 5 of the 1023 characters kept, which leaves 1018 for the value.
    EXPECT_EQ(CIniFile::kMaxLine - 5, got.size());
    EXPECT_EQ(std::string(CIniFile::kMaxLine - 5, 'v'), got);
    EXPECT_EQ("2", Look(text, "Init", "GameDisk"));

    // A line cut in a two-byte character keeps no half of it.
    std::string sjis = "A=" + std::string(1020, 'x') + "\x95\x5C" + "\n";
    // A= and 1020 x make 1022 bytes, so the lead byte would be the 1023rd and its trail byte falls
    // past the limit. Both are dropped, yet the count returned covers the whole line with its line
    // feed, 1025 bytes, so the next read starts on a fresh line.
    std::string line;
    size_t used = CIniFile::ReadLine(sjis.data(), sjis.size(), &line);
    EXPECT_EQ(sjis.size(), used);
    EXPECT_EQ(1022u, line.size());

    // Many keys: the list stops before it would pass 4095 bytes and stays well formed.
    std::string many = "[Many]\n";
    // Each key is 7 characters plus its NUL, so 600 of them need 4800 bytes and must overflow the
    // limit.
    for (int i = 0; i < 600; ++i)
        many += "key" + std::to_string(1000 + i) + "=1\n";
    std::string list = Look(many, "Many", nullptr, "");
    EXPECT_LE(list.size(), CIniFile::kMaxResult);
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ('\0', list[list.size() - 1]);
    EXPECT_EQ('\0', list[list.size() - 2]);
    EXPECT_EQ(0u, list.find("key1000"));
}

TEST(IniFile, ReadsTheFileAgainOnEveryCall)
{
    CTempDir dir;
    std::string path = dir.File("setup.ini");
    CIniFile ini;
    EXPECT_EQ("1", ini.GetProfileString("Init", "GameDisk", "1"));  // no file set
    ini.SetFile(path.c_str());
    EXPECT_EQ("1", ini.GetProfileString("Init", "GameDisk", "1"));  // no file there
    ASSERT_TRUE(WriteFileBytes(path, "[Init]\r\nGameDisk=2\r\n"));
    // The same object sees each rewrite without another SetFile, so nothing from an earlier read
    // may be kept.
    EXPECT_EQ("2", ini.GetProfileString("Init", "GameDisk", "1"));
    ASSERT_TRUE(WriteFileBytes(path, "[Init]\r\nGameDisk=3"));
    EXPECT_EQ("3", ini.GetProfileString("Init", "GameDisk", "1"));
    ASSERT_TRUE(WriteFileBytes(path, ""));
    EXPECT_EQ("1", ini.GetProfileString("Init", "GameDisk", "1"));
    ASSERT_TRUE(WriteFileBytes(path, "[Start]\nGroup=G\nx=a,b\n"));
    std::vector<std::string> names = ini.GetKeyNames("Start");
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ("Group", names[0]);
    EXPECT_EQ("x", names[1]);
    // Two results are two strings: the first stays as it was.
    std::string first = ini.GetProfileString("Start", "Group", "0");
    std::string second = ini.GetProfileString("Start", "x", "0");
    EXPECT_EQ("G", first);
    EXPECT_EQ("a,b", second);
}

TEST(IniFile, NumbersAndDiskHelpers)
{
    // Reading stops at the first character that is not a digit, so 12abc gives 12 and x1 gives 0.
    // A number too large for 64 bits becomes the largest value and does not wrap to a small one.
    struct Case {
        const char* text;
        unsigned long long value;
    } cases[] = {
        {"0", 0},   {"123", 123},   {"5000000000", 5000000000ull}, {"12abc", 12}, {"", 0},
        {"x1", 0},  {"99999999999999999999999", ~0ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, ParseIniNumber(c.text)) << c.text;

    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    EXPECT_GT(CIniFile::GetDiskFreeBytes(windows[0]), 0ull);
    CMessageBoxRecorder boxes;
    CIniFile ini;
    EXPECT_GT(ini.GetBytesPerSector(windows[0]), 0u);
    EXPECT_TRUE(boxes.Boxes().empty());
    // A drive that does not exist.
    EXPECT_EQ(0ull, CIniFile::GetDiskFreeBytes('Q'));
    // The sector query reports its failure in a box; the single box counted below shows that
    // GetDiskFreeBytes returned 0 silently. Both calls need a machine without a drive Q.
    EXPECT_EQ(0u, ini.GetBytesPerSector('Q'));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("Error in GetDiskFreeSpace() call", boxes.Boxes()[0].text);
    EXPECT_EQ("Error", boxes.Boxes()[0].caption);
}

} // namespace

namespace {

TEST(IniFile, EveryTruncationAndRandomBytesReadSafely)
{
    std::string s = kSample;
    // Cut anywhere: a value is either whole, or a prefix of itself, or the default.
    for (size_t len = 0; len <= s.size(); ++len) {
        std::string cut = s.substr(0, len);
        // A cut after "Folder = My" gives My, and a cut inside the key gives none.
        std::string folder = Look(cut, "Default", "Folder", "none");
        EXPECT_TRUE(folder == "none" || std::string("MyGame").compare(0, folder.size(), folder) == 0)
            << len << " " << folder;
        std::string list = Look(cut, "Start", nullptr, "");
        EXPECT_LE(list.size(), CIniFile::kMaxResult);
    }
    // Random bytes, with and without line feeds and brackets.
    unsigned seed = 12345;
    // The fixed seed and unsigned wraparound give the same bytes on each run, so a failure can be
    // repeated.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<unsigned char>(seed >> 16);
    };
    for (int round = 0; round < 300; ++round) {
        std::string junk;
        // At most 255 * 40 = 10200 bytes, well past the line and result limits, and possibly none
        // at all.
        size_t n = next() * 40u;
        for (size_t i = 0; i < n; ++i) {
            unsigned char c = next();
            // The first match wins: 14 becomes a line feed, 22 a bracket, 26 an equals sign. Zero
            // is divisible by 7 as well, so the junk never holds a NUL that would end the text
            // early.
            junk.push_back(c % 7 == 0 ? '\n' : c % 11 == 0 ? '[' : c % 13 == 0 ? '=' : char(c));
        }
        std::string value = Look(junk, "A", "B", "d");
        EXPECT_LE(value.size(), CIniFile::kMaxLine);
        // An empty value gives way to the default d, so no input may yield an empty string.
        EXPECT_FALSE(value.empty());
        std::string list = Look(junk, "A", nullptr, "");
        EXPECT_LE(list.size(), CIniFile::kMaxResult);
    }
}

} // namespace

namespace {

TEST(IniFile, ReadsWhatTheSystemsOwnIniWriterWrote)
{
    CTempDir dir;
    std::string path = dir.File("setup.ini");
    struct Entry {
        const char* section;
        const char* key;
        const char* value;
    } entries[] = {
        {"Default", "Folder", "VelmoraSample"}, {"Init", "FullSize", "4703266"},
        {"ItemFull", "1:1", "game.exe"},        {"ItemFull", "1:4", "txt\\*.TXT"},
        {"Reg", "SubKey", "VelmoraSample"},     {"Start", "1", "game.exe,Velmora"},
        {"Reg", "DisplayName", "表示名"},
    };
    // No value holds a blank or a tab, which the reader would drop, so the texts must come back
    // unchanged.
    for (const Entry& e : entries)
        ASSERT_TRUE(WritePrivateProfileStringA(e.section, e.key, e.value, path.c_str()));
    // The writes may still sit in the system's cache; CIniFile reads the file itself, so they have
    // to be there first.
    WritePrivateProfileStringA(NULL, NULL, NULL, path.c_str()); // flush
    CIniFile ini;
    ini.SetFile(path.c_str());
    for (const Entry& e : entries)
        EXPECT_EQ(e.value, ini.GetProfileString(e.section, e.key, "0")) << e.key;
    std::vector<std::string> keys = ini.GetKeyNames("ItemFull");
    ASSERT_EQ(2u, keys.size());
    EXPECT_EQ("1:1", keys[0]);
    EXPECT_EQ("1:4", keys[1]);
}

} // namespace
