/*
 * Keeps the settings and the main menu's check marks in step, builds the table of font faces and
 * switches between window and full screen. The handlers change g_settings first and then mark the
 * item in g_hMenu, while ApplyMenuChecks sets the marks of a given menu from the settings in one
 * go. EnumFixedFonts fills the global font table through a Windows callback, and FindFontFace
 * searches it.
 */
#include "game/screens/MainMenu.h"

#include <cstring>
#include <new>

#include "framework/Sjis.h"
#include "game/core/Settings.h"
#include "game/graphics/VirtualScreen.h"

HMENU g_hMenu = NULL;
HINSTANCE g_hInstance = NULL;
FontFaceNames g_fontFaceNames = {nullptr, 0};

namespace {

void DefaultPause(DWORD ms)
{
    Sleep(ms);
}

StyleChangePause s_stylePause = DefaultPause;

void CheckItem(HMENU menu, UINT id, bool on)
{
    // Without a menu only the mark is skipped, so the handlers can change settings before one is
    // loaded.
    if (menu)
        CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// A flag counts as on only when it is 1.
void Toggle(HWND, int* value, UINT id)
{
    *value = (*value == 1) ? 0 : 1;
    // A stored value other than 0 or 1 counts as off, so a 2 first becomes 1 and only the next
    // toggle makes it 0.
    CheckItem(g_hMenu, id, *value == 1);
}

void SetTextSpeed(int speed)
{
    g_settings.textSpeed = speed;
    // The five speed items have consecutive ids, so the speed is the offset: speed 2 checks 32983
    // and clears the other four. New ids must keep this run unbroken.
    for (int i = 0; i <= 4; ++i)
        CheckItem(g_hMenu, MENU_TEXT_SLOW + i, i == speed);
}

void SetSkipMode(int readOnly)
{
    g_settings.skipReadOnly = readOnly;
    CheckItem(g_hMenu, MENU_SKIP_READ, readOnly == 1);
    CheckItem(g_hMenu, MENU_SKIP_UNREAD, readOnly != 1);
}

} // namespace

StyleChangePause SetStyleChangePause(StyleChangePause pause)
{
    StyleChangePause previous = s_stylePause;
    // Null brings back DefaultPause, so s_stylePause can be called without a test. The returned
    // function can be passed in again to restore it.
    s_stylePause = pause ? pause : DefaultPause;
    return previous;
}

void RunStyleChangePause(DWORD ms)
{
    s_stylePause(ms);
}

void ApplyMenuChecks(HMENU menu)
{
    if (!menu)
        return;
    // The setting stores windowed while the item says full screen, so the mark is the inverse.
    CheckItem(menu, MENU_FULLSCREEN, g_settings.windowed != 1);
    CheckItem(menu, MENU_EFFECTS_OFF, g_settings.effectsOff == 1);
    CheckItem(menu, MENU_AUTO_TEXT, g_settings.autoText == 1);
    for (int i = 0; i <= 4; ++i)
        CheckItem(menu, MENU_TEXT_SLOW + i, false);
    // The speed comes from system.dat; one outside the five items checks none.
    if (g_settings.textSpeed >= 0 && g_settings.textSpeed <= 4)
        CheckItem(menu, MENU_TEXT_SLOW + g_settings.textSpeed, true);
    CheckItem(menu, MENU_ANTIALIAS, g_settings.textAntialias == 1);
    CheckItem(menu, MENU_SKIP_READ, g_settings.skipReadOnly == 1);
    CheckItem(menu, MENU_SKIP_UNREAD, g_settings.skipReadOnly != 1);
}

HMENU FontPopupOf(HMENU menu)
{
    if (!menu)
        return NULL;
    // GetSubMenu counts positions from 0, separators included. An entry added or removed ahead of
    // these positions in the menu resource makes the path miss the font popup.
    HMENU system = GetSubMenu(menu, 0);
    HMENU settings = system ? GetSubMenu(system, 8) : NULL;
    return settings ? GetSubMenu(settings, 2) : NULL;
}

bool IsListedFontFace(const char* face, BYTE charSet, BYTE pitchAndFamily, DWORD fontType)
{
    if (!face || face[0] == '@' || face[0] == '\0')
        return false;
    if (!(fontType & TRUETYPE_FONTTYPE) || charSet != SHIFTJIS_CHARSET)
        return false;
    // The bit's name says the opposite of its meaning: set, the pitch is variable.
    return (pitchAndFamily & TMPF_FIXED_PITCH) == 0;
}

int CALLBACK FixedFontEnumProc(const LOGFONTA* font, const TEXTMETRICA* metric, DWORD fontType,
                               LPARAM)
{
    // The callback returns 1 even for a face it skips or when the table is full, because 0 would
    // stop the enumeration.
    if (!font || !metric || !g_fontFaceNames.names)
        return 1;
    if (!IsListedFontFace(font->lfFaceName, font->lfCharSet, metric->tmPitchAndFamily, fontType))
        return 1;
    if (g_fontFaceNames.count >= FONT_NAME_MAX)
        return 1;
    // A face that is reported more than once takes a single slot.
    if (FindFontFace(font->lfFaceName) >= 0)
        return 1;
    SjisCopy(g_fontFaceNames.names[g_fontFaceNames.count], FONT_NAME_SIZE, font->lfFaceName);
    ++g_fontFaceNames.count;
    return 1;
}

void FreeFontNames()
{
    delete[] g_fontFaceNames.names;
    g_fontFaceNames.names = nullptr;
    g_fontFaceNames.count = 0;
}

void EnumFixedFonts()
{
    // The callback appends to the global table, so the old names and count have to go first;
    // otherwise a second enumeration would continue behind the first.
    FreeFontNames();
    g_fontFaceNames.names = new (std::nothrow) char[FONT_NAME_MAX][FONT_NAME_SIZE];
    if (!g_fontFaceNames.names)
        return;
    std::memset(g_fontFaceNames.names, 0, sizeof(char) * FONT_NAME_MAX * FONT_NAME_SIZE);
    HDC dc = GetDC(NULL);
    if (!dc)
        return;
    LOGFONTA query;
    std::memset(&query, 0, sizeof(query));
    query.lfCharSet = SHIFTJIS_CHARSET;
    // The zeroed face name asks for the faces of the character set instead of one family. The
    // callback has filled the table by the time the call returns.
    EnumFontFamiliesExA(dc, &query, reinterpret_cast<FONTENUMPROCA>(FixedFontEnumProc), 0, 0);
    ReleaseDC(NULL, dc);
}

int FindFontFace(const char* face)
{
    if (!face || !g_fontFaceNames.names)
        return -1;
    // The match is exact, byte for byte, so a name that differs only in case is not found.
    for (int i = 0; i < g_fontFaceNames.count; ++i)
        if (std::strcmp(g_fontFaceNames.names[i], face) == 0)
            return i;
    return -1;
}

void ToggleEffectsOff(HWND hwnd)
{
    Toggle(hwnd, &g_settings.effectsOff, MENU_EFFECTS_OFF);
}

void ToggleAutoText(HWND hwnd)
{
    Toggle(hwnd, &g_settings.autoText, MENU_AUTO_TEXT);
}

void ToggleTextAntialias(HWND hwnd)
{
    Toggle(hwnd, &g_settings.textAntialias, MENU_ANTIALIAS);
}

void SetTextSpeedSlow(HWND)
{
    SetTextSpeed(0);
}

void SetTextSpeedNormal(HWND)
{
    SetTextSpeed(1);
}

void SetTextSpeedFast(HWND)
{
    SetTextSpeed(2);
}

void SetTextSpeedInstant(HWND)
{
    SetTextSpeed(3);
}

void SetTextSpeedPage(HWND)
{
    SetTextSpeed(4);
}

void SetSkipReadOnly(HWND)
{
    SetSkipMode(1);
}

void SetSkipUnread(HWND)
{
    SetSkipMode(0);
}

namespace {

void SwitchWindowMode(HWND hwnd, int persist, bool fromMenu)
{
    // WS_POPUP is in both the clear and the set mask of each call below, so the window keeps it in
    // both modes provided that the clear is applied before the set.
    const LONG kFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (g_settings.windowed == 1) {
        // The setting changes before it is saved, so the file receives the new mode.
        g_settings.windowed = 0;
        if (persist == 1)
            SaveWindowModeSetting();
        VsToggleDisplayMode(800, 600);
        SetMainWindowStyle(hwnd, GWL_STYLE, kFrame, WS_POPUP, SWP_NOZORDER | SWP_FRAMECHANGED);
        if (hwnd && IsIconic(hwnd))
            ShowWindow(hwnd, fromMenu ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        CheckItem(g_hMenu, MENU_FULLSCREEN, true);
        if (hwnd) {
            // Taking the menu off the window does not destroy it; g_hMenu stays valid and is
            // attached again on the way back to a window.
            SetMenu(hwnd, NULL);
            MoveWindow(hwnd, 0, 0, 800, 600, TRUE);
            DrawMenuBar(hwnd);
        }
        g_menuBarShown = 0;
    } else {
        g_settings.windowed = 1;
        if (persist == 1)
            SaveWindowModeSetting();
        // The display mode is given back only if it had been switched; a start in full screen need
        // not have done so.
        if (VsIsDisplayModeSwitched())
            VsToggleDisplayMode(0, 0);
        SetMainWindowStyle(hwnd, GWL_STYLE, WS_POPUP, kFrame, SWP_NOZORDER | SWP_FRAMECHANGED);
        CheckItem(g_hMenu, MENU_FULLSCREEN, false);
        if (hwnd) {
            SetMenu(hwnd, g_hMenu);
            DrawMenuBar(hwnd);
        }
        g_menuBarShown = g_hMenu ? 1 : 0;
    }
}

} // namespace

void ToggleFullScreen(HWND hwnd, int persist)
{
    SwitchWindowMode(hwnd, persist, false);
}

void ToggleFullScreenFromMenu(HWND hwnd, int)
{
    // The caller's persist value is ignored: the menu's path passes 1.
    SwitchWindowMode(hwnd, 1, true);
}

void PaintMainWindow(HWND hwnd)
{
    PAINTSTRUCT ps;
    // BeginPaint validates the update region, without which Windows would keep sending WM_PAINT.
    // The whole picture is presented and the paint DC clips it to the region.
    HDC dc = BeginPaint(hwnd, &ps);
    PresentRect(0, 0, 0, 0, 800, 600, dc);
    EndPaint(hwnd, &ps);
}

void OpenBacklog(HWND hwnd)
{
    // The high word of wParam is the wheel delta, here 1: a forward turn far below the usual notch
    // of 120. A handler must go by its sign, since counting whole notches would give none.
    if (hwnd)
        PostMessageA(hwnd, WM_MOUSEWHEEL, 0x10000, 0);
}
