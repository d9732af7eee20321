#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/core/KeyManager.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/shell/GameApp.h"
#include "support/MessageBoxRecorder.h"

namespace {

// A core whose keys follow a script: keys[n] is what is held during pass n, a pass being one
// message step. What the input does is recorded instead of reaching the event mode.
class CScriptedCore : public CKVT {
public:
    std::vector<std::set<unsigned>> keys;
    size_t pass = 0;
    bool windowShown = false;
    std::vector<std::string> actions;
    int messageSteps = 0;
    // Ends the game at this many message steps (the window was destroyed).
    int quitAfterSteps = 1000;

    using CKVT::ChooseInput;

    int IsInputDown(unsigned code) override
    {
        return pass < keys.size() && keys[pass].count(code) ? 1 : 0;
    }
    void MessageStep() override
    {
        ++pass;
        if (++messageSteps >= quitAfterSteps)
            m_bQuit = 1;
    }
    bool IsMessageWindowShown() override { return windowShown; }
    void ActOnInput(unsigned code) override { actions.push_back("act " + Name(code)); }
    void ActOnKeyUp(unsigned code) override { actions.push_back("up " + Name(code)); }

    static std::string Name(unsigned code)
    {
        switch (code) {
        case KEY_OK: return "OK";
        case KEY_CANCEL: return "CANCEL";
        case KEY_UP: return "UP";
        case KEY_DOWN: return "DOWN";
        case KEY_CTRL: return "CTRL";
        case KEY_PAGE_UP: return "PAGE_UP";
        case KEY_PAGE_DOWN: return "PAGE_DOWN";
        case KEY_HOME: return "HOME";
        case KEY_END: return "END";
        case KEY_Z: return "Z";
        case KEY_X: return "X";
        case KEY_C: return "C";
        case KEY_V: return "V";
        default: return std::to_string(code);
        }
    }
};

// The mode function of the tests, counting its calls; what it does to the core is set per test.
CScriptedCore* s_pCore = nullptr;
int s_nModeCalls = 0;
int s_nRerunCalls = 0;    // keep asking for a rerun for this many calls (-1: for ever)
int s_nStopBatchAt = 0;   // set m_bStopBatch at this call
bool s_bSetGate = false;  // set the frame gate, as the event step does before the interpreter

void CountingMode()
{
    ++s_nModeCalls;
    if (s_nRerunCalls < 0 || s_nModeCalls <= s_nRerunCalls)
        s_pCore->m_bRerun = 1;
    if (s_nModeCalls == s_nStopBatchAt)
        s_pCore->m_bStopBatch = 1;
    if (s_bSetGate)
        g_frameGate = 1;
}

class MainLoopTest : public testing::Test {
protected:
    void SetUp() override
    {
        s_pCore = &m_Core;
        s_nModeCalls = 0;
        s_nRerunCalls = 0;
        s_nStopBatchAt = 0;
        s_bSetGate = false;
        m_SavedMode = g_modeFunction;
        m_SavedPending = g_pending;
        m_SavedState = GetApp()->GetState();
        g_modeFunction = CountingMode;
        g_frameGate = 0;
        g_pending = PND_NONE;
    }
    void TearDown() override
    {
        g_modeFunction = m_SavedMode;
        g_pending = m_SavedPending;
        GetApp()->SetState(m_SavedState);
        g_frameGate = 0;
        s_pCore = nullptr;
    }

