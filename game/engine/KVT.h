#pragma once
#include <windows.h>

#include <functional>

#include "framework/MessageListener.h"
#include "framework/Path.h"
#include "game/engine/InstallLocation.h"
#include "game/screens/AlbumScreen.h"
#include "game/screens/BgmScreen.h"
#include "game/screens/EndingScreen.h"
#include "game/screens/LogoScreen.h"
#include "game/screens/MovieScreen.h"
#include "game/screens/ReplayScreen.h"
#include "game/screens/SaveLoadScreen.h"
#include "game/screens/StaffRollScreen.h"

class CKeyManager;
class CSurface;
class CFilterDialog;
class CWindowPart;

// 1 when the next pass of the tick is a working pass (the mode function runs); set by the event
// step before it runs the interpreter and by the printer while it types.
extern int g_frameGate;

// A variable of the global list (scope 1) or of the script's own list, its name compared
// without regard to ASCII case: the text of a string variable, or null with an integer
// variable's value in *value (0 otherwise).
const char* FindScriptVariable(const char* name, int scope, int* value);

// The engine core: one instance owned by the application object, second listener of the main
// window. It finds the installation, runs the main loop with the input polling and the tick, and
// holds the flags through which interpreter, event mode, effects, screens and menu meet.
class CKVT : public IMessageListener {
public:
    CKVT();
    ~CKVT() override;

    // 1 ok; 0 start-up must end (m_bLaunchInstalled says whether another copy is to be started).
    int Init(HWND hwnd, HINSTANCE instance, CKeyManager* keyManager);
    // Undoes Init after the main loop (and on a late Init failure).
    void Teardown();
    // Starts the installed program when start-up found this one running from elsewhere.
    void LaunchInstalledCopy();

    // Runs the game until the main window is destroyed, then tears down.
    void MainLoop();
    // One call each per pass of every loop that keeps the game running.
    void PollInput();
    void Tick();
    // Keeps the game running until code is released (pumpInput 1: other keys still act); 1.
    int WaitKeyRelease(unsigned code, int pumpInput);
    // One message and the sleep; false once the main window is gone.
    bool PumpOnce();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Menu dispatch and the start of the main loop.
    void StartUp();
    void OnCommand(HWND hwnd, UINT id, LPARAM lParam, UINT notifyCode);
    void SyncBattleEasy();
    // Enables (1) or greys (anything else) the items that must not be used while a screen runs.
    void SetMenuEnabled(int enable);
    // The game screens, each run to its end on the UI thread.
    void RunSaveScreen();
    void RunLoadScreen();
    void RunCgAlbum();
    void RunMusicRoom();
    void RunSceneReplay();
    void RunEndingList();
    void RunMovie(const char* file, int x, int y);

    // The text-window parts: the name window over (x, y), its size from its file header (the
    // defaults without one), and the cells placed at (x, y) inside r at a constant alpha.
    static constexpr int kNoNameWindowWidth = 248;
    static constexpr int kNoNameWindowHeight = 36;
    void DrawNameWindow(int x, int y);
    int GetNameWindowWidth() const;
    int GetNameWindowHeight() const;
    void BlendMessageCell(int x, int y, const RECT* r, int alpha);
    void BlendNameCell(int x, int y, const RECT* r, int alpha);
    // Makes the three parts over the display screen (the loop's start-up).
    void CreateWindowParts();

    // The input that acts in a pass: the first row of the priority table that is down, KEY_CTRL
    // for Ctrl's own handling, or 0. isDown is asked in the table's order and no further than
    // needed. ctrlHeld: the table run while Ctrl is held (no Ctrl row, Shift not tested).
    static unsigned ChooseInput(const std::function<bool(unsigned)>& isDown, unsigned pending,
                                bool windowShown, bool ctrlHeld);

    HWND m_hWnd;
    CKeyManager* m_pKeyManager;
    CLogoScreen m_LogoScreen;
    CStaffRollScreen m_StaffRollScreen;
    CSaveLoadScreen m_SaveLoadScreen;
    CAlbumScreen m_AlbumScreen;
    CBgmScreen m_BgmScreen;
    CReplayScreen m_ReplayScreen;
    CMovieScreen m_MovieScreen;
    CEndingScreen m_EndingScreen;
    int m_bMenuGreyed;
    int m_bSceneChanged;
    CSurface* m_pVirtualScreen;
    CFilterDialog* m_pFilterDialog;
    CWindowPart* m_pNameWindow;
    CWindowPart* m_pMessageCell;
    CWindowPart* m_pNameCell;
    CPath m_RunningPath;
    CPath m_InstalledPath;
    int m_bSaveAllowed;
    int m_bLoadAllowed;
    int m_bQuit;
    int m_bStopBatch;
    int m_bRerun;
    int m_bFullInstall;
    char m_szVoiceArchive[kPathBufferSize];
    char m_szSetupIni[kPathBufferSize];
    int m_bLaunchInstalled;
    DWORD m_dwLastEventTick;
    // The raster state (1 start, 2 run, 3 stop, 0 off) and variant (0 wave, 1 ripple): the very
    // ones the picture code's raster steps read and move, not copies of them.
    int& m_nRasterState;
    int& m_nRasterVariant;
    int m_bReadTextColour;
    int m_nFadedOut;
    int m_bMessageCellLoaded;
    int m_bNameCellLoaded;
    int m_bBattleEasy;

protected:
    // Where the loop meets the key manager, the message queue and the event handlers; apart so
    // that a test can stand in for them.
    virtual int IsInputDown(unsigned code);
    virtual void MessageStep();
    virtual bool IsMessageWindowShown();
    // What a released input does (KEY_CTRL: its press, skipping starts).
    virtual void ActOnInput(unsigned code);
    // The release of Ctrl (skipping ends).
    virtual void ActOnKeyUp(unsigned code);

private:
    CKVT(const CKVT&) = delete;
    CKVT& operator=(const CKVT&) = delete;

    void PollInputNoModifiers();
    void ActOnChosenInput(unsigned code);
    void OnCtrl();
    LRESULT OnClose(HWND hwnd);
    void OnActivate(UINT activation);

    int CreateVirtualScreen();
    void ReleaseVirtualScreen();
    void DeleteFilterDialog();
    void RunFilterDialogCommand();
    void FreeWindowParts();
};

BOOL AppEnableMenuItem(HMENU menu, UINT id, UINT flags);
// The key manager's cursor position (0, 0 without one).
void GetKeyManagerCursor(int* x, int* y);
void RepositionSaveCommentEdit(int menuShown);
// The text-window parts of the engine core (nothing, or the defaults, without a core).
void DrawNameWindow(int x, int y);
int GetNameWindowWidth();
int GetNameWindowHeight();
void BlendMessageCell(int x, int y, const RECT* r, int alpha);
void BlendNameCell(int x, int y, const RECT* r, int alpha);
