#include "game/engine/events/EventMode.h"

#include <cstdint>
#include <cstring>

#include "framework/AppServices.h"
#include "game/core/NodeList.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/events/EventInput.h"
#include "game/engine/KVT.h"
#include "game/engine/message/MessagePrinter.h"
#include "game/engine/saves/SaveMenu.h"
#include "game/engine/ScriptStorage.h"
#include "game/engine/script/CommandTable.h"
#include "game/engine/script/CommandValues.h"
#include "game/engine/script/Interpreter.h"
#include "game/engine/script/ScriptContext.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/VirtualScreen.h"
#include "game/screens/MainMenu.h"

PendingState g_pending = PND_NONE;
PendingState g_pendingSaved = PND_NONE;
AdvanceMode g_advanceMode = ADV_NORMAL;
ModeFunction g_modeFunction = nullptr;
DWORD g_waitDuration = 0;
DWORD g_waitStart = 0;
DWORD g_autoAdvanceDeadline = 0;
DWORD g_lastPageClear = 0;

namespace {
CEventModeLinks s_builtInLinks;
CEventModeLinks* s_pLinks = &s_builtInLinks;

bool Skipping()
{
    return g_advanceMode == ADV_SKIP_HOLD || g_advanceMode == ADV_SKIP_CHOICE;
}

bool AtPrompt()
{
    return g_pending == PND_PPROMPT || g_pending == PND_FPROMPT;
}

bool IsPageClear(int effectType)
{
    return effectType == 1 || effectType == 2;
}

const int TYPING_EFFECT = 61;

VirtualScreen* ScreenOf(EventScreen screen)
{
    switch (screen) {
    case EVS_LAYER: return g_pVsLayer;
    case EVS_SCENE: return g_pVsScene;
    case EVS_BACKUP: return g_pVsBackup;
    case EVS_DISPLAY: return g_pVsDisplay;
    }
    return nullptr;
}

void CompleteSkippedPageClear(CEventModeLinks* links)
{
    while (links->Now() - g_lastPageClear < PAGE_CLEAR_INTERVAL_MS) {
        DWORD sliceStart = links->Now();
        while (links->Now() - sliceStart < 5) {
            if (!links->Pump())
                break;
        }
    }
    g_lastPageClear = links->Now();
    DWORD mark = links->PageClearMark();
    links->ClearCurrentWindowPage();
    links->RemoveEffect(0);
    links->EmptyPageText();
    links->ResetRootMessagePointers();
    g_frameGate = 0;
    g_pending = PendingAfterPageClear(g_pending, mark);
}

void DrawWaitIcon(CEventModeLinks* links, const PromptWindow& window, DWORD now)
{
    bool pageWait = g_pending == PND_FPROMPT;
    const PromptIcon& icon = pageWait ? window.pageIcon : window.clickIcon;
    if (!icon.present)
        return;
    RECT rect = PromptIconRect(window.x, window.y, icon);
    EventScreen source =
        (links->AnimatedSpriteShown() || links->RasterRunning()) ? EVS_SCENE : EVS_BACKUP;
    links->DrawPlate(rect, source, WindowPlateOffsets(window.plateColor, window.plateOpacity));
    if (window.hasFrame) {
        int frameRows = rect.bottom - rect.top;
        bool inside = window.frameWidth > icon.x + icon.width &&
                      window.frameHeight > icon.y + frameRows;
        if (pageWait || inside)
            links->DrawFramePart(rect);
    }
    int strips = UsableStripsMinus1(icon.stripsMinus1, icon.height);
    int frame = PromptIconFrame(now, &g_promptFrame, strips);
    links->DrawPromptIcon(pageWait, rect.left, rect.top, frame);
    links->AddDirty(rect);
}
}

DWORD CEventModeLinks::Now()
{
    return AppTime();
}

bool CEventModeLinks::Pump()
{
    return GetAppLinks()->PumpMessage();
}

void CEventModeLinks::RunScriptStep()
{
    ScriptStep(InnermostContext());
}

void CEventModeLinks::Decide(int fromKey)
{
    EventDecide(fromKey);
}

void CEventModeLinks::PrintMessage()
{
    ::PrintMessage();
}

void CEventModeLinks::ClearLineVoice()
{
    std::memset(g_lineVoice, 0, sizeof(g_lineVoice));
}

void CEventModeLinks::StartEffectFor(int type, int p1)
{
    ::StartEffect(static_cast<DWORD>(type), static_cast<DWORD>(p1));
}

