#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// Every press here must be seen exactly once: held long enough for the game's poll on a loaded
// machine (a press counts on its release, so a longer hold is still one press).
const CClickPace kQuick = {150, 300, 0};

// True when the caption stays as it is for a while: the game waits there.
bool CaptionStays(HWND hwnd, const std::string& caption, DWORD ms)
{
    return !CProgramDriver::WaitUntil(
        [&]() { return CProgramDriver::WindowText(hwnd) != caption; }, ms);
}

// A red scene with a window at (100, 380), 600 x 200, whose black plate darkens it; white text
// from 20, 20 inside it, lines 24 apart.
const char* const kWindowSetup[] = {"spr(2)", "fill(0, 0, 200)", "ud(0)", "wnd(1,NUM)",
                                    "wnd(0,POS,100,380)", "wnd(0,SIZE,600,200)",
                                    "wnd(0,CEL,0,0,600,200,0x000000)",
                                    "wnd(0,TXT,20,20,2,4,4,20)", "fnt(20,0xFFFFFF,0,0)", "cls(0)"};

std::string WindowScript(std::initializer_list<const char*> lines)
{
    std::string text = "::START\r\n";
    for (const char* line : kWindowSetup)
        text += std::string(line) + "\r\n";
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text + "::END\r\n";
}

const int kWinX = 100, kWinY = 380, kWinW = 600, kWinH = 200;

std::vector<COLORREF> WindowPixels(HWND hwnd)
{
    return ClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
}

// The plate where no text lies: the window's bottom right corner.
COLORREF PlateColour(HWND hwnd)
{
    return ClientPixel(hwnd, kWinX + kWinW - 5, kWinY + kWinH - 5);
}

// The pixels of the window's text lines that are not plate: its name, text and choices.
int TextPixels(HWND hwnd, int line, int lines = 1)
{
    return CountNotNear(ClientPixels(hwnd, kWinX + 20, kWinY + 20 + 24 * line, 560, 24 * lines),
                    PlateColour(hwnd));
}

// The right button hides the windows and a second press shows them again as they were.
void HideAndShowAgain(HWND hwnd, const char* where)
{
    std::vector<COLORREF> before = SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
    Click(hwnd, 400, 100, kQuick, true);
    EXPECT_TRUE(WaitForPixel(hwnd, kWinX + kWinW - 5, kWinY + kWinH - 5, 200, 0, 0, 8))
        << where << ": the window is hidden";
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(WindowPixels(hwnd), RGB(200, 0, 0)) == 0; }, 10000))
        << where << ": nothing of the window stays";
    Click(hwnd, 400, 100, kQuick, true);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(WindowPixels(hwnd), before, 8) == 0; }, 10000))
        << where << ": " << CountChanged(WindowPixels(hwnd), before, 8)
        << " pixels differ from the window before it was hidden";
}

// A page with a speaker's name and a choice: hidden by the right button and shown again, the
// window comes back with its name and text, and with its choices.
TEST(WindowRedrawWhole, WindowsShownAgainKeepTheirTextNameAndChoices)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir,
                          WindowScript({"title(\"page\")", "[なまえ]あいうえおかきくけこ", "",
                                        "title(\"choice\")", "/いち/にい/さん//",
                                        "title(\"end\")", "wait(60000)"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "page")) << CProgramDriver::WindowText(hwnd);
    MoveMouseTo(hwnd, 400, 100);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 1) > 100; }, 10000))
        << "the text is typed";
    SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
    EXPECT_GT(TextPixels(hwnd, 0), 50) << "the name stands on the first line";
    HideAndShowAgain(hwnd, "page");
    EXPECT_GT(TextPixels(hwnd, 0), 50) << "the name is back";
    EXPECT_GT(TextPixels(hwnd, 1), 100) << "the text is back";

    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "choice")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 2) > 20; }, 10000))
        << "three choices on three lines";
    HideAndShowAgain(hwnd, "choice");
    for (int line = 0; line < 3; ++line)
        EXPECT_GT(TextPixels(hwnd, line), 20) << "choice " << line << " is back";
    // The choices still take a click: the second one.
    Click(hwnd, kWinX + 30, kWinY + 20 + 24 + 10, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "end")) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

