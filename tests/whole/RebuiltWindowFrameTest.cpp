#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestBitmaps.h"
#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// Every press must be seen exactly once.
const CClickPace kQuick = {150, 300, 0};

const COLORREF kScene = RGB(200, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// A red scene with a window at (100, 380), 600 x 200, on a black plate; its frame picture
// (560 x 160, green with a blue border 8 wide) at (20, 20) inside the window; white text from
// (40, 40) on the frame.
const int kWinX = 100, kWinY = 380;
const int kFrameX = 20, kFrameY = 20, kFrameW = 560, kFrameH = 160, kBorder = 8;
const int kFx = kWinX + kFrameX, kFy = kWinY + kFrameY;

std::string FramePicture()
{
    return PixelBmp(kFrameW, kFrameH, [](int x, int y) {
        bool border = x < kBorder || y < kBorder || x >= kFrameW - kBorder || y >= kFrameH - kBorder;
        return border ? kBlue : kGreen;
    });
}

// The frame's lower part, below the text, with the plate around it: 4 pixels each side.
std::vector<COLORREF> FrameBelowText(HWND hwnd)
{
    return SettledClientPixels(hwnd, kFx - 4, kFy + 60, kFrameW + 8, kFrameH - 60 + 4);
}

// The pixels of the text's first line that are not the frame's green.
int FirstLineTextPixels(HWND hwnd)
{
    return CountNotNear(ClientPixels(hwnd, kWinX + 40, kWinY + 40, 400, 24), kGreen);
}

// After a text line ending in the redraw escape the next text line rebuilds the window: its frame
// comes back at the window's place plus the frame's offset, where it stood before, and nothing of
// it lands at the offset taken as a screen position.
TEST(RebuiltWindowFrameWhole, TheFrameStaysInItsWindowAfterTheRedrawEscape)
{
    CTempDir dir;
    CreateDirectoryA((dir.Path() + "\\grp").c_str(), NULL);
    ASSERT_TRUE(WriteFileBytes(dir.File("grp\\wframe.bmp"), FramePicture()));
    CProgramDriver game;
    HWND hwnd = StartGame(
        &game, dir,
        Script({"spr(2)", "fill(0, 0, 200)", "ud(0)", "wnd(1,NUM)", "wnd(0,POS,100,380)",
                "wnd(0,SIZE,600,200)", "wnd(0,CEL,0,0,600,200,0x000000)",
                "wnd(0,TXT,40,40,2,4,4,20)", "wnd(0,FRM,\"wframe.bmp\",20,20)",
                "fnt(20,0xFFFFFF,0,0)", "cls(0)", "あいうえおかきくけこ\\i", "", "title(\"before\")",
                "pause", "さしすせそたちつてと", "", "title(\"after\")", "wait(60000)"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "before")) << CProgramDriver::WindowText(hwnd);
    MoveMouseTo(hwnd, 400, 100);
    ASSERT_TRUE(WaitForPixel(hwnd, kFx + kFrameW / 2, kFy + kFrameH - 20, 0, 255, 0))
        << "the window shows its frame: "
        << std::hex << ClientPixel(hwnd, kFx + kFrameW / 2, kFy + kFrameH - 20);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return FirstLineTextPixels(hwnd) > 100; }, 10000))
        << "the first line is typed on the frame";
    std::vector<COLORREF> before = FrameBelowText(hwnd);
    // Its top right corner (the left part of its top lies under the name area).
    ASSERT_TRUE(Near(ClientPixel(hwnd, kFx + kFrameW - 3, kFy + 2), kBlue))
        << std::hex << ClientPixel(hwnd, kFx + kFrameW - 3, kFy + 2);
    COLORREF plate = ClientPixel(hwnd, kFx - 2, kFy + kFrameH + 2);
    ASSERT_FALSE(Near(plate, kBlue, 40) || Near(plate, kGreen, 40) || Near(plate, kScene, 40))
        << "and the plate around it: " << std::hex << plate;

    // The click passes the pause; the next line rebuilds the window and types on its first line.
    std::vector<COLORREF> firstLine = ClientPixels(hwnd, kWinX + 40, kWinY + 40, 400, 24);
    Click(hwnd, 400, 100, kQuick);
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            return CountChanged(ClientPixels(hwnd, kWinX + 40, kWinY + 40, 400, 24), firstLine,
                                40) > 100;
        },
        10000))
        << "the new line is typed in the rebuilt window";
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return FirstLineTextPixels(hwnd) > 100; }, 10000));
    EXPECT_EQ(0, CountChanged(FrameBelowText(hwnd), before, 8))
        << "the frame and the plate around it as before the rebuild; at the frame's bottom left "
        << std::hex << ClientPixel(hwnd, kFx + 2, kFy + kFrameH - 3);

    // The whole picture shown again (the game's own repaint): the frame in its window, and none
    // at (20, 20) of the screen.
    InvalidateRect(hwnd, NULL, FALSE);
    EXPECT_EQ(0, CountChanged(FrameBelowText(hwnd), before, 8));
    EXPECT_EQ(0, CountNotNear(SettledClientPixels(hwnd, kFrameX, kFrameY, kFrameW, kFrameH),
                              kScene, 8))
        << "nothing of the frame at (20, 20) of the screen: " << std::hex
        << ClientPixel(hwnd, kFrameX + 2, kFrameY + 2);
    EXPECT_EQ("before", CProgramDriver::WindowText(hwnd)) << "the line waits for its click";
    Click(hwnd, 400, 100, kQuick);
    EXPECT_TRUE(WaitForCaption(hwnd, "after")) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

} // namespace