void CEventModeLinks::ResetRootMessagePointers()
{
    g_rootContext.msgStart = g_msgBuffer;
    g_rootContext.msgPos = g_msgBuffer;
}

void CEventModeLinks::EmptyPageText()
{
    if (g_pageText)
        g_pageText[0] = '\0';
}

void CEventModeLinks::SetRunningCommand(int index)
{
    g_commandIndex = index;
}

// The sprite at index, or null past the end of the list.
static Graphic* SpriteAt(int index)
{
    if (!g_ppSprites || index < 0)
        return nullptr;
    for (int i = 0; g_ppSprites[i] != GRAPHIC_LIST_END(Graphic*); ++i)
        if (i == index)
            return g_ppSprites[i];
    return nullptr;
}

int CEventModeLinks::SpriteCount()
{
    return SpriteListCount();
}

bool CEventModeLinks::SpriteShown(int index)
{
    return IsGraphicShown(SpriteAt(index));
}

int CEventModeLinks::SpriteDisplayMode(int index)
{
    Graphic* g = SpriteAt(index);
    return g ? g->displayMode : 0;
}

void CEventModeLinks::SetSpriteDisplayMode(int index, int mode)
{
    if (Graphic* g = SpriteAt(index))
        g->displayMode = static_cast<BYTE>(mode);
}

void CEventModeLinks::DrawSprite(int index, EventScreen target)
{
    Graphic* g = SpriteAt(index);
    VirtualScreen* screen = ScreenOf(target);
    if (g && screen)
        DrawGraphic(g, g->x, g->y, screen, g->frame, g->stripsMinus1, 1);
}

void CEventModeLinks::ResetSprites()
{
    for (int i = 0, n = SpriteCount(); i < n; ++i) {
        if (Graphic* g = g_ppSprites[i]) {
            g->name[0] = '\0';
            g->stripsMinus1 = 0;
            g->x = 0;
            g->y = 0;
        }
    }
}

void CEventModeLinks::FillWithTopLeftPixel(EventScreen target)
{
    VirtualScreen* screen = ScreenOf(target);
    const BYTE* bits = screen ? VsGetBits(screen) : nullptr;
    if (bits)
        VsFill(screen, RGB(bits[2], bits[1], bits[0]));
}

void CEventModeLinks::CopyScreen(EventScreen from, EventScreen to)
{
    VirtualScreen* source = ScreenOf(from);
    VirtualScreen* target = ScreenOf(to);
    if (source && target)
        VsCopyRect(0, 799, 0, 599, 0, 0, source, target);
}

void CEventModeLinks::FillScreensBlack()
{
    const EventScreen screens[4] = {EVS_LAYER, EVS_SCENE, EVS_BACKUP, EVS_DISPLAY};
    for (EventScreen screen : screens) {
        if (ScreenOf(screen))
            VsFill(ScreenOf(screen), RGB(0, 0, 0));
    }
}

void CEventModeLinks::SetDisplayCurrent()
{
    VsSetCurrent(g_pVsDisplay);
}

bool CEventModeLinks::RasterRunning()
{
    return g_rasterState != 0;
}

void CEventModeLinks::EnableSaveLoadMenus()
{
    EnableSaveMenu();
    EnableLoadMenu();
}

HWND CEventModeLinks::ActiveWindow()
{
    return GetActiveWindow();
}

void CEventModeLinks::Cursor(int* x, int* y)
{
    GetKeyManagerCursor(x, y);
}

void CEventModeLinks::MoveCursor(int x, int y)
{
    GetAppLinks()->MoveCursorTo(x, y);
}

void CEventModeLinks::AttachMenu(HWND hwnd, HMENU menu)
{
    SetMenu(hwnd, menu);
    DrawMenuBar(hwnd);
}

void CEventModeLinks::RepositionCommentEdit(int menuShown)
{
    RepositionSaveCommentEdit(menuShown);
}

CEventModeLinks* SetEventModeLinks(CEventModeLinks* links)
{
    CEventModeLinks* previous = s_pLinks;
    s_pLinks = links ? links : &s_builtInLinks;
    return previous;
}

CEventModeLinks* GetEventModeLinks()
{
    return s_pLinks;
}

void InitEventMode()
{
    CEventModeLinks* links = s_pLinks;
    links->ClearEffects();
    links->ResetAllWindows();
    links->ClearLineVoice();
    g_advanceMode = ADV_NORMAL;
    g_pending = PND_NONE;
    links->SetRunningCommand(-1);
    g_quoteDepth = 0;
    links->ResetSprites();
    links->ResetButtonsAndGauges();
    links->FillScreensBlack();
    links->SetDisplayCurrent();
    g_modeFunction = EventStep;
    links->EnableSaveLoadMenus();
}

