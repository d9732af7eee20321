#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// Quick clicks: the page waits take a short press.
const CClickPace kQuick = {150, 120, 0};

// The plate darkens the scene by its colour: over the black scene it stays black.
const COLORREF kPlate = RGB(0, 0, 0);

// Text typed into the first line of the window below (120, 400, 560 x 24): enough of it off the
// plate to be more than a stray pixel.
bool WaitForFirstLineText(HWND hwnd)
{
    return CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(ClientPixels(hwnd, 120, 400, 560, 24), kPlate) > 100; }, 10000);
}

// A window at (100, 380), its text origin 20, 20 inside it, lines 24 apart.
const char kWindowSetup[] =
    "wnd(1,NUM)\r\n"
    "wnd(0,POS,100,380)\r\n"
    "wnd(0,SIZE,600,200)\r\n"
    "wnd(0,CEL,0,0,600,200,0xFFFFFF)\r\n"
    "wnd(0,TXT,20,20,2,4,4,20)\r\n"
    "fnt(20,0x000080,0,0)\r\n"
    "cls(0)\r\n";

// The START section: the window set up, then the lines.
std::string SceneScript(const std::string& lines)
{
    return std::string("::START\r\n") + kWindowSetup + lines + "::END\r\n";
}

TEST(SceneWhole, TextPagesAChoiceIntoRegAndTheBacklog)
{
    CTempDir dir;
    std::string script = SceneScript(
                         "title(\"page1\")\r\n"
                         "あいうえおかきくけこ\r\n"
                         "\r\n"
                         "title(\"page2\")\r\n"
                         "さしすせそ\r\n"
                         "\r\n"
                         "title(\"choice\")\r\n"
                         "/いち/にい/さん//\r\n"
                         "^if(%reg==1)\r\n"
                         "title(\"picked1\")\r\n"
                         "^else\r\n"
                         "title(\"other\")\r\n"
                         "^endi\r\n"
                         "たちつてと\r\n"
                         "\r\n"
                         "title(\"end\")\r\n");

    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, script);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "page1")) << CProgramDriver::WindowText(hwnd);

    // The first line's area (the plate shows the black scene): the text is typed into it.
    const int tx = 100 + 20, ty = 380 + 20, tw = 560, th = 24;
    int full = 0;
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            int now = CountNotNear(ClientPixels(hwnd, tx, ty, tw, th), kPlate);
            bool done = now > 100 && now == full;
            full = now;
            Sleep(300);
            return done;
        },
        10000))
        << "the first line is typed and stays";
    // Nothing below the text changed: the next lines stay plate.
    EXPECT_EQ(0, CountNotNear(ClientPixels(hwnd, tx, ty + 24, tw, 3 * th), kPlate));

    // A click on the page wait gives the next page with half the characters.
    Click(hwnd, 400, 300, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "page2")) << CProgramDriver::WindowText(hwnd);
    int half = 0;
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            int now = CountNotNear(ClientPixels(hwnd, tx, ty, tw, th), kPlate);
            bool done = now > full / 4 && now < full * 3 / 4 && now == half;
            half = now;
            Sleep(300);
            return done;
        },
        10000))
        << half << " of " << full;

    Click(hwnd, 400, 300, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "choice")) << CProgramDriver::WindowText(hwnd);
    // Three choices on three lines.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(ClientPixels(hwnd, tx, ty + 2 * 24, tw, th), kPlate) > 20; }, 10000));
    // Choice 1 lies one line step below the first.
    Click(hwnd, tx + 10, ty + 24 + 10, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "picked1")) << CProgramDriver::WindowText(hwnd);

    // The last text waits at its page; the wheel opens the backlog over the whole screen.
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(ClientPixels(hwnd, tx, ty, tw, th), kPlate) > full / 4; }, 10000));
    Sleep(1000);
    std::vector<COLORREF> before = ClientPixels(hwnd, 100, 380, 600, 200);
    CProgramDriver::Post(hwnd, WM_MOUSEWHEEL, 120u << 16, 0);
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(ClientPixels(hwnd, 100, 380, 600, 200), before, 0) > 300; }, 10000))
        << "the backlog view replaces the window";
    // Turning the wheel towards the player past the newest page leaves it: the page comes back.
    Sleep(300);
    CProgramDriver::Post(hwnd, WM_MOUSEWHEEL, 0xFF880000u, 0);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(ClientPixels(hwnd, 100, 380, 600, 200), before, 0) < 200; }, 10000))
        << CountChanged(ClientPixels(hwnd, 100, 380, 600, 200), before, 0);
    EXPECT_EQ("picked1", CProgramDriver::WindowText(hwnd)) << "the page wait is still pending";

    Click(hwnd, 400, 300, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "end")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

