#pragma once
#include <windows.h>

#include <cstddef>

extern int g_desktopWidth;
extern int g_desktopHeight;
extern int g_windowOuterWidth;
extern int g_windowOuterHeight;
extern int g_menuBarHeight;
extern char g_windowTitle[64];
extern HDC g_hWindowDC;
// 256 rows of 256 bytes: g_alphaTable[a][b] = a * b / 255.
extern unsigned char** g_alphaTable;

// The steps of start-up and shut-down that belong to other parts of the engine go through this
// object. The built-in methods use what exists and otherwise do nothing; those parts fill the
// rest in. Tests install fakes.
class CGameSystemLinks {
public:
    virtual ~CGameSystemLinks() {}

    // Memory of the start-up's own buffers and tables (zero-filled; null when it runs out).
    virtual void* Allocate(size_t size);
    virtual void Free(void* block);

    // Start-up checks.
    virtual DWORD ModulePath(char* buffer, DWORD size);
    virtual int Metric(int index);
    virtual int DesktopBitsPerPixel();
    virtual void LoadSettings();
    virtual void LoadGlobalVariables();
    virtual void LoadReadMarks();
    virtual void SetupMainMenu(HWND hwnd, HINSTANCE instance);

    // Locks of the sound channels and the decoder.
    virtual void CreateLocks();
    virtual void DeleteLocks();

    // Archives: cache the directories, open the picture and script archives.
    virtual void OpenArchives(const char* grpPath, const char* scrPath, const char* voicePath);
    virtual void CloseArchives();

    // Sound channels and their stream threads; the result is the sound-usable flag.
    virtual int StartSound(HWND hwnd);
    virtual void ReleaseSound();
    virtual void StopAvi();

    // The four virtual screens and the temporary surface; the display screen becomes current,
    // with the message font of the settings.
    virtual void CreateScreens(HWND hwnd, HDC windowDC);
    virtual void ReleaseScreens();
    virtual void FillDisplayBlack();
    // Switch the display to 800x600 with a pop-up window without menu; restore the desktop.
    virtual void EnterFullScreen(HWND hwnd);
    virtual void LeaveFullScreen();
    virtual void HideMainWindow(HWND hwnd);

    // Record tables of the pictures, windows and choices: the mask picture with its 800x600
    // pixel block and palette, no current window, the backlog window and its five buttons, the
    // 15 choices; false when memory ran out (what was made is freed again).
    virtual bool CreateRecordTables();
    virtual void FreeRecordTables();
    // Buttons, sprites and message windows that the script made: each picture, its record and
    // the array.
    virtual void FreePictureRecords();
    virtual void FreeBacklog();
    virtual void FreeReadMarks();
    virtual void FreeGlobalVariables();
    virtual void FreeFontNames();

    // Interpreter and menus.
    virtual void DisableSaveLoadMenus();
    virtual void SetRootMessageBuffer(char* buffer);  // message start and read position
    virtual void SetRootFileName(const char* name);
    // Loads the script and places the root context on the section (file, section).
    virtual void LoadScript(const char* file, const char* section);
    virtual void MarkCurrentLineRead();
    virtual void SaveReadMarks();
    virtual void SaveSettings();
    virtual void PostQuit();
};

const size_t MASK_PIXEL_BYTES = 800 * 600;
const size_t MASK_PALETTE_BYTES = 256 * sizeof(RGBQUAD);

// Installs the links (null restores the built-in ones); returns the previous ones.
CGameSystemLinks* SetGameSystemLinks(CGameSystemLinks* links);

// 1 when the game may start, 0 when start-up must end (the message has been shown).
int RunStartupChecks(HWND hwnd, HINSTANCE instance);
// 1 when the game system runs; 0 when memory for it ran out: the message has been shown,
// everything made here has been undone and start-up must end.
int InitGameSystem(HWND hwnd, const char* voiceArchive);
// Undoes InitGameSystem, saving the read marks and the settings; does nothing when the game
// system does not run.
void ShutdownGameSystem();

void BuildAlphaTable(unsigned char** rows);
// The folder part of a program path: cut before the last backslash, or the whole path.
void ProgramFolderOf(const char* path, char* folder, size_t size);

const char* const GAME_TITLE = "Velmora";
