#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

// The sample's message window: a plate smaller than its frame picture, whose soft border is
// translucent at its inner edge, and the name window at the window's corner. Drawn again (a font
// change, a load, a transition's end), it must look as it did when its text was typed.

namespace {

const CClickPace kQuick = {150, 300, 0};

// The window at (100, 390), 600 x 200; the plate at (108, 430), 584 x 152; the frame (600 x 164)
// at (100, 426), its edge reaching 8 pixels beyond the plate left, right and below.
const int kWinX = 100, kWinY = 390, kWinW = 600, kWinH = 200;
const char kWindow[] = "wnd(1,NUM)\r\nwnd(0,POS,100,390)\r\nwnd(0,SIZE,600,200)\r\n"
                       "wnd(0,TXT,24,52,4,0,4,26)\r\nwnd(0,CEL,8,40,584,152,0x203070)\r\n"
                       "wnd(0,FRM,\"wframe.pxl\",0,36)\r\nfnt(20,0xFFFFFF,0,0)\r\ncls(0)\r\n";

// A red scene, the window in page mode, read colouring off (the loads come back to text read
// since), then the story.
HWND StartStory(CProgramDriver* game, const CTempDir& dir, const std::string& story)
{
    std::string lines = std::string("saveenable\r\nloadenable\r\nreadal(0)\r\nspr(3)\r\n") +
                        "fill(0, 0, 200)\r\nud(0)\r\nmode(2)\r\n" + kWindow + story;
    HWND hwnd = StartWithSamplePictures(game, dir, lines);
    if (hwnd) {
        CreateDirectoryA(dir.File("save").c_str(), NULL);
        SetForegroundWindow(hwnd);
        MoveMouseTo(hwnd, 400, 100);
    }
    return hwnd;
}

std::vector<COLORREF> Window(HWND hwnd)
{
    return ClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
}

// The frame's parts beyond the plate, where no text is drawn: its left and right columns and
// its bottom rows.
std::vector<COLORREF> FrameEdge(HWND hwnd)
{
    std::vector<COLORREF> edge = ClientPixels(hwnd, 100, 426, 8, 164);
    std::vector<COLORREF> right = ClientPixels(hwnd, 692, 426, 8, 164);
    std::vector<COLORREF> bottom = ClientPixels(hwnd, 108, 582, 584, 8);
    edge.insert(edge.end(), right.begin(), right.end());
    edge.insert(edge.end(), bottom.begin(), bottom.end());
    return edge;
}

// The text's rows (24 apart from 442) that are not plate.
int Ink(HWND hwnd, int row)
{
    COLORREF plate = ClientPixel(hwnd, 680, 575);
    return CountNotNear(ClientPixels(hwnd, 124, 442 + 24 * row, 540, 24), plate);
}

// The typed page waits for its click.
std::vector<COLORREF> SettledWindow(HWND hwnd)
{
    return SettledClientPixels(hwnd, kWinX, kWinY, kWinW, kWinH);
}

// The caption's page typed as far as the row, the window settled.
testing::AssertionResult TypedAt(HWND hwnd, const char* caption, int row)
{
    if (!WaitForCaption(hwnd, caption))
        return testing::AssertionFailure() << "at " << CProgramDriver::WindowText(hwnd) << ", not "
                                           << caption;
    if (!CProgramDriver::WaitUntil([&]() { return Ink(hwnd, row) > 50; }, 10000))
        return testing::AssertionFailure() << "no text on row " << row << " at " << caption;
    SettledWindow(hwnd);
    return testing::AssertionSuccess();
}

int Differs(const std::vector<COLORREF>& now, const std::vector<COLORREF>& want)
{
    return CountChanged(now, want, 8);
}

// A font picked from the menu and a load lay the page out again: the frame's edge is the one
// the typewriter's window showed, not blended once more over itself.
TEST(FrameWindowWhole, TheFramesEdgeStaysAfterAFontChangeAndALoad)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartStory(&game, dir,
                           "title(\"page\")\r\n[アキ]あいうえお\r\n#\r\ntitle(\"next\")\r\n"
                           "かきくけこ\r\n#\r\nwait(60000)\r\n");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(TypedAt(hwnd, "page", 0));
    std::vector<COLORREF> edge = FrameEdge(hwnd);

