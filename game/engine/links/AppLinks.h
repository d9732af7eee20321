#pragma once
#include <windows.h>

class CCharaCheck;
class CDirectDraw;
class CKeyManager;
class CKVT;
class CWindow;

enum AppState : unsigned {
    APP_ACTIVE = 0,
    APP_INACTIVE = 1,
    APP_CLOSING = 2,   // the player confirmed the quit question; the window is being destroyed
    APP_DESTROYED = 3, // WM_DESTROY seen
};

// What the engine asks of the application object that owns it. The application registers its
// own links before the program starts; without them (a test without one) the defaults answer.
class CAppLinks {
public:
    virtual ~CAppLinks() {}
    virtual CKVT* Core() { return nullptr; }
    virtual AppState State() { return APP_ACTIVE; }
    virtual void SetState(AppState) {}
    // One step of the message pump; false once the main window is gone.
    virtual bool PumpMessage() { return true; }
    virtual void MoveCursorTo(int, int) {}
    virtual void SetInModal(int) {}
    virtual CWindow* MainWindow() { return nullptr; }
    virtual CKeyManager* KeyManager() { return nullptr; }
    virtual CDirectDraw* DirectDraw() { return nullptr; }
    virtual CCharaCheck* CharaCheck() { return nullptr; }
};

// Null restores the defaults.
void SetAppLinks(CAppLinks* links);
CAppLinks* GetAppLinks();

// The engine core of the running program (null before it is made and after it is gone).
CKVT* GetCore();
