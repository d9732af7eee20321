#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// The pixels of a client rectangle as the screen shows them.
std::vector<COLORREF> Capture(HWND hwnd, int x, int y, int w, int h)
{
    std::vector<COLORREF> out;
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (bmp && bits) {
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(mem, 0, 0, w, h, screen, pt.x, pt.y, SRCCOPY);
        GdiFlush();
        const BYTE* p = static_cast<const BYTE*>(bits);
        for (int i = 0; i < w * h; ++i)
            out.push_back(RGB(p[i * 4 + 2], p[i * 4 + 1], p[i * 4]));
        SelectObject(mem, old);
        DeleteObject(bmp);
    }
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    return out;
}

// Pixels that differ from colour by more than a little in some channel.
int CountNot(const std::vector<COLORREF>& pixels, COLORREF colour)
{
    int n = 0;
    for (COLORREF c : pixels)
        if (std::abs(GetRValue(c) - GetRValue(colour)) > 40 ||
            std::abs(GetGValue(c) - GetGValue(colour)) > 40 ||
            std::abs(GetBValue(c) - GetBValue(colour)) > 40)
            ++n;
    return n;
}

// Pixels of two captures of one rectangle that differ by more than a little in any channel.
int CountChanged(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
{
    int changed = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (std::abs(GetRValue(a[i]) - GetRValue(b[i])) > 8 ||
            std::abs(GetGValue(a[i]) - GetGValue(b[i])) > 8 ||
            std::abs(GetBValue(a[i]) - GetBValue(b[i])) > 8)
            ++changed;
    }
    return changed + static_cast<int>(a.size() > b.size() ? a.size() - b.size()
                                                           : b.size() - a.size());
}

// A capture that no longer changes: what the game has finished drawing there.
std::vector<COLORREF> SettledCapture(HWND hwnd, int x, int y, int w, int h)
{
    std::vector<COLORREF> last = Capture(hwnd, x, y, w, h);
    CProgramDriver::WaitUntil(
        [&]() {
            Sleep(400);
            std::vector<COLORREF> now = Capture(hwnd, x, y, w, h);
            bool same = CountChanged(now, last) == 0;
            last = now;
            return same;
        },
        10000);
    return last;
}

const CClickPace kQuick = {150, 120, 0};

// True when the caption stays as it is for a while: the game waits there.
bool CaptionStays(HWND hwnd, const std::string& caption, DWORD ms)
{
    return !CProgramDriver::WaitUntil(
        [&]() { return CProgramDriver::WindowText(hwnd) != caption; }, ms);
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
    CProgramDriver::Post(hwnd, WM_COMMAND, 32781); // save into slot 0
    HWND question = game.WaitForDialog(10000);
    ASSERT_TRUE(question != NULL);
    CProgramDriver::PressButton(question, IDOK);
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return GetFileAttributesA(dir.File("save\\file01.dat").c_str()) != INVALID_FILE_ATTRIBUTES; },
        10000));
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