    CScriptedCore m_Core;
    ModeFunction m_SavedMode;
    PendingState m_SavedPending;
    AppState m_SavedState;
};

struct ChooseCase {
    std::set<unsigned> down;
    unsigned pending;
    bool windowShown;
    bool ctrlHeld;
    unsigned chosen;
};

TEST(ChooseInput, PriorityTable)
{
    const unsigned P = PND_PPROMPT, F = PND_FPROMPT, S = PND_SLCT, N = PND_NONE;
    const ChooseCase cases[] = {
        {{}, N, false, false, 0},
        {{KEY_OK, KEY_CANCEL, KEY_UP}, N, false, false, KEY_OK},
        {{KEY_CANCEL, KEY_DOWN}, N, false, false, KEY_CANCEL},
        {{KEY_UP, KEY_DOWN}, N, false, false, KEY_UP},
        {{KEY_DOWN, KEY_CTRL}, N, false, false, KEY_DOWN},
        // Left, right and shift block everything below the arrows, Ctrl included.
        {{KEY_LEFT, KEY_CTRL}, N, false, false, 0},
        {{KEY_RIGHT, KEY_PAGE_UP}, N, false, false, 0},
        {{KEY_SHIFT, KEY_Z}, P, true, false, 0},
        {{KEY_SHIFT, KEY_OK}, N, false, false, KEY_OK},
        {{KEY_CTRL, KEY_PAGE_UP}, N, false, false, KEY_CTRL},
        {{KEY_PAGE_UP, KEY_PAGE_DOWN}, N, false, false, KEY_PAGE_UP},
        {{KEY_PAGE_DOWN, KEY_HOME}, N, false, false, KEY_PAGE_DOWN},
        {{KEY_HOME, KEY_END}, N, false, false, KEY_HOME},
        {{KEY_END, KEY_Z}, P, true, false, KEY_END},
        // Z and X need a prompt or choice and a shown window; C and V only the prompt or choice.
        {{KEY_Z}, P, true, false, KEY_Z},
        {{KEY_Z}, F, true, false, KEY_Z},
        {{KEY_Z}, S, true, false, KEY_Z},
        {{KEY_Z}, P, false, false, 0},
        {{KEY_Z}, PND_PRINT, true, false, 0},
        {{KEY_Z}, PND_WAIT, true, false, 0},
        {{KEY_Z}, PND_EFFECT, true, false, 0},
        {{KEY_X}, S, true, false, KEY_X},
        {{KEY_X}, F, false, false, 0},
        {{KEY_C}, P, false, false, KEY_C},
        {{KEY_C}, N, true, false, 0},
        {{KEY_V}, S, false, false, KEY_V},
        {{KEY_V}, PND_BACKLOG, true, false, 0},
        // A key whose condition fails stops the keys below it in that pass.
        {{KEY_Z, KEY_C}, P, false, false, 0},
        {{KEY_C, KEY_V}, N, false, false, 0},
        // While Ctrl is held: no Ctrl row, Shift is not tested, left and right still block.
        {{KEY_CTRL}, N, false, true, 0},
        {{KEY_CTRL, KEY_OK}, N, false, true, KEY_OK},
        {{KEY_CTRL, KEY_SHIFT, KEY_PAGE_UP}, N, false, true, KEY_PAGE_UP},
        {{KEY_CTRL, KEY_LEFT, KEY_PAGE_UP}, N, false, true, 0},
        {{KEY_CTRL, KEY_RIGHT, KEY_UP}, N, false, true, KEY_UP},
        {{KEY_CTRL, KEY_V}, S, false, true, KEY_V},
    };
    for (const ChooseCase& c : cases) {
        std::vector<unsigned> asked;
        auto isDown = [&](unsigned code) {
            asked.push_back(code);
            return c.down.count(code) != 0;
        };
        unsigned chosen = CKVT::ChooseInput(isDown, c.pending, c.windowShown, c.ctrlHeld);
        std::string keys;
        for (unsigned k : c.down)
            keys += CScriptedCore::Name(k) + " ";
        EXPECT_EQ(c.chosen, chosen) << keys << "pending " << c.pending;
        // Nothing is asked after the key that decided.
        if (chosen) {
            EXPECT_EQ(chosen, asked.back()) << keys;
        }
    }
}

TEST_F(MainLoopTest, AKeyActsWhenReleasedWhileTheGameRuns)
{
    s_bSetGate = true;
    g_frameGate = 1;
    m_Core.keys = {{KEY_OK}, {KEY_OK}, {KEY_OK}, {}};
    m_Core.PollInput();
    EXPECT_EQ(std::vector<std::string>{"act OK"}, m_Core.actions);
    EXPECT_EQ(3, m_Core.messageSteps);
    // The tick ran on every pass of the wait: text keeps typing while Enter is held.
    EXPECT_EQ(3, s_nModeCalls);
}

TEST_F(MainLoopTest, CtrlSkipsWhileHeldAndOtherKeysStillAct)
{
    m_Core.keys = {
        {KEY_CTRL},
        {KEY_CTRL, KEY_OK},
        {KEY_CTRL},
        {KEY_CTRL, KEY_SHIFT, KEY_PAGE_UP},
        {KEY_CTRL},
        {KEY_CTRL, KEY_LEFT, KEY_HOME},
        {KEY_CTRL},
        {},
    };
    m_Core.PollInput();
    const std::vector<std::string> expected = {"act CTRL", "act OK", "act PAGE_UP", "up CTRL"};
    EXPECT_EQ(expected, m_Core.actions);
}

TEST_F(MainLoopTest, ModifiersBlockCtrl)
{
    m_Core.keys = {{KEY_CTRL, KEY_SHIFT}, {}};
    m_Core.PollInput();
    EXPECT_TRUE(m_Core.actions.empty());
    EXPECT_EQ(0, m_Core.messageSteps);
}

TEST_F(MainLoopTest, ZNeedsAShownWindow)
{
    g_pending = PND_PPROMPT;
    m_Core.keys = {{KEY_Z}, {}};
    m_Core.PollInput();
    EXPECT_TRUE(m_Core.actions.empty());
    m_Core.windowShown = true;
    m_Core.pass = 0;
    m_Core.PollInput();
    EXPECT_EQ(std::vector<std::string>{"act Z"}, m_Core.actions);
}

TEST_F(MainLoopTest, WaitForAReleaseEndsWithTheWindow)
{
    m_Core.keys.assign(100, {KEY_CANCEL});
    m_Core.quitAfterSteps = 3;
    EXPECT_EQ(1, m_Core.WaitKeyRelease(KEY_CANCEL, 0));
    EXPECT_EQ(3, m_Core.messageSteps);
    EXPECT_EQ(1, m_Core.WaitKeyRelease(KEY_UP, 0));
    EXPECT_EQ(3, m_Core.messageSteps);
}

TEST_F(MainLoopTest, FrameGateAlternatesIdleAndWorkingPasses)
{
    std::vector<int> calls;
    for (int i = 0; i < 6; ++i) {
        m_Core.Tick();
        calls.push_back(s_nModeCalls);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 1, 2, 2, 3}), calls);

    // A mode function that sets the gate again (the interpreter ran) keeps every pass working.
    s_bSetGate = true;
    s_nModeCalls = 0;
    g_frameGate = 1;
    for (int i = 0; i < 4; ++i)
        m_Core.Tick();
    EXPECT_EQ(4, s_nModeCalls);
}