// A hundred lines of text, choices and waits run to their end under clicks with no hang.
TEST(SceneWhole, AHundredMixedLinesRunToTheirEndUnderClicks)
{
    CTempDir dir;
    std::string body = "var %n\r\n";
    int lines = 0;
    for (int i = 0; lines < 100; ++i) {
        switch (i % 5) {
        case 0:
        case 1:
            body += "あいうえお\\nかきくけこ、さしすせそ。\r\n\r\n";
            lines += 2;
            break;
        case 2:
            body += "wait(20)\r\n";
            lines += 1;
            break;
        case 3:
            body += "/はい/いいえ/たぶん//\r\n%n+=%reg+1\r\n";
            lines += 2;
            break;
        case 4:
            body += "[名前]「ことば」\\fここは落ちる\r\n\r\n";
            lines += 2;
            break;
        }
    }
    body += "title(\"done\")\r\n";
    std::string script = SceneScript(body);

    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, script);
    ASSERT_TRUE(hwnd != NULL);
    // Clicks on the first choice's row advance text and take the first choice.
    DWORD start = GetTickCount();
    while (CProgramDriver::WindowText(hwnd) != "done" && GetTickCount() - start < 120000) {
        ASSERT_TRUE(game.FindDialogs().empty()) << "no message box on the way";
        Click(hwnd, 100 + 20 + 10, 380 + 20 + 10, kQuick);
        Sleep(60);
    }
    EXPECT_EQ("done", CProgramDriver::WindowText(hwnd));
    QuitGame(&game, hwnd);
}

int CountNear(const std::vector<COLORREF>& pixels, COLORREF want)
{
    int n = 0;
    for (COLORREF c : pixels)
        if (std::abs(GetRValue(c) - GetRValue(want)) <= 40 &&
            std::abs(GetGValue(c) - GetGValue(want)) <= 40 &&
            std::abs(GetBValue(c) - GetBValue(want)) <= 40)
            ++n;
    return n;
}

// Text read in an earlier run comes back in the read-text colour; new text in its own.
TEST(SceneWhole, ReadTextInTheReadColourOnTheNextRun)
{
    CTempDir dir;
    std::string script = SceneScript(
                         "title(\"first\")\r\n"
                         "あいうえおかきくけこ\r\n"
                         "\r\n"
                         "title(\"second\")\r\n"
                         "さしすせそたちつてと\r\n"
                         "\r\n"
                         "title(\"end\")\r\n");
    const COLORREF kRead = RGB(255, 167, 219);
    const COLORREF kOwn = RGB(128, 0, 0);
    const int tx = 100 + 20, ty = 380 + 20, tw = 560, th = 24;
    for (int run = 1; run <= 2; ++run) {
        std::string exe = CopyGameTo(dir.Path());
        ASSERT_FALSE(exe.empty());
        ASSERT_TRUE(PutGameScript(dir.Path(), "START", script));
        CProgramDriver game;
        HWND hwnd = RunGame(&game, exe);
        ASSERT_TRUE(hwnd != NULL);
        ASSERT_TRUE(WaitForCaption(hwnd, "first")) << run;
        ASSERT_TRUE(WaitForFirstLineText(hwnd));
        std::vector<COLORREF> first;
        CProgramDriver::WaitUntil(
            [&]() {
                first = ClientPixels(hwnd, tx, ty, tw, th);
                return CountNear(first, run == 1 ? kOwn : kRead) > 20;
            },
            10000);
        if (run == 1) {
            EXPECT_GT(CountNear(first, kOwn), 20);
            EXPECT_EQ(0, CountNear(first, kRead));
        } else {
            EXPECT_GT(CountNear(first, kRead), 20) << "read in the first run";
            EXPECT_EQ(0, CountNear(first, kOwn));
        }
        Click(hwnd, 400, 300, kQuick);
        ASSERT_TRUE(WaitForCaption(hwnd, "second")) << run;
        // The first run read on to the end: its second page, too, comes back read.
        EXPECT_TRUE(CProgramDriver::WaitUntil(
            [&]() { return CountNear(ClientPixels(hwnd, tx, ty, tw, th), run == 1 ? kOwn : kRead) > 20; },
            10000))
            << run;
        Click(hwnd, 400, 300, kQuick);
        ASSERT_TRUE(WaitForCaption(hwnd, "end")) << run;
        QuitGame(&game, hwnd);
    }
}

