#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestBitmaps.h"
#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

// In page mode the menu saves while an effect runs. Loaded, the game comes back as the effect
// would have ended: the fade it ends in, the place a slide moves its sprite to, the mosaic that
// mosout leaves, the window hidden or shown as the effect's command left it. Judged by the screen
// against the same game without the load, once the effect has ended and again after the next
// text line.

namespace {

// A picture whose 128-pixel mosaic differs from it everywhere but in the blocks' samples.
COLORREF SceneColour(int x, int y)
{
    return RGB(40 + x * 200 / 800, 40 + y * 200 / 600, 90);
}

// The black window at (100, 380), 600 x 200, with white text from 20, 20.
const char kTextWindow[] = "wnd(1,NUM)\r\nwnd(0,POS,100,380)\r\nwnd(0,SIZE,600,200)\r\n"
                           "wnd(0,CEL,0,0,600,200,0x000000)\r\nwnd(0,TXT,20,20,2,4,4,20)\r\n"
                           "fnt(20,0xFFFFFF,0,0)\r\ncls(0)\r\n";

struct EffectCase {
    const char* name;
    const char* before; // lines between the scene and the effect
    const char* effect;
    bool timed;         // runs for seconds: the save waits a moment into it
    // A text before the effect, clicked past: the page goes on after it, under a first line the
    // effect's hiding left empty, with the load as without it.
    bool firstText;
    // Saved again during the load's own redraw, and that save loaded.
    bool again;
    // Saved in the wait after the effect's end, not while it runs.
    bool afterEnd;
};

const EffectCase kCases[] = {
    {"Bout", "", "bout(2500)", true, false, false, false},
    {"Wout", "", "wout(2500)", true, false, false, false},
    {"BinAfterBout", "bout(100)\r\n", "bin(2500)", true, false, false, false},
    {"SlideRight", "", "ef(1,1,0,100,500,2500)", true, false, false, false},
    {"SlideDown", "", "ef(1,3,0,100,250,2500)", true, false, false, false},
    {"Mosout", "", "mosout", false, false, false, false},
    {"BoutAfterAText", "", "bout(2500)", true, true, false, false},
    {"QuakeUnderTheWindow", "", "ef(1,18,8,8,2500)", true, false, false, false},
    {"MosoutAfterAText", "", "mosout", false, true, false, false},
    {"MosoutSavedInItsLoadsRedraw", "", "mosout", false, false, true, false},
    {"BoutAfterATextSavedInTheWaitAfter", "", "bout(300)", false, true, false, true},
    {"MosoutAfterATextSavedInTheWaitAfter", "", "mosout", false, true, false, true},
};

class LoadedDuringAnEffect : public testing::TestWithParam<EffectCase> {
protected:
    // The scene, a 100 x 100 red sprite at (0, 100) and the window; then the effect, a wait
    // and a text line, each behind a caption.
    HWND Start(const EffectCase& c)
    {
        std::string lines = std::string("saveenable\r\nloadenable\r\nspr(2)\r\n") +
                            "bgon(\"scene\", 0, 0)\r\nchon(1, \"box\", 0, 100, 0, 0)\r\nud(0)\r\n" +
                            kTextWindow + "mode(2)\r\n" + c.before +
                            (c.firstText ? "title(\"first\")\r\nあいうえお\r\n#\r\n" : "") +
                            "title(\"ready\")\r\nwait(500)\r\ntitle(\"running\")\r\n" +
                            c.effect + "\r\ntitle(\"ended\")\r\nwait(" +
                            (c.afterEnd ? "2500" : "1500") + ")\r\n" +
                            "title(\"text\")\r\nかきくけこ\r\n#\r\ntitle(\"end\")\r\nwait(60000)\r\n";
        return StartWithPictures(&m_game, m_dir,
                                 {{"scene.bmp", PixelBmp(800, 600, SceneColour)},
                                  {"box.bmp", SolidBmp(100, 100, 0, 0, 220)}},
                                 lines);
    }

