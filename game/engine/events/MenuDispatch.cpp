/*
 * Routes menu command ids to their handlers and runs the engine's full-screen screens. OnCommand
 * lets one command through at a time: it tries the save and load ranges first, then the fixed ids,
 * and hands what is left to the font selection. The screen runners share one pattern: grey the
 * menu, describe the virtual screens with DescOf, run the screen, enable the menu again. The free
 * Call functions reach those runners through GetCore and do nothing when there is no core.
 */
#include "game/engine/events/MenuDispatch.h"

#include <cstdio>

#include "framework/Window.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/engine/events/MenuCommands.h"
#include "game/engine/links/MovieLinks.h"
#include "game/engine/links/ScreenBuffers.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/Commands.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowPart.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/DialogLinks.h"
#include "game/screens/ExtraScreenLinks.h"
#include "game/screens/MainMenu.h"

int g_inCommand = 0;

namespace {

// The list is a member of the main window, so the pointer is good only as long as that window;
// null when there is none.
CMessageListenerList* MainListeners()
{
    CWindow* window = GetAppLinks()->MainWindow();
    return window ? &window->m_Listeners : nullptr;
}

// Clears g_inCommand on every way out of OnCommand.
struct CommandGuard {
    CommandGuard() { g_inCommand = 1; }
    ~CommandGuard() { g_inCommand = 0; }
};

} // namespace

void CKVT::StartUp()
{
    ScreenBufferDesc backup = DescOf(g_pVsBackup);
    m_pFilterDialog = CreateFilterDialog(m_hWnd, &backup);
    CreateWindowParts();
    SetMenuEnabled(0);
    ScreenBufferDesc display = DescOf(g_pVsDisplay);
    ScreenBufferDesc picture = DescOf(m_pVirtualScreen);
    ScreenRunArgs args = {&display, &picture, nullptr, m_hWnd, m_pKeyManager, MainListeners()};
    RunLogoScreen(&m_LogoScreen, args);
    // A quit during the logo leaves the menu greyed and the filter dialog without its cell.
    if (m_bQuit == 1)
        return;
    SetMenuEnabled(1);
    // The picture is null unless the loaded flag and the cell pointer are both set.
    SetFilterDialogCell(m_pFilterDialog, m_bMessageCellLoaded,
                        m_bMessageCellLoaded && m_pMessageCell ? m_pMessageCell->GetPicture()
                                                                : nullptr);
}

void CKVT::OnCommand(HWND hwnd, UINT id, LPARAM lParam, UINT)
{
    // Dialogs and message boxes pump messages, so a second command can get here before the first
    // has returned. The test must stand before the guard, whose destructor would otherwise clear
    // the mark of the command still running.
    if (g_inCommand == 1)
        return;
    CommandGuard guard;
    // With the first save id at 32781, 32880 is the last save item and 32881 the first load item,
    // so the two ranges meet without overlapping.
    if (id >= MENU_SAVE_FIRST && id < MENU_SAVE_FIRST + 100) {
        SaveGameFromMenu(hwnd, id);
        return;
    }
    if (id >= MENU_LOAD_FIRST && id < MENU_LOAD_FIRST + 100) {
        LoadGameFromMenu(hwnd, id);
        return;
    }
    switch (id) {
    case MENU_FULLSCREEN: ToggleFullScreenFromMenu(hwnd, 1); break;
    case MENU_SKIP_TO_CHOICE:
        // One id both starts and ends the skip; lParam tells which is wanted.
        if (lParam == SKIP_STOP_REQUEST)
            EndSkipToChoice(hwnd);
        else
            SkipToNextChoice(hwnd);
        break;
    case MENU_EFFECTS_OFF: ToggleEffectsOff(hwnd); break;
    case MENU_SOUND_DIALOG: ShowSoundDialog(hwnd); break;
    case MENU_ABOUT: ShowAboutDialog(hwnd); break;
    case MENU_RETURN_TO_TITLE: ReturnToTitle(hwnd); break;
    // Posted, not sent: WM_CLOSE is handled after this command has returned and g_inCommand is 0
    // again.
    case MENU_EXIT: PostMessageA(hwnd, WM_CLOSE, 0, 0); break;
    case MENU_RUN_SCRIPT: RunScriptFromDialog(hwnd); break;
    case MENU_FILTER: RunFilterDialogCommand(); break;
    case MENU_TEXT_SLOW: SetTextSpeedSlow(hwnd); break;
    // The slow, normal, fast and instant items must keep consecutive ids; the page item has its
    // own.
    case MENU_TEXT_SLOW + 1: SetTextSpeedNormal(hwnd); break;
    case MENU_TEXT_SLOW + 2: SetTextSpeedFast(hwnd); break;
    case MENU_TEXT_SLOW + 3: SetTextSpeedInstant(hwnd); break;
    case MENU_TEXT_PAGE: SetTextSpeedPage(hwnd); break;
    case MENU_SKIP_READ: SetSkipReadOnly(hwnd); break;
    case MENU_SKIP_UNREAD: SetSkipUnread(hwnd); break;
    case MENU_BACKLOG: OpenBacklog(hwnd); break;
    case MENU_BATTLE_EASY:
        m_bBattleEasy ^= 1;
        g_settings.battleEasy = m_bBattleEasy == 1 ? 1 : 0;
        SyncBattleEasy();
        break;
    case MENU_AUTO_TEXT: ToggleAutoText(hwnd); break;
    case MENU_AUTO_TEXT_DIALOG: ShowAutoTextDialog(hwnd); break;
    case MENU_ANTIALIAS: ToggleTextAntialias(hwnd); break;
    // Takes every id not matched above, so a new menu item without a case of its own ends up in
    // the font selection.
    default: SelectFontFromMenu(hwnd, id); break;
    }
}

