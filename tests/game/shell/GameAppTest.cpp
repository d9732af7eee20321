#include <gtest/gtest.h>

#include "framework/ImeManager.h"
#include "framework/Window.h"
#include "game/core/Settings.h"
#include "game/engine/KVT.h"
#include "game/graphics/VirtualScreen.h"
#include "game/screens/MainMenu.h"
#include "game/shell/GameApp.h"
#include "support/MessageBoxRecorder.h"

namespace {

TEST(GameApp, MessageBoxFlagsGetAnIconWhereTheyNameNone)
{
    struct Case {
        UINT in;
        UINT out;
    };
    const Case cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION},
        {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
        {MB_RETRYCANCEL, MB_RETRYCANCEL},
        {MB_OK | MB_ICONQUESTION, MB_OK | MB_ICONQUESTION},
        {MB_YESNO | MB_ICONINFORMATION, MB_YESNO | MB_ICONINFORMATION},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, CGameApp::MessageBoxFlags(c.in)) << c.in;
}

TEST(GameApp, AppMessageBoxUsesTheCaptionKVT)
{
    CMessageBoxRecorder rec;
    rec.Answer(IDCANCEL);
    EXPECT_EQ(IDCANCEL, AppMessageBox("テスト", MB_OKCANCEL));
    ASSERT_EQ(1u, rec.Boxes().size());
    EXPECT_EQ("KVT", rec.Boxes()[0].caption);
    EXPECT_EQ("テスト", rec.Boxes()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION), rec.Boxes()[0].flags);
}

TEST(GameApp, FirstArgumentOfTheCommandLine)
{
    struct Case {
        const char* line;
        const char* first;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"E:\\setup.exe", "E:\\setup.exe"},
        {"\"C:\\Program Files\\x\\setup.exe\" more", "C:\\Program Files\\x\\setup.exe"},
        {"\"\" second", "second"},
        {"  a b", "a"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.first, CGameApp::FirstArgument(c.line)) << c.line;
}

TEST(GameApp, ActivationNeverOverwritesTheClosingStates)
{
    struct Case {
        AppState before;
        WPARAM wParam;
        AppState after;
    };
    const Case cases[] = {
        {APP_ACTIVE, WA_INACTIVE, APP_INACTIVE},   {APP_INACTIVE, WA_ACTIVE, APP_ACTIVE},
        {APP_INACTIVE, WA_CLICKACTIVE, APP_ACTIVE}, {APP_CLOSING, WA_INACTIVE, APP_CLOSING},
        {APP_CLOSING, WA_ACTIVE, APP_CLOSING},     {APP_DESTROYED, WA_CLICKACTIVE, APP_DESTROYED},
    };
    for (const Case& c : cases) {
        CGameApp app;
        app.SetState(c.before);
        EXPECT_EQ(0, app.OnMessage(NULL, WM_ACTIVATE, c.wParam, 0));
        EXPECT_EQ(c.after, app.GetState());
    }
}