    CTempDir m_dir;
    CProgramDriver m_game;
};

std::vector<COLORREF> Screen(HWND hwnd)
{
    return ClientPixels(hwnd, 0, 0, 800, 600);
}

int Differs(HWND hwnd, const std::vector<COLORREF>& want)
{
    return CountChanged(Screen(hwnd), want, 8);
}

// The game waits for an effect, for a timed wait.
const unsigned kPendingEffect = 1;
const unsigned kPendingWait = 2;

// The pixels of a text line of the window that are not its plate.
int Ink(HWND hwnd, int line = 0)
{
    return CountNotNear(ClientPixels(hwnd, 120, 400 + 24 * line, 560, 24), RGB(0, 0, 0));
}

TEST_P(LoadedDuringAnEffect, TheLoadComesBackAsTheEffectEnded)
{
    const EffectCase& c = GetParam();
    HWND hwnd = Start(c);
    ASSERT_TRUE(hwnd != NULL);
    if (c.firstText) {
        ASSERT_TRUE(WaitForCaption(hwnd, "first")) << CProgramDriver::WindowText(hwnd);
        ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return Ink(hwnd) > 100; }, 10000));
        SettledClientPixels(hwnd, 0, 0, 800, 600);
        Click(hwnd, 400, 100);
    }
    // The wait before the effect lets the save follow its start closely, however slowly the
    // game came up: mosout lasts a few ticks.
    ASSERT_TRUE(WaitForCaption(hwnd, "ready")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(WaitForCaption(hwnd, c.afterEnd ? "ended" : "running"))
        << CProgramDriver::WindowText(hwnd);
    if (c.timed)
        Sleep(300);
    std::string saved = SaveFromMenu(&m_game, hwnd, m_dir); // slot 0
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(c.afterEnd ? kPendingWait : kPendingEffect, SavedPending(saved))
        << (c.afterEnd ? "saved in the wait after the effect" : "saved while the effect ran");

    // The game without the load: the effect's end, then the text over it.
    ASSERT_TRUE(WaitForCaption(hwnd, "ended")) << CProgramDriver::WindowText(hwnd);
    std::vector<COLORREF> ended = SettledClientPixels(hwnd, 0, 0, 800, 600);
    ASSERT_EQ("ended", CProgramDriver::WindowText(hwnd)) << "the wait still runs";
    ASSERT_TRUE(WaitForCaption(hwnd, "text")) << CProgramDriver::WindowText(hwnd);
    const int textLine = c.firstText ? 1 : 0;
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return Ink(hwnd, textLine) > 100; }, 10000));
    std::vector<COLORREF> typed = SettledClientPixels(hwnd, 0, 0, 800, 600);

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    if (c.again) {
        // The save of slot 1 follows the load at once, inside its half-second redraw; that
        // game goes on to its text before slot 1 is loaded.
        ASSERT_FALSE(SaveFromMenu(&m_game, hwnd, m_dir, 1).empty());
        ASSERT_TRUE(WaitForCaption(hwnd, "text")) << CProgramDriver::WindowText(hwnd);
        ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return Ink(hwnd, textLine) > 100; }, 10000));
        CProgramDriver::Post(hwnd, WM_COMMAND, 32882); // load slot 1
    }
    if (c.afterEnd) {
        // Loaded in the wait, under the caption of the game before the load: once its redraw
        // is over (its last steps are near the end's picture) the screen stays as it is to the
        // wait's end.
        Sleep(800);
        EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return Differs(hwnd, ended) == 0; }, 500))
            << Differs(hwnd, ended) << " pixels differ from the wait after the effect without "
            << "the load";
    } else {
        ASSERT_TRUE(WaitForCaption(hwnd, "ended")) << CProgramDriver::WindowText(hwnd);
        EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return Differs(hwnd, ended) == 0; }, 1000))
            << Differs(hwnd, ended) << " pixels differ from the effect's end without the load";
    }
    ASSERT_TRUE(WaitForCaption(hwnd, "text")) << CProgramDriver::WindowText(hwnd);
    auto differs = [&]() { return Differs(hwnd, typed); };
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return differs() == 0; }, 10000))
        << differs() << " pixels differ from the text without the load";
    SettledClientPixels(hwnd, 0, 0, 800, 600);
    EXPECT_EQ(0, differs()) << "the loaded game stays as the game without the load";
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

// A game of one page, "かきくけこ", waiting for its click over a blue scene (after the text mode
// lines), and the screen it shows there; NULL when it did not come up.
HWND StartAtThePage(CProgramDriver* game, const CTempDir& dir, const char* modeLines,
                    std::vector<COLORREF>* page)
{
    HWND hwnd = StartGame(game, dir,
                          "::START\r\nsaveenable\r\nloadenable\r\nspr(2)\r\nfill(0, 0, 200)\r\n"
                          "ud(0)\r\n" + std::string(kTextWindow) + modeLines +
                          "title(\"page\")\r\nかきくけこ\r\n#\r\ntitle(\"next\")\r\n"
                          "wait(60000)\r\n::END\r\n");
    if (!hwnd)
        return NULL;
    MoveMouseTo(hwnd, 400, 100);
    if (!WaitForCaption(hwnd, "page") ||
        !CProgramDriver::WaitUntil([&]() { return Ink(hwnd) > 100; }, 10000))
        return NULL;
    *page = SettledClientPixels(hwnd, 0, 0, 800, 600);
    return hwnd;
}

