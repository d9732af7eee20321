#include "whole/Player.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"

std::string Script(std::initializer_list<const char*> lines)
{
    std::string text = "::START\r\n";
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text + "::END\r\n";
}

HWND RunGame(CProgramDriver* game, const std::string& exe)
{
    if (exe.empty() || !game->Start(exe))
        return NULL;
    return game->WaitForWindow("KVT", 20000);
}

HWND StartGame(CProgramDriver* game, const CTempDir& dir, const std::string& start)
{
    std::string exe = CopyGameTo(dir.Path());
    if (exe.empty() || (!start.empty() && !PutGameScript(dir.Path(), "START", start)))
        return NULL;
    return RunGame(game, exe);
}

void QuitGame(CProgramDriver* game, HWND hwnd)
{
    ASSERT_TRUE(CProgramDriver::Post(hwnd, WM_CLOSE));
    AnswerQuitQuestion(game);
}

void AnswerQuitQuestion(CProgramDriver* game)
{
    HWND box = game->WaitForDialog();
    ASSERT_TRUE(box != NULL);
    EXPECT_EQ("終了してもよろしいですか？", CProgramDriver::DialogText(box))
        << "a box captioned " << CProgramDriver::WindowText(box);
    ASSERT_TRUE(CProgramDriver::PressButton(box, IDOK));
    DWORD code = 1;
    EXPECT_TRUE(game->WaitForExit(20000, &code));
    EXPECT_EQ(0u, code);
}

COLORREF ClientPixel(HWND hwnd, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    HDC screen = GetDC(NULL);
    COLORREF c = GetPixel(screen, pt.x, pt.y);
    ReleaseDC(NULL, screen);
    return c;
}

bool Near(COLORREF c, int r, int g, int b, int tolerance)
{
    return std::abs(GetRValue(c) - r) <= tolerance && std::abs(GetGValue(c) - g) <= tolerance &&
           std::abs(GetBValue(c) - b) <= tolerance;
}

bool Near(COLORREF c, COLORREF want, int tolerance)
{
    return Near(c, GetRValue(want), GetGValue(want), GetBValue(want), tolerance);
}

bool WaitForPixel(HWND hwnd, int x, int y, int r, int g, int b, int tolerance, DWORD timeoutMs)
{
    return CProgramDriver::WaitUntil(
        [&]() { return Near(ClientPixel(hwnd, x, y), r, g, b, tolerance); }, timeoutMs);
}

bool WaitForCaption(HWND hwnd, const std::string& caption, DWORD timeoutMs)
{
    return CProgramDriver::WaitUntil(
        [&]() { return CProgramDriver::WindowText(hwnd) == caption; }, timeoutMs);
}

void Click(HWND hwnd, int x, int y, const CClickPace& pace, bool right)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    SetForegroundWindow(hwnd);
    SetCursorPos(pt.x, pt.y);
    Sleep(pace.settleMs);
    PressMouse(right, pace.holdMs);
    Sleep(pace.afterMs);
}

void PressMouse(bool right, DWORD holdMs)
{
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input[0], sizeof(INPUT));
    Sleep(holdMs);
    SendInput(1, &input[1], sizeof(INPUT));
}

void MoveMouseTo(HWND hwnd, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    SetCursorPos(pt.x, pt.y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = pt.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = pt.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
    Sleep(300);
}

void SendKey(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof(in));
}

void PressKey(WORD vk, DWORD holdMs, DWORD afterMs)
{
    SendKey(vk, false);
    Sleep(holdMs);
    SendKey(vk, true);
    Sleep(afterMs);
}