    CProgramDriver::Post(hwnd, WM_COMMAND, 32993); // the menu's first font
    Sleep(300);
    SettledWindow(hwnd);
    EXPECT_EQ(0, Differs(FrameEdge(hwnd), edge))
        << "after a font change: pixels of the frame's edge differ";

    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));
    std::vector<COLORREF> saved = SettledWindow(hwnd);
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(TypedAt(hwnd, "next", 1));
    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return Differs(Window(hwnd), saved) == 0; },
                                          10000))
        << "after the load " << Differs(Window(hwnd), saved) << " pixels of the window differ";
    SettledWindow(hwnd);
    EXPECT_EQ(0, Differs(Window(hwnd), saved)) << "the loaded page stays";
    EXPECT_EQ(0, Differs(FrameEdge(hwnd), edge)) << "the frame's edge after the load";
    QuitGame(&game, hwnd);
}

// A speaker's page, then a cross-fade to a green scene and a later speaker. Saved during the
// cross-fade and loaded, the game shows the fade's end and then the later speaker's page as the
// game without the load showed them, the window and all.
TEST(FrameWindowWhole, LoadedDuringATransitionTheNextSpeakerIsTypedAsWithoutTheLoad)
{
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartStory(&game, dir,
                           "title(\"first\")\r\n[アキ]あいうえお\r\n#\r\nfill(0, 200, 0)\r\n"
                           "title(\"running\")\r\nud(OL_RGB,3000)\r\ntitle(\"ended\")\r\n"
                           "wait(1500)\r\ntitle(\"text\")\r\n[ハル]かきくけこ\r\n#\r\n"
                           "title(\"end\")\r\nwait(60000)\r\n");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(TypedAt(hwnd, "first", 0));
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "running")) << CProgramDriver::WindowText(hwnd);
    Sleep(300);
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0, during the cross-fade

    ASSERT_TRUE(WaitForCaption(hwnd, "ended")) << CProgramDriver::WindowText(hwnd);
    std::vector<COLORREF> ended = SettledClientPixels(hwnd, 0, 0, 800, 600);
    ASSERT_EQ("ended", CProgramDriver::WindowText(hwnd)) << "the wait still runs";
    ASSERT_TRUE(WaitForCaption(hwnd, "text")) << CProgramDriver::WindowText(hwnd);
    Sleep(300);
    std::vector<COLORREF> typed = SettledClientPixels(hwnd, 0, 0, 800, 600);
    ASSERT_EQ("text", CProgramDriver::WindowText(hwnd)) << "the text waits for its click";

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    ASSERT_TRUE(WaitForCaption(hwnd, "ended")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return Differs(ClientPixels(hwnd, 0, 0, 800, 600), ended) == 0; }, 1000))
        << Differs(ClientPixels(hwnd, 0, 0, 800, 600), ended)
        << " pixels differ from the fade's end without the load";
    ASSERT_TRUE(WaitForCaption(hwnd, "text")) << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return Differs(ClientPixels(hwnd, 0, 0, 800, 600), typed) == 0; }, 10000))
        << Differs(ClientPixels(hwnd, 0, 0, 800, 600), typed)
        << " pixels differ from the later speaker's page without the load";
    SettledClientPixels(hwnd, 0, 0, 800, 600);
    EXPECT_EQ(0, Differs(ClientPixels(hwnd, 0, 0, 800, 600), typed));
    EXPECT_EQ(0, Ink(hwnd, 0)) << "the first row the hiding erased stays empty, as without the load";
    Click(hwnd, 400, 100, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "end")) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

} // namespace