TEST_F(MainLoopTest, TheModeFunctionRerunsUntilNothingAsks)
{
    g_frameGate = 1;
    s_nRerunCalls = 5;
    m_Core.Tick();
    EXPECT_EQ(6, s_nModeCalls);
    EXPECT_EQ(0, m_Core.m_bRerun);
}

TEST_F(MainLoopTest, StopBatchEndsTheReruns)
{
    g_frameGate = 1;
    s_nRerunCalls = -1;
    s_nStopBatchAt = 3;
    m_Core.Tick();
    EXPECT_EQ(3, s_nModeCalls);
    EXPECT_EQ(0, m_Core.m_bStopBatch);
    EXPECT_EQ(0, m_Core.m_bRerun);
}

TEST_F(MainLoopTest, AClosingWindowEndsTheReruns)
{
    g_frameGate = 1;
    s_nRerunCalls = -1;
    GetApp()->SetState(APP_CLOSING);
    m_Core.Tick();
    EXPECT_EQ(1, s_nModeCalls);
    GetApp()->SetState(APP_DESTROYED);
    g_frameGate = 1;
    m_Core.Tick();
    EXPECT_EQ(2, s_nModeCalls);
}

TEST_F(MainLoopTest, AScriptThatNeverWaitsStillLetsTheWindowClose)
{
    g_frameGate = 1;
    s_nRerunCalls = -1;
    // The first message the batch lets through destroys the window.
    m_Core.quitAfterSteps = 1;
    m_Core.Tick();
    EXPECT_EQ(1, m_Core.messageSteps);
    EXPECT_GT(s_nModeCalls, 1);
}