// Holding Ctrl skips the pages without a click; after its release the pages wait again.
TEST(SceneWhole, HoldingCtrlSkipsPages)
{
    CTempDir dir;
    std::string lines = "title(\"start\")\r\n";
    for (int i = 0; i < 12; ++i)
        lines += "あいうえおかきくけこ\\nさしすせそたちつてと\r\n\r\n";
    lines += "title(\"skipped\")\r\n";
    for (int i = 0; i < 12; ++i)
        lines += "なにぬねの\r\n\r\n";
    lines += "title(\"done\")\r\n";
    std::string script = SceneScript(lines);

    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, script);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "start"));
    SetForegroundWindow(hwnd);
    Sleep(300);
    SendKey(VK_CONTROL, false);
    bool skipped = WaitForCaption(hwnd, "skipped", 20000);
    SendKey(VK_CONTROL, true);
    EXPECT_TRUE(skipped) << CProgramDriver::WindowText(hwnd);
    // Without Ctrl the pages wait for their clicks again: the end is not reached.
    Sleep(2000);
    EXPECT_EQ("skipped", CProgramDriver::WindowText(hwnd));
    QuitGame(&game, hwnd);
}

// The page wait shows its icon, animated where the window puts it, and the next page takes it away.
TEST(SceneWhole, PageWaitShowsItsIcon)
{
    CTempDir dir;
    // The sample's icons, drawn by ImageMagick: a bar of 0xFFE080 across rows 6 to 10 of each frame.
    ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
    std::string script = SceneScript(
                         "wnd(0,FP,\"wpage.bmp\",500,150)\r\n"
                         "title(\"wait\")\r\n"
                         "あいうえお\r\n"
                         "\r\n"
                         "title(\"next\")\r\n"
                         "かきくけこかきくけこかきくけこかきくけこかきくけこかきくけこ"
                         "さしすせそさしすせそさしすせそさしすせそさしすせそさしすせそ\r\n"
                         "\r\n");

    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, script);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "wait"));
    const COLORREF kBar = RGB(0xFF, 0xE0, 0x80);
    const int ix = 100 + 500, iy = 380 + 150;
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNear(ClientPixels(hwnd, ix + 2, iy + 8, 1, 1), kBar) == 1; }, 10000))
        << "the icon's bar at the wait";
    // Its last frame is shown first: the bar reaches the right edge, then shrinks.
    std::vector<int> widths;
    for (int i = 0; i < 25; ++i) {
        widths.push_back(CountNear(ClientPixels(hwnd, ix, iy + 8, 16, 1), kBar));
        Sleep(40);
    }
    EXPECT_NE(*std::min_element(widths.begin(), widths.end()),
              *std::max_element(widths.begin(), widths.end()))
        << "the icon animates";
    // The slow text speed (90 ms a character) types the next page's sixty characters over
    // seconds; instantly typed, its own wait would show the icon again before anyone could look.
    CProgramDriver::Post(hwnd, WM_COMMAND, 32981);
    Sleep(300);
    Click(hwnd, 300, 300, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "next"));
    // While the sixty characters of the new page are typed, no icon shows.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNear(ClientPixels(hwnd, ix, iy, 16, 16), kBar) == 0; }, 3000))
        << "the new page has no icon until its own wait";
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNear(ClientPixels(hwnd, ix, iy, 16, 16), kBar) > 0; }, 15000))
        << "the icon is back at the new page's own wait";
    QuitGame(&game, hwnd);
}

