#pragma once
#include <windows.h>

#include "framework/MessageListener.h"

class CKeyManager;

// The engine core: one instance owned by the application object, second listener of the window.
class CKVT : public IMessageListener {
public:
    CKVT();
    ~CKVT() override;

    // 1 ok, 0 stop (any message has been shown).
    int Init(HWND hwnd, HINSTANCE instance, CKeyManager* keys);
    // Runs until the main window has been destroyed.
    void MainLoop();
    // Starts the installed program when start-up found game running from elsewhere.
    void LaunchInstalledCopy();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    HWND m_hWnd;
    HINSTANCE m_hInstance;
    CKeyManager* m_pKeyManager;
};
