/*
 * Answers the game screens' requests with the running program's clock, keys, sound, font, script
 * archive and saves. One object without state of its own stands behind the screens' links
 * interface and passes calls on to the application links, the sound functions and the engine's
 * globals. InstallGameScreenLinks must run before a screen needs these services. Where the font,
 * the archive or the core may not exist, the method tests for it first and then fails, does
 * nothing or falls back.
 */
#include "game/engine/links/GameScreenLinks.h"

#include <cstdio>
#include <cstring>

#include "framework/AppServices.h"
#include "game/core/KeyManager.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/GameSystem.h"
#include "game/engine/KVT.h"
#include "game/engine/message/MessageWindow.h"
#include "game/engine/saves/SavedGame.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/CommandsSystem.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/graphics/AntiFont.h"
#include "game/graphics/Vpk.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ScreenLinks.h"
#include "game/sound/SoundChannels.h"

namespace {

class CGameScreenLinks : public CScreenLinks {
public:
    DWORD Now() override { return AppTime(); }
    int IsKey(CKeyManager* keys, unsigned code, POINT* out) override
    {
        return keys ? keys->IsKey(code, out) : 0;
    }
    void MoveCursorTo(int x, int y) override { GetAppLinks()->MoveCursorTo(x, y); }
    void UpdateMenuBar(HWND hwnd) override { UpdateFullScreenMenuBar(hwnd, nullptr, nullptr); }
    int* MmxFlag() override { return AppMMXFlag(); }
    HDC WindowDC() override { return g_hWindowDC; }
    // The leading :: is needed: without it the name would find this member and the call would
    // recurse for ever. SetScriptResult, SaveGame and LoadGame below depend on it in the same way.
    void StopSoundChannel(int channel) override { ::StopSoundChannel(channel); }
    void SetChannelVolumeRaw(int channel, int raw) override
    {
        CSoundChannels::SetVolumeRaw(&g_sound, channel, raw);
    }
    const char* Memo() override { return g_memo; }
    bool GetAntiFont(LOGFONTA* font) override
    {
        if (!g_antiFont.IsInitialised())
            return false;
        *font = g_antiFont.GetLogFont();
        return true;
    }
    void SetAntiFont(const LOGFONTA* font, HDC dc) override
    {
        if (!font || !g_antiFont.IsInitialised())
            return;
        // The caller's record is const, so SetFont gets a copy and cannot change the original.
        LOGFONTA copy = *font;
        g_antiFont.SetFont(&copy, dc);
    }
    void DrawText(BYTE* bits, COLORREF colour, int x, int y, const char* text) override
    {
        if (bits && text && g_antiFont.IsInitialised())
            g_antiFont.DrawString(bits, colour, x, y, text, static_cast<int>(std::strlen(text)));
    }
    int PlayMusic(const char* name, int loop) override
    {
        // An empty name is no music to start again.
        if (!name || !name[0])
            return 0;
        // The third argument is the reverse of loop: loop 1 is passed as 0, loop 0 as 1.
        return PlaySoundByKind(name, "bgm", loop ? 0 : 1, 0, 0);
    }
    void GetChannelSound(int channel, char* out, size_t size) override
    {
        // GetSoundName is given no buffer size, so the name is fetched into a buffer of
        // SOUND_NAME_SIZE first and then cut to the caller's size.
        char name[SOUND_NAME_SIZE] = "";
        ::GetSoundName(channel, name);
        std::snprintf(out, size, "%s", name);
    }
    int GetMusicLoopState() override { return g_soundState.musicMode; }
    void SetMusicLoopState(int state) override { g_soundState.musicMode = state; }
    void ForgetMusic() override
    {
        g_soundState.musicMode = 0;
        g_soundState.musicName[0] = '\0';
    }
    void GetBgmText(char* out, size_t size) override { GetBgmVariableText(out, size); }
    bool MusicOn() override { return g_settings.musicOn == 1; }
    int ScriptArchiveEntrySize(const char* name) override
    {
        return g_pScrArchive ? VpkGetEntryInfo(name, VPK_INFO_SIZE, g_pScrArchive) : -1;
    }
    bool ReadScriptArchiveEntry(const char* name, BYTE* buffer, DWORD size) override
    {
        // A size of 0 fails before the read, as 0 bytes read of 0 would otherwise pass for
        // success; a short read fails too.
        return g_pScrArchive && size && VpkReadEntry(name, buffer, size, g_pScrArchive) == size;
    }
    void SetScriptResult(int value) override { ::SetScriptResult(value); }
    void CleanUpForReplay(int keepAdvance) override
    {
        // Also empties the page text and sets the current window's cursor home.
        ClearBacklog();
        // The mode and the menu's check mark are reset together, so that the menu does not show a
        // skip that has ended.
        if (!keepAdvance) {
            g_advanceMode = ADV_NORMAL;
            if (g_hMenu)
                CheckMenuItem(g_hMenu, MENU_SKIP_TO_CHOICE, MF_BYCOMMAND | MF_UNCHECKED);
        }
    }
    void DrawText(HDC dc, void* bits, int x, int y, const char* text, COLORREF colour) override
    {
        if (!text)
            return;
        // The length is in bytes, so a double-byte character counts as 2. Without the font or the
        // pixels the base class draws the text.
        if (g_antiFont.IsInitialised() && bits)
            g_antiFont.DrawString(static_cast<BYTE*>(bits), colour, x, y, text, lstrlenA(text));
        else
            CScreenLinks::DrawText(dc, bits, x, y, text, colour);
    }
    int SaveGame(int slot, const void* pixels, int width, int height) override
    {
        return ::SaveGame(slot, pixels, width, height);
    }
    int LoadGame(int slot) override { return ::LoadGame(slot); }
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