// The window button "calllog" opens the backlog at a page wait; the wheel leaves it again.
TEST(SceneWhole, CallLogButtonOpensTheBacklog)
{
    CTempDir dir;
    ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp")); // wbtn.bmp: 80 x 24 states
    // Without the brand logo the game starts on its script at once, and no click ends the logo.
    DeleteFileA(dir.File("grp\\ld_logo.bmp").c_str());
    std::string script = SceneScript(
                         "wnd(0,BTN,\"wbtn.bmp\",\"calllog\",500,150)\r\n"
                         "cls(0)\r\n"
                         "あいうえおかきくけこ\r\n"
                         "\r\n"
                         "title(\"page\")\r\n"
                         "さしすせそ\r\n"
                         "\r\n"
                         "title(\"end\")\r\n");

    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, script);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForFirstLineText(hwnd));
    Click(hwnd, 400, 300, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "page"));
    Sleep(1000);
    // The backlog lays its entries out from the top of the screen, where the scene is black.
    std::vector<COLORREF> top = ClientPixels(hwnd, 0, 0, 800, 120);
    ASSERT_EQ(0, CountNotNear(top, kPlate));
    Click(hwnd, 100 + 500 + 10, 380 + 150 + 10, kQuick);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(ClientPixels(hwnd, 0, 0, 800, 120), kPlate) > 100; }, 10000))
        << "the backlog's entries are drawn";
    CProgramDriver::Post(hwnd, WM_MOUSEWHEEL, 0xFF880000u, 0);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(ClientPixels(hwnd, 0, 0, 800, 120), kPlate) == 0; }, 10000))
        << "leaving the view puts the scene back";
    EXPECT_EQ("page", CProgramDriver::WindowText(hwnd));
    Click(hwnd, 400, 300, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "end"));
    QuitGame(&game, hwnd);
}

// A game saved from the menu in the middle of the scene comes back after a restart: the same
// page of text over the same picture, the same caption and variables, and the script goes on
// from the stored line.
TEST(SceneWhole, SavedFromTheMenuAndLoadedAfterARestart)
{
    CTempDir dir;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
    DeleteFileA(dir.File("grp\\ld_logo.bmp").c_str());
    std::string script = SceneScript(
                         "saveenable\r\n"
                         "loadenable\r\n"
                         "var %n\r\n"
                         "%n=1\r\n"
                         "spr(2)\r\n"
                         "bgon(\"bg01\", 0, 0)\r\n"
                         "ud(OL_RGB, 200)\r\n"
                         "title(\"first\")\r\n"
                         "あいうえおかきくけこ\r\n"
                         "\r\n"
                         "%n=2\r\n"
                         "title(\"second\")\r\n"
                         "さしすせそたちつてと\r\n"
                         "\r\n"
                         "^if(%n==2)\r\n"
                         "title(\"end2\")\r\n"
                         "^else\r\n"
                         "title(\"end0\")\r\n"
                         "^endi\r\n"
                         "wait(60000)\r\n");
    ASSERT_TRUE(PutGameScript(dir.Path(), "START", script));

    std::vector<COLORREF> savedPage;
    {
        CProgramDriver game;
        HWND hwnd = RunGame(&game, exe);
        ASSERT_TRUE(hwnd != NULL);
        ASSERT_TRUE(WaitForCaption(hwnd, "first"));
        Sleep(1500);
        Click(hwnd, 400, 300, kQuick);
        ASSERT_TRUE(WaitForCaption(hwnd, "second"));
        // The second page typed out and waiting: it is the page the save keeps.
        Sleep(2000);
        savedPage = ClientPixels(hwnd, 100, 380, 600, 200);
        ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
        Sleep(500);
        QuitGame(&game, hwnd);
    }

    CProgramDriver game;
    HWND hwnd = RunGame(&game, exe);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "first"));
    Sleep(1500);
    std::vector<COLORREF> firstPage = ClientPixels(hwnd, 100, 380, 600, 200);
    EXPECT_EQ(savedPage.size(), firstPage.size());
    EXPECT_GT(CountChanged(savedPage, firstPage, 8), 50)
        << "the first page differs from the saved one";
    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(game.FindDialogs().empty());
    // The stored page over the stored picture, once the redraw after the load has settled.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(savedPage, ClientPixels(hwnd, 100, 380, 600, 200), 8) < 600 * 200 / 50; },
        10000))
        << CountChanged(savedPage, ClientPixels(hwnd, 100, 380, 600, 200), 8);
    // The script goes on after the stored line with the stored variable.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            Click(hwnd, 400, 300, kQuick);
            return WaitForCaption(hwnd, "end2", 1500);
        },
        20000))
        << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}


