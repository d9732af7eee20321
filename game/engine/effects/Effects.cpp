#include "game/engine/effects/Effects.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/AppServices.h"
#include "framework/Sjis.h"
#include "framework/Window.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/message/MessagePrinter.h"
#include "game/engine/KVT.h"
#include "game/engine/saves/SaveMenu.h"
#include "game/engine/script/ScriptContext.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowDraw.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/MainMenu.h"

EffectSlot g_effectSlots[EFFECT_SLOT_COUNT] = {};
int g_udPhase = 256;
int g_blindStep = 0;
int g_stripeStep = -12;
int g_efStep = 0;
int g_fadeLevel = 0;
int g_mosaicOutBlock = 1;
int g_mosaicInBlock = 64;
int g_irisRadius = 0;
RECT g_zoomRect = {0, 0, 0, 0};
int g_mosoutEnded = 0;

namespace {
CEffectLinks s_builtInLinks;
CEffectLinks* s_pLinks = &s_builtInLinks;

// Moves on whenever a slot is freed or the table is rewritten, so the runner sees shifts.
unsigned s_tableChanges = 0;

bool IsAnimatedKind(BYTE kind)
{
    return kind != 8 && kind != 0xF8 && kind != 24 && kind != 32;
}

} // namespace

DWORD CEffectLinks::Now()
{
    return AppTime();
}

void CEffectLinks::DrawMessageWindow(MessageWindow* win, int source, int present)
{
    ::DrawMessageWindow(win, source, present);
}

const char* CEffectLinks::TypedMessage(size_t* length)
{
    *length = 0;
    const char* start = g_rootContext.msgStart;
    const char* pos = g_rootContext.msgPos;
    if (!g_msgBuffer || !start || !pos || pos < start || start < g_msgBuffer ||
        pos > g_msgBuffer + kMsgBufferSize)
        return "";
    *length = static_cast<size_t>(pos - start);
    return start;
}

const char* CEffectLinks::MessageRest()
{
    const char* pos = g_rootContext.msgPos;
    if (!g_msgBuffer || !pos || pos < g_msgBuffer || pos >= g_msgBuffer + kMsgBufferSize)
        return "";
    return pos;
}

void CEffectLinks::RedrawWindowsAndLayers(int hidden)
{
    ::RedrawWindowsAndLayers(hidden);
}

void CEffectLinks::UpdateMessageText()
{
    ::UpdateMessageText();
}

void CEffectLinks::EnableSlotMenus()
{
    for (unsigned i = 0; i < SLOT_MENU_COUNT; ++i) {
        if (g_hMenu) {
            EnableMenuItem(g_hMenu, SAVE_MENU_FIRST + i, MF_BYCOMMAND | MF_ENABLED);
            AppEnableMenuItem(g_hMenu, LOAD_MENU_FIRST + i, MF_BYCOMMAND | MF_ENABLED);
        }
    }
}

void CEffectLinks::Present(int x, int y, int w, int h)
{
    if (g_hMainWnd)
        PresentRect(x, y, x, y, w, h, NULL);
}

int CEventModeLinks::EffectType(int slot)
{
    if (slot < 0 || slot >= EFFECT_SLOT_COUNT || g_effectSlots[slot].type == EFFECT_NONE)
        return -1;
    return static_cast<int>(g_effectSlots[slot].type);
}

void CEventModeLinks::StartEffect(int type)
{
    ::StartEffect(static_cast<DWORD>(type), static_cast<DWORD>(g_curWindow));
}

void CEventModeLinks::MarkPageClearAfterPick()
{
    EffectSlot& s = g_effectSlots[0];
    if (s.type == EFFECT_PAGE_ADVANCE || s.type == EFFECT_PAGE_CLEAR)
        s.p[1] = PAGE_CLEAR_AFTER_PICK;
}

DWORD CEventModeLinks::PageClearMark()
{
    const EffectSlot& s = g_effectSlots[0];
    return s.type == EFFECT_PAGE_ADVANCE || s.type == EFFECT_PAGE_CLEAR ? s.p[1] : 0;
}

void CEventModeLinks::RemoveEffect(int slot)
{
    ::RemoveEffect(slot);
}

void CEventModeLinks::ClearEffects()
{
    ::ClearEffects();
}

bool CEventModeLinks::AnimatedSpriteShown()
{
    return IsAnimatedSpriteShown(-1) != 0;
}

bool CEventModeLinks::HoldFadedScene()
{
    return ::HoldFadedScene(true);
}

bool CEventModeLinks::UpdateAnimations()
{
    return ::UpdateAnimations() != 0;
}