PendingState PendingAfterFadeEnd(PendingState pending)
{
    return pending == PND_FADE ? PND_NONE : pending;
}

PendingState PendingAfterPageClear(PendingState pending, DWORD mark)
{
    if (pending == PND_BACKLOG || mark == PAGE_CLEAR_AFTER_PICK)
        return pending;
    return PND_NONE;
}

void EventStep()
{
    CEventModeLinks* links = s_pLinks;

    if (g_pending == PND_WAIT) {
        if (links->Now() - g_waitStart >= g_waitDuration || Skipping()) {
            g_waitDuration = 0;
            g_waitStart = 0;
            g_pending = PND_NONE;
        } else {
            g_frameGate = 0;
        }
    }

    if (g_settings.autoText == 1 && AtPrompt() && !links->VoicePlaying() &&
        (g_settings.noWaitWithoutVoice == 1 || AutoAdvanceDue(links->Now(), g_autoAdvanceDeadline))) {
        g_autoAdvanceDeadline = 0;
        if (!Skipping())
            links->Decide(0);
    }

    if (Skipping() && IsPageClear(links->EffectType(0)))
        CompleteSkippedPageClear(links);

    if (g_pending == PND_NONE) {
        g_frameGate = 1;
        links->RunScriptStep();
    }
}

void EventTick()
{
    CEventModeLinks* links = s_pLinks;
    g_promptFrame += 1;

    if (g_settings.musicOn == 1) {
        if (links->RunFadeStep())
            g_pending = PendingAfterFadeEnd(g_pending);
    } else if (g_pending == PND_FADE) {
        // Music was switched off while a fade ran: the fade step no longer runs, so end it here.
        links->StopFades();
        g_pending = PND_NONE;
    }

    links->BeginDirty();
    if (links->UpdateAnimations()) {
        RECT whole = {0, 0, 800, 600};
        links->AddDirty(whole);
    }

    PromptWindow window = links->CurrentWindow();
    if (window.exists && window.state == 1 && AtPrompt()) {
        if (Skipping()) {
            if (g_pending == PND_FPROMPT)
                links->StartEffect(1);
        } else {
            DrawWaitIcon(links, window, links->Now());
        }
    }
    links->FlushDirty();
}

void UpdateMessageText()
{
    CEventModeLinks* links = s_pLinks;
    if (links->EffectType(0) != TYPING_EFFECT)
        return;
    if (AtPrompt() || g_pending == PND_BACKLOG)
        return;
    g_frameGate = 1;
    links->PrintMessage();
}

void WaitPumping(int periods)
{
    CEventModeLinks* links = s_pLinks;
    for (int i = 0; i < periods; ++i) {
        if (!links->Pump())
            return;
        DWORD start = links->Now();
        while (links->Now() - start < 15) {
            if (!links->Pump())
                return;
        }
    }
}

void ResetMessageWindow()
{
    CEventModeLinks* links = s_pLinks;
    links->ClearEffects();
    links->ResetCurrentWindow();
    g_pending = PND_NONE;
    g_quoteDepth = 0;
    links->SetRunningCommand(-1);
    links->SetDisplayCurrent();
    links->EnableSaveLoadMenus();
}

bool SetScriptResult(int value)
{
    return SetRegInt(value);
}

void RedrawWindowsAndLayers(int hidden)
{
    CEventModeLinks* links = s_pLinks;
    int count = links->SpriteCount();
    // After a fade to black or white the windows stand over its colour until the fade in or the
    // next transition: the sprites are not drawn, only their display modes change.
    bool faded = links->HoldFadedScene();
    if (hidden == 1) {
        if (!faded && count > 0 && links->SpriteShown(0))
            links->DrawSprite(0, EVS_SCENE);
        else if (!faded)
            links->FillWithTopLeftPixel(EVS_SCENE);
        for (int i = 1; i < count; ++i) {
            if (!links->SpriteShown(i))
                continue;
            int mode = links->SpriteDisplayMode(i);
            if (mode != 0)
                links->SetSpriteDisplayMode(i, mode | 0x80);
            else if (!faded)
                links->DrawSprite(i, EVS_SCENE);
        }
        links->CopyScreen(EVS_SCENE, EVS_BACKUP);
        links->CopyScreen(EVS_SCENE, EVS_DISPLAY);
        return;
    }

    const EventScreen targets[2] = {EVS_SCENE, EVS_BACKUP};
    for (EventScreen target : targets) {
        if (!faded && count > 0 && links->SpriteShown(0))
            links->DrawSprite(0, target);
        else if (!faded)
            links->FillWithTopLeftPixel(target);
        for (int i = 1; i < count; ++i) {
            if (!links->SpriteShown(i))
                continue;
            int mode = links->SpriteDisplayMode(i);
            if (mode & 0x80)
                links->SetSpriteDisplayMode(i, mode & ~0x80);
            if (!faded)
                links->DrawSprite(i, target);
        }
    }
    links->CopyScreen(EVS_SCENE, EVS_DISPLAY);
    int windows = links->WindowCount();
    for (int i = 0; i < windows; ++i) {
        if (links->WindowState(i) == 0) {
            links->SetWindowState(i, 1);
            links->RedrawMessageWindows();
        }
    }
}

