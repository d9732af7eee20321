#include <cstdlib>
#include <string>

#include "game/engine/links/AppLinks.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/engine/saves/SaveMenu.h"
#include "game/engine/script/CommandValues.h"
#include "game/engine/script/Commands.h"
#include "game/engine/script/ScriptHost.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/Scene.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/SpriteRecords.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowRecords.h"

// Transition, fade and colour-filter commands: they prepare the screens and windows, start one
// effect and make the event mode wait for its end.

namespace {

const DWORD DEFAULT_MS = 1000;
const DWORD DEFAULT_STEPS = 12;
const DWORD RASTER_TICK_MS = 33;
const int RASTER_WAIT_TICKS = 151;

// A duration or step count from the script; none given (0) or a negative one takes the default,
// which a runner would otherwise read as some 49 days.
DWORD OrDefault(int value, DWORD fallback)
{
    return value <= 0 ? fallback : static_cast<DWORD>(value);
}

DWORD Clock()
{
    return GetEffectLinks()->Now();
}

void BeginEffectWait()
{
    g_pending = g_pending == PND_HOLD ? PND_HOLD_EFFECT : PND_EFFECT;
    DisableSaveMenu();
    DisableLoadMenu();
}

void CopyWhole(VirtualScreen* from, VirtualScreen* to)
{
    if (from && to)
        VsCopyRect(0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1, 0, 0, from, to);
}

void SetAllWindowStates(int state)
{
    int count = WindowCount();
    for (int i = 0; i < count; ++i)
        WindowAt(i)->state = static_cast<BYTE>(state);
}

// The shown windows taken off the display screen, the picture under them put back from under.
void HideShownWindows(int newState, VirtualScreen* under)
{
    int count = WindowCount();
    for (int i = 0; i < count; ++i) {
        MessageWindow* win = WindowAt(i);
        if (win->state != WND_SHOWN)
            continue;
        RestoreRect(g_pVsDisplay, under, &win->x);
        GetEffectLinks()->Present(win->x, win->y, win->width, win->height);
        win->state = static_cast<BYTE>(newState);
    }
}

void LoadMask(const char* name)
{
    if (!MakeMaskRecord())
        return;
    // The record keeps at most 15 bytes of name; LoadGraphic reports a longer one.
    std::string file = std::string(name) + ".msk";
    LoadGraphic(g_ppMaskPicture[0], file.c_str(), GRAPHIC_MODE_MASK, g_pGrpArchive, 0);
}

// The ud kind's effect type and its fifth and sixth parameters.
struct UdPlan {
    DWORD type, p5, p6;
};

UdPlan PlanUd(int kind, int a, int b, DWORD now)
{
    if (kind == 1)
        return {EFFECT_UD_RGB, OrDefault(a, DEFAULT_MS), now};
    if (kind == 2)
        return {EFFECT_UD_MASK, OrDefault(b, DEFAULT_MS), now};
    if (kind >= 10 && kind <= 13)
        return {static_cast<DWORD>(EFFECT_UD_BL + kind - 10), OrDefault(a, DEFAULT_STEPS), 0};
    if (kind >= 15 && kind <= 18)
        return {static_cast<DWORD>(EFFECT_UD_WL + kind - 15), OrDefault(a, DEFAULT_STEPS), 0};
    if (kind >= 19 && kind <= 36)
        return {static_cast<DWORD>(kind - 2), OrDefault(a, DEFAULT_MS), now};
    return {EFFECT_UD_CUT, 0, 0};
}

void StartFade(DWORD type, int newWindowState)
{
    ComposeScene(0);
    // A fade in starts from black or white: the windows leave the settled picture they stood on
    // (the held fade's colour), not a glimpse of the new scene.
    bool fadeIn = type == EFFECT_BIN || type == EFFECT_WIN;
    HideShownWindows(newWindowState, fadeIn ? g_pVsBackup : g_pVsScene);
    if (type == EFFECT_WIN && g_pVsDisplay)
        VsFill(g_pVsDisplay, RGB(255, 255, 255));
    if (type == EFFECT_MOSOUT || type == EFFECT_MOSIN) {
        // The mosaics show the composed scene: a fade held until now is over.
        *GetScriptHost().pFadedOut = 0;
        StartEffect(type, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    } else {
        StartEffect(type, OrDefault(ArgInt(0), DEFAULT_MS), Clock());
    }
    BeginEffectWait();
}

bool Skipping()
{
    return g_advanceMode == ADV_SKIP_HOLD || g_advanceMode == ADV_SKIP_CHOICE;
}

// The core's raster state and variant are the ones the raster steps read (with or without a core).
void SetRasterState(int state)
{
    g_rasterState = state;
}

void SetRasterVariant(int variant)
{
    CoreRasterVariant() = variant;
}

} // namespace

void CmdMono()
{
    int filter = ArgInt(0) + 1;
    g_colorFilter = filter;
    if (filter != 0)
        ApplyColorFilterAll(filter);
}

void CmdUd()
{
    int kind = ArgInt(0);
    if (kind == 0) {
        ComposeScene(0);
        StartEffect(EFFECT_UD_CUT, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        BeginEffectWait();
        return;
    }
    CopyWhole(g_pVsLayer, g_pVsBackup);
    CopyWhole(g_pVsLayer, g_pVsDisplay);
    if (kind == 2 && ArgIsText(1))
        LoadMask(ArgText(1));
    ComposeScene(0);
    UdPlan plan = PlanUd(kind, ArgInt(1), ArgInt(2), Clock());
    StartEffect(plan.type, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, plan.p5, plan.p6);
    SetAllWindowStates(WND_OFF);
    BeginEffectWait();
}

void CmdEf()
{
    int n = ArgInt(0);
    int type = ArgInt(1);
    int a = ArgInt(2);
    int b = ArgInt(3);
    int c = ArgInt(4);
    DWORD d = OrDefault(ArgInt(5), DEFAULT_MS);
    int count = SpriteListCount();
    bool slide = type >= 1 && type <= 4;
    // A slide moves one sprite; the shakes and zooms take one or all (-1).
    bool spriteOk = (n >= 0 && n < count) || (!slide && n == -1);
    DWORD effect = 0;
    if (slide)
        effect = EFFECT_EF_L2R + type - 1;
    else if (type == 11 || type == 12)
        effect = EFFECT_EF_SLR + type - 11;
    else if (type == 16 || type == 17)
        effect = EFFECT_EF_RLR + type - 16;
    else if (type == 18 || type == 19)
        effect = EFFECT_EF_QUAKE + type - 18;
    else if (type >= 20 && type <= 28)
        effect = EFFECT_EF_BOX1 + type - 20;
    if (effect != 0 && !spriteOk)
        return;
    DWORD sprite = static_cast<DWORD>(n);
    if (effect == 0) {
        // A type without an effect of its own hides the windows and waits like the others; a
        // cut in its place shows the scene as it stands and ends the wait on the next tick.
        StartEffect(EFFECT_UD_CUT, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    } else if (slide) {
        StartEffect(effect, sprite, static_cast<DWORD>(a), static_cast<DWORD>(b),
                    static_cast<DWORD>(c), d, Clock());
    } else if (effect == EFFECT_EF_QUAKE || effect == EFFECT_EF_QUAKE_SPLIT) {
        // A negative time shakes as none does.
        StartEffect(effect, sprite, static_cast<DWORD>(a), static_cast<DWORD>(b),
                    static_cast<DWORD>((c < 0 ? 0 : c) / 33));
    } else {
        StartEffect(effect, sprite);
    }
    if (type >= 11 && type <= 19) {
        if (MessageWindow* win = CurrentMessageWindow())
            win->state = WND_SHOWN;
    } else {
        SetAllWindowStates(WND_OFF);
        g_fullRedraw = 1;
    }
    BeginEffectWait();
}

void CmdBout()
{
    StartFade(EFFECT_BOUT, WND_OFF);
}

void CmdBin()
{
    StartFade(EFFECT_BIN, WND_OFF);
}

void CmdWout()
{
    StartFade(EFFECT_WOUT, WND_OFF);
}

void CmdWin()
{
    StartFade(EFFECT_WIN, WND_OFF);
}

void CmdMosOut()
{
    StartFade(EFFECT_MOSOUT, WND_OFF);
}

void CmdMosIn()
{
    StartFade(EFFECT_MOSIN, WND_HIDDEN);
}

void CmdRaster()
{
    int n = ArgInt(0);
    if (n != 0) {
        SetRasterState(1);
        if (n == 1)
            SetRasterVariant(0);
        else if (n == 2)
            SetRasterVariant(1);
        return;
    }
    SetRasterState(3);
    if (Skipping())
        VsResetRaster();
    Graphic* bg = SpriteListCount() > 0 ? g_ppSprites[0] : nullptr;
    if (!bg || !bg->pixels || bg->name[0] == 0) {
        VsResetRaster();
        SetRasterState(0);
        return;
    }
    CEventModeLinks* links = GetEventModeLinks();
    CKVT* core = GetCore();
    int ticks = 0;
    while (g_rasterState != 0 && ticks < RASTER_WAIT_TICKS) {
        if (!links->Pump())
            return;
        DWORD now = links->Now();
        DWORD last = core ? core->m_dwLastEventTick : 0;
        if (now - last < RASTER_TICK_MS)
            continue;
        if (core)
            core->m_dwLastEventTick = now;
        EventTick();
        ++ticks;
    }
}
