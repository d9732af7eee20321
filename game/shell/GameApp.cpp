/*
 * Builds the application around one global object, g_app, and takes it down again. Init creates
 * the window, DirectDraw, the key manager, the engine core and the character check in that order,
 * and Exit also copes with a start that stopped halfway. Window messages reach OnMessage, which
 * tracks activation and full-screen switches in m_nState and m_bMinimisedFromFullScreen. Lower
 * layers get at the object through function pointers and links registered during static
 * initialisation, before Init has created anything.
 */
#include "game/shell/GameApp.h"

#include <cpuid.h>
#include <winnls32.h>

#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/ProgramArgument.h"
#include "framework/TimerPeriod.h"
#include "game/core/DirectDraw.h"
#include "game/core/KeyManager.h"
#include "game/core/Settings.h"
#include "game/engine/KVT.h"
#include "game/resources/resource.h"
#include "game/screens/MainMenu.h"
#include "game/sound/CharaCheck.h"

CGameApp g_app;

static const char kAppCaption[] = "KVT";
static const char kGameTitle[] = "Velmora";
static const char kWindowClass[] = "KVT";
bool g_backgroundErased = false;

CGameApp::CGameApp()
    : m_hInstance(NULL), m_pWindow(nullptr), m_bCoarseTimer(0), m_TimeCaps(),
      m_nState(APP_ACTIVE), m_pDirectDraw(nullptr), m_pKeyManager(nullptr), m_pCore(nullptr),
      m_pCharaCheck(nullptr), m_bMMX(0), m_bInModal(0), m_bMinimisedFromFullScreen(0),
      m_bTimerPeriodBegun(false), m_bComInitialised(false)
{
}

// CDialog has held the address of m_bInModal since Init, so it must drop it before the member goes
// away.
CGameApp::~CGameApp()
{
    CDialog::ForgetInModalFlag(&m_bInModal);
    m_Mutex.Release();
}

std::string CGameApp::FirstArgument(const char* commandLine)
{
    return FirstNonEmptyArgument(commandLine);
}

// Returns 1 when everything is up, else 0. A failure leaves the objects made so far in their
// members for Exit to release.
int CGameApp::Init(HINSTANCE instance, const char* commandLine)
{
    // Comes first so that a refused mutex ends the start before any timer, COM or window set-up.
    if (!m_Mutex.Create(kSingleInstanceMutexName))
        return 0;
    m_strArgument = FirstArgument(commandLine);
    m_hInstance = instance;
    // Modal dialogs keep the game from leaving full-screen mode while they have the focus.
    CDialog::SetInModalFlag(&m_bInModal);

    m_bCoarseTimer = BeginTimerPeriod(&m_TimeCaps, &m_bTimerPeriodBegun);

    int level = ProbeCpu();
    // ProbeCpu levels 3 and 4 both mean MMX is present.
    m_bMMX = (level >= 3) ? 1 : 0;

    // Failure is not fatal. The flag is kept because CoUninitialize must be called only after a
    // successful CoInitialize.
    if (SUCCEEDED(CoInitialize(NULL)))
        m_bComInitialised = true;

    m_pWindow = new (std::nothrow) CWindow;
    if (!m_pWindow) {
        ShowSystemMessageBox(NULL, "Window Class の作成に失敗しました", kAppCaption,
                             MB_ICONEXCLAMATION);
        return 0;
    }
    // Added before Create, so that the object is already listening when the window is made.
    m_pWindow->m_Listeners.Add(this);

    CREATESTRUCTA cs = {};
    cs.lpCreateParams = NULL;
    cs.hInstance = m_hInstance;
    cs.hMenu = LoadMenuA(m_hInstance, MAKEINTRESOURCEA(IDR_MAINMENU));
    cs.hwndParent = NULL;
    cs.cy = 600;
    cs.cx = 800;
    cs.y = 0;
    cs.x = 0;
    cs.style = static_cast<LONG>(0x82CB0000u);
    cs.lpszName = kGameTitle;
    cs.lpszClass = kWindowClass;
    cs.dwExStyle = 0;
    if (m_pWindow->Create(&cs) != 0) {
        // A window destroys its own menu, but here none was created to take it over, so it is
        // freed by hand.
        if (cs.hMenu)
            DestroyMenu(cs.hMenu);
        AppMessageBox("ウィンドウの作成に失敗しました。", 0);
        return 0;
    }
    CentreWindow(cs);
    HWND hwnd = m_pWindow->m_hWnd;

    m_pDirectDraw = new (std::nothrow) CDirectDraw;
    if (!m_pDirectDraw) {
        AppMessageBox("DirectDrawクラスの作成に失敗しました。", 0);
        return 0;
    }
    if (!m_pDirectDraw->Init(hwnd)) {
        AppMessageBox("DirectDrawクラスの初期化に失敗しました。", 0);
        return 0;
    }
    m_pDirectDraw->SetMode(1);

    m_pKeyManager = new (std::nothrow) CKeyManager;
    if (!m_pKeyManager) {
        AppMessageBox("キーマネージャークラスの作成に失敗しました。", 0);
        return 0;
    }
    if (!m_pKeyManager->Init(hwnd)) {
        AppMessageBox("キーマネージャークラスの初期化に失敗しました。", 0);
        return 0;
    }

    m_pCore = new (std::nothrow) CKVT;
    if (!m_pCore) {
        AppMessageBox("KVTクラスの作成に失敗しました。", 0);
        return 0;
    }
    if (!m_pCore->Init(hwnd, m_hInstance, m_pKeyManager))
        return 0;

    m_pCharaCheck = new (std::nothrow) CCharaCheck;
    if (!m_pCharaCheck) {
        AppMessageBox("キャラ識別チェッククラスの作成に失敗しました。", 0);
        return 0;
    }

    // The core and the key manager start listening only after all set-up has succeeded; until then
    // only this object was added as a listener here.
    m_pWindow->m_Listeners.Add(m_pCore);
    m_pWindow->m_Listeners.Add(m_pKeyManager);
    m_pWindow->Show(SW_SHOW);
    m_pWindow->SetForeground();
    m_pWindow->SetFocus();
    WINNLSEnableIME(hwnd, FALSE);
    return 1;
}

