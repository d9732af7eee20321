#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

// A game maker's slips as the running game shows them: a script saved with other line ends or
// as UTF-8, a word that is no command, a screen whose pictures are missing.

namespace {

// The plate darkens the black scene: it stays black, and typed text is what differs.
const COLORREF kPlate = RGB(0, 0, 0);

// A window at (100, 380), its text origin 20, 20 inside it: 9 lines.
const char* const kWindowSetup[] = {
    "wnd(1,NUM)",
    "wnd(0,POS,100,380)",
    "wnd(0,SIZE,600,200)",
    "wnd(0,CEL,0,0,600,200,0xFFFFFF)",
    "wnd(0,TXT,20,20,2,4,4,20)",
    "fnt(20,0x000080,0,0)",
    "cls(0)",
};

// "::START", the window set up and the lines, each ended by end, and "::END".
std::string SceneScript(const std::string& lines, const char* end = "\r\n")
{
    std::string text = std::string("::START") + end;
    for (const char* line : kWindowSetup)
        text += std::string(line) + end;
    return text + lines + "::END" + end;
}

// Text typed into the window's first line (120, 400, 560 x 24).
bool WaitForFirstLineText(HWND hwnd)
{
    return CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(ClientPixels(hwnd, 120, 400, 560, 24), kPlate) > 100; }, 10000);
}

// The first message box, which must have the caption and text; answered with OK.
void ExpectBox(CProgramDriver* game, const std::string& caption, const std::string& text)
{
    HWND box = game->WaitForDialog();
    ASSERT_TRUE(box != NULL) << "no message box: " << text;
    EXPECT_EQ(caption, CProgramDriver::WindowText(box));
    EXPECT_EQ(text, CProgramDriver::DialogText(box));
    EXPECT_TRUE(CProgramDriver::PressButton(box, IDOK));
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return IsWindow(box) == 0; }, 5000));
}

// No message box comes within a while.
bool StaysWithoutBoxes(CProgramDriver* game, DWORD ms)
{
    return !CProgramDriver::WaitUntil([&]() { return !game->FindDialogs().empty(); }, ms);
}

} // namespace

TEST(ScriptSlipsWhole, AScriptWithLfOrCrLineEndsRunsAndShowsItsText)
{
    for (const char* end : {"\n", "\r"}) {
        SCOPED_TRACE(end[0] == '\n' ? "LF" : "CR");
        CTempDir dir;
        CProgramDriver game;
        HWND hwnd = StartGame(&game, dir,
                              SceneScript(std::string("title(\"lines\")") + end + "あいうえおかきくけこ" +
                                              end + end + "title(\"end\")" + end,
                                          end));
        ASSERT_TRUE(hwnd != NULL);
        ASSERT_TRUE(WaitForCaption(hwnd, "lines")) << CProgramDriver::WindowText(hwnd);
        EXPECT_TRUE(WaitForFirstLineText(hwnd)) << "the text is typed into the window";
        EXPECT_TRUE(game.FindDialogs().empty());
        Click(hwnd, 400, 300);
        EXPECT_TRUE(WaitForCaption(hwnd, "end")) << CProgramDriver::WindowText(hwnd);
        EXPECT_TRUE(game.FindDialogs().empty());
        QuitGame(&game, hwnd);
    }
}