// A new level from the filter dialog at a page wait darkens the plate and keeps the page's text.
TEST(WindowRedrawWhole, ANewFilterLevelKeepsThePageText)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir,
                          WindowScript({"title(\"page\")", "[なまえ]あいうえおかきくけこ", "",
                                        "title(\"end\")", "wait(60000)"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "page")) << CProgramDriver::WindowText(hwnd);
    MoveMouseTo(hwnd, 400, 100);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 1) > 100; }, 10000));
    SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
    COLORREF plate = PlateColour(hwnd);
    int name = TextPixels(hwnd, 0);
    int text = TextPixels(hwnd, 1);

    CProgramDriver::Post(hwnd, WM_COMMAND, 117);
    HWND dialog = game.WaitForDialog(10000);
    ASSERT_TRUE(dialog != NULL);
    HWND trackbar = GetDlgItem(dialog, 1030);
    SendMessageTimeoutA(trackbar, 0x0405 /* TBM_SETPOS */, TRUE, 90, SMTO_NORMAL, 5000, nullptr);
    SendMessageTimeoutA(dialog, WM_HSCROLL, 8 /* TB_ENDTRACK */, reinterpret_cast<LPARAM>(trackbar),
                        SMTO_NORMAL, 5000, nullptr);
    CProgramDriver::PressButton(dialog, IDOK);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));

    // The plate darker than before, the name and the text on it as before.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return GetRValue(PlateColour(hwnd)) + 40 < GetRValue(plate); }, 10000))
        << std::hex << plate << " " << PlateColour(hwnd);
    SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
    EXPECT_NEAR(name, TextPixels(hwnd, 0), name / 10 + 5);
    EXPECT_NEAR(text, TextPixels(hwnd, 1), text / 10 + 5);
    Click(hwnd, 400, 100, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "end")) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

// ef with a type that starts no effect hides the window like the other types, and the script
// goes on after it; one that shakes keeps the window and its text.
TEST(WindowRedrawWhole, EfWithoutAnEffectHidesTheWindowAndGoesOn)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir,
                          WindowScript({"title(\"text\")", "あいうえおかきくけこ", "", "ef(0,5)",
                                        "title(\"hidden\")", "pause", "さしすせそ", "", "ef(0,13)",
                                        "title(\"kept\")", "wait(60000)"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "text")) << CProgramDriver::WindowText(hwnd);
    MoveMouseTo(hwnd, 400, 100);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 0) > 100; }, 10000))
        << "the text waits for its page's click";
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "hidden")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(WindowPixels(hwnd), RGB(200, 0, 0)) == 0; }, 10000))
        << "nothing of the window stays over the scene";

    // The next text shows the window again; a shake of type 13 keeps it.
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 0) > 100; }, 10000));
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "kept")) << CProgramDriver::WindowText(hwnd);
    SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
    EXPECT_NE(RGB(200, 0, 0), PlateColour(hwnd)) << "the window stays";
    QuitGame(&game, hwnd);
}

// A line of sixteen choices waits for no pick: the script goes on. A line of two waits.
TEST(WindowRedrawWhole, ALineOfMoreThanFifteenChoicesWaitsForNone)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir,
                          WindowScript({"title(\"a\")",
                                        "/い/ろ/は/に/ほ/へ/と/ち/り/ぬ/る/を/わ/か/よ/た//",
                                        "title(\"b\")", "pause", "cls(0)", "/い/ろ//", "title(\"c\")",
                                        "wait(60000)"}));
    ASSERT_TRUE(hwnd != NULL);
    EXPECT_TRUE(WaitForCaption(hwnd, "b")) << CProgramDriver::WindowText(hwnd);
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 1) > 20; }, 10000))
        << "the two choices are shown";
    EXPECT_TRUE(CaptionStays(hwnd, "b", 1500)) << "a line of two choices waits for its pick";
    Click(hwnd, kWinX + 30, kWinY + 20 + 10, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "c")) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

// A mosaic's fade in hides the window and asks for a full redraw; the clear after it draws the
// window, and the next text starts on the window's first line, not below the page it cleared.
TEST(WindowRedrawWhole, AClearAfterAMosaicStartsTheNextTextOnTheFirstLine)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir,
                          WindowScript({"title(\"one\")", "あいうえおかきくけこ", "#", "mosin()",
                                        "cls(0)", "title(\"two\")", "さしすせそたちつてと", "#",
                                        "title(\"end\")",
                                        "wait(60000)"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "one")) << CProgramDriver::WindowText(hwnd);
    MoveMouseTo(hwnd, 400, 100);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 0) > 100; }, 10000))
        << "the first text is typed";
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "two")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 0) > 100; }, 10000))
        << "the new text on the first line: " << TextPixels(hwnd, 0) << ", on the second "
        << TextPixels(hwnd, 1);
    SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
    EXPECT_GT(TextPixels(hwnd, 0), 100);
    EXPECT_EQ(0, TextPixels(hwnd, 1, 3)) << "nothing below the first line";
    EXPECT_TRUE(CaptionStays(hwnd, "two", 1000)) << "the text waits for its click";
    QuitGame(&game, hwnd);
}

