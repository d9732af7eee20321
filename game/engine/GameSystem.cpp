/*
 * Brings the game up and takes it down again. RunStartupChecks comes first, because it fills the
 * program folder and the settings that InitGameSystem reads. InitGameSystem then makes locks,
 * archives, sound, screens, buffers and script lists in turn and notes its progress in s_state,
 * from which Dismantle undoes a failed start or a normal shut-down. Most contact with other
 * subsystems goes through s_pLinks, whose built-in methods stand here and which SetGameSystemLinks
 * can exchange.
 */
#include "game/engine/GameSystem.h"

#include <cstdlib>

#include <cstdio>
#include <cstring>

#include "framework/MessageBox.h"
#include "framework/Sjis.h"
#include "game/core/NodeList.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/saves/CurrentReadMark.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/engine/message/MessageWindow.h"
#include "game/engine/saves/SaveMenu.h"
#include "game/engine/ScriptConstants.h"
#include "game/engine/ScriptStorage.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/Interpreter.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptHost.h"
#include "game/graphics/AntiFont.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/SpriteRecords.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/Vpk.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/GlobalVars.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ReadMarks.h"
#include "game/sound/SoundByKind.h"

int g_desktopWidth = 0;
int g_desktopHeight = 0;
int g_windowOuterWidth = 0;
int g_windowOuterHeight = 0;
char g_windowTitle[64] = "";
HDC g_hWindowDC = NULL;
unsigned char** g_alphaTable = nullptr;