// Grows the client size by frame and menu, then centres the result. An outer size of 806 x 645 on
// a 1024 x 768 desktop goes to (109, 61); a side larger than the desktop starts at 0, which keeps
// the caption in view.
void CGameApp::CentreWindow(const CREATESTRUCTA& cs)
{
    RECT rc = {cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    AdjustWindowRect(&rc, static_cast<DWORD>(cs.style), TRUE);
    int outerW = rc.right - rc.left;
    int outerH = rc.bottom - rc.top;
    RECT desk;
    ::GetClientRect(GetDesktopWindow(), &desk);
    int deskW = desk.right - desk.left;
    int deskH = desk.bottom - desk.top;
    int x = (outerW >= deskW) ? 0 : (deskW - outerW) / 2;
    int y = (outerH >= deskH) ? 0 : (deskH - outerH) / 2;
    m_pWindow->SetPos(HWND_NOTOPMOST, x, y, outerW, outerH, 0);
}

// The window goes first, while the listeners it may still call exist. Each part is tested and then
// nulled, so the function works after any partial Init.
void CGameApp::Exit()
{
    if (m_pWindow) {
        // After a failed start-up the window still exists: take it down too.
        HWND hwnd = m_pWindow->m_hWnd;
        if (hwnd && IsWindow(hwnd))
            DestroyWindow(hwnd);
        delete m_pWindow;
        m_pWindow = nullptr;
    }
    if (m_pDirectDraw) {
        m_pDirectDraw->Release();
        delete m_pDirectDraw;
        m_pDirectDraw = nullptr;
    }
    if (m_pKeyManager) {
        m_pKeyManager->Release();
        delete m_pKeyManager;
        m_pKeyManager = nullptr;
    }
    // Released before LaunchInstalledCopy, so that an instance started there finds the mutex free.
    m_Mutex.Release();
    if (m_pCore) {
        m_pCore->LaunchInstalledCopy();
        delete m_pCore;
        m_pCore = nullptr;
    }
    if (m_pCharaCheck) {
        m_pCharaCheck->FreeData();
        delete m_pCharaCheck;
        m_pCharaCheck = nullptr;
    }
    EndTimerPeriod(m_TimeCaps, &m_bTimerPeriodBegun);
    if (m_bComInitialised) {
        CoUninitialize();
        m_bComInitialised = false;
    }
}

// Both clocks are 32-bit milliseconds that wrap after about 49.7 days, so compare times by
// unsigned subtraction.
DWORD CGameApp::GetTime() const
{
    return m_bCoarseTimer ? GetTickCount() : timeGetTime();
}

// Handles one message at most per call, so callers must keep calling it. False means the window
// has been destroyed and the caller's loop must end.
bool CGameApp::PumpMessage()
{
    MSG msg;
    if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // GetActiveWindow is null when no window of this thread is active; the longer sleep then
    // spares the processor in the background.
    Sleep(GetActiveWindow() ? 0 : 30);
    return m_nState != APP_DESTROYED;
}

// Adds the exclamation icon where the caller chose none: MB_YESNO (4) becomes 0x34. Retry and
// abort boxes keep their flags unchanged.
UINT CGameApp::MessageBoxFlags(UINT flags)
{
    UINT type = flags & MB_TYPEMASK;
    if ((flags & MB_ICONMASK) == 0 &&
        (type == MB_OK || type == MB_OKCANCEL || type == MB_YESNOCANCEL || type == MB_YESNO))
        flags |= MB_ICONEXCLAMATION;
    return flags;
}

int CGameApp::ShowMessageBox(const char* text, UINT flags, HWND owner)
{
    if (owner && IsWindow(owner)) {
        SetForegroundWindow(owner);
        ::SetFocus(owner);
    }
    return ShowSystemMessageBox(owner, text, kAppCaption, MessageBoxFlags(flags));
}

// The key manager gets client coordinates, while SetCursorPos needs screen coordinates. Does
// nothing before Init has made the key manager.
void CGameApp::MoveCursorTo(int x, int y)
{
    if (!m_pKeyManager)
        return;
    m_pKeyManager->SetCursor(x, y);
    POINT pt = {x, y};
    ::ClientToScreen(m_pKeyManager->GetHwnd(), &pt);
    SetCursorPos(pt.x, pt.y);
}

LRESULT CGameApp::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_DESTROY:
        OnDestroy(hwnd);
        return 0;
    case WM_ACTIVATE:
        OnActivate(hwnd, wParam);
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd();
    case WM_ACTIVATEAPP:
        OnActivateApp(hwnd, wParam);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // The system-menu icon does nothing (the window does not close through it).
        return (wParam == HTSYSMENU) ? 1 : 0;
    case WM_SYSKEYUP:
        OnSysKeyUp(hwnd, wParam);
        return 0;
    case WM_SYSCOMMAND:
        return OnSysCommand(hwnd, wParam);
    case WM_EXITMENULOOP:
        OnExitMenuLoop();
        return 0;
    default:
        return 0;
    }
}

