/*
 * Keeps the game running on one thread: the main loop takes one message, polls the input and ticks
 * until the window is destroyed. A chosen input acts on its release, and the wait for that release
 * pumps messages and ticks too, so the game goes on inside nested loops. The mode function runs in
 * the tick's working pass and again for as long as it asks for a rerun. WM_DESTROY only sets
 * m_bQuit; each loop here checks that flag and unwinds, and the teardown follows the outermost
 * one.
 */
#include "game/engine/events/EventInput.h"
#include "framework/AppServices.h"
#include "framework/MessageBox.h"
#include "game/core/KeyManager.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/engine/events/MenuDispatch.h"
#include "game/engine/message/MessageWindow.h"
#include "game/screens/MainMenu.h"
#include "game/sound/SoundByKind.h"

int g_frameGate = 0;

// The timer work of the tick runs at most this often.
static const DWORD kEventTickMs = 33;
// A batch of statements that never waits still lets the window take its messages this often.
static const DWORD kRerunYieldMs = 50;

static bool IsPromptOrChoice(unsigned pending)
{
    return pending == PND_PPROMPT || pending == PND_FPROMPT || pending == PND_SLCT;
}

// With OK and Ctrl both down the result is KEY_OK, because the first table is asked before Ctrl.
// With Left and Page Up both down it is 0, because Left ends the search.
unsigned CKVT::ChooseInput(const std::function<bool(unsigned)>& isDown, unsigned pending,
                           bool windowShown, bool ctrlHeld)
{
    static const unsigned kFirst[] = {KEY_OK, KEY_CANCEL, KEY_UP, KEY_DOWN};
    for (unsigned code : kFirst)
        if (isDown(code))
            return code;
    // Ctrl is still down in each poll made while it is held; returning it here would enter OnCtrl
    // again from within its own wait.
    if (ctrlHeld) {
        if (isDown(KEY_LEFT) || isDown(KEY_RIGHT))
            return 0;
    } else {
        if (isDown(KEY_LEFT) || isDown(KEY_RIGHT) || isDown(KEY_SHIFT))
            return 0;
        if (isDown(KEY_CTRL))
            return KEY_CTRL;
    }
    static const unsigned kPages[] = {KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_HOME, KEY_END};
    for (unsigned code : kPages)
        if (isDown(code))
            return code;
    // A key whose condition fails ends the search for this pass.
    struct GuardedKey {
        unsigned code;
        bool needsWindow;
    };
    static const GuardedKey kGuarded[] = {
        {KEY_Z, true}, {KEY_X, true}, {KEY_C, false}, {KEY_V, false}};
    bool prompt = IsPromptOrChoice(pending);
    // At a prompt with no window shown, Z gives 0 even when C is down as well, while C alone gives
    // KEY_C.
    for (const GuardedKey& key : kGuarded)
        if (isDown(key.code))
            return (prompt && (windowShown || !key.needsWindow)) ? key.code : 0u;
    return 0;
}

int CKVT::IsInputDown(unsigned code)
{
    return m_pKeyManager ? m_pKeyManager->IsKey(code, nullptr) : 0;
}

void CKVT::MessageStep()
{
    MSG msg;
    // At most one message is taken per call, so a long queue cannot hold back the tick.
    if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // With an active window the thread only gives up its time slice; in the background it sleeps
    // 30 ms per pass to spare the processor.
    Sleep(GetActiveWindow() ? 0 : 30);
}

bool CKVT::IsMessageWindowShown()
{
    return AnyMessageWindowShown() != 0;
}

void CKVT::ActOnInput(unsigned code)
{
    switch (code) {
    case KEY_OK:
        EventDecide(1);
        break;
    case KEY_CANCEL:
        EventCancel();
        break;
    case KEY_Z:
        CallSaveScreen();
        break;
    case KEY_X:
        CallLoadScreen();
        break;
    case KEY_C:
        OpenBacklog(m_hWnd);
        break;
    case KEY_V:
        SkipToNextChoice(m_hWnd);
        break;
    default:
        EventInput(code);
        break;
    }
}

void CKVT::ActOnKeyUp(unsigned code)
{
    EventKeyUp(code);
}

bool CKVT::PumpOnce()
{
    MessageStep();
    return m_bQuit != 1;
}

void CKVT::MainLoop()
{
    StartUp();
    for (;;) {
        MessageStep();
        // The message just dispatched may have destroyed the window, so the flag is checked before
        // the input and the tick are run.
        if (m_bQuit == 1)
            break;
        PollInput();
        Tick();
    }
    Teardown();
}