TEST(GameApp, SystemCommandsAndTheSystemMenuIcon)
{
    CGameApp app;
    EXPECT_EQ(1, app.OnMessage(NULL, WM_SYSCOMMAND, SC_SCREENSAVE, 0));
    EXPECT_EQ(1, app.OnMessage(NULL, WM_SYSCOMMAND, SC_MAXIMIZE, 0));
    EXPECT_EQ(1, app.OnMessage(NULL, WM_SYSCOMMAND, 0xF032, 0));
    EXPECT_EQ(0, app.OnMessage(NULL, WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_EQ(0, app.OnMessage(NULL, WM_SYSCOMMAND, SC_MINIMIZE, 0));
    EXPECT_EQ(1, app.OnMessage(NULL, WM_NCLBUTTONDOWN, HTSYSMENU, 0));
    EXPECT_EQ(1, app.OnMessage(NULL, WM_NCLBUTTONDBLCLK, HTSYSMENU, 0));
    EXPECT_EQ(0, app.OnMessage(NULL, WM_NCLBUTTONDOWN, HTCAPTION, 0));
    EXPECT_EQ(0, app.OnMessage(NULL, WM_USER, 0, 0));
}

TEST(GameApp, TheBackgroundIsErasedOncePerRun)
{
    // A run with no erase yet (another test's window may have had the process's first): the
    // first request is granted (0, the default procedure paints the class background), every
    // later one refused, whichever application object sees it.
    const bool saved = g_backgroundErased;
    g_backgroundErased = false;
    CGameApp a, b;
    EXPECT_EQ(0, a.OnMessage(NULL, WM_ERASEBKGND, 0, 0));
    EXPECT_EQ(1, b.OnMessage(NULL, WM_ERASEBKGND, 0, 0));
    EXPECT_EQ(1, a.OnMessage(NULL, WM_ERASEBKGND, 0, 0));
    EXPECT_TRUE(g_backgroundErased);
    g_backgroundErased = saved;
}

TEST(GameApp, DeactivationInWindowedModeChangesNothing)
{
    CGameApp app;
    g_settings.windowed = 1;
    app.OnMessage(NULL, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(0, app.m_bMinimisedFromFullScreen);
}

TEST(GameApp, ProbeCpuGivesALevelAndItIsCached)
{
    int level = ProbeCpu();
    EXPECT_GE(level, 1);
    EXPECT_LE(level, 4);
    EXPECT_EQ(level, ProbeCpu());
    EXPECT_GE(level, 3); // every machine that runs this has MMX
}

} // namespace

namespace {

TEST(GameApp, EveryLayerReadsTheApplicationsClockAndMMXFlag)
{
    EXPECT_EQ(g_app.GetMMXFlag(), AppMMXFlag());
    g_app.m_bCoarseTimer = 1;
    DWORD before = GetTickCount();
    DWORD t = AppTime();
    EXPECT_LE(before, t);
    EXPECT_LE(t, GetTickCount());
    g_app.m_bCoarseTimer = 0;
}

} // namespace

namespace {

// The session has no input method to ask; the box's calls to it are answered here.
class CQuietImeCalls : public CImeCalls {
public:
    BOOL EnableIme(HWND, BOOL) override { return TRUE; }
    BOOL SetOpenStatus(HWND, BOOL) override { return TRUE; }
    BOOL SetCompositionFont(HWND, LOGFONTA*) override { return TRUE; }
};

// Stands behind the application object as the last listener: takes the keyboard menu that
// Alt's release starts, which would otherwise wait for a person in its own loop.
class CKeyMenuCatcher : public IMessageListener {
public:
    int m_nKeyMenus = 0;
    LRESULT OnMessage(HWND, UINT msg, WPARAM wParam, LPARAM) override
    {
        if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) {
            ++m_nKeyMenus;
            return 1;
        }
        return 0;
    }
};

void PumpAll()
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The box's top in its parent's client area.
int TopInParent(HWND box)
{
    RECT rc;
    GetWindowRect(box, &rc);
    MapWindowPoints(NULL, GetParent(box), reinterpret_cast<POINT*>(&rc), 2);
    return rc.top;
}

TEST(GameApp, AltPressedInTheCommentBoxShowsTheFullScreenMenuBar)
{
    CQuietImeCalls quiet;
    CImeCalls* previousIme = SetImeCalls(&quiet);
    const SystemSettings savedSettings = g_settings;
    const HMENU savedMenu = g_hMenu;
    const int savedShown = g_menuBarShown;
    const AppState savedState = g_app.GetState();

    // The game's main window with the application object as its first listener, in full
    // screen without its menu, and the save screen's comment box focused in it.
    CWindow window;
    CREATESTRUCTA cs = {};
    cs.hInstance = GetModuleHandleA(NULL);
    cs.lpszClass = "VelmoraAltMenuTest";
    cs.lpszName = "alt";
    cs.style = static_cast<LONG>(WS_POPUP | WS_VISIBLE);
    cs.cx = 800;
    cs.cy = 600;
    ASSERT_EQ(0, window.Create(&cs));
    HWND main = window.m_hWnd;
    SetForegroundWindow(main);
    CKeyMenuCatcher catcher;
    window.m_Listeners.Add(&g_app);
    window.m_Listeners.Add(&catcher);
    CKVT* core = new CKVT;
    CKVT* savedCore = g_app.m_pCore;
    g_app.m_pCore = core;
    core->m_SaveLoadScreen.CreateCommentEdit(main);
    HWND box = core->m_SaveLoadScreen.m_CommentEdit.GetHwnd();
    ASSERT_TRUE(box != NULL);
    core->m_SaveLoadScreen.m_CommentEdit.Show(SW_SHOW);
    EXPECT_EQ(box, GetFocus());
    g_hMenu = CreateMenu();
    AppendMenuA(g_hMenu, MF_STRING, 114, "menu");
    g_settings.windowed = 0;
    g_menuBarShown = 0;
    const int top = TopInParent(box);
    PumpAll();

    struct Case {
        UINT msg;
        WPARAM key;
        DWORD lParam;
    };
    // Alt down and up as the keyboard sends them (context bit set, the release's
    // previous-state and transition bits too), as the box receives them while it has the focus.
    const Case press[] = {{WM_SYSKEYDOWN, VK_MENU, 0x20380001}, {WM_SYSKEYUP, VK_MENU, 0xE0380001}};
    for (const Case& c : press)
        SendMessageA(box, c.msg, c.key, static_cast<LPARAM>(c.lParam));
    PumpAll();

    EXPECT_EQ(1, g_menuBarShown);
    EXPECT_EQ(g_hMenu, GetMenu(main));
    // The box keeps its place on the screen: raised in the client area by the bar's height.
    EXPECT_EQ(top - GetSystemMetrics(SM_CYMENU), TopInParent(box));
    // The keyboard menu starts once, as for Alt pressed over the game itself.
    EXPECT_EQ(1, catcher.m_nKeyMenus);
    EXPECT_TRUE(IsWindowVisible(box));

    // Released again while the bar is shown: nothing changes.
    for (const Case& c : press)
        SendMessageA(box, c.msg, c.key, static_cast<LPARAM>(c.lParam));
    PumpAll();
    EXPECT_EQ(1, g_menuBarShown);
    EXPECT_EQ(top - GetSystemMetrics(SM_CYMENU), TopInParent(box));

    // In windowed mode Alt in the box leaves the bar alone.
    SetMenu(main, NULL);
    g_menuBarShown = 0;
    g_settings.windowed = 1;
    for (const Case& c : press)
        SendMessageA(box, c.msg, c.key, static_cast<LPARAM>(c.lParam));
    PumpAll();
    EXPECT_EQ(0, g_menuBarShown);
    EXPECT_EQ(static_cast<HMENU>(NULL), GetMenu(main));

    window.m_Listeners.Clear();
    DestroyWindow(main);
    PumpAll();
    g_app.m_pCore = savedCore;
    delete core;
    DestroyMenu(g_hMenu);
    g_hMenu = savedMenu;
    g_menuBarShown = savedShown;
    g_settings = savedSettings;
    g_app.SetState(savedState);
    SetImeCalls(previousIme);
}

} // namespace
