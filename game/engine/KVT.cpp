/*
 * Brings the game core up and down and serves its window pictures to the rest of the engine. Init
 * goes from the install location through the start-up checks and the game system to the 800x600
 * surface, stopping at the first step that fails; Teardown saves and frees what was made.
 * CreateWindowParts builds the name window and the two cell pictures from the current display
 * screen, and the drawing methods do nothing while a picture is absent. The free functions at the
 * end forward to the core from GetCore and cope with there being none.
 */
#include "game/engine/KVT.h"

#include <shellapi.h>

#include <new>

#include "framework/AppServices.h"
#include "framework/Sjis.h"
#include "game/core/KeyManager.h"
#include "game/core/NodeList.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/links/GameScreenLinks.h"
#include "game/engine/GameSystem.h"
#include "game/engine/message/MessageWindow.h"
#include "game/engine/saves/SaveMenu.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowPart.h"
#include "game/screens/DialogLinks.h"
#include "game/screens/GlobalVars.h"


CKVT::CKVT()
    : m_hWnd(NULL), m_pKeyManager(nullptr), m_bMenuGreyed(0), m_bSceneChanged(0),
      m_pVirtualScreen(nullptr), m_pFilterDialog(nullptr),
      m_pNameWindow(nullptr), m_pMessageCell(nullptr), m_pNameCell(nullptr), m_bSaveAllowed(0),
      m_bLoadAllowed(0), m_bQuit(0), m_bStopBatch(0), m_bRerun(0), m_bFullInstall(0),
      m_szVoiceArchive(), m_szSetupIni(), m_bLaunchInstalled(0), m_dwLastEventTick(0),
      m_nRasterState(g_rasterState), m_nRasterVariant(CoreRasterVariant()), m_bReadTextColour(1),
      m_nFadedOut(0), m_bMessageCellLoaded(0), m_bNameCellLoaded(0), m_bBattleEasy(0)
{
    m_nRasterState = 0;
    m_nRasterVariant = 0;
    g_fullRedraw = 0;
    // The save and load items move the newest core's flags.
    SetSaveLoadFlags(&m_bSaveAllowed, &m_bLoadAllowed);
}

CKVT::~CKVT()
{
    // What Init made is Teardown's to free.
    int* save = nullptr;
    int* load = nullptr;
    GetSaveLoadFlags(&save, &load);
    // A newer core may have registered its own flags since; clearing those would cut off its menu
    // items. If the flags are still this core's, they must go, or the pointers would outlive the
    // object.
    if (save == &m_bSaveAllowed)
        SetSaveLoadFlags(nullptr, nullptr);
}

int CKVT::Init(HWND hwnd, HINSTANCE instance, CKeyManager* keyManager)
{
    m_hWnd = hwnd;
    m_pKeyManager = keyManager;
    InstallWindowDrawHost();
    InstallGameScreenLinks();

    // Both objects end with Init, so every result needed later is copied into the core. env comes
    // first because the locator keeps a pointer to it.
    CSystemInstallEnvironment env;
    CInstallLocator locator(&env);
    int here = locator.LocateInstall();
    m_RunningPath = locator.m_RunningPath;
    m_InstalledPath = locator.m_InstalledPath;
    m_bFullInstall = locator.m_bFullInstall;
    m_bLaunchInstalled = locator.m_bLaunchInstalled;
    SjisCopy(m_szSetupIni, sizeof(m_szSetupIni), locator.m_szSetupIni);
    // The paths and the launch flag are copied before this return because LaunchInstalledCopy
    // depends on them.
    if (!here)
        return 0;

    // Has to precede InitGameSystem, which is given the archive path.
    locator.FindVoiceArchive();
    SjisCopy(m_szVoiceArchive, sizeof(m_szVoiceArchive), locator.m_szVoiceArchive);

    // The result is ignored: without a save folder the player has seen a message and start-up goes
    // on.
    EnsureSaveFolder(m_RunningPath.GetDir());
    m_SaveLoadScreen.CreateCommentEdit(hwnd);
    if (!RunStartupChecks(hwnd, instance))
        return 0;
    // A failed InitGameSystem has already undone its own work, so a plain return is enough here.
    // After it has succeeded, a failure must go through Teardown.
    if (!InitGameSystem(hwnd, m_szVoiceArchive))
        return 0;
    m_MovieScreen.InitPlayer(hwnd);
    if (!CreateVirtualScreen()) {
        AppMessageBox("各モードのセカンダリサーフェース生成に失敗しました", 0);
        Teardown();
        return 0;
    }
    // Brings the setting down to 0 or 1: any stored value other than 1 counts as off.
    m_bBattleEasy = (g_settings.battleEasy == 1) ? 1 : 0;
    SyncBattleEasy();
    m_bQuit = 0;
    return 1;
}