void CGameApp::OnDestroy(HWND hwnd)
{
    RetireMainWindow(hwnd);
    // From here on PumpMessage returns false, which ends the loops waiting on it.
    m_nState = APP_DESTROYED;
}

// Activation messages can still arrive while the window closes; this test keeps them from
// overwriting the closing or destroyed state.
static bool IsFinalState(AppState state)
{
    return state == APP_CLOSING || state == APP_DESTROYED;
}

void CGameApp::OnActivate(HWND hwnd, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case WA_INACTIVE:
        if (!IsFinalState(m_nState))
            m_nState = APP_INACTIVE;
        break;
    case WA_ACTIVE:
        // A non-zero high word means the window is still minimised, so the return to full screen
        // waits for a later activation.
        if (m_bMinimisedFromFullScreen == 1 && HIWORD(wParam) == 0) {
            // Cleared before the calls below, which can send further activation messages; a second
            // pass here would toggle the mode again.
            m_bMinimisedFromFullScreen = 0;
            OpenIcon(hwnd);
            ToggleFullScreen(hwnd, 0);
        }
        if (!IsFinalState(m_nState))
            m_nState = APP_ACTIVE;
        break;
    case WA_CLICKACTIVE:
        if (!IsFinalState(m_nState))
            m_nState = APP_ACTIVE;
        break;
    default:
        break;
    }
}

// Reacts only to the application losing the focus. In full screen it leaves that mode and
// minimises the window, unless a modal dialog is open or the game is closing.
void CGameApp::OnActivateApp(HWND hwnd, WPARAM wParam)
{
    if (m_nState == APP_DESTROYED || wParam != 0)
        return;
    if (g_settings.windowed != 1 && m_bInModal == 0 && m_nState != APP_CLOSING) {
        ToggleFullScreen(hwnd, 0);
        // Despite its name, CloseWindow minimises the window and does not destroy it.
        CloseWindow(hwnd);
        Sleep(1000);
        // A null window handle invalidates all windows, so the desktop is redrawn after the mode
        // change.
        InvalidateRect(NULL, NULL, TRUE);
        // Set last, so that an activation arriving during the switch does not take it for a return
        // to the game.
        m_bMinimisedFromFullScreen = 1;
    }
}

// Answers 0 for the first erase and 1 from then on; in Win32 a non-zero answer says the background
// needs no further erasing.
LRESULT CGameApp::OnEraseBkgnd()
{
    if (!g_backgroundErased) {
        g_backgroundErased = true;
        return 0;
    }
    return 1;
}