namespace {
CGameSystemLinks s_builtInLinks;
CGameSystemLinks* s_pLinks = &s_builtInLinks;

// What InitGameSystem has made, so that shut-down undoes exactly that.
struct SystemState {
    // Set before the first thing is made, so a repeated InitGameSystem returns at once, and
    // cleared at the end of Dismantle.
    bool running;
    bool locks;
    bool archives;
    bool sound;
    bool screens;
    bool fullScreen;
    bool recordTables;
    // The buffers start-up allocated: only these are freed. Until start-up fills them, from the
    // first on, the argument slots hold static buffers of their own; shut-down gives those back.
    bool fileBuffer;
    bool scriptText;
    bool msgBuffer;
    bool pageText;
    // Number of argument slots replaced so far, counted up from slot 0; only entries of argBefore
    // below it hold a saved pointer.
    int argBuffers;
    char* argBefore[kArgumentSlots];
    // Kept because ReleaseDC must be given the same window that GetDC was called with.
    HWND hwnd;
};
SystemState s_state = {};

const char* const MESSAGE_TOO_FEW_COLOURS = "65536色以上のカラーモードでお楽しみ下さい。";
const char* const MESSAGE_NO_MEMORY = "メモリが不足しているため、ゲームを開始できません。";
const char* const CAPTION_STOP = "中止";

// Clears the pointer after freeing, so a second call on the same block does nothing.
template <typename T>
void FreeBlock(T** block)
{
    if (*block) {
        s_pLinks->Free(*block);
        *block = nullptr;
    }
}

template <typename T>
bool AllocateBlock(T** block, size_t size)
{
    *block = static_cast<T*>(s_pLinks->Allocate(size));
    return *block != nullptr;
}

bool MakeAlphaTable()
{
    // Two allocations make the table: an array of 256 row pointers and one block of 65,536 cells.
    // Row a starts at cells + a * 256, so row 2 begins at byte 512.
    g_alphaTable = static_cast<unsigned char**>(s_pLinks->Allocate(256 * sizeof(unsigned char*)));
    if (!g_alphaTable)
        return false;
    unsigned char* cells = static_cast<unsigned char*>(s_pLinks->Allocate(256 * 256));
    // The row array is given back here, so that a non-null g_alphaTable always has its cells
    // behind it; FreeAlphaTable relies on that.
    if (!cells) {
        s_pLinks->Free(g_alphaTable);
        g_alphaTable = nullptr;
        return false;
    }
    for (int a = 0; a < 256; ++a)
        g_alphaTable[a] = cells + a * 256;
    BuildAlphaTable(g_alphaTable);
    return true;
}

void FreeAlphaTable()
{
    if (!g_alphaTable)
        return;
    // Row 0 points at the start of the cell block, so this one call frees the cells of all 256
    // rows. It must come before the row array is freed, since the pointer is read from there.
    s_pLinks->Free(g_alphaTable[0]);
    s_pLinks->Free(g_alphaTable);
    g_alphaTable = nullptr;
}

bool MakeScriptLists()
{
    int zero = 0;
    // The chain stops at the first append that fails. Nodes appended before that stay in their
    // lists and are freed by Dismantle, so nothing is undone here.
    return NodeAppend(&g_scriptVars, "reg", SIGIL_STRING, "") &&
           NodeAppend(&g_scriptVars, "dbg", SIGIL_INT, &zero) &&
           NodeAppend(&g_scriptVars, "bgm", SIGIL_STRING, "") &&
           AppendScriptConstants(&g_namedConsts) &&
           NodeAppend(&g_callStack, "top", SIGIL_INT, &zero);
}

// Shut-down in its order; what was never made is passed over.
void Dismantle(bool orderly)
{
    // With orderly false, as after a failed start, neither read marks nor settings are written and
    // no quit message is posted; everything else runs alike in both cases.
    CGameSystemLinks* links = s_pLinks;
    if (s_state.sound) {
        links->StopAvi();
        links->ReleaseSound();
        s_state.sound = false;
    }
    // Read marks must be written before FreeReadMarks below empties their list.
    if (orderly) {
        links->SaveReadMarks();
        links->SaveSettings();
    }
    FreeAlphaTable();

    links->FreePictureRecords();
    if (s_state.recordTables) {
        links->FreeRecordTables();
        s_state.recordTables = false;
    }
    if (s_state.pageText) {
        FreeBlock(&g_pageText);
        s_state.pageText = false;
    }

    NodeFreeList(&g_namedConsts);
    NodeFreeList(&g_scriptVars);
    NodeFreeList(&g_callStack);
    NodeFreeList(&g_sectionLabels);
    NodeFreeList(&g_localLabels);
    // Each replaced slot gets its earlier static buffer back, so it isn't left null. If start-up
    // failed at slot 3, argBuffers is 3 and slots 0, 1 and 2 are restored, while the later ones
    // still hold their own buffers.
    for (int i = 0; i < s_state.argBuffers; ++i) {
        FreeBlock(&g_argValues[i]);
        g_argValues[i] = s_state.argBefore[i];
    }
    s_state.argBuffers = 0;
    if (s_state.scriptText) {
        FreeBlock(&g_scriptText);
        s_state.scriptText = false;
    }
    if (s_state.fileBuffer) {
        FreeBlock(&g_pFileBuffer);
        s_state.fileBuffer = false;
    }
    links->FreeBacklog();
    links->FreeReadMarks();
    links->FreeGlobalVariables();
    NodeFreeList(&g_macros);
    if (s_state.msgBuffer) {
        FreeBlock(&g_msgBuffer);
        s_state.msgBuffer = false;
    }
    // The root context pointed into the message buffer just freed; without this both of its
    // pointers would dangle.
    links->SetRootMessageBuffer(nullptr);
    NodeFreeList(&g_scriptLines);

    links->FreeFontNames();
    if (g_hMenu) {
        // Windows destroys a menu together with the window it is attached to, so the handle may
        // already be dead by now.
        if (IsMenu(g_hMenu))
            DestroyMenu(g_hMenu);
        g_hMenu = NULL;
    }

    if (s_state.screens) {
        links->ReleaseScreens();
        s_state.screens = false;
    }
    if (s_state.archives) {
        links->CloseArchives();
        s_state.archives = false;
    }
    if (g_hWindowDC) {
        ReleaseDC(s_state.hwnd, g_hWindowDC);
        g_hWindowDC = NULL;
    }
    if (s_state.fullScreen) {
        links->LeaveFullScreen();
        s_state.fullScreen = false;
    }
    if (s_state.locks) {
        links->DeleteLocks();
        s_state.locks = false;
    }
    g_modeFunction = nullptr;
    // The host held addresses of flags inside the core. Clearing them keeps the interpreter from
    // writing through them once the system is down.
    SetScriptHost({nullptr, nullptr, nullptr});
    s_state.running = false;
    s_state.hwnd = NULL;
    if (orderly)
        links->PostQuit();
}
}

