#include <cstring>

#include "framework/MessageBox.h"
#include "framework/Sjis.h"
#include "game/core/NodeList.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/GameSystem.h"
#include "game/engine/KVT.h"
#include "game/engine/events/MenuCommands.h"
#include "game/engine/saves/SavedGame.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/Interpreter.h"
#include "game/engine/script/ScriptContext.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/DialogLinks.h"
#include "game/screens/MainMenu.h"
#include "game/sound/SoundByKind.h"

namespace {

void CheckItem(UINT id, bool on)
{
    if (g_hMenu)
        CheckMenuItem(g_hMenu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

bool AnyWindowHidden(CEventModeLinks* links)
{
    int count = links->WindowCount();
    for (int i = 0; i < count; ++i)
        if (links->WindowState(i) == WND_HIDDEN)
            return true;
    return false;
}

// Puts the backdrop back over the click-wait icon of the current window and shows it.
void EraseClickIcon(CEventModeLinks* links, const PromptWindow& window)
{
    const PromptIcon& icon = window.clickIcon;
    RECT rect = PromptIconRect(window.x, window.y, icon);
    EventScreen source =
        (links->AnimatedSpriteShown() || links->RasterRunning()) ? EVS_SCENE : EVS_BACKUP;
    links->BeginDirty();
    links->DrawPlate(rect, source, WindowPlateOffsets(window.plateColor, window.plateOpacity));
    if (window.hasFrame) {
        int rows = rect.bottom - rect.top;
        if (window.frameWidth > icon.x + icon.width && window.frameHeight > icon.y + rows)
            links->DrawFramePart(rect);
    }
    links->AddDirty(rect);
    links->FlushDirty();
}

void RunDialog(int id, HWND hwnd)
{
    GetAppLinks()->SetInModal(1);
    RunSettingsDialog(id, hwnd, g_hInstance);
    GetAppLinks()->SetInModal(0);
}

} // namespace

int SetupMainMenu(HWND hwnd, HINSTANCE instance)
{
    if (!(g_settings.windowed == 1 && g_desktopWidth != 800))
        g_settings.windowed = 0;
    g_hInstance = instance;
    HMENU previous = hwnd ? GetMenu(hwnd) : NULL;
    if (g_hMenu && g_hMenu != previous && IsMenu(g_hMenu))
        DestroyMenu(g_hMenu);
    g_hMenu = LoadMenuA(instance, MAKEINTRESOURCEA(104));
    ApplyMenuChecks(g_hMenu);
    if (g_settings.windowed == 1 && hwnd && g_hMenu) {
        SetMenu(hwnd, g_hMenu);
        DrawMenuBar(hwnd);
        g_menuBarShown = 1;
        // The menu the window was made with is replaced by this one.
        if (previous && previous != g_hMenu)
            DestroyMenu(previous);
    }
    EnumFixedFonts();
    AppendFontItems(g_hMenu);
    return 1;
}

void AppendFontItems(HMENU menu)
{
    HMENU popup = FontPopupOf(menu);
    if (!popup || !g_fontFaceNames.names)
        return;
    for (int i = 0; i < g_fontFaceNames.count; ++i) {
        UINT flags = MF_STRING;
        if (std::strcmp(g_fontFaceNames.names[i], g_settings.fontFace) == 0)
            flags |= MF_CHECKED;
        AppendMenuA(popup, flags, MENU_FONT_FIRST + i, g_fontFaceNames.names[i]);
    }
}

int SetMainWindowStyle(HWND hwnd, int index, LONG clear, LONG set, UINT flags)
{
    if (!hwnd)
        return 0;
    LONG current = GetWindowLongA(hwnd, index);
    LONG value = (current & ~clear) | set;
    if (value == current)
        return 0;
    RunStyleChangePause(500);
    SetWindowLongA(hwnd, index, value);
    g_desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    g_desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    g_menuBarHeight = GetSystemMetrics(SM_CYMENU);
    g_windowOuterWidth = 800 + 2 * GetSystemMetrics(SM_CXFIXEDFRAME);
    if (g_settings.windowed == 1) {
        RECT rc = {0, 0, 800, 600};
        AdjustWindowRect(&rc, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), TRUE);
        int width = rc.right - rc.left;
        int height = rc.bottom - rc.top;
        RECT work = {0, 0, g_desktopWidth, g_desktopHeight};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        int spaceX = work.right - work.left - width;
        int spaceY = work.bottom - work.top - height;
        int x = (spaceX > 1 ? spaceX : 1) / 2;
        int y = (spaceY > 1 ? spaceY : 1) / 2;
        SetWindowPos(hwnd, HWND_NOTOPMOST, x, y, width, height, flags & ~SWP_NOZORDER);
    } else {
        g_windowOuterHeight = 600 + 2 * GetSystemMetrics(SM_CYFIXEDFRAME);
        SetWindowPos(hwnd, HWND_TOPMOST, (g_desktopWidth - 800) / 2, (g_desktopHeight - 600) / 2,
                     g_windowOuterWidth, g_windowOuterHeight, flags & ~SWP_NOZORDER);
    }
    return 1;
}

void EndSkipToChoice(HWND)
{
    if (g_advanceMode != ADV_SKIP_CHOICE)
        return;
    g_advanceMode = ADV_NORMAL;
    CheckItem(MENU_SKIP_TO_CHOICE, false);
}

void SkipToNextChoice(HWND)
{
    if (g_advanceMode == ADV_NOSKIP)
        return;
    if (g_advanceMode == ADV_SKIP_CHOICE) {
        g_advanceMode = ADV_NORMAL;
        CheckItem(MENU_SKIP_TO_CHOICE, false);
        return;
    }
    if (g_pending == PND_SLCT || g_pending == PND_BACKLOG)
        return;
    CEventModeLinks* links = GetEventModeLinks();
    bool prompt = g_pending == PND_PPROMPT || g_pending == PND_FPROMPT;
    if (prompt && AnyWindowHidden(links))
        return;
    g_advanceMode = ADV_SKIP_CHOICE;
    for (int channel = 1; channel <= 3; ++channel)
        StopSoundChannel(channel);

    PromptWindow window = links->CurrentWindow();
    bool acted = true;
    switch (g_pending) {
    case PND_PAUSE:
        g_pending = PND_NONE;
        break;
    case PND_PPROMPT:
        // No current window: nothing on screen to erase.
        if (window.exists && window.clickIcon.present)
            EraseClickIcon(links, window);
        g_pending = PND_NONE;
        break;
    case PND_FPROMPT:
        links->StartEffect(1);
        g_pending = PND_EFFECT;
        break;
    default:
        acted = false;
        break;
    }
    if (acted && window.exists && window.state == WND_HIDDEN)
        g_advanceMode = ADV_NORMAL;
    if (g_advanceMode == ADV_SKIP_CHOICE)
        CheckItem(MENU_SKIP_TO_CHOICE, true);
}

void SelectFontFromMenu(HWND, UINT id)
{
    if (id < MENU_FONT_FIRST || !g_fontFaceNames.names)
        return;
    int index = static_cast<int>(id - MENU_FONT_FIRST);
    if (index >= g_fontFaceNames.count)
        return;
    // Every item goes off: a face cut to fit the settings no longer matches its own item.
    for (int i = 0; i < g_fontFaceNames.count; ++i)
        CheckItem(MENU_FONT_FIRST + i, false);
    VsDeleteFont(g_pVsDisplay);
    // A face longer than the settings' field is cut at a whole character.
    SjisCopy(g_settings.fontFace, sizeof(g_settings.fontFace), g_fontFaceNames.names[index]);
    VsCreateFont(g_pVsDisplay, g_settings.fontFace, g_settings.fontSize);
    int width = VsGetCharWidth();
    g_charWidth = width > 0 ? width : g_settings.fontSize;
    CheckItem(id, true);
    if (g_pending == PND_BACKLOG) {
        RedrawBacklogPage();
        return;
    }
    PromptWindow window = GetEventModeLinks()->CurrentWindow();
    if (window.exists && window.state == WND_SHOWN)
        RedrawPrintedMessage();
}

int MenuIdToSlot(UINT id, UINT first)
{
    if (id < first || id >= first + 100)
        return -1;
    return static_cast<int>(id - first);
}

void SaveGameFromMenu(HWND, UINT id)
{
    int slot = MenuIdToSlot(id, MENU_SAVE_FIRST);
    if (slot >= 0)
        SaveGame(slot, nullptr, 0, 0);
}

void LoadGameFromMenu(HWND, UINT id)
{
    int slot = MenuIdToSlot(id, MENU_LOAD_FIRST);
    if (slot >= 0)
        LoadGame(slot);
}

void ShowAboutDialog(HWND hwnd)
{
    RunDialog(128, hwnd);
}

void ShowSoundDialog(HWND hwnd)
{
    RunDialog(130, hwnd);
}

void ShowAutoTextDialog(HWND hwnd)
{
    RunDialog(133, hwnd);
}

void RunScriptFromDialog(HWND hwnd)
{
    RunSettingsDialog(129, hwnd, g_hInstance);
    InitEventMode();
}

void GoBackToTitle(HWND hwnd, int resetScene, int syncBattleEasy)
{
    CKVT* core = GetCore();
    if (resetScene) {
        ResetReplayPage();
        if (core)
            core->m_bStopBatch = 1;
        g_fullRedraw = 0;
    }
    g_advanceMode = ADV_NORMAL;
    CheckItem(MENU_SKIP_TO_CHOICE, false);
    // The music's mode goes too: a save at the title, or music switched off and on, would bring
    // the old music back.
    if (MusicStopsOnTitle()) {
        g_soundState.musicMode = 0;
        StopSoundChannel(0);
    }
    for (int channel = 1; channel <= 3; ++channel)
        StopSoundChannel(channel);
    // As a load does: a fade of the game left behind would, at its end, release the title
    // script's wait.
    DropSoundFades();
    g_pending = PND_MOVIE;
    StopAvi();

    // Also empties the page text and sets the current window's cursor home.
    ClearBacklog();
    if (resetScene) {
        if (g_ppSprites && g_ppSprites[0] != GRAPHIC_LIST_END(Graphic*)) {
            for (int i = 1; g_ppSprites[i] != GRAPHIC_LIST_END(Graphic*); ++i) {
                if (!g_ppSprites[i])
                    continue;
                g_ppSprites[i]->displayMode = 0;
                g_ppSprites[i]->blend = 0;
                g_ppSprites[i]->anchor = 0;
            }
        }
        if (core) {
            core->m_nRasterState = 0;
            core->m_bReadTextColour = 1;
        }
        g_colorFilter = FILTER_NONE;
    }

    // Sets the root's file name, g_curSection and g_curLabel and marks the line read.
    EnterScript("TITLE", "START");
    NodePopTo(&g_callStack, "top");
    if (hwnd)
        SetWindowTextA(hwnd, g_windowTitle);
    g_modeFunction = InitEventMode;
    if (syncBattleEasy && core)
        core->SyncBattleEasy();
}

void ReturnToTitle(HWND hwnd)
{
    if (ShowSystemMessageBox(hwnd, "タイトルに戻ります。よろしいですか？", "確認", MB_OKCANCEL) !=
        IDOK)
        return;
    GoBackToTitle(hwnd, 1, 0);
}
