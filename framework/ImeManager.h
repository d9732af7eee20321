#pragma once
#include <windows.h>

#include "framework/Lock.h"
#include "framework/MessageListener.h"

// The input-method calls of the program, apart so that a test can see them (a headless session
// has no input method to ask).
class CImeCalls {
public:
    virtual ~CImeCalls() {}
    // WINNLSEnableIME.
    virtual BOOL EnableIme(HWND hwnd, BOOL enable);
    // ImmSetOpenStatus on the window's input context.
    virtual BOOL SetOpenStatus(HWND hwnd, BOOL open);
    // ImmSetCompositionFontA on the window's input context.
    virtual BOOL SetCompositionFont(HWND hwnd, LOGFONTA* font);
};

// Installs the calls (null restores the system's); returns the previous ones.
CImeCalls* SetImeCalls(CImeCalls* calls);
CImeCalls* GetImeCalls();

// Keeps the Japanese input method usable while an edit control has the focus. Not a listener of
// the main window: the edit box hands it its own messages.
class CImeManager : public IMessageListener {
public:
    CImeManager();
    ~CImeManager() override;

    // Opens the input method for hwnd and gives it the composition font; 1.
    int Init(HWND hwnd);
    // Notes the start and end of a composition; 0 for every message.
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool IsComposing() const { return m_bComposing != 0; }

private:
    CImeManager(const CImeManager&) = delete;
    CImeManager& operator=(const CImeManager&) = delete;

    HWND m_hWnd;
    int m_bComposing;
    CLock m_Lock;
};