CEffectLinks* SetEffectLinks(CEffectLinks* links)
{
    CEffectLinks* previous = s_pLinks;
    s_pLinks = links ? links : &s_builtInLinks;
    return previous;
}

CEffectLinks* GetEffectLinks()
{
    return s_pLinks;
}

void StartEffect(DWORD type, DWORD p1, DWORD p2, DWORD p3, DWORD p4, DWORD p5, DWORD p6,
                 DWORD p7, DWORD p8, DWORD p9, DWORD p10)
{
    // An interrupted effect leaves its family counter where it was: the next effect of the
    // family goes on counting from there and sets it back when it ends.
    ++s_tableChanges;
    // Every effect of the screen draws over the scene mosout left; typing, a page clear and a
    // load's redraw draw from it.
    if (type != EFFECT_TEXT && type != EFFECT_GAUGE && type != EFFECT_PAGE_ADVANCE &&
        type != EFFECT_PAGE_CLEAR && type != EFFECT_REDRAW)
        g_mosoutEnded = 0;
    EffectSlot& s = g_effectSlots[0];
    s.type = type;
    const DWORD values[EFFECT_PARAM_COUNT] = {p1, p2, p3, p4, p5, p6, p7, p8, p9, p10};
    std::memcpy(s.p, values, sizeof(values));
    for (int i = 1; i < EFFECT_SLOT_COUNT; ++i)
        g_effectSlots[i].type = EFFECT_NONE;
}

void RemoveEffect(int slot)
{
    if (slot < 0 || slot >= EFFECT_SLOT_COUNT)
        return;
    ++s_tableChanges;
    for (int k = slot; k + 1 < EFFECT_SLOT_COUNT; ++k) {
        g_effectSlots[k].type = g_effectSlots[k + 1].type;
        std::memcpy(g_effectSlots[k].p, g_effectSlots[k + 1].p, 8 * sizeof(DWORD));
    }
    EffectSlot& last = g_effectSlots[EFFECT_SLOT_COUNT - 1];
    last.type = EFFECT_NONE;
    std::memset(last.p, 0, 8 * sizeof(DWORD));
}

void ClearEffects()
{
    for (EffectSlot& s : g_effectSlots) {
        s.type = EFFECT_NONE;
        std::memset(s.p, 0, 8 * sizeof(DWORD));
    }
    // The table is cleared where a game starts again (the event mode's start, the title, a
    // load): no effect is left to go on counting, and a count of the game before would cut
    // short the next effect of its family.
    ResetEffectState();
}

void ResetEffectState()
{
    g_udPhase = 256;
    g_blindStep = 0;
    g_stripeStep = -12;
    g_efStep = 0;
    g_fadeLevel = 0;
    g_mosaicOutBlock = 1;
    g_mosaicInBlock = 64;
    g_irisRadius = 0;
    g_zoomRect = RECT{0, 0, 0, 0};
    g_mosoutEnded = 0;
}

bool MosoutMosaicStands()
{
    return g_mosoutEnded == 1 && g_fullRedraw == 1;
}

bool EffectsSkipping()
{
    return g_advanceMode == ADV_SKIP_HOLD || g_advanceMode == ADV_SKIP_CHOICE ||
           g_settings.effectsOff == 1;
}

DWORD EffectElapsed(DWORD now, DWORD start)
{
    DWORD elapsed = now - start;
    // A reading before the start wraps to a huge value: the effect has not begun.
    return elapsed > 0x7FFFFFFFu ? 0 : elapsed;
}

int EffectPhase(DWORD elapsed, DWORD scale, DWORD ms)
{
    if (ms == 0)
        return INT_MAX;
    uint64_t phase = static_cast<uint64_t>(elapsed) * scale / ms;
    return phase > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(phase);
}

void EndEffect(int slot)
{
    if (g_pending != PND_HOLD_EFFECT)
        g_pending = g_pending == PND_BACKLOG ? PND_BACKLOG : PND_NONE;
    RemoveEffect(slot);
    EnableSaveMenu();
    EnableLoadMenu();
    g_frameGate = 0;
}

int UpdateAnimations()
{
    int transition = UpdateTransition();
    int effects = UpdateEffects();
    return (transition || effects) ? 1 : 0;
}

int UpdateTransition()
{
    DWORD type = g_effectSlots[0].type;
    if (type >= EFFECT_EF_L2R && type <= EFFECT_EF_STRIPS)
        return StepEfEffect();
    bool idle = type == EFFECT_NONE || type == EFFECT_PAGE_ADVANCE || type == EFFECT_PAGE_CLEAR ||
                (type >= EFFECT_BOUT && type <= EFFECT_WIN) || type == EFFECT_TEXT;
    if (!idle)
        return 0;
    CKVT* core = GetCore();
    if (core && core->m_nFadedOut != 0)
        return 0;
    return UpdateSpriteAnimations();
}