// The C heap, as every record list of the script is made and freed with it.
void* CGameSystemLinks::Allocate(size_t size)
{
    // The zeroed memory is relied on: CreateRecordTables fills in only two fields of the mask
    // record, and new text buffers start out as empty strings.
    return std::calloc(1, size);
}

void CGameSystemLinks::Free(void* block)
{
    std::free(block);
}

DWORD CGameSystemLinks::ModulePath(char* buffer, DWORD size)
{
    return GetModuleFileNameA(NULL, buffer, size);
}

int CGameSystemLinks::Metric(int index)
{
    return GetSystemMetrics(index);
}

int CGameSystemLinks::DesktopBitsPerPixel()
{
    HDC screen = GetDC(NULL);
    // A result of 0 means the depth is unknown. RunStartupChecks refuses exactly 8, so the start
    // goes on in that case.
    if (!screen)
        return 0;
    int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(NULL, screen);
    return bits;
}

void CGameSystemLinks::LoadSettings()
{
    LoadSystemSettings();
}

void CGameSystemLinks::LoadGlobalVariables()
{
    ::LoadGlobalVariables();
}

void CGameSystemLinks::LoadReadMarks()
{
    ::LoadReadMarks();
}

void CGameSystemLinks::FreeReadMarks()
{
    NodeFreeList(&g_readMarks);
}

void CGameSystemLinks::FreeGlobalVariables()
{
    NodeFreeList(&g_globalVars);
}

void CGameSystemLinks::SetRootMessageBuffer(char* buffer)
{
    g_rootContext.msgStart = buffer;
    g_rootContext.msgPos = buffer;
}

void CGameSystemLinks::LoadScript(const char* file, const char* section)
{
    EnterScript(file, section);
}

void CGameSystemLinks::SetRootFileName(const char* name)
{
    SjisCopy(g_rootContext.file, sizeof(g_rootContext.file), name ? name : "");
}

void CGameSystemLinks::MarkCurrentLineRead()
{
    ::MarkCurrentLineRead();
}

void CGameSystemLinks::SaveReadMarks()
{
    ::SaveReadMarks();
}

void CGameSystemLinks::OpenArchives(const char* grpPath, const char* scrPath,
                                    const char* voicePath)
{
    VpkCacheDirectory(grpPath);
    g_pGrpArchive = VpkOpen(grpPath);
    VpkCacheDirectory(scrPath);
    g_pScrArchive = VpkOpen(scrPath);
    // The voice archive is opened by the sound player when a voice is first played.
    if (voicePath && voicePath[0])
        VpkCacheDirectory(voicePath);
}

void CGameSystemLinks::CloseArchives()
{
    // OpenArchives does not test what VpkOpen returned, so either pointer may be null here and is
    // then passed over.
    if (g_pGrpArchive) {
        VpkClose(g_pGrpArchive);
        g_pGrpArchive = nullptr;
    }
    if (g_pScrArchive) {
        VpkClose(g_pScrArchive);
        g_pScrArchive = nullptr;
    }
    CloseVoiceArchive();
    VpkFreeDirectories();
}