TEST(ScriptSlipsWhole, AScriptSavedAsUtf8IsNamedInOneBox)
{
    // Written as UTF-8 bytes: "こんにちは、世界。" and a speaker's line.
    const std::string utf8Text =
        "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81\xE4\xB8\x96"
        "\xE7\x95\x8C\xE3\x80\x82\r\n\r\n"
        "[\xE5\xA4\xAA\xE9\x83\x8E]\xE3\x80\x8C\xE3\x82\x84\xE3\x81\x82\xE3\x80\x8D\r\n\r\n";
    CTempDir dir;
    CProgramDriver game;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(PutGameScript(dir.Path(), "START",
                              SceneScript("title(\"utf8\")\r\n" + utf8Text + "title(\"end\")\r\n")));
    ASSERT_TRUE(game.Start(exe));
    // START is read while the game starts, before its window shows.
    ExpectBox(&game, "デバッグ",
              "「 txt\\START.TXT 」スクリプトファイルが UTF-8 で保存されています。"
              "Shift-JIS で保存してください。");
    HWND hwnd = game.WaitForWindow("KVT", 20000);
    ASSERT_TRUE(hwnd != NULL);
    // The script runs as it was read; no other box follows for its garbled lines.
    ASSERT_TRUE(WaitForCaption(hwnd, "utf8")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(StaysWithoutBoxes(&game, 3000));
    QuitGame(&game, hwnd);
}

TEST(ScriptSlipsWhole, ASetUpOnlyStartSavedAsUtf8IsNamedOnceAndInShiftJisNotAtAll)
{
    // A START that only sets the game up, its Japanese in a comment and the caption, whose UTF-8
    // bytes read as Shift-JIS characters too; it goes on to a title script with a text line.
    const std::string utf8Start = SceneScript(u8"# 灯台の約束: タイトルへ\r\n"
                                              u8"title(\"灯台の約束\")\r\n^go(TITLE)\r\n");
    const std::string sjisStart = SceneScript("# 灯台の約束: タイトルへ\r\n"
                                              "title(\"灯台の約束\")\r\n^go(TITLE)\r\n");
    const struct {
        const char* what;
        std::string start;
        size_t boxes;
        std::string caption;
    } cases[] = {
        {"UTF-8", utf8Start, 1, ""}, // its caption is read as Shift-JIS: garbled
        {"Shift-JIS", sjisStart, 0, "灯台の約束"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        CProgramDriver game;
        std::string exe = CopyGameTo(dir.Path());
        ASSERT_FALSE(exe.empty());
        ASSERT_TRUE(PutGameScript(dir.Path(), "START", c.start));
        ASSERT_TRUE(PutGameScript(dir.Path(), "TITLE", "::START\r\nあいうえお\r\n\r\n::END\r\n"));
        ASSERT_TRUE(game.Start(exe));
        // START is read while the game starts, before its window shows.
        size_t boxes = 0;
        HWND hwnd = NULL;
        CProgramDriver::WaitUntil([&]() {
            std::vector<HWND> shown = game.FindDialogs();
            if (!shown.empty()) {
                ++boxes;
                EXPECT_EQ("デバッグ", CProgramDriver::WindowText(shown[0]));
                EXPECT_EQ("「 txt\\START.TXT 」スクリプトファイルが UTF-8 で保存されています。"
                          "Shift-JIS で保存してください。",
                          CProgramDriver::DialogText(shown[0]));
                EXPECT_TRUE(CProgramDriver::PressButton(shown[0], IDOK));
                CProgramDriver::WaitUntil([&]() { return IsWindow(shown[0]) == 0; }, 5000);
            }
            // Done once the title's text is typed.
            if (!hwnd && !game.FindWindows("KVT").empty())
                hwnd = game.FindWindows("KVT").front();
            return hwnd && CountNotNear(ClientPixels(hwnd, 120, 400, 560, 24), kPlate) > 100;
        }, 20000);
        ASSERT_TRUE(hwnd != NULL);
        EXPECT_TRUE(StaysWithoutBoxes(&game, 1000));
        EXPECT_EQ(c.boxes, boxes);
        if (!c.caption.empty()) {
            EXPECT_EQ(c.caption, CProgramDriver::WindowText(hwnd));
        }
        QuitGame(&game, hwnd);
    }
}

TEST(ScriptSlipsWhole, AMisspeltCommandIsNamedOnceAndTheGameGoesOn)
{
    CTempDir dir;
    CProgramDriver game;
    // Line 1 "::START", the window 2 to 8; the misspelt word on line 12, run three times.
    HWND hwnd = StartGame(&game, dir,
                          SceneScript("var %i\r\n"
                                      "# the loop\r\n"
                                      "^wh(%i<3)\r\n"
                                      "bgonn(1,2)\r\n"
                                      "%i+=1\r\n"
                                      "^endw\r\n"
                                      "title(\"after\")\r\n"
                                      "あいうえお\r\n"
                                      "\r\n"));
    ASSERT_TRUE(hwnd != NULL);
    ExpectBox(&game, "デバッグ", "START(12行目): bgonn は命令でもマクロでもありません。");
    ASSERT_TRUE(WaitForCaption(hwnd, "after")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(WaitForFirstLineText(hwnd)) << "the text after the loop is typed";
    EXPECT_TRUE(game.FindDialogs().empty()) << "one box for the line, not one for each turn";
    QuitGame(&game, hwnd);
}

TEST(ScriptSlipsWhole, SaveAndLoadScreensNameTheirMissingPicture)
{
    // No picture folder at all: the screens open to nothing.
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir,
                          SceneScript("saveenable\r\nloadenable\r\ntitle(\"prompt\")\r\nあいうえお\r\n\r\n"
                                      "title(\"end\")\r\n"));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "prompt")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(WaitForFirstLineText(hwnd));
    const struct {
        WORD key;
        const char* picture;
    } screens[] = {{'Z', "save_bk.bmp"}, {'X', "load_bk.bmp"}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.picture);
        SetForegroundWindow(hwnd);
        PressKey(s.key);
        ExpectBox(&game, "ファイルオープンエラー", std::string("不正なグラフィック指定：") + s.picture);
        EXPECT_TRUE(StaysWithoutBoxes(&game, 1000)) << "one box for the screen";
    }
    // The prompt still waits, and a click goes on.
    EXPECT_EQ("prompt", CProgramDriver::WindowText(hwnd));
    Click(hwnd, 400, 300);
    EXPECT_TRUE(WaitForCaption(hwnd, "end")) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

TEST(ScriptSlipsWhole, TheOtherScreensNameTheirMissingPicture)
{
    // The lists are there, the pictures are not.
    CTempDir dir;
    ASSERT_TRUE(CopySampleListsTo(dir.Path()));
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir,
                          Script({"title(\"screens\")", "float(3)", "float(4)", "float(5)", "float(6)",
                                  "title(\"done\")"}));
    ASSERT_TRUE(hwnd != NULL);
    for (const char* picture : {"cgm_bk.bmp", "hm_bk.bmp", "bgmm_bk.bmp", "endm_bk.bmp"}) {
        SCOPED_TRACE(picture);
        ExpectBox(&game, "ファイルオープンエラー", std::string("不正なグラフィック指定：") + picture);
    }
    EXPECT_TRUE(WaitForCaption(hwnd, "done")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

// A game saved in a script with LF line ends loads into the same line after a restart.
TEST(ScriptSlipsWhole, AGameSavedInAnLfScriptLoadsAfterARestart)
{
    CTempDir dir;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(PutGameScript(dir.Path(), "START",
                              SceneScript("saveenable\n"
                                          "loadenable\n"
                                          "# the lines below are counted as the loader counts them\n"
                                          "var %n\n"
                                          "%n=1\n"
                                          "title(\"first\")\n"
                                          "あいうえおかきくけこ\n"
                                          "\n"
                                          "%n=2\n"
                                          "title(\"second\")\n"
                                          "さし\n"
                                          "\n"
                                          "^if(%n==2)\n"
                                          "title(\"end2\")\n"
                                          "^else\n"
                                          "title(\"end0\")\n"
                                          "^endi\n"
                                          "wait(60000)\n",
                                          "\n")));
    const CClickPace quick = {150, 120, 0};
    std::vector<COLORREF> savedPage;
    {
        CProgramDriver game;
        HWND hwnd = RunGame(&game, exe);
        ASSERT_TRUE(hwnd != NULL);
        ASSERT_TRUE(WaitForCaption(hwnd, "first"));
        ASSERT_TRUE(WaitForFirstLineText(hwnd));
        Click(hwnd, 400, 300, quick);
        ASSERT_TRUE(WaitForCaption(hwnd, "second"));
        ASSERT_TRUE(WaitForFirstLineText(hwnd));
        Sleep(1000);
        savedPage = ClientPixels(hwnd, 100, 380, 600, 200);
        ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
        Sleep(500);
        QuitGame(&game, hwnd);
    }

    CProgramDriver game;
    HWND hwnd = RunGame(&game, exe);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "first"));
    ASSERT_TRUE(WaitForFirstLineText(hwnd));
    Sleep(1000);
    EXPECT_GT(CountChanged(savedPage, ClientPixels(hwnd, 100, 380, 600, 200), 8), 50)
        << "the first page differs from the saved one";
    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(savedPage, ClientPixels(hwnd, 100, 380, 600, 200), 8) < 600 * 200 / 50; },
        10000))
        << "the saved page is back";
    EXPECT_TRUE(game.FindDialogs().empty());
    // The script goes on after the stored line with the stored variable.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            Click(hwnd, 400, 300, quick);
            return WaitForCaption(hwnd, "end2", 1500);
        },
        20000))
        << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

// The album's viewer names a seen picture that is not there, and the album ends.
TEST(ScriptSlipsWhole, TheAlbumNamesAMissingPictureOfASeenGroup)
{
    CTempDir dir;
    CProgramDriver game;
    ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
    ASSERT_TRUE(CopySampleListsTo(dir.Path()));
    ASSERT_TRUE(DeleteFileA(dir.File("grp\\cg01a.bmp").c_str()));
    HWND hwnd = StartGame(&game, dir,
                          Script({"global(%cg01a, 1)", "title(\"album\")", "float(3)", "title(\"back\")"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "album"));
    // cgm_bk.bmp at (50, 300): the page is shown; the first slot holds the seen group.
    ASSERT_TRUE(WaitForPixel(hwnd, 50, 300, 52, 37, 67, 8));
    Click(hwnd, 161 + 72, 92 + 54);
    ExpectBox(&game, "ファイルオープンエラー", "不正なグラフィック指定：cg01a.bmp");
    EXPECT_TRUE(WaitForCaption(hwnd, "back")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}