// Saved again while a load's redraw runs, the game comes back to the prompt that redraw gives
// back: the click wait still waits for its click, the page shows as it was.
TEST(LoadedDuringALoadsRedraw, ThePromptStillWaits)
{
    CTempDir dir;
    CProgramDriver game;
    std::vector<COLORREF> page;
    HWND hwnd = StartAtThePage(&game, dir, "", &page);
    ASSERT_TRUE(hwnd != NULL) << "the game at its page";
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0

    // The save of slot 1 follows the load at once, inside its half-second redraw.
    CProgramDriver::Post(hwnd, WM_COMMAND, 32881);
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir, 1).empty());
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return Differs(hwnd, page) == 0; }, 10000));

    CProgramDriver::Post(hwnd, WM_COMMAND, 32882); // load slot 1
    EXPECT_FALSE(CProgramDriver::WaitUntil(
        [&]() { return CProgramDriver::WindowText(hwnd) != "page"; }, 2000))
        << "the loaded click wait was passed: " << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return Differs(hwnd, page) == 0; }, 10000))
        << Differs(hwnd, page) << " pixels differ from the page at the save";
    Click(hwnd, 400, 100);
    EXPECT_TRUE(WaitForCaption(hwnd, "next")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

// Loaded while another effect runs, the game's next effect runs its whole length: the load sets
// back the step counters that effect had moved. Each row's later effect counts its steps per
// tick, so it lasts at least its steps at 33 ms each.
struct CounterCase {
    const char* name;
    const char* later;   // the loaded game's effect after the click
    int steps;           // the ticks it counts
    const char* running; // the effect the game runs when the load comes, far into its count
};

const CounterCase kCounterCases[] = {
    {"QuakeAfterASlide", "ef(-1,18,8,8,1188)", 36, "ef(1,1,0,100,600,6000)"},
    {"BlindsAfterBlinds", "ud(10,36)", 36, "ud(10,600)"},
};

class LoadedWhileAnEffectCounts : public testing::TestWithParam<CounterCase> {};

// From the click to the caption behind the later effect, in ms.
DWORD ClickToCounted(HWND hwnd)
{
    CClickPace pace;
    pace.afterMs = 0;
    Click(hwnd, 400, 100, pace);
    DWORD start = GetTickCount();
    if (!WaitForCaption(hwnd, "counted"))
        return 0;
    return GetTickCount() - start;
}

TEST_P(LoadedWhileAnEffectCounts, TheNextEffectRunsItsWholeLength)
{
    const CounterCase& c = GetParam();
    CTempDir dir;
    CProgramDriver game;
    std::string lines = std::string("saveenable\r\nloadenable\r\nspr(2)\r\n") +
                        "bgon(\"scene\", 0, 0)\r\nchon(1, \"box\", 0, 100, 0, 0)\r\nud(0)\r\n" +
                        kTextWindow + "mode(2)\r\ntitle(\"page\")\r\nかきくけこ\r\n#\r\n" +
                        "title(\"counting\")\r\n" + c.later + "\r\ntitle(\"counted\")\r\nwait(500)\r\n" +
                        "title(\"running\")\r\n" + c.running + "\r\ntitle(\"end\")\r\n" +
                        "wait(60000)\r\n";
    HWND hwnd = StartWithPictures(&game, dir,
                                  {{"scene.bmp", PixelBmp(800, 600, SceneColour)},
                                   {"box.bmp", SolidBmp(100, 100, 0, 0, 220)}},
                                  lines);
    ASSERT_TRUE(hwnd != NULL);
    const DWORD shortest = static_cast<DWORD>(c.steps) * 33 * 7 / 10;
    ASSERT_TRUE(WaitForCaption(hwnd, "page")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return Ink(hwnd) > 100; }, 10000));
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0, at the click wait
    DWORD without = ClickToCounted(hwnd);
    ASSERT_GE(without, shortest) << "the effect without the load";

    ASSERT_TRUE(WaitForCaption(hwnd, "running")) << CProgramDriver::WindowText(hwnd);
    Sleep(1500);
    ASSERT_EQ("running", CProgramDriver::WindowText(hwnd));
    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    Sleep(600);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return Ink(hwnd) > 100; }, 10000));
    SettledClientPixels(hwnd, 0, 0, 800, 600);
    DWORD loaded = ClickToCounted(hwnd);
    EXPECT_GE(loaded, shortest) << "the loaded game's effect ran " << loaded << " ms of "
                                << without << " ms";
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

INSTANTIATE_TEST_SUITE_P(Effects, LoadedWhileAnEffectCounts, testing::ValuesIn(kCounterCases),
                         [](const testing::TestParamInfo<CounterCase>& info) {
                             return std::string(info.param.name);
                         });

// A save whose window bits stand where no save writes them (a click wait) loads as a save
// without them: the click wait takes its click.
TEST(LoadedFromADamagedSave, TheClickWaitTakesItsClick)
{
    CTempDir dir;
    CProgramDriver game;
    std::vector<COLORREF> page;
    HWND hwnd = StartAtThePage(&game, dir, "mode(2)\r\n", &page);
    ASSERT_TRUE(hwnd != NULL) << "the game at its page";
    std::string saved = SaveFromMenu(&game, hwnd, dir); // slot 0
    ASSERT_GE(saved.size(), 16u);
    // The third reserved word: the window hidden.
    saved[12] = 2;
    ASSERT_TRUE(WriteFileBytes(dir.File("save\\file01.dat"), saved));

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return Differs(hwnd, page) == 0; }, 10000))
        << Differs(hwnd, page) << " pixels differ from the page at the save";
    SettledClientPixels(hwnd, 0, 0, 800, 600);
    Click(hwnd, 400, 100);
    EXPECT_TRUE(WaitForCaption(hwnd, "next", 3000)) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

INSTANTIATE_TEST_SUITE_P(Effects, LoadedDuringAnEffect, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EffectCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
