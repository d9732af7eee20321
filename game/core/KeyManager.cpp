/*
 * Answers whether a game key is down by reading the DirectInput keyboard and mouse at the moment
 * of the question. Init takes one use of the shared interface and opens both devices; Release
 * closes the devices and then gives that use back. IsKey maps game codes to keys and buttons
 * through IsKeyDown and IsMouseButtonDown, and also decides when the stored cursor follows the
 * real one. Only the wheel arrives by window message, through OnMessage.
 */
#include "game/core/KeyManager.h"

#include "framework/MessageBox.h"

IDirectInput7A* CDirectInput::s_pDirectInput = NULL;
int CDirectInput::s_nUse = 0;

static const char kKeyManagerCaption[] = "CKeyManagerクラス";

// Only the first use creates the interface; later ones just raise the count and return 0, which is
// S_OK. Each success needs one matching Release.
HRESULT CDirectInput::Create(HINSTANCE instance)
{
    if (s_nUse) {
        ++s_nUse;
        return 0;
    }
    s_nUse = 1;
    HRESULT hr = DirectInputCreateEx(instance, 0x0700, IID_IDirectInput7A,
                                     reinterpret_cast<void**>(&s_pDirectInput), NULL);
    if (FAILED(hr)) {
        s_pDirectInput = NULL;
        // Back to zero, so the next Create tries again instead of counting a use of a null
        // interface.
        s_nUse = 0;
    }
    return hr;
}

void CDirectInput::Release()
{
    if (s_nUse <= 0)
        return;
    if (--s_nUse == 0 && s_pDirectInput) {
        s_pDirectInput->Release();
        s_pDirectInput = NULL;
    }
}

HRESULT CDirectInput::CreateDevice(IDirectInputDevice7A** out, REFGUID guid)
{
    if (!s_pDirectInput)
        return E_FAIL;
    return s_pDirectInput->CreateDeviceEx(guid, IID_IDirectInputDevice7A,
                                          reinterpret_cast<void**>(out), NULL);
}

// Leaves either a fully configured device or none. Data format and cooperative level must both be
// set before the device is acquired.
int CInputDevice::Create(REFGUID guid, LPCDIDATAFORMAT format, DWORD cooperativeFlags, HWND hwnd)
{
    Release();
    if (FAILED(CreateDevice(&m_pDevice, guid)) || !m_pDevice) {
        m_pDevice = NULL;
        return 0;
    }
    if (FAILED(m_pDevice->SetDataFormat(format)) ||
        FAILED(m_pDevice->SetCooperativeLevel(hwnd, cooperativeFlags))) {
        m_pDevice->Release();
        m_pDevice = NULL;
        return 0;
    }
    return 1;
}

HRESULT CInputDevice::Acquire()
{
    // Without a device the result is a failure code, so callers testing with SUCCEEDED or FAILED
    // need no null check.
    return m_pDevice ? m_pDevice->Acquire() : REGDB_E_CLASSNOTREG;
}

HRESULT CInputDevice::GetState(void* buffer, DWORD size)
{
    return m_pDevice ? m_pDevice->GetDeviceState(size, buffer) : REGDB_E_CLASSNOTREG;
}

void CInputDevice::Release()
{
    if (m_pDevice) {
        m_pDevice->Unacquire();
        m_pDevice->Release();
        m_pDevice = NULL;
    }
}

CKeyManager::CKeyManager()
    : m_hWnd(NULL), m_hInstance(NULL), m_ptCursor(), m_bOkLatched(0), m_bCancelLatched(0),
      m_nWheel(0), m_bDirectInputUsed(false)
{
}

CKeyManager::~CKeyManager()
{
    Release();
}

int CKeyManager::Init(HWND hwnd)
{
    m_hWnd = hwnd;
    m_Window.Attach(hwnd);
    m_hInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE));
    if (!m_hInstance)
        return 0;
    if (FAILED(CDirectInput::Create(m_hInstance))) {
        ShowSystemMessageBox(hwnd, "Direct Input Class の作成に失敗しました。", kKeyManagerCaption,
                             MB_OK);
        return 0;
    }
    // Set before the devices are made: if one of them fails, Release still gives back the use
    // taken above.
    m_bDirectInputUsed = true;
    const DWORD flags = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY;
    if (!m_Keyboard.Create(GUID_SysKeyboard, &c_dfDIKeyboard, flags, hwnd)) {
        m_Window.ShowMessageBox("キーボードデバイスの作成に失敗しました。", kKeyManagerCaption, MB_OK);
        return 0;
    }
    // The result can be ignored, since each later read acquires the device again.
    m_Keyboard.Acquire();
    if (!m_Mouse.Create(GUID_SysMouse, &c_dfDIMouse, flags, hwnd)) {
        m_Window.ShowMessageBox("マウスデバイスの作成に失敗しました。", kKeyManagerCaption, MB_OK);
        return 0;
    }
    m_Mouse.Acquire();
    ReadCursor(&m_ptCursor);
    return 1;
}

