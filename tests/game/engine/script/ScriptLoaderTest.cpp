/*
 * Tests the way from a script's bytes to a loaded script. ReadScriptLine cuts text into logical
 * lines; LoadScript picks the source for a name, numbers those lines and fills the global lists of
 * lines, labels and macros; ScriptHasLine and ScriptSourceLine answer questions about that
 * numbering. The helpers turn node lists into vectors, so that a whole list is compared in one
 * assertion, and errors are observed as recorded message boxes. Macros stay defined from one load
 * to the next within a test, so loading the same script twice can give other line numbers.
 * g_textMode decides whether text lines join and has to be set before reading.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ScriptLoaderFixture.h"
#include "ScriptPacker.h"
#include "game/core/NodeList.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/engine/script/ScriptLoader.h"
#include "game/graphics/Vpk.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"

namespace {
// One row of the line table. An empty captions list means that reading the input shows no box;
// textMode goes into g_textMode before the read.
struct LineCase {
    const char* what;
    std::string input;
    std::vector<std::string> lines; // lines read until the input is used up
    std::vector<std::string> captions;
    int textMode;
};

// Calls ReadScriptLine until the cursor reaches the end, as a caller reading a whole script would,
// and checks its bounds on the way. The result depends on g_textMode, which the caller sets.
std::vector<std::string> ReadAllLines(const std::string& input)
{
    // The bytes beyond kScriptLineSize stand guard. They are filled once and not per line, so a
    // write past the limit stays visible for the lines that follow.
    std::vector<char> line(kScriptLineSize + 16, 'Z');
    std::vector<std::string> lines;
    const char* cursor = input.data();
    const char* end = cursor + input.size();
    while (cursor < end) {
        const char* before = cursor;
        ReadScriptLine(line.data(), cursor, end);
        // The terminator has to fit inside kScriptLineSize too, which leaves one byte less for
        // text.
        EXPECT_LE(std::strlen(line.data()), kScriptLineSize - 1);
        EXPECT_EQ('Z', line[kScriptLineSize]);
        lines.push_back(line.data());
        EXPECT_GT(cursor, before) << "no progress";
        // A call that consumes nothing would repeat forever; the break turns that into a failed
        // check instead of a hanging test.
        if (cursor <= before)
            break;
    }
    // The cursor has to stop exactly at the end, as the loop above would also leave with a cursor
    // that ran past it.
    EXPECT_EQ(end, cursor);
    return lines;
}

// Captions in the order the boxes were shown. They tell the kinds of error apart; the texts are
// compared only where a test is about them.
std::vector<std::string> Captions(const CMessageBoxRecorder& r)
{
    std::vector<std::string> c;
    for (const auto& b : r.Boxes())
        c.push_back(b.caption);
    return c;
}

// In the list of script lines and in a macro's body the name is the line number as decimal text;
// in g_macros it is the macro's name.
std::vector<std::string> ListNames(ScriptNode* head)
{
    std::vector<std::string> v;
    for (ScriptNode* n = head; n; n = n->next)
        v.push_back(n->name);
    return v;
}

// Fits only lists whose values are C strings, that is g_scriptLines and the bodies of macros.
std::vector<std::string> LineTexts(ScriptNode* head)
{
    std::vector<std::string> v;
    for (ScriptNode* n = head; n; n = n->next)
        v.push_back(static_cast<const char*>(n->value));
    return v;
}

// Label nodes hold a pointer to an int, the number of the line the label stands on, so this must
// not be used on lists of lines.
std::vector<std::pair<std::string, int>> Labels(ScriptNode* head)
{
    std::vector<std::pair<std::string, int>> v;
    for (ScriptNode* n = head; n; n = n->next)
        v.emplace_back(n->name, *static_cast<int*>(n->value));
    return v;
}

// kBad and kBadByte differ only in the final full stop, and the tests rely on it: the first
// belongs to a bad escape, the second to a byte that may not stand in text.
const char* kBad = "表示文字列が不正です";
const char* kBadByte = "表示文字列が不正です。";
// Used both for trouble with a speaker tag and for the notice about a script saved as UTF-8.
const char* kDebug = "デバッグ";
const char* kMacro = "マクロ名設定エラー";
const char* kError = "エラー";
}

TEST(ReadScriptLine, Table)
{
    // 70000 bytes are more than a line holds, and so are the 40000 two-byte characters below,
    // 80000 bytes.
    const std::string kLong(70000, 'a');
    const std::string kAi = "あ";
    std::string longText;
    for (int i = 0; i < 40000; ++i)
        longText += kAi;
    // A byte that may not stand in text stays in its line, and reading resumes right behind it:
    // あxい gives あx and then い. After a bad escape the line ends before the backslash and the rest
    // of the physical line is dropped, leaving an empty line for its CR LF. An ignored line leaves
    // its CR LF as well, hence two empty lines. Joined text lines are divided by two characters, a
    // backslash and an n. Overlong text stops at 65534 bytes and not 65535, which would split a
    // two-byte character.
    const LineCase cases[] = {
        {"statement loses its blanks, also in quotes", "  var ( a , \"x y\" )\t\r\nb\r\n",
         {"var(a,\"xy\")", "b"}, {}, 0},
        {"# ends a statement, also in quotes", "print(\"a#b\")\r\nc\r\n", {"print(\"a", "c"}, {}, 0},
        {"blank-prefixed ::END", "   ::END\r\n", {"::END"}, {}, 0},
        {"empty line", "\r\nx\r\n", {"", "x"}, {}, 0},
        {"comment line is no line", "# c\r\n  x\r\n", {"x"}, {}, 0},
        {"ignored line leaves its CR LF", "*abc\r\nx\r\n", {"", "", "x"}, {}, 0},
        {"choice over three lines", "/はい\r\n  /いいえ\r\n# c\r\n/たぶん//  rest\r\nx\r\n",
         {"/はい/いいえ/たぶん//", "x"}, {}, 0},
        {"choice drops single bytes", "/ab はいx/ いいえ//\r\n", {"/はい/いいえ//"}, {}, 0},
        {"the slash before a dropped byte stays", "/はい/x//\r\n", {"/はい///"}, {}, 0},
        {"choice without // ends with the text", "/はい/いいえ", {"/はい/いいえ"}, {}, 0},
        {"text lines join", "あい\r\nうえ\r\n\r\nお\r\n", {"あい\\nうえ", "", "お"}, {}, 0},
        {"page mode keeps them apart", "あい\r\nうえ\r\n", {"あい", "うえ"}, {}, 2},
        {"a comment line ends a paragraph", "あ\r\n#c\r\nい\r\n", {"あ", "い"}, {}, 0},
        {"blanks in text are dropped", "あ  い \t\r\n", {"あい"}, {}, 0},
        {"a statement under text joins and is refused", "あ\r\nx=1\r\n",
         {"あ\\nx", "", ""}, {kBadByte}, 0},
        {"speaker tag", "[太郎]「やあ」\r\n", {"[太郎]「やあ」"}, {}, 0},
        {"speaker tag at the line end continues unbroken", "[太郎]\r\n「やあ」\r\n",
         {"[太郎]「やあ」"}, {}, 2},
        {"bad byte after the tag", "[太郎]x\r\n", {"[太郎]x", ""}, {kDebug, kBadByte}, 0},
        {"line end inside the tag", "[太\r\n郎]あ\r\n", {"[太郎]あ"}, {kDebug}, 0},
        {"missing ] ends with the text", "[太郎", {"[太郎"}, {}, 0},
        {"escapes are kept", "あ\\nい@pう\\fえ\\1\r\n", {"あ\\nい@pう\\fえ\\1"}, {}, 0},
        {"voice name ends the physical line", "あ\\cVO 01\r\nい\r\n", {"あ\\cVO01い"}, {}, 2},
        {"voice name up to a character", "\\cV1「あ」\r\n", {"\\cV1「あ」"}, {}, 0},
        {"string variable", "あ\\sname[い]\r\n", {"あ\\sname[い]"}, {}, 0},
        {"h, t and v are dropped", "あ\\hい@Tう\\v\r\n", {"あいう"}, {}, 0},
        {"bad escape ends before it", "あ\\xい\r\nう\r\n", {"あ", "", "う"}, {kBad}, 0},
        {"backslash at the end of the text", "あ\\", {"あ"}, {kBad}, 0},
        {"single byte in text", "あxい\r\n", {"あx", "い"}, {kBadByte}, 0},
        {"lead byte at the end of the text", "あ\x82", {"あ\x82"}, {kBadByte}, 0},
        {"trail byte 0x5C is no escape", "\x95\x5C" "f\r\n", {"\x95\x5C" "f", ""}, {kBadByte}, 0},
        {"overlong statement is cut", kLong + "\r\nb\r\n", {std::string(65535, 'a'), "b"}, {}, 0},
        {"overlong joined text is cut at a character", longText + "\r\n",
         {longText.substr(0, 65534)}, {}, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_textMode = c.textMode;
        // A recorder per row keeps the captions of one row out of the next.
        CMessageBoxRecorder boxes;
        EXPECT_EQ(c.lines, ReadAllLines(c.input));
        EXPECT_EQ(c.captions, Captions(boxes));
    }
    // This is a plain TEST without the fixture's SetUp, so it puts the mode back itself for the
    // tests that follow.
    g_textMode = 0;
}

TEST(ReadScriptLine, MessagesShowTheTextSoFar)
{
    CMessageBoxRecorder boxes;
    ReadAllLines("あxい\r\n");
    // This line shows two boxes: the backslash after the tag is first refused as a speaker line,
    // with a fixed message, and then as an unknown escape, with the text read so far. Together
    // with the one box of the line before that makes three.
    ReadAllLines("[名]\\x\r\n");
    ASSERT_EQ(3u, boxes.Boxes().size());
    EXPECT_EQ("あx", boxes.Boxes()[0].text);
    EXPECT_EQ("名前表示指定が不正です。", boxes.Boxes()[1].text);
    EXPECT_EQ("[名]", boxes.Boxes()[2].text);
    EXPECT_EQ(kBad, boxes.Boxes()[2].caption);
}

namespace {
// Adds writers for the two loose sources of a script, the plain text in txt and the packed file in
// SCR; the fixture itself writes the archive.
class ScriptLoader : public CScriptLoaderFixture {
protected:
    void WriteTxt(const std::string& name, const std::string& text)
    {
        // A failed ASSERT in a helper leaves only the helper, so the test goes on and fails at its
        // own checks.
        ASSERT_TRUE(WriteFileBytes(m_strGame + "\\txt\\" + name + ".TXT", text));
    }
    // Takes the bytes as they are to stand in the file: the output of PackScript for a valid
    // script, or a damaged copy of it.
    void WriteScr(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(WriteFileBytes(m_strGame + "\\SCR\\" + name + ".scr", bytes));
    }
};

// The last line gets its CR LF too. Tests about a text that stops without a line end build their
// string by hand.
std::string Crlf(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}
}

TEST_F(ScriptLoader, NumbersLinesLabelsAndMacros)
{
    // The numbers at the right are those of the first load. A macro that is accepted moves into
    // g_macros and takes no numbers, while a refused one loses only its head line, so its body and
    // ^endm stay among the script's lines. The ignored line counts twice because ReadScriptLine
    // returns it as two empty lines. Loading stops at ::END.
    WriteTxt("T", Crlf({
                      "::START",         // 1
                      "# comment",       // -
                      "^macro(\"greet\")", // - accepted: its body takes no number
                      "a = 1",
                      "^endm",
                      "^macro(\"var\")", // - refused (command word): the body is numbered
                      "x=1",             // 2
                      "^endm",           // 3
                      "^macro(\"greet\")", // - refused (defined): the body is numbered
                      "y=2",             // 4
                      "^endm",           // 5
                      "*ignored",        // 6 and 7
                      ":loc",            // 8
                      "::SUB",           // 9
                      ":other",          // 10
                      "::END",           // 11
                      "after",
                  }));
    CMessageBoxRecorder boxes;
    // Without a section the load enters ::START, and the result is the line of that label.
    EXPECT_EQ(1, LoadScript("T", nullptr));
    EXPECT_EQ(std::vector<std::string>({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}),
              ListNames(g_scriptLines));
    EXPECT_EQ(std::vector<std::string>({"::START", "x=1", "^endm", "y=2", "^endm", "", "", ":loc",
                                        "::SUB", ":other", "::END"}),
              LineTexts(g_scriptLines));
    // Sections are collected from the whole script, but local labels only from the section that
    // was entered: loc is there, other is not.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"START", 1}, {"SUB", 9}, {"END", 11}}),
              Labels(g_sectionLabels));
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"loc", 8}}), Labels(g_localLabels));
    ASSERT_EQ(std::vector<std::string>({"greet"}), ListNames(g_macros));
    ScriptNode* body = static_cast<ScriptNode*>(g_macros->value);
    // A macro's body is numbered on its own, starting at 1.
    EXPECT_EQ(std::vector<std::string>({"1", "2"}), ListNames(body));
    EXPECT_EQ(std::vector<std::string>({"a=1", "^endm"}), LineTexts(body));
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("マクロ名にキーワード var は使用できません。", boxes.Boxes()[0].text);
    EXPECT_EQ("マクロ名 greet は既に使用されています。", boxes.Boxes()[1].text);
    EXPECT_EQ(kMacro, boxes.Boxes()[0].caption);
    EXPECT_EQ(kMacro, boxes.Boxes()[1].caption);

    // Entering another section; a second load finds its macro defined already.
    boxes.Reset();
    EXPECT_EQ(11, LoadScript("T", "SUB"));
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"other", 12}}), Labels(g_localLabels));
    // One refusal for var and two for greet.
    EXPECT_EQ(3u, boxes.Boxes().size());
    EXPECT_EQ("a=1", std::string(static_cast<const char*>(NodeFind("2", g_scriptLines)->value)));

    // A section that is not there.
    boxes.Reset();
    // A missing section gives 0, which is no line number. Its message comes after those of the
    // refused macros, so the last box is the one to look at.
    EXPECT_EQ(0, LoadScript("T", "NOWHERE"));
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ("セクション NOWHERE は存在しません。", boxes.Boxes().back().text);
}

TEST_F(ScriptLoader, PlacesTheRootContextOnTheSectionLabel)
{
    WriteTxt("R", Crlf({"::START", "a", "::SUB", "b", "::END"}));
    CMessageBoxRecorder boxes;
    // Values the load has to overwrite, so a context that was left alone would show.
    g_rootContext.line = 99;
    g_rootContext.current = nullptr;
    EXPECT_EQ(3, LoadScript("R", "SUB"));
    EXPECT_EQ(3, g_rootContext.line);
    ASSERT_NE(nullptr, g_rootContext.current);
    // The context points at the very node in g_scriptLines and not at a copy, so it has to be
    // moved before that list is freed.
    EXPECT_EQ(NodeFind("3", g_scriptLines), g_rootContext.current);
    EXPECT_STREQ("::SUB", static_cast<const char*>(g_rootContext.current->value));

    // Without the section the context stands before the first line.
    EXPECT_EQ(0, LoadScript("R", "NOWHERE"));
    EXPECT_EQ(0, g_rootContext.line);
    EXPECT_EQ(nullptr, g_rootContext.current);
}

TEST_F(ScriptLoader, MacroNamedByAStringVariable)
{
    // The variable has to exist before the load, because the macro's name is looked up while the
    // script is read.
    NodeAppend(&g_scriptVars, "mname", SIGIL_STRING, "hello");
    WriteTxt("M", Crlf({"::START", "^macro(\"$mname\")", "b", "^endm", "::END"}));
    EXPECT_EQ(1, LoadScript("M", "START"));
    EXPECT_EQ(std::vector<std::string>({"hello"}), ListNames(g_macros));
    // Neither the macro's head nor its body is left among the script's lines.
    EXPECT_EQ(std::vector<std::string>({"::START", "::END"}), LineTexts(g_scriptLines));
}

TEST_F(ScriptLoader, TheTextEndsWithTheFile)
{
    // A longer script leaves its bytes in the buffer; a later one without "::END" or "^endm"
    // ends with its own text.
    WriteTxt("LONG", Crlf({"::START", "a", "b", "c", "d", "::END"}));
    // Neither the script nor the macro is closed, and q has no line end. The end of the text has
    // to close all three.
    WriteTxt("SHORT", "::START\r\nz\r\n^macro(\"open\")\r\nq");
    LoadScript("LONG", nullptr);
    EXPECT_EQ(1, LoadScript("SHORT", nullptr));
    EXPECT_EQ(std::vector<std::string>({"::START", "z"}), LineTexts(g_scriptLines));
    // The macro is kept although its ^endm is missing, with the lines up to the end of the text as
    // its body.
    ASSERT_EQ(std::vector<std::string>({"open"}), ListNames(g_macros));
    EXPECT_EQ(std::vector<std::string>({"q"}), LineTexts(static_cast<ScriptNode*>(g_macros->value)));
}

TEST_F(ScriptLoader, SourcePrecedence)
{
    // The three sources differ only in their second line, which therefore tells which of them was
    // read.
    const std::string plain = Crlf({"::START", "txt", "::END"});
    const std::string packed = PackScript(Crlf({"::START", "scr", "::END"}));
    const std::string archived = PackScript(Crlf({"::START", "vpk", "::END"}));
    WriteTxt("P", plain);
    WriteScr("P", packed);
    // The entry's name is in lower case and the script is loaded as P, so the lookup in the
    // archive has to ignore case.
    WriteArchive("p.scr", archived);
    CMessageBoxRecorder boxes;
    // Gives a readable word when there is no second line, so that a failed load shows as a
    // mismatch and not as a crash.
    auto secondLine = [] {
        ScriptNode* n = NodeFind("2", g_scriptLines);
        return n ? std::string(static_cast<const char*>(n->value)) : std::string("<none>");
    };
    EXPECT_EQ(1, LoadScript("P", nullptr));
    EXPECT_EQ("txt", secondLine());
    // Removing the source that was just read lets the next one come up: first txt, then SCR, then
    // the archive.
    DeleteFileA((m_strGame + "\\txt\\P.TXT").c_str());
    LoadScript("P", nullptr);
    EXPECT_EQ("scr", secondLine());
    DeleteFileA((m_strGame + "\\SCR\\P.scr").c_str());
    LoadScript("P", nullptr);
    EXPECT_EQ("vpk", secondLine());
    // The archive read by scanning as well.
    WriteArchive("P.SCR", archived, false);
    LoadScript("P", nullptr);
    EXPECT_EQ("vpk", secondLine());
    EXPECT_TRUE(boxes.Boxes().empty());

    // A broken packed file gives way to the archive.
    WriteScr("P", packed.substr(0, packed.size() - 1));
    // The packed file lacks its last byte. The loader passes it over without a box, as the single
    // box counted at the end comes from the last load.
    LoadScript("P", nullptr);
    EXPECT_EQ("vpk", secondLine());

    VpkClose(g_pScrArchive);
    // Cleared after closing, because TearDown closes whatever archive is still set.
    g_pScrArchive = nullptr;
    DeleteFileA((m_strGame + "\\SCR\\P.scr").c_str());
    // With no source left the loader makes up a script that returns at once. The result is still
    // 1, so the return value alone does not tell a missing script from a loaded one.
    EXPECT_EQ(1, LoadScript("P", nullptr));
    EXPECT_EQ(std::vector<std::string>({"::START", "^ret", "::END"}), LineTexts(g_scriptLines));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("「 P 」スクリプトファイルは存在しません。", boxes.Boxes()[0].text);
    EXPECT_EQ(kError, boxes.Boxes()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK), boxes.Boxes()[0].flags);
}

TEST_F(ScriptLoader, NamesLeavingTheGameFolderAreRefused)
{
    // Files that the names would reach if they were taken.
    ASSERT_TRUE(WriteFileBytes(m_dir.File("evil.TXT"), Crlf({"::START", "evil", "::END"})));
    // A txt folder beside the game folder, not the one inside it, so that the absolute names lead
    // to a real file.
    std::string drive = m_dir.File("txt");
    CreateDirectoryA(drive.c_str(), NULL);
    ASSERT_TRUE(WriteFileBytes(drive + "\\abs.TXT", Crlf({"::START", "evil", "::END"})));
    // Steps to the parent folder, also hidden behind a subfolder, an absolute path, the same path
    // without its drive, a leading slash and the empty name. From game\txt the second name goes
    // through sub and back, then up twice, and ends at evil.TXT beside the game folder. substr(2)
    // cuts the drive letter and the colon, so the temporary path has to begin with them.
    const std::string names[] = {"..\\evil", "sub\\..\\..\\..\\evil", m_dir.Path() + "\\txt\\abs",
                                 m_dir.Path().substr(2) + "\\txt\\abs", "/x", ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CMessageBoxRecorder boxes;
        // A refused name ends like a missing script, with one box and the made-up script.
        EXPECT_EQ(1, LoadScript(name.c_str(), nullptr));
        EXPECT_EQ(std::vector<std::string>({"::START", "^ret", "::END"}), LineTexts(g_scriptLines));
        EXPECT_EQ(std::vector<std::string>({kError}), Captions(boxes));
    }
    // A drive without a slash is refused too, as Windows takes C:x relative to the current folder
    // of that drive.
    EXPECT_FALSE(IsSafeScriptName("C:x"));
    // A subfolder of the game folder is allowed.
    EXPECT_TRUE(IsSafeScriptName("sub\\START"));
}

TEST_F(ScriptLoader, BrokenPackedScriptsAndArchives)
{
    // Holds a speaker line, a voice name, a choice and a statement, so that damaged bytes reach
    // many branches of the line reader. The empty lines keep the text lines from joining.
    const std::string text = Crlf({"::START", "[太郎]「こんにちは」", "", "\\cV01あ", "", "/はい/いいえ//",
                                   "mode(2)", "::END"});
    const std::string packed = PackScript(text);
    // A flipped byte may change the text and bring up one of these messages of the reader or the
    // loader; a box with another caption is a failure.
    const std::set<std::string> allowed = {kError, kDebug, kBad, kBadByte, kMacro};
    auto checkBoxes = [&](const CMessageBoxRecorder& boxes) {
        for (const auto& b : boxes.Boxes())
            EXPECT_TRUE(allowed.count(b.caption)) << b.caption;
    };
    // For truncated input, where no damaged script may get through: exactly one box, and the
    // made-up script in place of the real one.
    auto expectFallback = [&](const CMessageBoxRecorder& boxes) {
        EXPECT_EQ(std::vector<std::string>({kError}), Captions(boxes));
        EXPECT_EQ(std::vector<std::string>({"::START", "^ret", "::END"}), LineTexts(g_scriptLines));
    };
    // Truncated loose packed files.
    for (size_t len = 0; len < packed.size(); ++len) {
        SCOPED_TRACE(len);
        // Lengths run from the empty file up to one byte short of the whole.
        WriteScr("B", packed.substr(0, len));
        CMessageBoxRecorder boxes;
        LoadScript("B", nullptr);
        expectFallback(boxes);
    }
    // A loose file is tried before the archive and would get in the way of the cases below.
    DeleteFileA((m_strGame + "\\SCR\\B.scr").c_str());
    // Truncated archives, cached and scanned.
    std::string dir(64, '\0');
    // The same layout as in WriteArchive: the name at 0, the offset at 16, the size at 20 and the
    // packed bytes from 64 on. It is built here as one string so that it can be cut and changed at
    // any byte.
    std::memcpy(&dir[0], "B.SCR", 5);
    std::string off = Le32Text(32), size = Le32Text(static_cast<unsigned>(packed.size()));
    std::memcpy(&dir[16], off.data(), 4);
    std::memcpy(&dir[20], size.data(), 4);
    const std::string archive = dir + packed;
    for (size_t len = 0; len < archive.size(); ++len) {
        // The directory is read in two ways, from the cache and by scanning the file, and both
        // have to cope with a cut inside the directory as well as inside the script.
        for (bool cache : {true, false}) {
            SCOPED_TRACE(len);
            OpenArchive(archive.substr(0, len), cache);
            CMessageBoxRecorder boxes;
            LoadScript("B", nullptr);
            expectFallback(boxes);
        }
    }
    // Flipped bytes of the archive (its packed script included).
    for (size_t at = 0; at < archive.size(); ++at) {
        // The masks change the lowest bit, the case bit of ASCII letters, the top bit and the
        // whole byte. With 0x20 a letter of the entry's name only changes case.
        for (unsigned char flip : {0x01, 0x20, 0x80, 0xFF}) {
            SCOPED_TRACE(at);
            std::string bad = archive;
            bad[at] = static_cast<char>(bad[at] ^ flip);
            // Even positions go through the cached directory and odd ones through the scan, which
            // spares a second run for each byte.
            OpenArchive(bad, at % 2 == 0);
            CMessageBoxRecorder boxes;
            LoadScript("B", nullptr);
            // The result of the load is left open, since a changed byte can still give a script
            // that loads. The load has to return and show only known boxes.
            checkBoxes(boxes);
            // A damaged script may define macros, and those would change how the next one is read.
            NodeFreeList(&g_macros);
        }
    }
    // The intact archive still loads.
    OpenArchive(archive);
    CMessageBoxRecorder boxes;
    // Loading the intact bytes last shows that the failures came from the damage and that the
    // broken loads left nothing behind that disturbs a good one.
    EXPECT_EQ(1, LoadScript("B", nullptr));
    EXPECT_EQ("[太郎]「こんにちは」",
              std::string(static_cast<const char*>(NodeFind("2", g_scriptLines)->value)));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The check before a saved game is loaded counts the lines as LoadScript numbers them.
TEST_F(ScriptLoader, ScriptHasLineCountsAsTheLoaderNumbers)
{
    WriteTxt("T", Crlf({"::START", "^macro(\"greet\")", "a = 1", "^endm", "x=1", "::SUB", "y=2",
                        "::END", "after"}));
    const struct {
        const char* name;
        const char* section;
        int line;
        bool expected;
    } fresh[] = {
        {"T", "START", 0, true},  {"T", "START", 5, true},  {"T", "SUB", 3, true},
        {"T", "START", 6, false}, {"T", "NOWHERE", 1, false}, {"T", "", 2, true},
        {"T", "START", -1, false}, {"NONE", "START", 1, false}, {"..\\T", "START", 1, false},
    };
    CMessageBoxRecorder boxes;
    for (const auto& c : fresh)
        EXPECT_EQ(ScriptHasLine(c.name, c.section, c.line, 0), c.expected)
            << c.name << " " << c.section << " " << c.line;
    EXPECT_TRUE(boxes.Boxes().empty());
    // Nothing has been loaded yet, and probing must not fill the list either.
    EXPECT_EQ(nullptr, g_scriptLines);
    // Once loaded the macro is defined, so a second load numbers its body (two more lines).
    ASSERT_EQ(1, LoadScript("T", nullptr));
    // 5 + 2 = 7: the macro's a=1 and ^endm are counted now.
    EXPECT_TRUE(ScriptHasLine("T", "START", 7, 0));
    EXPECT_FALSE(ScriptHasLine("T", "START", 8, 0));
    // The probe reads the script anew and leaves the loaded lines alone, which is why this list
    // still has five entries while the probe counted seven.
    EXPECT_EQ(std::vector<std::string>({"1", "2", "3", "4", "5"}), ListNames(g_scriptLines));
}

// Text lines join in every mode but page mode, so a saved game's line is counted in the text
// mode it was saved in, whatever mode the running game is in.
TEST_F(ScriptLoader, ScriptHasLineCountsInTheSavedTextMode)
{
    // Three text lines of one kana each, and an empty line that ends the paragraph.
    WriteTxt("J", Crlf({"::START", "\x82\xA0", "\x82\xA2", "\x82\xA4", "", "::END"}));
    const struct {
        int running;
        int saved;
        int line;
        bool expected;
    } cases[] = {
        // Page mode: one line each, "::END" is line 6.
        {0, 2, 6, true}, {2, 2, 6, true}, {0, 2, 7, false},
        // Normal mode: the three text lines make one, "::END" is line 4.
        {2, 0, 4, true}, {0, 0, 4, true}, {2, 0, 5, false}, {0, 0, 6, false},
    };
    for (const auto& c : cases) {
        g_textMode = c.running;
        EXPECT_EQ(c.expected, ScriptHasLine("J", "START", c.line, c.saved))
            << "running " << c.running << ", saved " << c.saved << ", line " << c.line;
        // The probe has to count in the saved mode, but the global must hold the running mode
        // again afterwards.
        EXPECT_EQ(c.running, g_textMode) << "the running game's mode stays";
    }
    // The load numbers them the same way.
    g_textMode = 2;
    ASSERT_EQ(1, LoadScript("J", nullptr));
    // LoadScript itself follows g_textMode and agrees with the probe: six lines here, four in
    // normal mode below.
    EXPECT_EQ(6u, ListNames(g_scriptLines).size());
    g_textMode = 0;
    ASSERT_EQ(1, LoadScript("J", nullptr));
    EXPECT_EQ(4u, ListNames(g_scriptLines).size());
}

// A variable's name longer than a node name is cut as the loader cuts it, so a second load
// that refuses the defined macro is counted the same way.
TEST_F(ScriptLoader, ScriptHasLineCutsALongMacroNameAsTheLoader)
{
    // 300 characters are more than a node name holds, so the macro is stored under a shortened
    // name.
    NodeAppend(&g_scriptVars, "mname", SIGIL_STRING, std::string(300, 'a').c_str());
    WriteTxt("L", Crlf({"::START", "^macro(\"$mname\")", "b", "^endm", "x", "::END"}));
    CMessageBoxRecorder boxes;
    ASSERT_EQ(1, LoadScript("L", "START"));
    ASSERT_EQ(std::vector<std::string>({std::string(kNodeNameSize - 1, 'a')}), ListNames(g_macros));
    EXPECT_TRUE(boxes.Boxes().empty());
    // Now defined: a load numbers the body, "::START", "b", "^endm", "x", "::END".
    EXPECT_TRUE(ScriptHasLine("L", "START", 5, 0));
    EXPECT_FALSE(ScriptHasLine("L", "START", 6, 0));
    ASSERT_EQ(1, LoadScript("L", "START"));
    EXPECT_EQ(5u, ListNames(g_scriptLines).size());
}

// Every script below, written with "\n" for its line ends, reads the same with CR LF, a lone LF
// or a lone CR, or with the three mixed, and with or without an end after its last line.
TEST(ReadScriptLine, EveryLineEndReadsAsCrLf)
{
    // The scripts cover the branches of the reader that meet a line end: statements, joined text,
    // speaker tags and voice names, choices, ignored lines, a bad escape, an end inside a tag and
    // a comment within text.
    const char* const scripts[] = {
        "::START\n  var ( a , b )\n# comment\nx=1 # note\n::END\n",
        "あい\nうえ\n\nお\n",
        "[太郎]\n「やあ」\nあ\\cVO01\nい\n",
        "/はい\n  /いいえ\n# c\n/たぶん//  rest\nx\n",
        "*ignored\nx\n\n\n",
        "あ\\xい\nう\n",
        "[太\n郎]あ\n",
        "あ\n#c\nい\n",
    };
    // The order matters for the mixed run. A lone CR is followed by CR LF and not by a lone LF,
    // since CR and LF next to each other would read as one end and swallow an empty line.
    const char* const ends[] = {"\n", "\r", "\r\n"};
    for (const char* script : scripts) {
        std::string crlf;
        for (const char* c = script; *c; ++c)
            crlf += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
        CMessageBoxRecorder expectedBoxes;
        // The CR LF version is the reference: its lines and captions are what the other forms have
        // to give.
        const std::vector<std::string> expected = ReadAllLines(crlf);
        const std::vector<std::string> captions = Captions(expectedBoxes);
        // Rounds 0 to 2 use one kind of end throughout; round 3 goes through the three kinds in
        // turn.
        for (int mixed = 0; mixed < 4; ++mixed) {
            std::string text;
            int n = 0;
            for (const char* c = script; *c; ++c)
                text += *c == '\n' ? std::string(ends[mixed < 3 ? mixed : n++ % 3]) : std::string(1, *c);
            SCOPED_TRACE(std::string(script) + " ends " + std::to_string(mixed));
            CMessageBoxRecorder boxes;
            EXPECT_EQ(expected, ReadAllLines(text));
            EXPECT_EQ(captions, Captions(boxes));
        }
    }
    // Without an end after the last line: the same lines.
    CMessageBoxRecorder boxes;
    EXPECT_EQ(std::vector<std::string>({"::START", "a", "::END"}), ReadAllLines("::START\na\r::END"));
    EXPECT_EQ(std::vector<std::string>({"あ\\nい"}), ReadAllLines("あ\nい"));
    EXPECT_EQ(std::vector<std::string>({"/はい/いいえ//"}), ReadAllLines("/はい\r/いいえ//"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(ScriptText, Utf8IsToldFromShiftJis)
{
    // The text has to be valid UTF-8 throughout: one cut or overlong sequence decides against it,
    // whatever valid kana follow. Valid is not enough, though. Bytes that read as either encoding,
    // such as C2 B1, can still count as Shift-JIS, and plain ASCII gives no sign of UTF-8 at all.
    // A byte-order mark decides for UTF-8 even when only ASCII follows.
    const struct {
        const char* what;
        std::string text;
        bool utf8;
    } cases[] = {
        {"UTF-8 kana", "::START\r\n\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\r\n", true},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF::START\r\n", true},
        {"Shift-JIS kana", "::START\r\n\x82\xA0\x82\xA2\r\n", false},
        {"UTF-8 kana that read as Shift-JIS too (縺ゅ＞)", "\xE3\x81\x82\xE3\x81\x84\r\n", true},
        {"Shift-JIS half-width kana that are also UTF-8", "\xC2\xB1\r\n", false},
        {"ASCII only", "::START\r\nbg(1)\r\n", false},
        {"empty", "", false},
        {"broken UTF-8 (cut sequence)", "\xE3\x81\r\n\xE3\x81\x82", false},
        {"overlong UTF-8", "\xE0\x80\xAF\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82", false},
        {"UTF-8 with a 4-byte character", "\xF0\x9F\x98\x80\xE3\x81\x82\r\n", true},
        {"a 4-byte character alone is Shift-JIS too", "\xF0\x9F\x98\x80\r\n", false},
        {"UTF-8 surrogate is no UTF-8", "\xED\xA0\x80\r\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.utf8, IsUtf8ScriptText(c.text.data(), c.text.size())) << c.what;
}

TEST(ScriptText, JapaneseIsToldInEitherEncodingWhateverLineHoldsIt)
{
    // Each string in UTF-8 and in Shift-JIS. The first ones' UTF-8 bytes are Shift-JIS too
    // (灯台の約束 reads 轣ｯ蜿ｰ縺ｮ邏・據); the last ones' Shift-JIS bytes are UTF-8 too.
    const struct {
        // A u8 literal keeps UTF-8 bytes while a plain one is compiled to Shift-JIS. Filling a
        // std::string from it needs u8 literals made of char, as they are before C++20.
        std::string utf8;
        // Tested apart from the UTF-8 column, so the two need not hold the same words, as with
        // 邁進する and 邁進.
        std::string sjis;
    } strings[] = {
        {u8"灯台の約束", "灯台の約束"},
        {u8"タイトルへ", "タイトルへ"},
        {u8"ウィンドウ", "ウィンドウ"},
        {u8"準備", "準備"},
        {u8"海", "海"},
        {u8"あいうえお", "あいうえお"},
        {u8"はじめてのゲーム", "はじめてのゲーム"},
        {u8"「ようこそ、わたしのゲームへ！」", "「ようこそ、わたしのゲームへ！」"},
        {u8"潮風が気持ちいい。", "潮風が気持ちいい。"},
        {u8"第一章　約束", "第一章　約束"},
        {u8"ＢＧＭ１", "ＢＧＭ１"},
        {u8"邁進する", "邁進"},
        {u8"骰子を振る", "骰子"},
        {u8"苺。", "苺。"},
        {u8"凜。", "凜。"},
    };
    // Where the characters stand: a title, a comment, a text line, a speaker's line.
    const char* const places[] = {
        "::START\r\ntitle(\"%s\")\r\n^go(TITLE)\r\n::END\r\n",
        "# %s\r\n::START\r\nbg(1)\r\n::END\r\n",
        "::START\r\nwnd(1,NUM)\r\n%s\r\n\r\n::END\r\n",
        "::START\r\n[%s]%s\r\n::END\r\n",
        "%s",
    };
    // Each string is tried in each place, because the ASCII and the line ends around the
    // characters must not tip the decision.
    for (const auto& s : strings) {
        for (const char* place : places) {
            std::string utf8;
            std::string sjis;
            for (const char* c = place; *c; ++c) {
                // Replaced by hand because one place holds the mark twice. Looking at c[1] is
                // within bounds, as the last character is followed by the NUL.
                bool here = c[0] == '%' && c[1] == 's';
                utf8 += here ? s.utf8 : std::string(1, *c);
                sjis += here ? s.sjis : std::string(1, *c);
                // Adds 1 after a replacement and so steps over the s of the mark.
                c += here;
            }
            SCOPED_TRACE(sjis);
            // Shift-JIS also for the strings whose bytes are UTF-8 too.
            EXPECT_FALSE(IsUtf8ScriptText(sjis.data(), sjis.size()));
            EXPECT_TRUE(IsUtf8ScriptText(utf8.data(), utf8.size()));
        }
    }
}

TEST_F(ScriptLoader, LinesEndingInLfOrCrLoadAndAreNumberedAsTheFileShowsThem)
{
    // The comment and the two text lines that join make the loader's numbers differ from the lines
    // of the file.
    const std::string lines[] = {"::START", "# comment", "あい", "うえ", "", "bg(1)", "::SUB", "x", "::END"};
    const char* const ends[] = {"\n", "\r", "\r\n", "mixed"};
    for (const char* end : ends) {
        SCOPED_TRACE(end);
        std::string text;
        int n = 0;
        for (const std::string& l : lines) {
            const char* const mix[] = {"\n", "\r\n", "\r"};
            // In the mixed case the empty line follows an LF. After a lone CR, an empty line that
            // ended in LF would merge with it into one CR LF.
            text += l + (std::strcmp(end, "mixed") == 0 ? mix[n++ % 3] : end);
        }
        // Takes off the last line end, which is two bytes for CR LF and one otherwise.
        text.resize(text.size() - (text.back() == '\n' && text[text.size() - 2] == '\r' ? 2 : 1));
        WriteTxt("LF", text); // no end after "::END"
        CMessageBoxRecorder boxes;
        EXPECT_EQ(1, LoadScript("LF", nullptr));
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(std::vector<std::string>({"::START", "あい\\nうえ", "", "bg(1)", "::SUB", "x", "::END"}),
                  LineTexts(g_scriptLines));
        EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"START", 1}, {"SUB", 5}, {"END", 7}}),
                  Labels(g_sectionLabels));
        // Physical lines: the comment counts, the joined text stands at its first line.
        const int physical[] = {1, 3, 5, 6, 7, 8, 9};
        for (int line = 1; line <= 7; ++line)
            EXPECT_EQ(physical[line - 1], ScriptSourceLine(line)) << line;
        // Numbers outside the loaded lines, 0 included, give 0.
        EXPECT_EQ(0, ScriptSourceLine(8));
        EXPECT_EQ(0, ScriptSourceLine(0));
    }
}

TEST_F(ScriptLoader, AScriptSavedAsUtf8IsNamedOnce)
{
    // Garbled as Shift-JIS, its text lines would each show a box.
    const std::string body = "::START\r\n\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\r\n"
                             "\xEF\xBD\xB1\xEF\xBD\xB2\r\n[\xE5\xA4\xAA]\xE3\x81\x82\r\nbg(1)\r\n::END\r\n";
    // Each row has a name of its own, since a script that was named once shows no box when it is
    // loaded again. The message gives the folder and the extension, which tell the plain file from
    // the packed one.
    const struct {
        const char* what;
        const char* name;
        bool bom;
        bool packed;
        const char* shown;
    } cases[] = {
        {"plain", "U8", false, false, "「 txt\\U8.TXT 」スクリプトファイルが UTF-8 で保存されています。Shift-JIS で保存してください。"},
        {"with a byte-order mark", "U8BOM", true, false, "「 txt\\U8BOM.TXT 」スクリプトファイルが UTF-8 で保存されています。Shift-JIS で保存してください。"},
        {"packed", "U8SCR", false, true, "「 SCR\\U8SCR.scr 」スクリプトファイルが UTF-8 で保存されています。Shift-JIS で保存してください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = (c.bom ? "\xEF\xBB\xBF" : "") + body;
        if (c.packed)
            WriteScr(c.name, PackScript(text));
        else
            WriteTxt(c.name, text);
        CMessageBoxRecorder boxes;
        EXPECT_EQ(1, LoadScript(c.name, nullptr)); // a byte-order mark does not hide "::START"
        // Exactly one box: the notice stands in for the messages that the garbled lines would
        // bring up.
        ASSERT_EQ(1u, boxes.Boxes().size());
        EXPECT_EQ(c.shown, boxes.Boxes()[0].text);
        EXPECT_EQ(kDebug, boxes.Boxes()[0].caption);
        // Its lines are read as they stand: the statements are whole.
        const std::vector<std::string> texts = LineTexts(g_scriptLines);
        EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "bg(1)"));
        EXPECT_EQ("::END", texts.back());
        // The position is looked up because it depends on how the garbled bytes before it fall
        // into lines. The index counts from 0 and the line numbers from 1.
        const int bgLine = static_cast<int>(std::find(texts.begin(), texts.end(), "bg(1)") - texts.begin()) + 1;
        // Loaded again, or probed before a saved game is loaded: no more boxes.
        boxes.Reset();
        EXPECT_EQ(1, LoadScript(c.name, nullptr));
        EXPECT_TRUE(ScriptHasLine(c.name, "START", bgLine, 0));
        EXPECT_TRUE(boxes.Boxes().empty());
    }

    // A Shift-JIS script whose bytes happen to be UTF-8 too (邁進, "簐i" in UTF-8) is read as it
    // always was, and the line messages of an ordinary Shift-JIS script still show.
    WriteTxt("SJ", "::START\r\ntitle(\"邁進\")\r\n\r\n::END\r\n");
    CMessageBoxRecorder boxes;
    EXPECT_EQ(1, LoadScript("SJ", nullptr));
    EXPECT_TRUE(boxes.Boxes().empty());
    // Not only the missing box matters but also the text, which has to come through unchanged.
    EXPECT_EQ("title(\"邁進\")", std::string(static_cast<const char*>(NodeFind("2", g_scriptLines)->value)));
    // A Shift-JIS あ followed by a single x, which may not stand in text.
    WriteTxt("SJBAD", "::START\r\n\x82\xA0x\r\n::END\r\n");
    EXPECT_EQ(1, LoadScript("SJBAD", nullptr));
    EXPECT_EQ(std::vector<std::string>({kBadByte}), Captions(boxes));
    // Probed before a saved game is loaded, it shows nothing: the load reads it and names the
    // line once.
    boxes.Reset();
    EXPECT_TRUE(ScriptHasLine("SJBAD", "START", 3, 0));
    EXPECT_FALSE(ScriptHasLine("SJBAD", "START", 5, 0));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(1, LoadScript("SJBAD", nullptr));
    // Messages about single lines come back with each load, unlike the UTF-8 notice, and the
    // silent probe before it does not use them up.
    EXPECT_EQ(std::vector<std::string>({kBadByte}), Captions(boxes));
}