void CGameSystemLinks::CreateScreens(HWND hwnd, HDC windowDC)
{
    VsSetWindowDC(windowDC);
    VsSetDepth(32);
    g_pVsLayer = VsCreate(800, 600);
    g_pLayerBits = VsGetBits(g_pVsLayer);
    g_pVsScene = VsCreate(800, 600);
    g_pSceneBits = VsGetBits(g_pVsScene);
    g_pVsBackup = VsCreate(800, 600);
    g_pBackupBits = VsGetBits(g_pVsBackup);
    g_pVsDisplay = VsCreate(800, 600);
    g_pDisplayBits = VsGetBits(g_pVsDisplay);
    VsCreateTmpSurface(hwnd, g_pVsScene, g_pVsDisplay);
    VsSetCurrent(g_pVsDisplay);
    // The message font of the settings from the start: text and screens shown before the
    // script's first fnt draw with it, as they do after one.
    VsCreateFont(g_pVsDisplay, g_settings.fontFace, g_settings.fontSize);
    // Falls back to the font size when no usable width was measured: at size 20 without a
    // measurement the advance becomes 20. The advance therefore follows the font actually created,
    // not merely the stored setting.
    int width = VsGetCharWidth();
    g_charWidth = width > 0 ? width : g_settings.fontSize;
}

void CGameSystemLinks::ReleaseScreens()
{
    if (g_pVsDisplay && g_pVsDisplay->m_hFont) {
        // GDI does not properly delete a font that is still selected into a DC, so the earlier
        // font is selected back first.
        if (g_pVsDisplay->m_hOldFont)
            SelectObject(g_pVsDisplay->m_hDC, g_pVsDisplay->m_hOldFont);
        DeleteObject(g_pVsDisplay->m_hFont);
        g_pVsDisplay->m_hFont = NULL;
        g_pVsDisplay->m_hOldFont = NULL;
    }
    // CreateScreens made the display screen the current one, so that reference is dropped before
    // the screen is released.
    VsClearCurrent();
    // The reverse of the order in which CreateScreens made them.
    VirtualScreen** screens[4] = {&g_pVsDisplay, &g_pVsBackup, &g_pVsScene, &g_pVsLayer};
    for (VirtualScreen** screen : screens) {
        VsRelease(*screen);
        *screen = nullptr;
    }
    // These pointed at the pixels of the screens just released and are no longer valid.
    g_pDisplayBits = g_pBackupBits = g_pSceneBits = g_pLayerBits = nullptr;
    // The window DC is the start-up's to release, after the screens.
    VsSetWindowDC(NULL);
    VsReleaseTmpSurface();
}

bool CGameSystemLinks::CreateRecordTables()
{
    g_curWindow = -1;
    // An existing mask list is kept, so calling again neither leaks nor replaces it.
    if (g_ppMaskPicture)
        return true;
    // Two slots: one mask record and the end marker.
    Graphic** list = static_cast<Graphic**>(Allocate(2 * sizeof(Graphic*)));
    Graphic* mask = static_cast<Graphic*>(Allocate(sizeof(Graphic)));
    BYTE* pixels = static_cast<BYTE*>(Allocate(MASK_PIXEL_BYTES));
    RGBQUAD* palette = static_cast<RGBQUAD*>(Allocate(MASK_PALETTE_BYTES));
    // All four allocations are tried before the test, so any of them may be null here. The C
    // heap's free ignores null, and a replacement Free has to do the same.
    if (!list || !mask || !pixels || !palette) {
        Free(palette);
        Free(pixels);
        Free(mask);
        Free(list);
        return false;
    }
    mask->pixels = pixels;
    mask->palette = palette;
    list[0] = mask;
    // The list ends with this marker and not with null: FreeRecordTables skips null entries and
    // walks on until it meets the marker. It must be in place before the list is published in
    // g_ppMaskPicture.
    list[1] = GRAPHIC_LIST_END(Graphic*);
    g_ppMaskPicture = list;
    if (!MakeBacklogRecords()) {
        // The mask list is already published at this point, so the ordinary release undoes it as
        // well.
        FreeRecordTables();
        return false;
    }
    return true;
}

