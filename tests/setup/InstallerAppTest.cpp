/*
 * Tries the main window of the setup programs on real windows: how WM_DESTROY takes it down, which
 * messages leave the caller's state alone, and where it is placed in the work area. Messages are
 * handed straight to the answering function, with no message loop between. A small holder makes
 * the window and destroys it when the test ends.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "setup/common/InstallerApp.h"

namespace {

// A listener that answers nothing, so that a real window's messages reach the default procedure.
class CSilent : public IMessageListener {
public:
    LRESULT OnMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
};

// The hidden main window as the programs make it, under a class name of the test's own.
class CMadeWindow {
public:
    explicit CMadeWindow(const char* name)
        : m_bMade(CreateInstallerWindow(&m_pWindow, GetModuleHandleA(NULL), name, &m_App, &m_cs))
    {
    }
    ~CMadeWindow()
    {
        // Creation may have failed, hence the checks. The window goes before its object, so that
        // nothing DestroyWindow sends arrives after the object is gone.
        if (m_pWindow && m_pWindow->m_hWnd)
            DestroyWindow(m_pWindow->m_hWnd);
        delete m_pWindow;
    }

    CSilent m_App;
    CWindow* m_pWindow = nullptr;
    CREATESTRUCTA m_cs;
    // Must stay behind the others: members are initialised in the order of declaration, and this
    // one's initialiser fills m_pWindow. Declared earlier, the nullptr of m_pWindow would wipe the
    // pointer again.
    bool m_bMade;
};

TEST(InstallerApp, DestroyRetiresTheWindowAndQuits)
{
    CMadeWindow made("VelmoraInstallerAppTest");
    ASSERT_TRUE(made.m_bMade);
    EXPECT_STREQ("VelmoraInstallerAppTest", made.m_cs.lpszClass);
    EXPECT_STREQ("VelmoraInstallerAppTest", made.m_cs.lpszName);
    EXPECT_EQ(static_cast<LONG>(WS_POPUP), made.m_cs.style);
    HWND hwnd = made.m_pWindow->m_hWnd;
    // Shown, captioned and topmost first, so that there is something to undo.
    ShowWindow(hwnd, SW_SHOW);
    SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_CAPTION | WS_VISIBLE));
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    int state = 0;
    EXPECT_EQ(0, AnswerInstallerWindow(hwnd, WM_DESTROY, 0, &state));
    EXPECT_EQ(kInstallerQuit, state);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // The system keeps WS_CLIPSIBLINGS on a top-level window.
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP), style & ~static_cast<DWORD>(WS_CLIPSIBLINGS));
    EXPECT_EQ(0, GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    MSG msg;
    // PM_REMOVE also takes the quit message out of the thread's queue.
    EXPECT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(InstallerApp, OtherMessagesLeaveTheStateAlone)
{
    const UINT kMessages[] = {WM_CLOSE, WM_PAINT, WM_SYSCOMMAND, WM_NCLBUTTONDOWN};
    for (UINT msg : kMessages) {
        int state = 0;
        AnswerInstallerWindow(NULL, msg, HTSYSMENU, &state);
        EXPECT_EQ(0, state) << msg;
    }
    int state = 0;
    EXPECT_EQ(0, AnswerInstallerWindow(NULL, WM_CLOSE, 0, &state));
}

TEST(InstallerApp, AWindowLargerThanTheWorkAreaStandsAtItsCorner)
{
    CMadeWindow made("VelmoraInstallerAppBig");
    ASSERT_TRUE(made.m_bMade);
    CWindow* window = made.m_pWindow;
    CREATESTRUCTA cs = made.m_cs;
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    // Plain centring would give -50 / 2 = -25, so the 0 below shows the lower bound.
    cs.cx = work.right - work.left + 50;
    cs.cy = work.bottom - work.top + 50;
    CentreInstallerWindow(window, cs);
    RECT rc;
    ASSERT_TRUE(GetWindowRect(window->m_hWnd, &rc));
    EXPECT_EQ(0, rc.left);
    EXPECT_EQ(0, rc.top);
    EXPECT_EQ(cs.cx, rc.right - rc.left);

    cs.cx = 200;
    cs.cy = 100;
    CentreInstallerWindow(window, cs);
    ASSERT_TRUE(GetWindowRect(window->m_hWnd, &rc));
    EXPECT_EQ((work.right - work.left - 200) / 2, rc.left);
    EXPECT_EQ((work.bottom - work.top - 100) / 2, rc.top);
}

} // namespace