void CKVT::ActOnChosenInput(unsigned code)
{
    if (code == 0)
        return;
    if (code == KEY_CTRL) {
        OnCtrl();
        return;
    }
    // The key acts when it is let go; meanwhile the game keeps running.
    WaitKeyRelease(code, 0);
    ActOnInput(code);
}

void CKVT::PollInput()
{
    auto isDown = [this](unsigned code) { return IsInputDown(code) != 0; };
    ActOnChosenInput(ChooseInput(isDown, g_pending, IsMessageWindowShown(), false));
}

void CKVT::PollInputNoModifiers()
{
    auto isDown = [this](unsigned code) { return IsInputDown(code) != 0; };
    ActOnChosenInput(ChooseInput(isDown, g_pending, IsMessageWindowShown(), true));
}

void CKVT::OnCtrl()
{
    // Skipping runs while Ctrl is held; the other keys still act meanwhile.
    ActOnInput(KEY_CTRL);
    WaitKeyRelease(KEY_CTRL, 1);
    ActOnKeyUp(KEY_CTRL);
}

// An input that is already up returns without pumping or ticking. The result is 1 on a quit as
// well, so it does not tell a release from a quit.
int CKVT::WaitKeyRelease(unsigned code, int pumpInput)
{
    if (!IsInputDown(code))
        return 1;
    do {
        MessageStep();
        if (m_bQuit == 1)
            return 1;
        // This poll may itself wait for another key; a release of the outer key is then noticed
        // only after that key is up.
        if (pumpInput == 1)
            PollInputNoModifiers();
        Tick();
    } while (IsInputDown(code));
    return 1;
}

static bool IsClosing()
{
    AppState state = GetAppLinks()->State();
    return state == APP_CLOSING || state == APP_DESTROYED;
}

void CKVT::Tick()
{
    if (IsInputDown(KEY_WHEEL) && m_pKeyManager) {
        // Taken before the handler pumps messages, so that a turn arriving meanwhile is kept.
        unsigned wheel = m_pKeyManager->GetWheel();
        m_pKeyManager->SetWheel(0);
        EventWheel(wheel);
    }
    EventHover(m_hWnd);

    // A gate other than 1 costs one pass: it is set and the tick returns, so the mode function
    // runs in the next one. Code that sets the gate to 1 itself skips that idle pass.
    if (g_frameGate != 1) {
        g_frameGate = 1;
        return;
    }
    g_frameGate = 0;
    DWORD batchStart = AppTime();
    do {
        // Cleared before each run, so the mode function must ask again every time it wants another
        // one.
        m_bRerun = 0;
        if (g_modeFunction)
            g_modeFunction();
        if (m_bRerun == 1 && AppTime() - batchStart >= kRerunYieldMs) {
            // Statements that never wait must not keep the window from its messages.
            MessageStep();
            batchStart = AppTime();
        }
        // Tested after the mode function and the message step, since both can change these states.
        // A stop request is used up here and ends one batch only.
        if (m_bStopBatch == 1 || m_bQuit == 1 || IsClosing()) {
            m_bStopBatch = 0;
            m_bRerun = 0;
        }
    } while (m_bRerun == 1);

    DWORD now = AppTime();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x20 it is 48,
    // which is due.
    if (now - m_dwLastEventTick >= kEventTickMs) {
        m_dwLastEventTick = now;
        EventTick();
    }
    UpdateMessageText();
}

LRESULT CKVT::OnClose(HWND hwnd)
{
    if (ShowSystemMessageBox(hwnd, "終了してもよろしいですか？", "確認", MB_OKCANCEL) != IDOK)
        return 1;
    // Set before the window goes, so that a batch still running further up the stack sees the
    // closing state and ends.
    GetAppLinks()->SetState(APP_CLOSING);
    DestroyWindow(hwnd);
    return 0;
}

// Messages are pumped here without polling or ticking, so the game stands still until both OK and
// Cancel are up or the window is gone.
void CKVT::OnActivate(UINT activation)
{
    if (activation != WA_ACTIVE && activation != WA_CLICKACTIVE)
        return;
    // The click that activated the window is no decision.
    while (PumpOnce() && (IsInputDown(KEY_OK) || IsInputDown(KEY_CANCEL))) {
    }
}

LRESULT CKVT::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CLOSE:
        return OnClose(hwnd);
    case WM_DESTROY:
        m_bQuit = 1;
        return 0;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam));
        return 0;
    case WM_PAINT:
        // While a screen runs, the screen paints.
        if (m_bMenuGreyed == 0)
            PaintMainWindow(hwnd);
        return 0;
    case WM_COMMAND:
        OnCommand(hwnd, LOWORD(wParam), lParam, HIWORD(wParam));
        return 0;
    case WM_USER + 1:
        OnSoundStreamEnd(hwnd, wParam);
        return 0;
    default:
        return 0;
    }
}
