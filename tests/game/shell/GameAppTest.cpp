#include <gtest/gtest.h>

#include "game/core/Settings.h"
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
    // The only erase request of this test program: the first one in the process is granted (0,
    // the default procedure paints the class background), every later one refused, whichever
    // application object sees it.
    CGameApp a, b;
    EXPECT_EQ(0, a.OnMessage(NULL, WM_ERASEBKGND, 0, 0));
    EXPECT_EQ(1, b.OnMessage(NULL, WM_ERASEBKGND, 0, 0));
    EXPECT_EQ(1, a.OnMessage(NULL, WM_ERASEBKGND, 0, 0));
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