// Runs a game whose scene, two pages, comes either straight away or as the scene chosen in the
// scene replay after a page of its own; hands back the top of the screen with the backlog open
// at its oldest page.
void OpenBacklogOfScene(bool throughReplay, std::vector<COLORREF>* top)
{
    CTempDir dir;
    ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
    ASSERT_TRUE(CopySampleListsTo(dir.Path()));
    std::string before = throughReplay ? "global(%hm02, 1)\r\n"
                                         "title(\"first\")\r\n"
                                         "あいうえおかきくけこ\r\n"
                                         "\r\n"
                                         "title(\"replay\")\r\n"
                                         "float(4)\r\n"
                                       : "";
    std::string script = SceneScript(before +
                                     "title(\"scene\")\r\n"
                                     "さしすせそ\r\n"
                                     "\r\n"
                                     "title(\"scene2\")\r\n"
                                     "たちつてと\r\n"
                                     "\r\n"
                                     "title(\"end\")\r\n");
    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, script);
    ASSERT_TRUE(hwnd != NULL);
    if (throughReplay) {
        ASSERT_TRUE(WaitForCaption(hwnd, "first"));
        ASSERT_TRUE(WaitForFirstLineText(hwnd));
        Click(hwnd, 400, 300, kQuick);
        ASSERT_TRUE(WaitForCaption(hwnd, "replay"));
        // hm_bk.bmp at (50, 300); slot 1 (hm02, seen) in the first row.
        ASSERT_TRUE(WaitForPixel(hwnd, 50, 300, 47, 62, 37, 8));
        Click(hwnd, 161 + 148 + 72, 92 + 54);
    }
    ASSERT_TRUE(WaitForCaption(hwnd, "scene"));
    ASSERT_TRUE(WaitForFirstLineText(hwnd));
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            Click(hwnd, 400, 300, kQuick);
            return WaitForCaption(hwnd, "scene2", 1500);
        },
        15000));
    ASSERT_TRUE(WaitForFirstLineText(hwnd));
    Sleep(500);
    CProgramDriver::Post(hwnd, WM_MOUSEWHEEL, 120u << 16, 0);
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(ClientPixels(hwnd, 0, 0, 800, 120), kPlate) > 100; }, 10000))
        << "the backlog's entries are drawn";
    // Back to the oldest page: the scene's first unless something older stayed in the backlog.
    for (int turn = 0; turn < 2; ++turn) {
        Sleep(500);
        CProgramDriver::Post(hwnd, WM_MOUSEWHEEL, 120u << 16, 0);
    }
    Sleep(1000);
    *top = ClientPixels(hwnd, 0, 0, 800, 300);
    QuitGame(&game, hwnd);
}

// A scene chosen in the replay starts clean: its backlog holds only what the scene has shown,
// laid out as when the scene runs by itself.
TEST(SceneWhole, AReplayedSceneStartsWithAnEmptyBacklog)
{
    std::vector<COLORREF> alone, replayed;
    OpenBacklogOfScene(false, &alone);
    if (HasFatalFailure())
        return;
    OpenBacklogOfScene(true, &replayed);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(alone.size(), replayed.size());
    EXPECT_LT(CountChanged(alone, replayed, 8), 200)
        << CountNotNear(alone, kPlate) << " text pixels alone, " << CountNotNear(replayed, kPlate)
        << " after the replay";
}

} // namespace