// In page mode each text line is a message of its own, typed on the line below the one before
// even past the window's last line. Five of them in the window of four lines: hidden and shown
// again at the fifth's click wait, the window shows the page as it was, and the sixth message
// comes below the fifth, not over the first.
TEST(WindowRedrawWhole, APageOfMoreMessagesThanLinesComesBackAsTyped)
{
    CTempDir dir;
    // Loaded in page mode, the script keeps its text lines apart.
    ASSERT_TRUE(PutGameScript(dir.Path(), "PAGE",
                              WindowScript({"title(\"page\")", "あいう", "えおか", "きくけ",
                                            "こさし", "すせそ", "title(\"six\")", "たちつ",
                                            "title(\"end\")", "wait(60000)"})));
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, Script({"mode(2)", "^go(PAGE)"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "page")) << CProgramDriver::WindowText(hwnd);
    MoveMouseTo(hwnd, 400, 100);
    for (int line = 0; line < 4; ++line) {
        ASSERT_TRUE(
            CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, line) > 50; }, 10000));
        SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
        Click(hwnd, 400, 100, kQuick);
    }
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 4) > 50; }, 10000))
        << "the five messages are typed";
    // The five messages' lines (22 pixels apart at this font), above where the sixth comes.
    const int pageHeight = 20 + 5 * 22 - 2;
    std::vector<COLORREF> page = SettledClientPixels(hwnd, kWinX, kWinY, kWinW, pageHeight);
    HideAndShowAgain(hwnd, "the fifth message's wait");

    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "six")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 5) > 50; }, 10000))
        << "the sixth message below the fifth";
    SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
    EXPECT_EQ(0, CountChanged(ClientPixels(hwnd, kWinX, kWinY, kWinW, pageHeight), page, 8))
        << "the five messages stay as they were typed";
    QuitGame(&game, hwnd);
}

// In page mode, in a window of three lines of ten characters: a message of thirty fills it, an
// empty line ends its line and a short message is typed on the window's first row. Hidden and
// shown again at the short message's click wait, the window shows it there, as typed.
TEST(WindowRedrawWhole, AMessageAfterAFullWindowAndAnEmptyLineComesBackWhereItWasTyped)
{
    CTempDir dir;
    ASSERT_TRUE(PutGameScript(
        dir.Path(), "PAGE",
        WindowScript({"wnd(0,TXT,20,20,2,4,3,10)", "title(\"full\")",
                      "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ", "",
                      "title(\"short\")", "まみむ", "title(\"end\")", "wait(60000)"})));
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, Script({"mode(2)", "^go(PAGE)"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "full")) << CProgramDriver::WindowText(hwnd);
    MoveMouseTo(hwnd, 400, 100);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return TextPixels(hwnd, 2) > 50; }, 10000))
        << "the window's three lines are typed";
    SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
    EXPECT_EQ(0, TextPixels(hwnd, 3)) << "nothing below the third line";
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "short")) << CProgramDriver::WindowText(hwnd);
    Sleep(300);
    SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
    EXPECT_EQ(0, TextPixels(hwnd, 3)) << "the short message is typed on the first row";
    HideAndShowAgain(hwnd, "the short message's wait");
    EXPECT_EQ(0, TextPixels(hwnd, 3)) << "nothing below the window's last row";
    Click(hwnd, 400, 100, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "end")) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

// Three pauses, the screen red before the first and blue after it. A game saved at the first
// pause and loaded at the third waits at the first again: one click passes one pause.
TEST(WindowRedrawWhole, ALoadedPauseLetsOneClickPassOnePause)
{
    CTempDir dir;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(PutGameScript(dir.Path(), "START",
                              Script({"saveenable", "loadenable", "spr(2)", "fill(0, 0, 200)",
                                      "ud(0)", "wnd(1,NUM)", "wnd(0,POS,100,380)",
                                      "wnd(0,SIZE,600,200)", "wnd(0,TXT,20,20,2,4,4,20)",
                                      "fnt(20,0xFFFFFF,0,0)", "cls(0)", "あいうえお", "",
                                      "title(\"a\")", "pause", "fill(200, 0, 0)",
                                      "ud(0)", "title(\"b\")", "pause", "title(\"c\")", "pause",
                                      "title(\"d\")", "wait(60000)"})));
    CProgramDriver game;
    HWND hwnd = RunGame(&game, exe);
    ASSERT_TRUE(hwnd != NULL);
    // The text line's click wait, then the first pause.
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            Click(hwnd, 400, 300, kQuick);
            return WaitForCaption(hwnd, "a", 1500);
        },
        15000))
        << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(WaitForPixel(hwnd, 400, 300, 200, 0, 0, 8));
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));

    Click(hwnd, 400, 300, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "b")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(WaitForPixel(hwnd, 400, 300, 0, 0, 200, 8));
    EXPECT_TRUE(CaptionStays(hwnd, "b", 1500)) << "one click passes one pause";
    Click(hwnd, 400, 300, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "c")) << CProgramDriver::WindowText(hwnd);

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    // The stored red scene once the redraw after the load has ended.
    ASSERT_TRUE(WaitForPixel(hwnd, 400, 300, 200, 0, 0, 4, 10000))
        << std::hex << ClientPixel(hwnd, 400, 300);
    EXPECT_TRUE(CaptionStays(hwnd, "c", 1500)) << "the loaded game waits at its pause";
    Click(hwnd, 400, 300, kQuick);
    ASSERT_TRUE(WaitForPixel(hwnd, 400, 300, 0, 0, 200, 8));
    ASSERT_TRUE(WaitForCaption(hwnd, "b")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(CaptionStays(hwnd, "b", 3000)) << "after the load one click still passes one pause";
    Click(hwnd, 400, 300, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "c")) << CProgramDriver::WindowText(hwnd);
    Click(hwnd, 400, 300, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "d")) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

} // namespace