void CGameSystemLinks::FreeRecordTables()
{
    FreeBacklogRecords();
    g_curWindow = -1;
    if (!g_ppMaskPicture)
        return;
    for (size_t i = 0; g_ppMaskPicture[i] != GRAPHIC_LIST_END(Graphic*); ++i) {
        Graphic* mask = g_ppMaskPicture[i];
        if (!mask)
            continue;
        Free(mask->pixels);
        Free(mask->palette);
        Free(mask);
    }
    Free(g_ppMaskPicture);
    g_ppMaskPicture = nullptr;
}

// Frees every picture of a list, its record and the list.
static void FreeGraphicList(CGameSystemLinks* links, Graphic*** list)
{
    if (!*list)
        return;
    // A null entry is a gap, not the end; only the marker stops the walk. FreeGraphic is called on
    // each picture before its record goes back through the links.
    for (size_t i = 0; (*list)[i] != GRAPHIC_LIST_END(Graphic*); ++i) {
        if (Graphic* g = (*list)[i]) {
            FreeGraphic(g);
            links->Free(g);
        }
    }
    links->Free(*list);
    *list = nullptr;
}

void CGameSystemLinks::FreePictureRecords()
{
    // A script button begins with its picture record.
    FreeGraphicList(this, &g_ppButtons);
    FreeGraphicList(this, &g_ppSprites);
    FreeWindows();
    FreeGauges();
}

void CGameSystemLinks::FillDisplayBlack()
{
    if (g_pVsDisplay)
        VsFill(g_pVsDisplay, RGB(0, 0, 0));
}

void CGameSystemLinks::EnterFullScreen(HWND hwnd)
{
    VsToggleDisplayMode(800, 600);
    // The display mode is switched even without a window; only the style and the menu need one.
    if (!hwnd)
        return;
    // The style change also places the frameless window in the middle of the screen.
    const LONG kFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    SetMainWindowStyle(hwnd, GWL_STYLE, kFrame, WS_POPUP, 0);
    SetMenu(hwnd, NULL);
}

void CGameSystemLinks::LeaveFullScreen()
{
    // The same function enters and leaves full screen, so it is called only while a switched mode
    // is in force.
    if (VsIsDisplayModeSwitched())
        VsToggleDisplayMode(0, 0);
}

void CGameSystemLinks::HideMainWindow(HWND hwnd)
{
    if (hwnd)
        ShowWindow(hwnd, SW_HIDE);
}

void CGameSystemLinks::SetupMainMenu(HWND hwnd, HINSTANCE instance)
{
    ::SetupMainMenu(hwnd, instance);
}

void CGameSystemLinks::FreeBacklog()
{
    ClearBacklog();
}

void CGameSystemLinks::FreeFontNames()
{
    ::FreeFontNames();
}

void CGameSystemLinks::DisableSaveLoadMenus()
{
    DisableSaveMenu();
    DisableLoadMenu();
}

void CGameSystemLinks::SaveSettings()
{
    SaveSystemSettings();
}

void CGameSystemLinks::PostQuit()
{
    PostQuitMessage(0);
}

CGameSystemLinks* SetGameSystemLinks(CGameSystemLinks* links)
{
    // Passing null puts the built-in links back. The object is not owned and must outlive its use.
    // Exchange it only while the system is down: blocks are freed through whichever object is
    // current, so a change in between would hand one allocator's blocks to another.
    CGameSystemLinks* previous = s_pLinks;
    s_pLinks = links ? links : &s_builtInLinks;
    return previous;
}

