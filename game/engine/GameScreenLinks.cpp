/*
 * Connects the CScreenLinks interface used by the screens to the running game. Calls are passed on
 * to the application object, the key manager, the shared window DC, the sound hook, the
 * anti-aliased font and the core. InstallGameScreenLinks hands over the one static instance, which
 * keeps no state of its own.
 */
#include "game/engine/GameScreenLinks.h"

#include "game/engine/EventMode.h"
#include "game/engine/GameSystem.h"
#include "game/engine/KVT.h"
#include "game/engine/script/CommandsSystem.h"
#include "game/graphics/AntiFont.h"
#include "game/engine/script/CommandHooks.h"
#include "game/screens/ScreenLinks.h"
#include "game/shell/GameApp.h"
#include "game/shell/KeyManager.h"

namespace {

class CGameScreenLinks : public CScreenLinks {
public:
    DWORD Now() override { return GetApp()->GetTime(); }
    int IsKey(CKeyManager* keys, unsigned code, POINT* out) override
    {
        return keys ? keys->IsKey(code, out) : 0;
    }
    void MoveCursorTo(int x, int y) override { GetApp()->MoveCursorTo(x, y); }
    void UpdateMenuBar(HWND hwnd) override { UpdateFullScreenMenuBar(hwnd, nullptr, nullptr); }
    int* MmxFlag() override { return GetApp()->GetMMXFlag(); }
    HDC WindowDC() override { return g_hWindowDC; }
    void StopSoundChannel(int channel) override { ::StopSoundChannel(channel); }
    const char* Memo() override { return g_memo; }
    bool GetAntiFont(LOGFONTA* font) override
    {
        // On false *font is left untouched, so the caller must test the result before using it.
        if (!g_antiFont.IsInitialised())
            return false;
        *font = g_antiFont.GetLogFont();
        return true;
    }
    void SetAntiFont(const LOGFONTA* font, HDC dc) override
    {
        if (!font || !g_antiFont.IsInitialised())
            return;
        LOGFONTA copy = *font;
        g_antiFont.SetFont(&copy, dc);
    }
    void DrawText(HDC dc, void* bits, int x, int y, const char* text, COLORREF colour) override
    {
        if (!text)
            return;
        // DrawString writes into pixel memory, so it needs both an initialised font and the bits;
        // otherwise the base class draws. The length from lstrlenA is in bytes, so a double-byte
        // character counts as two.
        if (g_antiFont.IsInitialised() && bits)
            g_antiFont.DrawString(static_cast<BYTE*>(bits), colour, x, y, text, lstrlenA(text));
        else
            CScreenLinks::DrawText(dc, bits, x, y, text, colour);
    }
    void AllowSaveAndLoad() override
    {
        if (CKVT* core = GetCore()) {
            core->m_bSaveAllowed = 1;
            core->m_bLoadAllowed = 1;
        }
    }
};

CGameScreenLinks s_gameLinks;

} // namespace

void InstallGameScreenLinks()
{
    SetScreenLinks(&s_gameLinks);
}
