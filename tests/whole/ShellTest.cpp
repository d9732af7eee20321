#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"

namespace {

std::string GameExe()
{
    return HostPath(VELMORA_BUILD_DIR "/game/game.exe");
}

struct FindArgs {
    DWORD pid;
    const char* cls;
    HWND found;
};

BOOL CALLBACK FindProc(HWND hwnd, LPARAM lp)
{
    FindArgs* a = reinterpret_cast<FindArgs*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof(cls));
    if (pid == a->pid && lstrcmpA(cls, a->cls) == 0) {
        a->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindTopWindow(DWORD pid, const char* cls)
{
    FindArgs a = {pid, cls, NULL};
    EnumWindows(FindProc, reinterpret_cast<LPARAM>(&a));
    return a.found;
}

// game.exe copied into a folder of its own and started there.
class CGameRun {
public:
    explicit CGameRun(const CTempDir& dir) : m_strExe(dir.File("game.exe"))
    {
        CopyFileA(GameExe().c_str(), m_strExe.c_str(), FALSE);
    }
    ~CGameRun()
    {
        if (m_pi.hProcess) {
            if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_pi.hProcess, 99);
            WaitForSingleObject(m_pi.hProcess, 5000);
            CloseHandle(m_pi.hProcess);
            CloseHandle(m_pi.hThread);
        }
    }
    bool Start()
    {
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        std::string cmd = "\"" + m_strExe + "\"";
        std::string folder = m_strExe.substr(0, m_strExe.rfind('\\'));
        return CreateProcessA(m_strExe.c_str(), &cmd[0], NULL, NULL, FALSE, 0, NULL,
                              folder.c_str(), &si, &m_pi) != 0;
    }
    HWND WaitForWindow(DWORD ms)
    {
        for (DWORD waited = 0; waited < ms; waited += 50) {
            HWND h = FindTopWindow(m_pi.dwProcessId, "KVT");
            if (h && IsWindowVisible(h))
                return h;
            if (WaitForSingleObject(m_pi.hProcess, 50) != WAIT_TIMEOUT)
                return NULL;
        }
        return NULL;
    }
    // Waits for the process to end, pressing OK on any question box it shows meanwhile.
    bool WaitForExit(DWORD ms, DWORD* code)
    {
        for (DWORD waited = 0; waited < ms; waited += 50) {
            if (WaitForSingleObject(m_pi.hProcess, 50) == WAIT_OBJECT_0) {
                GetExitCodeProcess(m_pi.hProcess, code);
                return true;
            }
            HWND box = FindTopWindow(m_pi.dwProcessId, "#32770");
            if (box)
                PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        return false;
    }
    DWORD Pid() const { return m_pi.dwProcessId; }

private:
    std::string m_strExe;
    PROCESS_INFORMATION m_pi = {};
};

TEST(Shell, MainWindowHasItsSizeMenuAndTitle)
{
    CTempDir dir;
    CGameRun game(dir);
    ASSERT_TRUE(game.Start());
    HWND hwnd = game.WaitForWindow(20000);
    ASSERT_TRUE(hwnd != NULL);
    RECT rc;
    GetClientRect(hwnd, &rc);
    EXPECT_EQ(800, rc.right - rc.left);
    EXPECT_EQ(600, rc.bottom - rc.top);
    char title[64] = {};
    GetWindowTextA(hwnd, title, sizeof(title));
    EXPECT_STREQ("Velmora", title);
    // Menus are private to their process here: read menu 104 from the program's resources and
    // check that the window draws a menu bar above the client area.
    HMODULE exe = LoadLibraryExA(GameExe().c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(exe != NULL);
    HMENU menu = LoadMenuA(exe, MAKEINTRESOURCEA(104));
    ASSERT_TRUE(menu != NULL);
    EXPECT_EQ(3, GetMenuItemCount(menu));
    char text[64] = {};
    GetMenuStringA(menu, 0, text, sizeof(text), MF_BYPOSITION);
    EXPECT_STREQ("システム", text);
    HMENU system = GetSubMenu(menu, 0);
    ASSERT_TRUE(system != NULL);
    GetMenuStringA(system, 114, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("ゲームの終了", text);
    EXPECT_TRUE(GetMenuState(system, 105, MF_BYCOMMAND) & MF_CHECKED);
    GetMenuStringA(system, 32985, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("ページ単位", text);
    EXPECT_TRUE(GetMenuState(system, 32985, MF_BYCOMMAND) & MF_GRAYED);
    // The load popup's last item is slot 100, shown as file 00; the save popup starts at 32781.
    HMENU load = GetSubMenu(GetSubMenu(menu, 2), 9);
    ASSERT_TRUE(load != NULL);
    GetMenuStringA(load, 32980, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("ファイル00 未使用", text);
    GetMenuStringA(GetSubMenu(GetSubMenu(menu, 1), 0), 32781, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("ファイル01 未使用", text);
    DestroyMenu(menu);
    FreeLibrary(exe);

    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    RECT outer;
    GetWindowRect(hwnd, &outer);
    int menuBar = origin.y - outer.top;
    ASSERT_GE(menuBar, GetSystemMetrics(SM_CYMENU) - 2);
    // The bar holds drawn text: its pixels are not all of one colour.
    HDC screen = GetDC(NULL);
    COLORREF first = GetPixel(screen, origin.x + 1, origin.y - menuBar / 2);
    int differing = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = origin.y - menuBar + 2; y < origin.y - 2; ++y)
            differing += GetPixel(screen, origin.x + x, y) != first;
    ReleaseDC(NULL, screen);
    EXPECT_GT(differing, 10);
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);

    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    DWORD code = 1;
    ASSERT_TRUE(game.WaitForExit(20000, &code));
    EXPECT_EQ(0u, code);
}

TEST(Shell, ASecondInstanceEndsAtOnce)
{
    CTempDir dir1, dir2;
    CGameRun first(dir1), second(dir2);
    ASSERT_TRUE(first.Start());
    HWND hwnd = first.WaitForWindow(20000);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(second.Start());
    DWORD code = 1;
    ASSERT_TRUE(second.WaitForExit(10000, &code));
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(FindTopWindow(second.Pid(), "KVT") == NULL);
    EXPECT_TRUE(IsWindow(hwnd)); // the first goes on
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.WaitForExit(20000, &code));
    EXPECT_EQ(0u, code);
}

TEST(Shell, ASecondInstanceEndsBesideAnyHolderOfTheMutex)
{
    // setup and uninst hold the same name.
    HANDLE m = CreateMutexA(NULL, TRUE, "_K_V_T_8_");
    ASSERT_TRUE(m != NULL);
    CTempDir dir;
    CGameRun game(dir);
    ASSERT_TRUE(game.Start());
    DWORD code = 1;
    EXPECT_TRUE(game.WaitForExit(10000, &code));
    EXPECT_EQ(0u, code);
    ReleaseMutex(m);
    CloseHandle(m);
}

} // namespace