void ProgramFolderOf(const char* path, char* folder, size_t size)
{
    if (!folder || size == 0)
        return;
    SjisCopy(folder, size, path ? path : "");
    // The last backslash that is not the second byte of a double-byte character.
    char* cut = nullptr;
    for (char* p = folder; *p; ++p) {
        // In Shift-JIS the second byte of a character can be 0x5C, the code of the backslash: 表 is
        // 0x95 0x5C. Stepping over both bytes keeps the path from being cut inside such a name.
        // The test of p[1] stops a lone lead byte at the end from carrying the loop past the NUL.
        if (IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
            ++p;
            continue;
        }
        if (*p == '\\')
            cut = p;
    }
    // "C:\Game\game.exe" becomes "C:\Game", without a trailing backslash; a path with no backslash
    // stays whole.
    if (cut)
        *cut = '\0';
}

int RunStartupChecks(HWND hwnd, HINSTANCE instance)
{
    CGameSystemLinks* links = s_pLinks;
    char path[1024] = "";
    DWORD length = links->ModulePath(path, sizeof(path));
    // GetModuleFileNameA returns the buffer size when the path was cut, here 1024, which would put
    // the NUL one byte past the array; it is lowered to 1023. On failure it returns 0, and the
    // folder becomes empty.
    if (length >= sizeof(path))
        length = sizeof(path) - 1;
    path[length] = '\0';
    ProgramFolderOf(path, g_programFolder, sizeof(g_programFolder));

    g_desktopWidth = links->Metric(SM_CXSCREEN);
    g_desktopHeight = links->Metric(SM_CYSCREEN);
    // The outer size is the 800 by 600 picture plus a frame on both sides and the caption. With a
    // frame of 3 and a caption of 22 that gives 806 by 628. The menu bar is not included; its
    // height is kept separately.
    g_windowOuterWidth = 800 + 2 * links->Metric(SM_CXFIXEDFRAME);
    g_windowOuterHeight = 600 + links->Metric(SM_CYCAPTION) + 2 * links->Metric(SM_CYFIXEDFRAME);
    g_menuBarHeight = links->Metric(SM_CYMENU);

    SjisCopy(g_windowTitle, sizeof(g_windowTitle), GAME_TITLE);

    // Tested before anything is loaded, so a refused start does not touch the save folder, where
    // LoadSettings may create a file.
    if (links->DesktopBitsPerPixel() == 8) {
        ShowSystemMessageBox(NULL, MESSAGE_TOO_FEW_COLOURS, CAPTION_STOP, MB_OK);
        return 0;
    }

    // InitGameSystem later picks full screen and the message font from these settings, so they
    // have to be loaded before it runs.
    links->LoadSettings();
    links->LoadGlobalVariables();
    links->LoadReadMarks();
    links->SetupMainMenu(hwnd, instance);
    g_frameGate = 0;
    return 1;
}

