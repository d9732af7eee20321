#pragma once
#include <windows.h>

#include <cstddef>

class CKeyManager;

// What a game screen needs of the application, the engine and of features built on their own
// (sound, the anti-aliased renderer). The built-in links use plain system calls where they can
// and do nothing otherwise; the engine core installs the game's own links at start-up.
class CScreenLinks {
public:
    virtual ~CScreenLinks() {}

    // The application clock in milliseconds, and the sleep of a message step.
    virtual DWORD Now();
    virtual void Pause(DWORD ms) { Sleep(ms); }
    // CKeyManager::IsKey: whether code is down; writes the cursor to out.
    virtual int IsKey(CKeyManager* keys, unsigned code, POINT* out);
    // Puts the cursor at (x, y) of the main window's client area.
    virtual void MoveCursorTo(int x, int y);
    // The full-screen menu bar follows the cursor also while a screen runs.
    virtual void UpdateMenuBar(HWND hwnd);
    // The application's MMX flag for work surfaces (null: no packed path).
    virtual int* MmxFlag() { return nullptr; }
    // The main window's DC kept from start-up (null: none kept).
    virtual HDC WindowDC() { return NULL; }

    // Sound: stops one channel; sets a channel's volume as a squared level (0 loudest).
    virtual void StopSoundChannel(int) {}
    virtual void SetChannelVolumeRaw(int, int) {}

    // The anti-aliased renderer's font: its LOGFONTA (false while it has none) and a new one.
    virtual bool GetAntiFont(LOGFONTA*) { return false; }
    virtual void SetAntiFont(const LOGFONTA*, HDC) {}
    // Text through the anti-aliased renderer into an 800×600 32-bit picture.
    virtual void DrawText(BYTE*, COLORREF, int, int, const char*) {}

    // Music by kind: plays a track (loop 1: restarted at its end; 0 when it could not be
    // played); the name a channel plays ("": none); the loop state of the current music
    // (2 restarted, 1 once) and the music forgotten.
    virtual int PlayMusic(const char*, int) { return 0; }
    virtual void GetChannelSound(int, char* out, size_t) { out[0] = 0; }
    virtual int GetMusicLoopState() { return 0; }
    virtual void SetMusicLoopState(int) {}
    virtual void ForgetMusic() {}
    // The script variable `bgm` as text.
    virtual void GetBgmText(char* out, size_t) { out[0] = 0; }
    // The music is switched on in the settings.
    virtual bool MusicOn() { return true; }

    // The size of an entry of the script archive (0 or less: none), and the whole entry read
    // into a buffer of that size (false when it could not be read).
    virtual int ScriptArchiveEntrySize(const char*) { return -1; }
    virtual bool ReadScriptArchiveEntry(const char*, BYTE*, DWORD) { return false; }
    // The script's result variable.
    virtual void SetScriptResult(int) {}
    // The chosen scene starts clean: backlog and page text emptied, the current window's cursor
    // at its origin; keepAdvance 0 also puts the advance mode back to normal.
    virtual void CleanUpForReplay(int) {}
    // Text in colour at (x, y) of an 800 x 600 buffer: its pixels for the anti-aliased renderer,
    // its dc for GDI text in the dc's own font.
    virtual void DrawText(HDC dc, void* bits, int x, int y, const char* text, COLORREF colour);

    // The engine: the memo text of the script, and the save and load keys allowed again after
    // a load.
    virtual const char* Memo() { return ""; }
    virtual void AllowSaveAndLoad() {}
    // The saved game of a slot 0-99: saved with a width x height thumbnail (null: none), or
    // loaded; 1 done.
    virtual int SaveGame(int, const void*, int, int) { return 0; }
    virtual int LoadGame(int) { return 0; }
};

// Installs the links (null restores the built-in ones); returns the previous ones.
CScreenLinks* SetScreenLinks(CScreenLinks* links);
CScreenLinks* GetScreenLinks();