int UpdateFullScreenMenuBar(HWND hwnd, int* x, int* y)
{
    CEventModeLinks* links = s_pLinks;
    if (hwnd != links->ActiveWindow())
        return 0;
    int cx = 0;
    int cy = 0;
    links->Cursor(&cx, &cy);
    if (x)
        *x = cx;
    if (y)
        *y = cy;
    if (g_settings.windowed == 1)
        return 1;
    if (cy > 0 && g_menuBarShown == 1) {
        links->AttachMenu(hwnd, NULL);
        g_menuBarShown = 0;
        links->RepositionCommentEdit(0);
    } else if (cy <= 0 && g_menuBarShown == 0) {
        links->AttachMenu(hwnd, g_hMenu);
        g_menuBarShown = 1;
        links->RepositionCommentEdit(1);
    }
    return 1;
}

DWORD AutoAdvanceDeadline(DWORD now, int charCount, int msPerChar, int extraSeconds,
                          int minSeconds)
{
    int64_t chars = charCount > 0 ? charCount : 0;
    int64_t perChar = msPerChar > 0 ? msPerChar : 0;
    int64_t extra = extraSeconds > 0 ? extraSeconds : 0;
    int64_t least = minSeconds > 0 ? minSeconds : 0;
    int64_t byText = perChar * chars + extra * 1000;
    int64_t delay = least * 1000 > byText ? least * 1000 : byText;
    if (delay > static_cast<int64_t>(AUTO_ADVANCE_MAX_DELAY_MS))
        delay = AUTO_ADVANCE_MAX_DELAY_MS;
    DWORD deadline = now + static_cast<DWORD>(delay);
    return deadline ? deadline : 1;
}

bool AutoAdvanceDue(DWORD now, DWORD deadline)
{
    if (deadline == 0)
        return true;
    return static_cast<int32_t>(now - deadline) >= 0;
}

int UsableStripsMinus1(int stripsMinus1, int height)
{
    if (stripsMinus1 < 0)
        return 0;
    if (height > 0 && stripsMinus1 >= height)
        return height - 1;
    return stripsMinus1;
}

RECT PromptIconRect(int winX, int winY, const PromptIcon& icon)
{
    int strips = UsableStripsMinus1(icon.stripsMinus1, icon.height);
    int frameHeight = icon.height > 0 ? icon.height / (strips + 1) : 0;
    int width = icon.width > 0 ? icon.width : 0;
    RECT rect;
    rect.left = winX + icon.x;
    rect.top = winY + icon.y;
    rect.right = rect.left + width;
    rect.bottom = rect.top + frameHeight;
    return rect;
}

int PromptIconFrame(DWORD now, int* promptFrame, int stripsMinus1)
{
    int strips = stripsMinus1 > 0 ? stripsMinus1 : 0;
    DWORD elapsed = (now - static_cast<DWORD>(*promptFrame)) / PROMPT_FRAME_MS;
    if (elapsed > static_cast<DWORD>(strips)) {
        *promptFrame = static_cast<int>(now);
        elapsed = 0;
    }
    return strips - static_cast<int>(elapsed);
}

PlateOffsets WindowPlateOffsets(COLORREF plateColor, int plateOpacity)
{
    double factor = plateOpacity * 0.01;
    PlateOffsets offsets;
    offsets.red = static_cast<int>(-(255 - static_cast<int>(GetRValue(plateColor))) * factor);
    offsets.green = static_cast<int>(-(255 - static_cast<int>(GetGValue(plateColor))) * factor);
    offsets.blue = static_cast<int>(-(255 - static_cast<int>(GetBValue(plateColor))) * factor);
    return offsets;
}