LRESULT CGameApp::OnSysCommand(HWND hwnd, WPARAM wParam)
{
    // Windows uses the low four bits of the command itself; without the mask, 0xF032 from a
    // double-click on the caption would not match SC_MAXIMIZE.
    switch (wParam & 0xFFF0) {
    case SC_RESTORE:
        if (IsIconic(hwnd) && m_bMinimisedFromFullScreen == 1) {
            // Cleared before the toggle, so that the activation following the restore does not
            // switch the mode a second time.
            m_bMinimisedFromFullScreen = 0;
            ToggleFullScreen(hwnd, 1);
        }
        return 0;
    case SC_MAXIMIZE:
        // Maximising switches between windowed and full screen instead.
        m_bMinimisedFromFullScreen = 0;
        ToggleFullScreen(hwnd, 1);
        return 1;
    case SC_SCREENSAVE:
        return 1;
    default:
        return 0;
    }
}

// Releasing Alt in full screen brings up the menu bar if it is hidden. g_menuBarShown keeps a
// second release from setting it again.
void CGameApp::OnSysKeyUp(HWND hwnd, WPARAM wParam)
{
    if (wParam != VK_MENU || g_settings.windowed == 1 || g_menuBarShown != 0)
        return;
    ::SetMenu(hwnd, g_hMenu);
    DrawMenuBar(hwnd);
    g_menuBarShown = 1;
    RepositionSaveCommentEdit(1);
}

void CGameApp::OnExitMenuLoop()
{
    // The click that closed a menu must not reach the game.
    while (m_nState != APP_DESTROYED && m_pKeyManager && m_pKeyManager->IsKey(KEY_OK, nullptr)) {
        // Messages must keep flowing during the wait, since WM_DESTROY is what sets the state that
        // ends it early.
        MSG msg;
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(GetActiveWindow() ? 0 : 30);
    }
}

// Returns 1 without CPUID, 2 with CPUID but no MMX, 3 with MMX, and 4 if feature bit 15 is set as
// well. The answer is kept in s_level, where 0 means not probed yet, so the sleep and the probing
// happen once.
int ProbeCpu()
{
    static int s_level = 0;
    if (s_level == 0) {
        Sleep(10);
        // __get_cpuid_max tries the ID flag of EFLAGS first and answers 0 without CPUID.
        if (__get_cpuid_max(0, nullptr) == 0) {
            s_level = 1;
        } else {
            unsigned a = 0, b = 0, c = 0, d = 0;
            __get_cpuid(1, &a, &b, &c, &d);
            if (!(d & (1u << 23)))
                s_level = 2;
            else
                s_level = (d & (1u << 15)) ? 4 : 3;
        }
    }
    return s_level;
}

CGameApp* GetApp() { return &g_app; }
CCharaCheck* GetCharaCheck() { return g_app.m_pCharaCheck; }
CDirectDraw* GetDirectDraw() { return g_app.m_pDirectDraw; }
HINSTANCE GetInstance() { return g_app.m_hInstance; }
// Null until Init has made the window object, which leaves early message boxes without an owner.
static HWND AppMainHwnd() { return g_app.m_pWindow ? g_app.m_pWindow->m_hWnd : NULL; }

static int AppBox(const char* text, UINT flags)
{
    return g_app.ShowMessageBox(text, flags, AppMainHwnd());
}

static DWORD AppClock()
{
    return g_app.GetTime();
}


namespace {
// The engine's view of the application object.
class CShellAppLinks : public CAppLinks {
public:
    // Each method asks g_app at the time of the call, because its objects appear during Init and
    // vanish in Exit. Callers can therefore get null outside that span.
    CKVT* Core() override { return g_app.m_pCore; }
    AppState State() override { return g_app.GetState(); }
    void SetState(AppState state) override { g_app.SetState(state); }
    bool PumpMessage() override { return g_app.PumpMessage(); }
    void MoveCursorTo(int x, int y) override { g_app.MoveCursorTo(x, y); }
    void SetInModal(int inModal) override { g_app.SetInModal(inModal); }
    CWindow* MainWindow() override { return g_app.GetWindow(); }
    CKeyManager* KeyManager() override { return g_app.m_pKeyManager; }
    CDirectDraw* DirectDraw() override { return g_app.m_pDirectDraw; }
    CCharaCheck* CharaCheck() override { return g_app.m_pCharaCheck; }
};
// Must stay above the registration below, as must g_app: statics of one source file are
// initialised in the order of their definition.
CShellAppLinks s_appLinks;
}

// Registered before WinMain runs, so every layer's message boxes carry the game's caption, every
// layer reads the application's clock and MMX flag, and the engine reaches the application.
static const bool s_bServicesRegistered =
    (SetAppServices(&AppMainHwnd, &AppBox), SetAppClock(&AppClock), SetAppMMXFlag(g_app.GetMMXFlag()),
     SetAppLinks(&s_appLinks), true);

// Discards the text and returns 0.
int DebugTrace(const char*)
{
    return 0;
}
