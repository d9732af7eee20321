#pragma once
#include <windows.h>

// g_menuBarShown: 1 while the menu bar is attached to the window.
#include "game/graphics/VirtualScreen.h"

// The main menu (resource 104), loaded by the start-up checks.
extern HMENU g_hMenu;
extern HINSTANCE g_hInstance;

// The Shift-JIS fixed-pitch TrueType faces listed in the font popup.
const int FONT_NAME_MAX = 256;
const int FONT_NAME_SIZE = 256;
struct FontFaceNames {
    char (*names)[FONT_NAME_SIZE]; // FONT_NAME_MAX buffers, null until enumerated
    int count;
};
extern FontFaceNames g_fontFaceNames;

// Menu item ids.
const UINT MENU_FULLSCREEN = 105;
const UINT MENU_SKIP_TO_CHOICE = 106;
const UINT MENU_EFFECTS_OFF = 107;
const UINT MENU_SOUND_DIALOG = 108;
const UINT MENU_ABOUT = 112;
const UINT MENU_RETURN_TO_TITLE = 113;
const UINT MENU_EXIT = 114;
const UINT MENU_RUN_SCRIPT = 115;
const UINT MENU_FILTER = 117;
const UINT MENU_SAVE_FIRST = 32781;
const UINT MENU_LOAD_FIRST = 32881;
const UINT MENU_TEXT_SLOW = 32981;
const UINT MENU_TEXT_PAGE = 32985;
const UINT MENU_SKIP_READ = 32986;
const UINT MENU_SKIP_UNREAD = 32987;
const UINT MENU_BACKLOG = 32988;
const UINT MENU_BATTLE_EASY = 32989;
const UINT MENU_AUTO_TEXT = 32990;
const UINT MENU_AUTO_TEXT_DIALOG = 32991;
const UINT MENU_ANTIALIAS = 32992;
const UINT MENU_FONT_FIRST = 32993;
// The lParam of a posted skip-to-choice command that only ends skipping (the printer's at unread
// text, the choice line's): one that arrives after skipping has ended must not start it again.
const LPARAM SKIP_STOP_REQUEST = 1;

// Loads the menu, sets its check marks from g_settings, attaches it when windowed and fills the
// font popup; 1.
int SetupMainMenu(HWND hwnd, HINSTANCE instance);
// Check marks of a loaded menu from g_settings (windowed decides 105).
void ApplyMenuChecks(HMENU menu);
// The popup that lists the fonts: first popup, its ninth entry, its third entry (null: none).
HMENU FontPopupOf(HMENU menu);
// Fills g_fontFaceNames with the faces of the screen; frees the table.
void EnumFixedFonts();
void FreeFontNames();
// The font filter: a TrueType face of the Shift-JIS set with fixed pitch, not a vertical one.
// TMPF_FIXED_PITCH set in pitchAndFamily means a variable-pitch font.
bool IsListedFontFace(const char* face, BYTE charSet, BYTE pitchAndFamily, DWORD fontType);
int CALLBACK FixedFontEnumProc(const LOGFONTA* font, const TEXTMETRICA* metric, DWORD fontType,
                               LPARAM param);
// The index of face in g_fontFaceNames, or -1.
int FindFontFace(const char* face);

// The settings handlers of the menu.
void ToggleEffectsOff(HWND hwnd);
void ToggleAutoText(HWND hwnd);
void ToggleTextAntialias(HWND hwnd);
void SetTextSpeedSlow(HWND hwnd);
void SetTextSpeedNormal(HWND hwnd);
void SetTextSpeedFast(HWND hwnd);
void SetTextSpeedInstant(HWND hwnd);
void SetTextSpeedPage(HWND hwnd);
void SetSkipReadOnly(HWND hwnd);
void SetSkipUnread(HWND hwnd);

// Switches between window and full screen; persist 1 rewrites the window mode in system.dat.
void ToggleFullScreen(HWND hwnd, int persist);
// The menu's path: always persists, and maximises a minimised window.
void ToggleFullScreenFromMenu(HWND hwnd, int persist);
// Changes a window long; 0 when nothing changes, else places the window for the new mode and 1.
int SetMainWindowStyle(HWND hwnd, int index, LONG clear, LONG set, UINT flags);
// The pause before a style change takes effect (tests put their own in).
typedef void (*StyleChangePause)(DWORD ms);
StyleChangePause SetStyleChangePause(StyleChangePause pause);
// Waits through the pause that is set.
void RunStyleChangePause(DWORD ms);

// Paints the main window from the game picture.
void PaintMainWindow(HWND hwnd);
// Opens the backlog view (menu item and key C).
void OpenBacklog(HWND hwnd);
// Skips to the next choice (menu item and key V).
void SkipToNextChoice(HWND hwnd);
// Ends skip-to-choice while it runs; nothing otherwise.
void EndSkipToChoice(HWND hwnd);
