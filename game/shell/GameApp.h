#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "framework/AppServices.h"
#include "framework/Mutex.h"
#include "framework/Window.h"
#include "game/engine/links/AppLinks.h"

class CDirectDraw;
class CKeyManager;
class CKVT;
class CCharaCheck;

// The application object of game: start-up, shut-down, the window policy (first listener of the
// main window), the clock, one step of the message pump and the message box.
class CGameApp : public IMessageListener {
public:
    CGameApp();
    ~CGameApp() override;

    int Init(HINSTANCE instance, const char* commandLine);
    void Exit();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    DWORD GetTime() const;
    bool PumpMessage();
    int ShowMessageBox(const char* text, UINT flags, HWND owner);
    void MoveCursorTo(int x, int y);

    AppState GetState() const { return m_nState; }
    void SetState(AppState state) { m_nState = state; }
    void SetInModal(int inModal) { m_bInModal = inModal; }
    int IsInModal() const { return m_bInModal; }
    int* GetMMXFlag() { return &m_bMMX; }
    CWindow* GetWindow() { return m_pWindow; }
    CKeyManager* GetKeyManager() { return m_pKeyManager; }
    const std::string& GetArgument() const { return m_strArgument; }

    // The message-box flags: an exclamation icon where the flags name none.
    static UINT MessageBoxFlags(UINT flags);
    // The first non-empty argument after the program name, or empty.
    static std::string FirstArgument(const char* commandLine);

    HINSTANCE m_hInstance;
    CWindow* m_pWindow;
    CMutex m_Mutex;
    int m_bCoarseTimer;
    TIMECAPS m_TimeCaps;
    std::string m_strArgument;
    AppState m_nState;
    CDirectDraw* m_pDirectDraw;
    CKeyManager* m_pKeyManager;
    CKVT* m_pCore;
    CCharaCheck* m_pCharaCheck;
    int m_bMMX;
    int m_bInModal;
    int m_bMinimisedFromFullScreen;

private:
    void OnDestroy(HWND hwnd);
    void OnActivate(HWND hwnd, WPARAM wParam);
    void OnActivateApp(HWND hwnd, WPARAM wParam);
    LRESULT OnEraseBkgnd();
    LRESULT OnSysCommand(HWND hwnd, WPARAM wParam);
    void OnSysKeyUp(HWND hwnd, WPARAM wParam);
    void OnExitMenuLoop();
    void CentreWindow(const CREATESTRUCTA& cs);

    // What Init began, so that Exit undoes exactly that.
    bool m_bTimerPeriodBegun;
    bool m_bComInitialised;
};

extern CGameApp g_app;
// Set by the run's first background erase of the main window; every later request is refused.
extern bool g_backgroundErased;

CGameApp* GetApp();
CCharaCheck* GetCharaCheck();
CDirectDraw* GetDirectDraw();
HINSTANCE GetInstance();
int ProbeCpu();
int DebugTrace(const char* text);