// Runs the filter dialog and stores its level, held to 0 to 100. The level goes into each listed
// window at once, but the screen is redrawn only if one of them is shown.
void CKVT::RunFilterDialogCommand()
{
    if (!m_pFilterDialog)
        return;
    int level = RunFilterDialog(m_pFilterDialog, g_settings.filterLevel);
    if (level == g_settings.filterLevel)
        return;
    if (level < 0)
        level = 0;
    if (level > 100)
        level = 100;
    g_settings.filterLevel = level;
    // While a prompt or a choice waits, the loop below also brings hidden windows back.
    bool prompt = g_pending == PND_PPROMPT || g_pending == PND_FPROMPT || g_pending == PND_SLCT;
    bool anyShown = false;
    if (g_ppWindows) {
        // The list ends at WINDOW_LIST_END, not at null; a null entry is just a gap.
        for (int i = 0; g_ppWindows[i] != WINDOW_LIST_END; ++i) {
            MessageWindow* window = g_ppWindows[i];
            if (!window)
                continue;
            // Hidden windows take the level too, so they have it when they are shown later.
            window->plateOpacity = static_cast<BYTE>(level);
            if (prompt && window->state == WND_HIDDEN)
                window->state = WND_SHOWN;
            // Tested after the change above, so a window that was just brought back counts as
            // shown.
            if (window->state == WND_SHOWN)
                anyShown = true;
        }
    }
    if (!anyShown)
        return;
    CEventModeLinks* links = GetEventModeLinks();
    if (g_pending == PND_PRINT) {
        int speed = g_settings.textSpeed;
        // Speed 3 holds for this one PrintMessage call; the chosen speed is put back right after
        // it and the setting stays as it was.
        g_settings.textSpeed = 3;
        links->PrintMessage();
        g_settings.textSpeed = speed;
    }
    RedrawWindowsAndLayers(0);
    links->RedrawMessageWindows();
    PresentRect(0, 0, 0, 0, 800, 600, 0);
}

// Brings the menu mark and the script variable in line with the setting. The mark reads
// m_bBattleEasy and the variable reads g_settings.battleEasy, so a caller must make both agree
// first, as OnCommand does.
void CKVT::SyncBattleEasy()
{
    if (g_hMenu)
        CheckMenuItem(g_hMenu, MENU_BATTLE_EASY,
                      MF_BYCOMMAND | (m_bBattleEasy ? MF_CHECKED : MF_UNCHECKED));
    char text[64];
    std::snprintf(text, sizeof(text), "(%%btl_easy_g, %d)", g_settings.battleEasy == 1 ? 1 : 0);
    // Skips the opening parenthesis: with the setting on, ExecGlobal gets "%btl_easy_g, 1)".
    ExecGlobal(text + 1);
}