int UpdateEffects()
{
    int ran = 0;
    // An ending effect shifts the later slots down onto its own index; that slot is run next.
    int slot = 0;
    while (slot < EFFECT_SLOT_COUNT) {
        DWORD type = g_effectSlots[slot].type;
        bool steps = type == EFFECT_PAGE_ADVANCE || type == EFFECT_PAGE_CLEAR ||
                     (type >= EFFECT_UD_CUT && type <= EFFECT_UD_MASK) ||
                     (type >= EFFECT_UD_BL && type <= EFFECT_UD_COLLAPSE_H) ||
                     (type >= EFFECT_BOUT && type <= EFFECT_MOSIN) || type == EFFECT_REDRAW;
        if (!steps) {
            ++slot;
            continue;
        }
        unsigned before = s_tableChanges;
        int drew = StepEffect(slot);
        if (type != EFFECT_PAGE_ADVANCE && type != EFFECT_PAGE_CLEAR && drew)
            ran = 1;
        // An effect that ended moved the next one down into this slot: run that one next.
        if (s_tableChanges == before)
            ++slot;
        else if (g_effectSlots[slot].type == EFFECT_NONE)
            break;
    }
    return ran;
}

bool RunningEffectEnd(EffectEnd* end)
{
    *end = EffectEnd();
    end->fadedOut = -1;
    end->sprite = -1;
    end->window = REDRAW_WINDOW_BY_PAGE;
    const EffectSlot& e = g_effectSlots[0];
    bool screenEffect = e.type != EFFECT_NONE && e.type != EFFECT_PAGE_ADVANCE &&
                        e.type != EFFECT_PAGE_CLEAR && e.type != EFFECT_TEXT &&
                        e.type != EFFECT_GAUGE;
    if (!screenEffect)
        return false;
    // The command that started the effect hid the windows or showed the current one, and no
    // end changes that, but a redraw's, which keeps the rule its own load gave it.
    if (e.type == EFFECT_REDRAW) {
        end->window = e.p[8] == REDRAW_WINDOW_HIDDEN || e.p[8] == REDRAW_WINDOW_SHOWN
                           ? static_cast<int>(e.p[8])
                           : REDRAW_WINDOW_BY_PAGE;
    } else if (const MessageWindow* win = CurrentMessageWindow()) {
        end->window = win->state == WND_SHOWN ? REDRAW_WINDOW_SHOWN : REDRAW_WINDOW_HIDDEN;
    }
    switch (e.type) {
    case EFFECT_BOUT:
        end->fadedOut = 1;
        return true;
    case EFFECT_WOUT:
        end->fadedOut = 2;
        return true;
    case EFFECT_BIN:
    case EFFECT_WIN:
        end->fadedOut = 0;
        return true;
    case EFFECT_MOSOUT:
        end->mosaic = true;
        return true;
    case EFFECT_REDRAW:
        // The mosaic a load's scene was made of is there when the redraw ends.
        end->mosaic = e.p[9] == 1;
        end->redraw = true;
        end->pending = e.p[6];
        // A loaded page still asks for its page when saved again.
        end->windowRedrawPending = KnownWindowRedraw(e.p[7]);
        return true;
    case EFFECT_EF_L2R:
    case EFFECT_EF_R2L:
    case EFFECT_EF_T2B:
    case EFFECT_EF_B2T: {
        int sprite = static_cast<int>(e.p[0]);
        if (sprite >= 0 && sprite < SpriteListCount() && g_ppSprites[sprite]) {
            end->sprite = sprite;
            SlideEndPlace(e, *g_ppSprites[sprite], &end->x, &end->y);
        }
        return true;
    }
    }
    // The ud types end on the composed scene, as a load's redraw does (but for the zooms and the
    // turn that end on the old picture, which no save holds); mosin ends on it too; the shakes
    // leave every sprite where it stood, and the box zooms the picture they zoomed.
    return true;
}

bool FadedSceneColour(COLORREF* colour)
{
    CKVT* core = GetCore();
    int faded = core ? core->m_nFadedOut : 0;
    if (faded != 1 && faded != 2)
        return false;
    if (colour)
        *colour = faded == 1 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    return true;
}

bool HoldFadedScene(bool backup)
{
    COLORREF colour = 0;
    if (!FadedSceneColour(&colour))
        return false;
    // The layer too: a transition takes its old picture from there.
    VirtualScreen* screens[3] = {g_pVsScene, g_pVsLayer, backup ? g_pVsBackup : nullptr};
    for (VirtualScreen* vs : screens)
        if (vs)
            VsFill(vs, colour);
    return true;
}