int InitGameSystem(HWND hwnd, const char* voiceArchive)
{
    CGameSystemLinks* links = s_pLinks;
    if (s_state.running)
        return 1;
    s_state = SystemState();
    s_state.running = true;
    s_state.hwnd = hwnd;

    links->CreateLocks();
    s_state.locks = true;

    // The list heads are reset without being freed. That is right only because Dismantle has
    // emptied the lists of an earlier run, and the appends below need to start from empty lists.
    g_macros = nullptr;
    g_sectionLabels = nullptr;
    g_localLabels = nullptr;
    g_callStack = nullptr;
    g_namedConsts = nullptr;
    g_scriptVars = nullptr;

    char grpPath[1040];
    char scrPath[1040];
    std::snprintf(grpPath, sizeof(grpPath), "%s\\GRP.VPK", g_programFolder);
    std::snprintf(scrPath, sizeof(scrPath), "%s\\SCR.VPK", g_programFolder);
    links->OpenArchives(grpPath, scrPath, voiceArchive ? voiceArchive : "");
    s_state.archives = true;

    links->StartSound(hwnd);
    s_state.sound = true;

    g_textMode = 0;

    // CreateScreens draws on this DC, so it is fetched first and given back only after the screens
    // are released.
    g_hWindowDC = GetDC(hwnd);
    links->CreateScreens(hwnd, g_hWindowDC);
    s_state.screens = true;

    if (g_settings.windowed != 1) {
        links->EnterFullScreen(hwnd);
        s_state.fullScreen = true;
    }

    links->FillDisplayBlack();
    links->HideMainWindow(hwnd);

    // Each allocation is tried only if the one before succeeded, and its flag tells Dismantle
    // whether to free it. If the script text fails, fileBuffer is true and the other two are
    // false, so only the file buffer is freed.
    s_state.fileBuffer = AllocateBlock(&g_pFileBuffer, FILE_BUFFER_SIZE);
    s_state.scriptText = s_state.fileBuffer && AllocateBlock(&g_scriptText, SCRIPT_TEXT_SIZE);
    s_state.msgBuffer = s_state.scriptText && AllocateBlock(&g_msgBuffer, MESSAGE_BUFFER_SIZE);
    bool made = s_state.msgBuffer;
    if (made) {
        links->SetRootMessageBuffer(g_msgBuffer);
        g_backlogCount = 0;
        for (int i = 0; made && i < kArgumentSlots; ++i) {
            // Allocated into a local because AllocateBlock overwrites its target with null on
            // failure; this way the slot keeps its static buffer until a replacement exists.
            char* buffer = nullptr;
            made = AllocateBlock(&buffer, ARG_VALUE_SIZE);
            if (made) {
                s_state.argBefore[i] = g_argValues[i];
                g_argValues[i] = buffer;
                s_state.argBuffers = i + 1;
            }
        }
    }
    if (made) {
        made = links->CreateRecordTables();
        // Set even if creation failed, so Dismantle may call FreeRecordTables again.
        // g_ppMaskPicture is null by then, and the mask part is skipped.
        s_state.recordTables = true;
    }
    if (made) {
        g_fillColour = 0;
        g_quoteDepth = 0;
        s_state.pageText = AllocateBlock(&g_pageText, PAGE_TEXT_SIZE);
        // The script lists and the alpha table need no flags of their own: Dismantle always frees
        // the lists, and FreeAlphaTable returns when there is no table.
        made = s_state.pageText && MakeScriptLists() && MakeAlphaTable();
    }
    if (!made) {
        ShowSystemMessageBox(NULL, MESSAGE_NO_MEMORY, CAPTION_STOP, MB_OK | MB_ICONSTOP);
        Dismantle(false);
        return 0;
    }

    // The interpreter raises the core's own flags from here on.
    if (CKVT* core = GetCore())
        SetScriptHost({&core->m_bRerun, &core->m_bSceneChanged, &core->m_nFadedOut});

    links->DisableSaveLoadMenus();
    links->LoadScript("START", "START");
    links->SetRootFileName("START");
    SjisCopy(g_curSection, sizeof(g_curSection), "START");
    g_curLabel[0] = '\0';
    links->MarkCurrentLineRead();

    // Installed last, so the tick gets no mode function while the system is half made.
    g_modeFunction = InitEventMode;
    return 1;
}

void ShutdownGameSystem()
{
    // Makes a second shut-down, or one after a failed start, do nothing; Dismantle has cleared the
    // flag in both cases.
    if (!s_state.running)
        return;
    Dismantle(true);
}

// Fills rows[a][b] with a * b / 255, rounded down, so that blending can look the product up. The
// caller supplies 256 rows of 256 bytes. Row 0 is all zero and row 255 returns b unchanged; 128
// and 200 give 25600 / 255, stored as 100. The largest product, 65025, yields 255, so the result
// always fits a byte.
void BuildAlphaTable(unsigned char** rows)
{
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            rows[a][b] = static_cast<unsigned char>(a * b / 255);
}
