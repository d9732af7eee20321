#pragma once
#include <windows.h>
#include <dinput.h>

#include "framework/KeyCode.h"
#include "framework/MessageListener.h"
#include "framework/WindowHandle.h"

// Owner of the process-wide DirectInput interface.
class CDirectInput {
public:
    static HRESULT Create(HINSTANCE instance);
    static void Release();
    static HRESULT CreateDevice(IDirectInputDevice7A** out, REFGUID guid);

protected:
    static IDirectInput7A* s_pDirectInput;
    static int s_nUse;
};

// One DirectInput device.
class CInputDevice : public CDirectInput {
public:
    CInputDevice() : m_pDevice(NULL) {}
    int Create(REFGUID guid, LPCDIDATAFORMAT format, DWORD cooperativeFlags, HWND hwnd);
    HRESULT Acquire();
    HRESULT GetState(void* buffer, DWORD size);
    void Release();
    bool Exists() const { return m_pDevice != NULL; }

private:
    IDirectInputDevice7A* m_pDevice;
};

// The engine's input read from DirectInput keyboard and mouse, with the cursor position in client
// coordinates and the last wheel turn. Third listener of the main window.
class CKeyManager : public IMessageListener {
public:
    CKeyManager();
    ~CKeyManager() override;

    int Init(HWND hwnd);
    void Release();
    int IsKey(unsigned code, POINT* out);
    int IsKeyDown(unsigned dik);
    int IsMouseButtonDown(unsigned button);
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    HWND GetHwnd() const { return m_hWnd; }
    POINT GetCursor() const { return m_ptCursor; }
    void SetCursor(int x, int y)
    {
        m_ptCursor.x = x;
        m_ptCursor.y = y;
    }
    unsigned GetWheel() const { return m_nWheel; }
    void SetWheel(unsigned wheel) { m_nWheel = wheel; }

protected:
    // The device reads, apart so that a test can stand in for the devices.
    virtual bool ReadKeyboard(BYTE state[256]);
    virtual bool ReadMouse(DIMOUSESTATE* state);
    virtual void ReadCursor(POINT* pt);

    HWND m_hWnd;
    HINSTANCE m_hInstance;
    CInputDevice m_Keyboard;
    CInputDevice m_Mouse;
    CWindowHandle m_Window;
    POINT m_ptCursor;
    int m_bOkLatched;
    int m_bCancelLatched;
    unsigned m_nWheel;
    bool m_bDirectInputUsed;
};