void CKVT::Teardown()
{
    // The window's end has posted the quit message already; while it waits in the queue, every
    // message box of the shut-down (a settings file that cannot be written) would end unseen.
    MSG quit;
    // Takes the quit message out of the queue for the time of the shut-down.
    bool quitting = PeekMessageA(&quit, NULL, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    ShutdownGameSystem();
    // Posted again with the same exit code, since the message loop still needs it to end.
    if (quitting)
        PostQuitMessage(static_cast<int>(quit.wParam));
    DeleteFilterDialog();
    FreeWindowParts();
    ReleaseVirtualScreen();
}

void CKVT::LaunchInstalledCopy()
{
    if (m_bLaunchInstalled != 1)
        return;
    CPath installed = m_InstalledPath;
    // The installed folder becomes the working directory, so relative file names in the started
    // program resolve there and not in this copy's folder.
    ShellExecuteA(NULL, "open", installed.GetPath(), NULL, installed.GetDir(), 0);
}

int CKVT::CreateVirtualScreen()
{
    // Calling again keeps the existing surface and counts as success.
    if (m_pVirtualScreen)
        return 1;
    CSurface* surface = new (std::nothrow) CSurface;
    if (!surface)
        return 0;
    // m_pVirtualScreen is set only after Create succeeds, so it is either null or a usable
    // surface.
    if (surface->Create(m_hWnd, 800, 600, 32, SURFACE_DIB, AppMMXFlag(), 0) != SURFACE_OK) {
        delete surface;
        return 0;
    }
    m_pVirtualScreen = surface;
    return 1;
}

void CKVT::ReleaseVirtualScreen()
{
    if (!m_pVirtualScreen)
        return;
    m_pVirtualScreen->Release();
    delete m_pVirtualScreen;
    m_pVirtualScreen = nullptr;
}

// Looks a variable up by name, ignoring case, in the global list for scope 1 and in the script's
// list for any other scope; the first match wins. A string comes back as the result, an integer
// through value with a null result: an integer of 30 gives null and *value 30. An unknown name
// gives null and 0, so it cannot be told from an integer that is 0.
const char* FindScriptVariable(const char* name, int scope, int* value)
{
    if (value)
        *value = 0;
    if (!name)
        return nullptr;
    for (ScriptNode* node = scope == 1 ? g_globalVars : g_scriptVars; node; node = node->next) {
        if (!EqualsIgnoringCase(node->name, name))
            continue;
        // The text still belongs to the node, so the pointer is good only as long as the node
        // keeps its value. A string without a value reads as "", which sets it apart from the null
        // of an unknown name.
        if (node->sigil == SIGIL_STRING)
            return node->value ? static_cast<const char*>(node->value) : "";
        if (node->sigil == SIGIL_INT && value && node->value)
            *value = *static_cast<const int*>(node->value);
        return nullptr;
    }
    return nullptr;
}

void CKVT::DeleteFilterDialog()
{
    DestroyFilterDialog(m_pFilterDialog);
    m_pFilterDialog = nullptr;
}

// Usable at any time, as deleting null does nothing; the cleared pointers make the drawing methods
// skip and the size getters fall back.
void CKVT::FreeWindowParts()
{
    delete m_pNameWindow;
    delete m_pMessageCell;
    delete m_pNameCell;
    m_pNameWindow = nullptr;
    m_pMessageCell = nullptr;
    m_pNameCell = nullptr;
    m_bMessageCellLoaded = 0;
    m_bNameCellLoaded = 0;
}

// Replaces any earlier parts. They are built on the pixel block and size of the display screen as
// it is now, so the screens have to exist first; without a display the size is 0x0 at 32 bits.
void CKVT::CreateWindowParts()
{
    FreeWindowParts();
    VirtualScreen* display = g_pVsDisplay;
    void* bits = VsGetBits(display);
    int width = display ? display->m_Header.biWidth : 0;
    int height = display ? display->m_Header.biHeight : 0;
    int bpp = display ? display->m_Header.biBitCount : 32;
    m_pNameWindow = new CWindowPart;
    m_pNameWindow->CreateNameWindow(m_hWnd, 0, bits, width, height, bpp);
    m_pMessageCell = new CWindowPart;
    m_bMessageCellLoaded = m_pMessageCell->CreateCell(m_hWnd, 0, bits, width, height, bpp, "msgcell1.bmp");
    m_pNameCell = new CWindowPart;
    m_bNameCellLoaded = m_pNameCell->CreateCell(m_hWnd, 0, bits, width, height, bpp, "namecell1.bmp");
}

void CKVT::DrawNameWindow(int x, int y)
{
    if (m_pNameWindow && m_pNameWindow->HasHeaders())
        m_pNameWindow->DrawWhole(x, y);
}

// Without a loaded name window the layout still gets a usable number, the fixed default width.
int CKVT::GetNameWindowWidth() const
{
    if (!m_pNameWindow || !m_pNameWindow->HasHeaders())
        return kNoNameWindowWidth;
    return m_pNameWindow->HeaderWidth();
}

int CKVT::GetNameWindowHeight() const
{
    if (!m_pNameWindow || !m_pNameWindow->HasHeaders())
        return kNoNameWindowHeight;
    return m_pNameWindow->HeaderHeight();
}

// Checks only that the part exists; m_bMessageCellLoaded, the outcome of loading its picture, is
// not consulted here.
void CKVT::BlendMessageCell(int x, int y, const RECT* r, int alpha)
{
    if (m_pMessageCell)
        m_pMessageCell->DrawClipped(x, y, r, alpha);
}

void CKVT::BlendNameCell(int x, int y, const RECT* r, int alpha)
{
    if (m_pNameCell)
        m_pNameCell->DrawClipped(x, y, r, alpha);
}

BOOL AppEnableMenuItem(HMENU menu, UINT id, UINT flags)
{
    return EnableMenuItem(menu, id, flags);
}

// Gives (0, 0) when there is no key manager. Either pointer may be null if the caller wants one
// coordinate only.
void GetKeyManagerCursor(int* x, int* y)
{
    POINT pt = {0, 0};
    if (CKeyManager* keys = GetAppLinks()->KeyManager())
        pt = keys->GetCursor();
    if (x)
        *x = pt.x;
    if (y)
        *y = pt.y;
}

void RepositionSaveCommentEdit(int menuShown)
{
    if (CKVT* core = GetCore())
        core->m_SaveLoadScreen.RepositionCommentEdit(menuShown);
}

void DrawNameWindow(int x, int y)
{
    if (CKVT* core = GetCore())
        core->DrawNameWindow(x, y);
}

// The default is the same one the core gives without a name window, so callers need not tell the
// two cases apart.
int GetNameWindowWidth()
{
    CKVT* core = GetCore();
    return core ? core->GetNameWindowWidth() : CKVT::kNoNameWindowWidth;
}

int GetNameWindowHeight()
{
    CKVT* core = GetCore();
    return core ? core->GetNameWindowHeight() : CKVT::kNoNameWindowHeight;
}

void BlendMessageCell(int x, int y, const RECT* r, int alpha)
{
    if (CKVT* core = GetCore())
        core->BlendMessageCell(x, y, r, alpha);
}

void BlendNameCell(int x, int y, const RECT* r, int alpha)
{
    if (CKVT* core = GetCore())
        core->BlendNameCell(x, y, r, alpha);
}