// Any value but 1 greys the items. m_bMenuGreyed is updated even when there is no menu.
void CKVT::SetMenuEnabled(int enable)
{
    UINT flag = enable == 1 ? MF_ENABLED : MF_GRAYED;
    m_bMenuGreyed = enable == 1 ? 0 : 1;
    if (g_hMenu) {
        static const UINT kItems[] = {MENU_SKIP_TO_CHOICE, MENU_RETURN_TO_TITLE, MENU_BACKLOG,
                                      MENU_FILTER};
        for (UINT item : kItems)
            EnableMenuItem(g_hMenu, item, MF_BYCOMMAND | flag);
        // Font items have consecutive ids from MENU_FONT_FIRST, one per listed face.
        for (int i = 0; i < g_fontFaceNames.count; ++i)
            EnableMenuItem(g_hMenu, MENU_FONT_FIRST + i, MF_BYCOMMAND | flag);
    }
    if (m_hWnd)
        DrawMenuBar(m_hWnd);
}

void CKVT::RunSaveScreen()
{
    if (!m_bSaveAllowed)
        return;
    SetMenuEnabled(0);
    ScreenBufferDesc display = DescOf(g_pVsDisplay);
    ScreenBufferDesc picture = DescOf(m_pVirtualScreen);
    // The save run passes null where the load run passes the backup buffer. Detach follows while
    // the local descriptors still exist.
    m_SaveLoadScreen.Run(&display, &picture, nullptr, m_hWnd, m_pKeyManager, MainListeners(),
                         CSaveLoadScreen::MODE_SAVE);
    m_SaveLoadScreen.Detach();
    SetMenuEnabled(1);
}

void CKVT::RunLoadScreen()
{
    if (!m_bLoadAllowed)
        return;
    SetMenuEnabled(0);
    ScreenBufferDesc display = DescOf(g_pVsDisplay);
    ScreenBufferDesc picture = DescOf(m_pVirtualScreen);
    ScreenBufferDesc backup = DescOf(g_pVsBackup);
    m_SaveLoadScreen.Run(&display, &picture, &backup, m_hWnd, m_pKeyManager, MainListeners(),
                         CSaveLoadScreen::MODE_LOAD);
    m_SaveLoadScreen.Detach();
    SetMenuEnabled(1);
}

namespace {
// Each screen has its own type, so the matching run function comes in as a parameter. third
// decides whether the backup buffer is passed or null; the result of run is dropped.
template <typename Screen>
void RunExtraScreen(CKVT* core, Screen* screen, int (*run)(Screen*, const ScreenRunArgs&),
                    bool third)
{
    core->SetMenuEnabled(0);
    ScreenBufferDesc display = DescOf(g_pVsDisplay);
    ScreenBufferDesc picture = DescOf(core->m_pVirtualScreen);
    ScreenBufferDesc backup = DescOf(g_pVsBackup);
    ScreenRunArgs args = {&display, &picture, third ? &backup : nullptr, core->m_hWnd,
                          core->m_pKeyManager, MainListeners()};
    run(screen, args);
    core->SetMenuEnabled(1);
}
} // namespace

void CKVT::RunCgAlbum()
{
    RunExtraScreen(this, &m_AlbumScreen, RunAlbumScreen, true);
}

void CKVT::RunMusicRoom()
{
    RunExtraScreen(this, &m_BgmScreen, RunBgmScreen, true);
}

void CKVT::RunSceneReplay()
{
    RunExtraScreen(this, &m_ReplayScreen, RunReplayScreen, true);
}

void CKVT::RunEndingList()
{
    // The ending list is the one extra screen run without the backup buffer.
    RunExtraScreen(this, &m_EndingScreen, RunEndingScreen, false);
}

void CKVT::RunMovie(const char* file, int x, int y)
{
    SetMenuEnabled(0);
    RunCoreMovieScreen(file, x, y);
    SetMenuEnabled(1);
}

// RunSaveScreen still checks m_bSaveAllowed, so a key press while saving is barred has no effect.
void CallSaveScreen()
{
    if (CKVT* core = GetCore())
        core->RunSaveScreen();
}

void CallLoadScreen()
{
    if (CKVT* core = GetCore())
        core->RunLoadScreen();
}

void CallCgAlbum()
{
    if (CKVT* core = GetCore())
        core->RunCgAlbum();
}

void CallSceneReplay()
{
    if (CKVT* core = GetCore())
        core->RunSceneReplay();
}

void CallMusicRoom()
{
    if (CKVT* core = GetCore())
        core->RunMusicRoom();
}

void CallEndingList()
{
    if (CKVT* core = GetCore())
        core->RunEndingList();
}
