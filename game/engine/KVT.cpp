#include "game/engine/KVT.h"

#include "game/shell/GameApp.h"

CKVT::CKVT() : m_hWnd(NULL), m_hInstance(NULL), m_pKeyManager(nullptr)
{
}

CKVT::~CKVT()
{
}

int CKVT::Init(HWND hwnd, HINSTANCE instance, CKeyManager* keys)
{
    m_hWnd = hwnd;
    m_hInstance = instance;
    m_pKeyManager = keys;
    void DrawTestPattern(HWND); DrawTestPattern(hwnd); // until the picture commands draw the game
    return 1;
}

void CKVT::MainLoop()
{
    while (GetApp()->PumpMessage()) {
    }
}

void CKVT::LaunchInstalledCopy()
{
}

LRESULT CKVT::OnMessage(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