TEST_F(MainLoopTest, MainLoopRunsUntilTheWindowIsDestroyed)
{
    m_Core.quitAfterSteps = 5;
    m_Core.keys = {{}, {KEY_UP}, {}, {}, {}, {}};
    m_Core.MainLoop();
    EXPECT_EQ(5, m_Core.messageSteps);
    EXPECT_EQ(std::vector<std::string>{"act UP"}, m_Core.actions);
}

TEST_F(MainLoopTest, TheClickThatActivatesTheWindowIsNoDecision)
{
    m_Core.keys = {{KEY_OK}, {KEY_OK}, {KEY_OK}, {}, {}};
    m_Core.OnMessage(NULL, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_EQ(3, m_Core.messageSteps);
    m_Core.PollInput();
    EXPECT_TRUE(m_Core.actions.empty());

    // Losing activation pumps nothing; gaining it takes at least one step.
    m_Core.OnMessage(NULL, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(3, m_Core.messageSteps);
    m_Core.OnMessage(NULL, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(4, m_Core.messageSteps);
}

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakePlainWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VelmoraCoreTestWindow";
    RegisterClassA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL,
                           wc.hInstance, nullptr);
}

TEST_F(MainLoopTest, ClosingAsksFirstAndCancelKeepsTheGame)
{
    HWND hwnd = MakePlainWindow();
    ASSERT_TRUE(hwnd != NULL);
    GetApp()->SetState(APP_ACTIVE);
    CMessageBoxRecorder boxes;
    boxes.Answer(IDCANCEL);
    EXPECT_EQ(1, m_Core.OnMessage(hwnd, WM_CLOSE, 0, 0));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("終了してもよろしいですか？", boxes.Boxes()[0].text);
    EXPECT_EQ("確認", boxes.Boxes()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL), boxes.Boxes()[0].flags);
    EXPECT_EQ(hwnd, boxes.Boxes()[0].owner);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(APP_ACTIVE, GetApp()->GetState());

    boxes.Answer(IDOK);
    EXPECT_EQ(0, m_Core.OnMessage(hwnd, WM_CLOSE, 0, 0));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(APP_CLOSING, GetApp()->GetState());

    EXPECT_EQ(0, m_Core.m_bQuit);
    m_Core.OnMessage(hwnd, WM_DESTROY, 0, 0);
    EXPECT_EQ(1, m_Core.m_bQuit);
    EXPECT_FALSE(m_Core.PumpOnce());
}

TEST(Core, StartsAsTheDataModelSays)
{
    CKVT core;
    EXPECT_EQ(1, core.m_bReadTextColour);
    EXPECT_EQ(0, core.m_bQuit);
    EXPECT_EQ(0, core.m_bLaunchInstalled);
    EXPECT_TRUE(core.m_pVirtualScreen == nullptr);
    EXPECT_STREQ("", core.m_szVoiceArchive);
    // Nothing to start at exit when start-up did not ask for it.
    core.LaunchInstalledCopy();
}

} // namespace
