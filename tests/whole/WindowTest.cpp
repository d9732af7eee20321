#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"

namespace {

COLORREF ClientPixel(HWND hwnd, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    HDC screen = GetDC(NULL);
    COLORREF c = GetPixel(screen, pt.x, pt.y);
    ReleaseDC(NULL, screen);
    return c;
}

bool Near(COLORREF c, COLORREF want)
{
    return std::abs(GetRValue(c) - GetRValue(want)) <= 4 && std::abs(GetGValue(c) - GetGValue(want)) <= 4 &&
           std::abs(GetBValue(c) - GetBValue(want)) <= 4;
}

// A 24-bit BMP of stacked frames of w × frameHeight, each one colour (COLORREFs).
std::string StripBmp(int w, int frameHeight, std::initializer_list<COLORREF> frames)
{
    int h = frameHeight * static_cast<int>(frames.size());
    int pitch = (w * 3 + 3) & ~3;
    std::string data(54 + static_cast<size_t>(pitch) * h, '\0');
    auto put32 = [&](size_t at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, static_cast<unsigned>(data.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<unsigned>(w));
    put32(22, static_cast<unsigned>(h));
    data[26] = 1;
    data[28] = 24;
    int frame = 0;
    for (COLORREF c : frames) {
        for (int y = frame * frameHeight; y < (frame + 1) * frameHeight; ++y) {
            size_t row = 54 + static_cast<size_t>(h - 1 - y) * pitch; // bottom-up
            for (int x = 0; x < w; ++x) {
                data[row + x * 3] = static_cast<char>(GetBValue(c));
                data[row + x * 3 + 1] = static_cast<char>(GetGValue(c));
                data[row + x * 3 + 2] = static_cast<char>(GetRValue(c));
            }
        }
        ++frame;
    }
    return data;
}

void Click(HWND hwnd, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    SetForegroundWindow(hwnd);
    SetCursorPos(pt.x, pt.y);
    Sleep(200);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input[0], sizeof(INPUT));
    Sleep(300);
    SendInput(1, &input[1], sizeof(INPUT));
}

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kYellow = RGB(255, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);

// A script makes a window with a white plate, a window button and a gauge on it, draws the
// window, then waits for a click on a script button (highlighted under the cursor) and names the
// button it got in the caption.
TEST(WindowWhole, AWindowWithItsButtonAndAGaugeAndAClickedButtonIntoReg)
{
    CTempDir dir;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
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
    ASSERT_TRUE(PutGameScript(dir.Path(), "START", script));

    CProgramDriver game;
    ASSERT_TRUE(game.Start(exe));
    HWND hwnd = game.WaitForWindow("KVT", 20000);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return CProgramDriver::WindowText(hwnd) == "waiting"; }, 20000))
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
    Click(hwnd, 50, 35);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return CProgramDriver::WindowText(hwnd) == "button1"; }, 10000))
        << CProgramDriver::WindowText(hwnd);
    // Pressed, it shows its second frame.
    EXPECT_TRUE(Near(ClientPixel(hwnd, 50, 35), kYellow)) << std::hex << ClientPixel(hwnd, 50, 35);

    CProgramDriver::Post(hwnd, WM_CLOSE);
    HWND box = game.WaitForDialog(10000);
    ASSERT_TRUE(box != NULL);
    CProgramDriver::PressButton(box, IDOK);
    EXPECT_TRUE(game.WaitForExit(20000));
}

} // namespace
