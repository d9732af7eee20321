#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/TestBitmaps.h"
#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// The script button sees the cursor before the press.
const CClickPace kButtonPace = {200, 300, 0};

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kYellow = RGB(255, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);

// The game window is the foreground window and the one on top at that screen point.
bool WaitInFrontAt(HWND hwnd, POINT screen)
{
    return CProgramDriver::WaitUntil(
        [&]() {
            SetForegroundWindow(hwnd);
            return GetForegroundWindow() == hwnd &&
                   GetAncestor(WindowFromPoint(screen), GA_ROOT) == hwnd;
        },
        15000);
}

// A script makes a window with a white plate, a window button and a gauge on it, draws the
// window, then waits for a click on a script button (highlighted under the cursor) and names the
// button it got in the caption.
TEST(WindowWhole, AWindowWithItsButtonAndAGaugeAndAClickedButtonIntoReg)
{
    CTempDir dir;
    CreateDirectoryA((dir.Path() + "\\grp").c_str(), NULL);
    ASSERT_TRUE(WriteFileBytes(dir.File("grp\\wbtn.bmp"), StripBmp(40, 20, {kRed, kYellow, kBlue})));
    ASSERT_TRUE(WriteFileBytes(dir.File("grp\\sbtn.bmp"), StripBmp(60, 30, {kRed, kYellow, kBlue})));
    const char* script =
        "::START\r\n"
        "wnd(1,NUM)\r\n"
        "wnd(0,POS,100,380)\r\n"
        "wnd(0,SIZE,600,200)\r\n"
        "wnd(0,CEL,0,40,600,160,0xFFFFFF)\r\n"
        "wnd(0,BTN,\"wbtn.bmp\",\"calllog\",520,60)\r\n"
        "gg(1,NUM)\r\n"
        "gg(0,POS,150,480)\r\n"
        "gg(0,SIZE,200,20)\r\n"
        "gg(0,MAX,100)\r\n"
        "gg(0,VALUE,50)\r\n"
        "gg(0,COLOR,0x00FF00)\r\n"
        "ggon(0,0)\r\n"
        "cls(0)\r\n"
        "btn(2,NUM)\r\n"
        "btnset(1,\"sbtn.bmp\",20,20)\r\n"
        "title(\"waiting\")\r\n"
        "btnenable(0)\r\n"
        "^if(%reg==1)\r\n"
        "title(\"button1\")\r\n"
        "^else\r\n"
        "title(\"other\")\r\n"
        "^endi\r\n"
        "::END\r\n";

    CProgramDriver game;
    HWND hwnd = StartGame(&game, dir, script);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "waiting", 20000))
        << CProgramDriver::WindowText(hwnd);

    // Half of the 200-wide gauge bar is green, on the plate that shows the clean scene.
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return Near(ClientPixel(hwnd, 155, 485), kGreen); }, 15000))
        << std::hex << ClientPixel(hwnd, 155, 485);
    EXPECT_TRUE(Near(ClientPixel(hwnd, 249, 499), kGreen)) << std::hex << ClientPixel(hwnd, 249, 499);
    EXPECT_FALSE(Near(ClientPixel(hwnd, 251, 485), kGreen)) << std::hex << ClientPixel(hwnd, 251, 485);
    // The window button at (520, 60) of the window: its normal or its hover frame.
    COLORREF button = ClientPixel(hwnd, 630, 450);
    EXPECT_TRUE(Near(button, kRed) || Near(button, kBlue)) << std::hex << button;
    EXPECT_FALSE(Near(ClientPixel(hwnd, 630, 475), kRed)) << std::hex << ClientPixel(hwnd, 630, 475);

    // Script button 1 at (20, 20): its first frame is 60 × 30. Under the cursor it shows its
    // hover frame while the script waits for it.
    POINT over = {50, 35};
    ClientToScreen(hwnd, &over);
    SetForegroundWindow(hwnd);
    SetCursorPos(over.x, over.y);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return Near(ClientPixel(hwnd, 50, 35), kBlue); }, 15000))
        << std::hex << ClientPixel(hwnd, 50, 35);
    // While another program's window is in front the game reads no press, and a press still held
    // when the game comes back to the front is the click that activated it, no decision. A player
    // whose click went unseen clicks again: press only while the game is in front at the button,
    // and again only while the script still waits.
    for (int attempt = 0; attempt < 5 && CProgramDriver::WindowText(hwnd) == "waiting"; ++attempt) {
        ASSERT_TRUE(WaitInFrontAt(hwnd, over)) << std::hex << GetForegroundWindow();
        Click(hwnd, 50, 35, kButtonPace);
        CProgramDriver::WaitUntil([&]() { return CProgramDriver::WindowText(hwnd) != "waiting"; },
                                  5000);
    }
    EXPECT_TRUE(WaitForCaption(hwnd, "button1", 10000))
        << CProgramDriver::WindowText(hwnd);
    // Pressed, it shows its second frame.
    EXPECT_TRUE(Near(ClientPixel(hwnd, 50, 35), kYellow)) << std::hex << ClientPixel(hwnd, 50, 35);

    QuitGame(&game, hwnd);
}

} // namespace