const char* TypedPage(char* out, size_t size)
{
    if (!out || size == 0)
        return nullptr;
    out[0] = '\0';
    const char* page = g_pageText ? g_pageText : "";
    size_t pageLen = strnlen(page, kMsgBufferSize);
    const unsigned char* rest = reinterpret_cast<const unsigned char*>(s_pLinks->MessageRest());
    bool joins = rest[0] != 0 && (IsSjisLeadByte(rest[0]) || rest[0] == '\\' || rest[0] == '@');
    // The last character typed and the message's end not yet reached: the message is still on
    // the window but not yet in the page text. So it is when a load's redraw, still in slot 0,
    // hands the typing back.
    int typing = GetEventModeLinks()->EffectType(0);
    if (rest[0] == 0 && g_pending == PND_PRINT &&
        (typing == EFFECT_TEXT || typing == EFFECT_REDRAW))
        joins = true;
    size_t n = pageLen < size - 1 ? pageLen : size - 1;
    std::memcpy(out, page, n);
    size_t used = n;
    bool typedPart = false;
    if (joins) {
        size_t typedLen = 0;
        const char* typed = s_pLinks->TypedMessage(&typedLen);
        size_t room = size - 1 - used;
        size_t m = typedLen < room ? typedLen : room;
        std::memcpy(out + used, typed, m);
        used += m;
        typedPart = m > 0;
    }
    out[used] = '\0';
    return typedPart ? reinterpret_cast<const char*>(rest) : nullptr;
}

void RestoreWindowText(int source, int present, const char* page, const char* rest)
{
    MessageWindow* win = CurrentMessageWindow();
    if (!win)
        return;
    CursorToOrigin(win);
    s_pLinks->DrawMessageWindow(win, source, present);

    s_pLinks->LayoutPage(win, page ? page : "", rest);

    if (g_pending == PND_SLCT || g_pendingSaved == PND_SLCT) {
        if (win->state == WND_HIDDEN) {
            win->state = WND_SHOWN;
            s_pLinks->DrawMessageWindow(win, source, present);
        }
        s_pLinks->LayOutChoices(source);
    }
}

int UpdateSpriteAnimations()
{
    int count = SpriteListCount();
    if (count == 0)
        return 0;
    bool raster = g_rasterState != 0;
    bool animated = false;
    for (int i = 0; i < count; ++i) {
        const Graphic* g = g_ppSprites[i];
        if (IsGraphicShown(g) && IsAnimatedKind(g->kind))
            animated = true;
    }
    if (!animated && !raster)
        return 0;
    CKVT* core = GetCore();
    if (core && core->m_bSceneChanged == 1)
        return 0;
    if (!g_pVsScene || !g_pVsDisplay)
        return 0;

    MessageWindow* win = CurrentMessageWindow();
    bool windowShown = win && win->state == WND_SHOWN;
    for (int i = 0; i < count; ++i) {
        Graphic* g = g_ppSprites[i];
        if (!IsGraphicShown(g))
            continue;
        if (i != 0) {
            if (g->displayMode & 0x80)
                continue;
            if (g->displayMode != 0 && !(g->displayMode <= 3 && windowShown))
                continue;
        }
        DrawGraphic(g, g->x, g->y, g_pVsScene, g->frame, g->stripsMinus1, 1);
    }
    VsCopyRect(0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1, 0, 0, g_pVsScene, g_pVsDisplay);

    if (g_pending == PND_BACKLOG) {
        s_pLinks->RedrawBacklogPage();
        return 1;
    }

    // The page is read as a string up to its end mark, so one buffer serves every tick without
    // being cleared (128 KB a tick otherwise); it is made on the first tick that needs it.
    static std::vector<char> s_page;
    if (s_page.empty())
        s_page.resize(2 * kMsgBufferSize + 1);
    std::vector<char>& page = s_page;
    const char* cut = TypedPage(page.data(), page.size());
    const unsigned char* rest = reinterpret_cast<const unsigned char*>(s_pLinks->MessageRest());
    bool joined = rest[0] != 0 && (IsSjisLeadByte(rest[0]) || rest[0] == '\\' || rest[0] == '@');
    if (windowShown) {
        if (g_settings.textSpeed == 3 && joined && page[0] == '\0') {
            CursorToOrigin(win);
            s_pLinks->DrawMessageWindow(win, 1, 0);
            if (!(g_advanceMode == ADV_SKIP_HOLD || g_advanceMode == ADV_SKIP_CHOICE))
                s_pLinks->UpdateMessageText();
        } else {
            RestoreWindowText(1, 0, page.data(), cut);
        }
    }
    return 1;
}