void CKeyManager::Release()
{
    m_Keyboard.Release();
    m_Mouse.Release();
    if (m_bDirectInputUsed) {
        CDirectInput::Release();
        m_bDirectInputUsed = false;
    }
}

bool CKeyManager::ReadKeyboard(BYTE state[256])
{
    // A foreground device loses its acquisition when the window goes to the back, so it is
    // acquired before every read. On a device already acquired this changes nothing.
    m_Keyboard.Acquire();
    return SUCCEEDED(m_Keyboard.GetState(state, 256));
}

bool CKeyManager::ReadMouse(DIMOUSESTATE* state)
{
    m_Mouse.Acquire();
    return SUCCEEDED(m_Mouse.GetState(state, sizeof(*state)));
}

// Leaves *pt as it was when the system gives no position.
void CKeyManager::ReadCursor(POINT* pt)
{
    POINT p;
    if (!GetCursorPos(&p))
        return;
    ScreenToClient(m_hWnd, &p);
    *pt = p;
}

int CKeyManager::IsKeyDown(unsigned dik)
{
    if (dik > 255)
        return 0;
    BYTE state[256];
    if (!ReadKeyboard(state))
        return 0;
    // DirectInput marks a pressed key in the high bit of its byte. A failed read above counts as
    // not pressed.
    return (state[dik] & 0x80) ? 1 : 0;
}

int CKeyManager::IsMouseButtonDown(unsigned button)
{
    // DIMOUSESTATE has four buttons, 0 to 3.
    if (button > 3)
        return 0;
    DIMOUSESTATE state;
    if (!ReadMouse(&state))
        return 0;
    // A click outside the game picture is no click.
    if (m_ptCursor.x < 0 || m_ptCursor.x > 800 || m_ptCursor.y < 0 || m_ptCursor.y > 600)
        return 0;
    // The bounds check above uses the stored cursor, not a fresh one, and includes both edges: x =
    // 800 passes, 801 does not.
    return (state.rgbButtons[button] & 0x80) ? 1 : 0;
}

// Fills out for every code, even an unknown one, which reports as up. The latches change only when
// KEY_OK or KEY_CANCEL itself is asked for, so a caller must keep asking to free the cursor. The
// call that sees the button released still returns the held position; the next call reads the new
// one.
int CKeyManager::IsKey(unsigned code, POINT* out)
{
    // While OK or cancel is held the cursor stays where the button went down.
    if (!m_bOkLatched && !m_bCancelLatched)
        ReadCursor(&m_ptCursor);
    struct Binding {
        unsigned code;
        unsigned first;
        unsigned second; // 0: none
    };
    static const Binding kKeys[] = {
        {KEY_UP, DIK_UP, DIK_NUMPAD8},         {KEY_DOWN, DIK_DOWN, DIK_NUMPAD2},
        {KEY_LEFT, DIK_LEFT, DIK_NUMPAD4},     {KEY_RIGHT, DIK_RIGHT, DIK_NUMPAD6},
        {KEY_SHIFT, DIK_RSHIFT, DIK_LSHIFT},   {KEY_CTRL, DIK_RCONTROL, DIK_LCONTROL},
        {KEY_PAGE_UP, DIK_PRIOR, 0},           {KEY_PAGE_DOWN, DIK_NEXT, 0},
        {KEY_HOME, DIK_HOME, 0},               {KEY_END, DIK_END, 0},
        {KEY_Z, DIK_Z, 0},                     {KEY_X, DIK_X, 0},
        {KEY_C, DIK_C, 0},                     {KEY_V, DIK_V, 0},
    };
    int down = 0;
    switch (code) {
    case KEY_OK:
        down = IsKeyDown(DIK_RETURN) || IsKeyDown(DIK_NUMPADENTER) || IsMouseButtonDown(0);
        m_bOkLatched = down;
        break;
    case KEY_CANCEL:
        down = IsKeyDown(DIK_SPACE) || IsMouseButtonDown(1);
        m_bCancelLatched = down;
        break;
    case KEY_WHEEL:
        // The wheel counts as down until SetWheel(0) clears it; asking does not use it up.
        down = m_nWheel != 0;
        break;
    default:
        for (const Binding& b : kKeys) {
            if (b.code == code) {
                down = IsKeyDown(b.first) || (b.second && IsKeyDown(b.second));
                break;
            }
        }
        break;
    }
    if (out)
        *out = m_ptCursor;
    return down ? 1 : 0;
}

LRESULT CKeyManager::OnMessage(HWND, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        ::SetFocus(m_hWnd);
        break;
    case WM_MOUSEWHEEL:
        // Keeps the low 32 bits of wParam, not just the turn: one notch forward with no key or
        // button held is 120 in the high word, 0x00780000.
        m_nWheel = static_cast<unsigned>(wParam);
        break;
    default:
        break;
    }
    return 0;
}
