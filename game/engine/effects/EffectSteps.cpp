#include <cstring>
#include <vector>

#include "game/engine/links/AppLinks.h"
#include "game/engine/message/Choices.h"
#include "game/engine/message/MessagePrinter.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/engine/script/ScriptContext.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SpriteRecords.h"
#include "game/graphics/Surface.h"
#include "game/graphics/Transitions.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowDraw.h"
#include "game/graphics/WindowRecords.h"

// What one tick of each effect type that UpdateEffects runs draws into the display screen.

namespace {

const int W = SCREEN_WIDTH;
const int H = SCREEN_HEIGHT;
const size_t PITCH = static_cast<size_t>(W) * 4;
const int CX = 400;
const int CY = 300;

// Views over the display, scene and backup screens for one step.
struct Screens {
    CSurface d, s, b;
    bool ok;
    Screens() : ok(g_pVsDisplay && g_pVsScene && g_pVsBackup)
    {
        if (!ok)
            return;
        VsMakeView(&d, g_pVsDisplay);
        VsMakeView(&s, g_pVsScene);
        VsMakeView(&b, g_pVsBackup);
        ok = d.HasPixels() && s.HasPixels() && b.HasPixels();
    }
};

void CopyWhole(VirtualScreen* from, VirtualScreen* to)
{
    if (from && to)
        VsCopyRect(0, W - 1, 0, H - 1, 0, 0, from, to);
}

// The new picture in place on the backup and display screens.
void Settle()
{
    CopyWhole(g_pVsScene, g_pVsBackup);
    CopyWhole(g_pVsScene, g_pVsDisplay);
}

void SetSceneChanged()
{
    if (CKVT* core = GetCore())
        core->m_bSceneChanged = 1;
}

void SetFadedOut(int value)
{
    if (CKVT* core = GetCore())
        core->m_nFadedOut = value;
}

int Clamp255(int t)
{
    return t < 1 ? 1 : (t > 255 ? 255 : t);
}

bool KnownPendingState(DWORD value)
{
    switch (value) {
    case PND_NONE: case PND_EFFECT: case PND_WAIT: case PND_PAUSE: case PND_PPROMPT:
    case PND_FPROMPT: case PND_SLCT: case PND_BUTTON: case PND_PRINT: case PND_MOVIE:
    case PND_FADE: case PND_HOLD: case PND_HOLD_EFFECT: case PND_BACKLOG:
        return true;
    }
    return false;
}

// Counts from scripts, held to what the screen can show so that no value hangs the game.
int HeldCount(DWORD value, int most)
{
    int n = static_cast<int>(value);
    return n < 1 ? 1 : (n > most ? most : n);
}

void CopyColumn(int x)
{
    for (int y = 0; y < H; ++y)
        std::memcpy(g_pDisplayBits + y * PITCH + x * 4, g_pSceneBits + y * PITCH + x * 4, 4);
}

void CopyRow(int y)
{
    std::memcpy(g_pDisplayBits + y * PITCH, g_pSceneBits + y * PITCH, PITCH);
}

// Copies the scene over an (x, y, w, h) area of the display screen, cut to the screen.
void RestoreArea(int x, int y, int w, int h)
{
    int x0 = x < 0 ? 0 : x;
    int y0 = y < 0 ? 0 : y;
    int x1 = x + w - 1 > W - 1 ? W - 1 : x + w - 1;
    int y1 = y + h - 1 > H - 1 ? H - 1 : y + h - 1;
    if (x1 < x0 || y1 < y0)
        return;
    VsCopyRect(x0, x1, y0, y1, x0, y0, g_pVsScene, g_pVsDisplay);
}

void EmptyPageAndPointers()
{
    if (g_pageText)
        g_pageText[0] = '\0';
    g_rootContext.msgStart = g_msgBuffer;
    g_rootContext.msgPos = g_msgBuffer;
}

int StepPageClear(int slot, DWORD type)
{
    if (MessageWindow* win = CurrentMessageWindow()) {
        CursorToOrigin(win);
        GetEffectLinks()->DrawMessageWindow(win, 1, type == EFFECT_PAGE_ADVANCE ? 1 : 0);
    }
    DWORD mark = g_effectSlots[slot].p[1];
    RemoveEffect(slot);
    EmptyPageAndPointers();
    g_frameGate = 0;
    g_pending = PendingAfterPageClear(g_pending, mark);
    return 1;
}

int StepCut(int slot)
{
    MessageWindow* win = CurrentMessageWindow();
    if (!win || win->state != WND_SHOWN) {
        Settle();
        EndEffect(slot);
        return 1;
    }
    GetEffectLinks()->RedrawWindowsAndLayers(0);
    RestoreWindowText(1, 0, g_pageText ? g_pageText : "");
    EndEffect(slot);
    return 1;
}

int StepBlinds(int slot, DWORD type, const EffectSlot& e)
{
    bool columns = type == EFFECT_UD_BL || type == EFFECT_UD_BR;
    int n = HeldCount(e.p[4], columns ? W : H);
    if (EffectsSkipping())
        g_blindStep = n;
    int c = g_blindStep;
    if (c >= n) {
        Settle();
        g_blindStep = 0;
        EndEffect(slot);
        return 1;
    }
    int limit = columns ? W : H;
    bool fromStart = type == EFFECT_UD_BL || type == EFFECT_UD_BT;
    for (int v = fromStart ? c : n - c; v < limit; v += n) {
        if (v < 0)
            continue;
        if (columns)
            CopyColumn(v);
        else
            CopyRow(v);
    }
    g_blindStep = c + 1;
    return 1;
}

int StepStripes(int slot, DWORD type, const EffectSlot& e)
{
    bool columns = type == EFFECT_UD_WL || type == EFFECT_UD_WR;
    int limit = columns ? W : H;
    int n = HeldCount(e.p[4], limit);
    if (EffectsSkipping())
        g_stripeStep = limit;
    int c = g_stripeStep;
    if (static_cast<long long>(n) * c >= limit) {
        Settle();
        g_stripeStep = -12;
        EndEffect(slot);
        return 1;
    }
    bool fromStart = type == EFFECT_UD_WL || type == EFFECT_UD_WT;
    for (int k = 0; k <= n + c - 1; ++k) {
        long long off = static_cast<long long>(n) * k + c;
        long long v = fromStart ? off : limit - off;
        if (fromStart ? v >= limit : v < 0)
            break;
        if (v < 0 || v >= limit)
            continue;
        if (columns)
            CopyColumn(static_cast<int>(v));
        else
            CopyRow(static_cast<int>(v));
    }
    g_stripeStep = c + 1;
    return 1;
}

// Ends a type that leaves the transformed old picture on screen.
void EndOnOldPicture(int slot)
{
    CopyWhole(g_pVsDisplay, g_pVsBackup);
    SetSceneChanged();
    g_udPhase = 256;
    EndEffect(slot);
}

void SettleAndEnd(int slot)
{
    Settle();
    g_udPhase = 256;
    EndEffect(slot);
}

int StepZooms(int slot, DWORD type, int t, Screens& v)
{
    bool skip = EffectsSkipping();
    switch (type) {
    case EFFECT_UD_ZOOM_IN:
        if (skip || t > 255) {
            v.d.DrawZoom(CX, CY, &v.b, CX, CY, 255.0f, 0, 0, nullptr, 1);
            EndOnOldPicture(slot);
        } else {
            v.d.DrawZoom(CX, CY, &v.b, CX, CY, 255.0f / (256 - Clamp255(t)), 0, 0, nullptr, 1);
        }
        return 1;
    case EFFECT_UD_ZOOM_OUT:
        if (skip || t >= 256)
            SettleAndEnd(slot);
        else
            v.d.DrawZoom(CX, CY, &v.s, CX, CY, 255.0f / Clamp255(t), 0, 0, nullptr, 1);
        return 1;
    case EFFECT_UD_SHRINK: {
        if (skip)
            t = 256;
        if (t > 256) {
            g_zoomRect = RECT{0, 0, 0, 0};
            EndOnOldPicture(slot);
            return 1;
        }
        int tc = t == 256 ? 255 : Clamp255(t);
        float zoom = (255 - tc) / 255.0f;
        RECT r = {0, 0, 0, 0};
        v.d.DrawZoom(CX, CY, &v.b, CX, CY, zoom, 0, 0, &r, 0);
        bool had = g_zoomRect.right > 0 || g_zoomRect.bottom > 0;
        if (had && r.left > 0)
            RestoreArea(g_zoomRect.left, g_zoomRect.top, g_zoomRect.right, g_zoomRect.bottom);
        else if (!had)
            v.d.Copy(0, 0, W, H, &v.s, 0, 0);
        g_zoomRect = r;
        v.d.DrawZoom(CX, CY, &v.b, CX, CY, zoom, 0, 0, nullptr, 1);
        if (t == 256) {
            g_zoomRect = RECT{0, 0, 0, 0};
            EndOnOldPicture(slot);
        }
        return 1;
    }
    case EFFECT_UD_GROW:
        if (skip || t >= 256)
            SettleAndEnd(slot);
        else
            v.d.DrawZoom(CX, CY, &v.s, CX, CY, Clamp255(t) / 255.0f, 0, 0, nullptr, 1);
        return 1;
    case EFFECT_UD_SPIN_IN:
        if (skip || t > 255) {
            int tl = skip || t > 256 ? 256 : t;
            v.d.DrawRotZoom(CX, CY, &v.b, CX, CY, 255.0f / (257 - tl), CX, CY, tl * 1.40625f,
                            nullptr);
            EndOnOldPicture(slot);
        } else {
            int tc = Clamp255(t);
            v.d.DrawRotZoom(CX, CY, &v.b, CX, CY, 255.0f / (256 - tc), CX, CY, tc * 1.4117647f,
                            nullptr);
        }
        return 1;
    case EFFECT_UD_SPIN_OUT:
        if (skip || t >= 256) {
            SettleAndEnd(slot);
        } else {
            int tc = Clamp255(t);
            v.d.DrawRotZoom(CX, CY, &v.s, CX, CY, 255.0f / tc, CX, CY, tc * 1.4117647f, nullptr);
        }
        return 1;
    }
    return 0;
}

int StepIris(int slot, DWORD type, int t, Screens& v)
{
    bool skip = EffectsSkipping();
    if (type == EFFECT_UD_IRIS_IN) {
        if (skip || t > 255) {
            Settle();
            g_irisRadius = 0;
            g_udPhase = 256;
            EndEffect(slot);
            return 1;
        }
        int r = static_cast<int>((255 - Clamp255(t)) * 1.9607843);
        int p = g_irisRadius;
        if (p != 0 && 2 * r < 801)
            RestoreArea(CX - p, CY - p, 2 * p + 1, 2 * p + 1);
        g_irisRadius = r;
        CircleWipe(&v.d, CX, CY, r, &v.b, &v.s);
        return 1;
    }
    if (skip || t >= 256) {
        SettleAndEnd(slot);
        return 1;
    }
    int r = static_cast<int>(Clamp255(t) * 1.9607843);
    CircleWipe(&v.d, CX, CY, r, &v.s, &v.b);
    return 1;
}

int StepWipes(int slot, DWORD type, int t, Screens& v)
{
    if (EffectsSkipping() || t >= 256) {
        SettleAndEnd(slot);
        return 1;
    }
    g_udPhase = t;
    int tc = Clamp255(t);
    switch (type) {
    case EFFECT_UD_FAN: TransFan(&v.d, &v.s, &v.b, tc / 256.0f); break;
    case EFFECT_UD_CLOCK: TransClock(&v.d, &v.s, &v.b, tc / 255.0f); break;
    case EFFECT_UD_BANDS_V: TransHalfBandsV(&v.d, &v.s, &v.b, tc / 255.0f); break;
    case EFFECT_UD_BANDS_H: TransHalfBandsH(&v.d, &v.s, &v.b, tc / 255.0f); break;
    case EFFECT_UD_DITHER: TransDither(&v.d, &v.s, &v.b, 4, t / 256.0f); break;
    }
    return 1;
}

int StepOutAndIn(int slot, DWORD type, int T, Screens& v)
{
    g_udPhase = T;
    if (EffectsSkipping() || T >= 512) {
        g_udPhase = 512;
        SettleAndEnd(slot);
        return 1;
    }
    const CSurface* src = T < 256 ? &v.b : &v.s;
    float strength = T < 256 ? T / 256.0f : (512 - T) / 256.0f;
    switch (type) {
    case EFFECT_UD_MOSAIC: Mosaic(&v.d, src, strength); break;
    case EFFECT_UD_BLUR: BlurH(&v.d, src, strength); break;
    case EFFECT_UD_WAVE: SineWave(&v.d, src, strength); break;
    case EFFECT_UD_COLLAPSE_V: CollapseV(&v.d, src, strength); break;
    case EFFECT_UD_COLLAPSE_H: CollapseH(&v.d, src, strength); break;
    }
    return 1;
}

const BYTE* MaskPlane()
{
    if (!g_ppMaskPicture || g_ppMaskPicture[0] == GRAPHIC_LIST_END(Graphic*))
        return nullptr;
    const Graphic* mask = g_ppMaskPicture[0];
    if (!mask || !mask->pixels || mask->width != W || mask->height != H)
        return nullptr;
    return mask->pixels;
}

int StepMask(int slot, int T, Screens& v)
{
    g_udPhase = T;
    if (EffectsSkipping() || T >= 512) {
        Settle();
        g_udPhase = 256;
        g_fadeLevel = 0;
        EndEffect(slot);
        return 1;
    }
    if (T < 1)
        T = 1;
    if (const BYTE* mask = MaskPlane())
        TransRule(&v.d, &v.s, &v.b, mask, T / 512.0f);
    else
        TransCrossfade(&v.d, &v.s, &v.b, T / 512.0f); // no usable mask: a plain cross-fade
    return 1;
}

void OffsetWhole(int amount)
{
    RECT whole = {0, 0, W - 1, H - 1};
    ColorOffsetRect(g_pDisplayBits, g_pSceneBits, &whole, amount, amount, amount);
}

int StepFade(int slot, DWORD type, int t)
{
    bool skip = EffectsSkipping();
    switch (type) {
    case EFFECT_BOUT:
    case EFFECT_WOUT:
        g_fadeLevel = t;
        if (skip || t >= 256) {
            COLORREF colour = type == EFFECT_BOUT ? RGB(0, 0, 0) : RGB(255, 255, 255);
            VsFill(g_pVsScene, colour);
            // The layer too: the next transition starts from the screen the player sees.
            VsFill(g_pVsLayer, colour);
            Settle();
            SetFadedOut(type == EFFECT_BOUT ? 1 : 2);
            g_fadeLevel = 0;
            EndEffect(slot);
        } else {
            OffsetWhole(type == EFFECT_BOUT ? -t : t);
        }
        return 1;
    case EFFECT_BIN:
    case EFFECT_WIN: {
        int u = skip ? 0 : 256 - t;
        g_udPhase = u;
        if (u <= 0) {
            SettleAndEnd(slot);
        } else {
            OffsetWhole(type == EFFECT_BIN ? -u : u);
        }
        return 1;
    }
    }
    return 0;
}

// The blocks of the mosaic out double from 1 each step; the first step past 64 is its last.
const int MOSAIC_OUT_LAST_BLOCK = 128;

int StepMosaic(int slot, DWORD type)
{
    if (type == EFFECT_MOSOUT) {
        int b = g_mosaicOutBlock;
        MosaicScreen(g_pDisplayBits, g_pSceneBits, b);
        if (b > MOSAIC_OUT_LAST_BLOCK / 2) {
            CopyWhole(g_pVsDisplay, g_pVsBackup);
            CopyWhole(g_pVsDisplay, g_pVsScene);
            g_mosaicOutBlock = 1;
            g_mosoutEnded = 1;
            EndEffect(slot);
        } else {
            g_mosaicOutBlock = b < 1 ? 2 : 2 * b;
        }
        return 1;
    }
    int b = g_mosaicInBlock;
    if (b <= 0) {
        Settle();
        g_mosaicInBlock = 64;
        EndEffect(slot);
        return 1;
    }
    MosaicScreen(g_pDisplayBits, g_pSceneBits, b);
    g_mosaicInBlock = b / 2;
    return 1;
}

int StepRedraw(int slot, const EffectSlot& e, Screens& v)
{
    CEffectLinks* links = GetEffectLinks();
    int t = EffectPhase(EffectElapsed(links->Now(), e.p[5]), 256, e.p[4]);
    if (!EffectsSkipping() && t < 256) {
        g_udPhase = t;
        TransCrossfade(&v.d, &v.s, &v.b, t / 256.0f);
        return 1;
    }
    Settle();
    g_udPhase = 256;
    // The pending state comes from a saved game: only a known one is taken back. An effect
    // that ran at the save is over: this redraw has put its scene in place, and no effect
    // sound plays again after a load. Nor does a sound fade run after a load, so a wait for
    // one would never end.
    if (g_pending != PND_HOLD_EFFECT) {
        bool known = KnownPendingState(e.p[6]) && e.p[6] != PND_EFFECT && e.p[6] != PND_FADE;
        g_pending = known ? static_cast<PendingState>(e.p[6]) : PND_NONE;
        if (g_pending == PND_WAIT)
            g_waitStart = GetEventModeLinks()->Now();
    }
    // A loaded game saved again before its next text keeps asking for its page.
    links->SetWindowRedrawPending(KnownWindowRedraw(e.p[7]));
    MessageWindow* win = CurrentMessageWindow();
    // A game saved while typing shows what it had typed of its message, and types on from there.
    std::vector<char> typed;
    const char* shown = g_pageText;
    const char* rest = nullptr;
    if (g_pending == PND_PRINT) {
        typed.assign(2 * kMsgBufferSize + 1, '\0');
        rest = TypedPage(typed.data(), typed.size());
        shown = typed.data();
    }
    bool pageText = shown && shown[0];
    bool showWindow = pageText;
    // Saved while an effect ran: the window stands as that effect left it, with what the page
    // holds or empty. A hidden window laid out no page, so the next text draws it again with
    // the page before going on after it.
    if (e.p[8] == REDRAW_WINDOW_HIDDEN) {
        showWindow = false;
        if (win && win->state == WND_SHOWN)
            win->state = WND_OFF;
        if (pageText)
            links->SetWindowRedrawPending(WINDOW_REDRAW_LOADED_PAGE);
    } else if (e.p[8] == REDRAW_WINDOW_SHOWN) {
        showWindow = true;
    }
    // The highlight of the game before the load means nothing to the restored choices.
    if (g_pending == PND_SLCT)
        g_choiceHover = -1;
    if (win && showWindow) {
        win->state = WND_SHOWN;
        links->DrawMessageWindow(win, 0, 1);
        RestoreWindowText(0, 1, shown, rest); // the choices with the page
        links->Present(win->x, win->y, win->width, win->height);
    }
    RemoveEffect(slot);
    if (g_pending == PND_SLCT) {
        // Laid out once: text drawn again over itself blends its edges brighter.
        if (win && !showWindow) {
            if (win->state != WND_SHOWN) {
                win->state = WND_SHOWN;
                links->DrawMessageWindow(win, 0, 1);
            }
            links->LayOutChoices(0);
        }
    } else if (g_pending == PND_PRINT) {
        // Only typing had the text effect in slot 0: the printer removes it at every wait it
        // sets, and left there it would type the page again over whatever comes next.
        StartEffect(EFFECT_TEXT, static_cast<DWORD>(g_curWindow));
    }
    links->EnableSlotMenus();
    g_frameGate = 0;
    return 1;
}

} // namespace

void MosaicSceneAsMosoutEnds()
{
    if (g_pSceneBits)
        MosaicScreen(g_pSceneBits, g_pSceneBits, MOSAIC_OUT_LAST_BLOCK);
    g_mosoutEnded = 1;
}

int StepEffect(int slot)
{
    if (slot < 0 || slot >= EFFECT_SLOT_COUNT)
        return 0;
    const EffectSlot e = g_effectSlots[slot];
    DWORD type = e.type;
    if (type == EFFECT_PAGE_ADVANCE || type == EFFECT_PAGE_CLEAR)
        return StepPageClear(slot, type);
    Screens v;
    if (!v.ok || !g_pDisplayBits || !g_pSceneBits || !g_pBackupBits) {
        // Without the screens (their creation failed at start-up) there is nothing to draw;
        // the effect ends so that the script does not wait for it for ever.
        ResetEffectState();
        EndEffect(slot);
        return 0;
    }
    if (type == EFFECT_UD_CUT)
        return StepCut(slot);
    if (type >= EFFECT_UD_BL && type <= EFFECT_UD_BB)
        return StepBlinds(slot, type, e);
    if (type >= EFFECT_UD_WL && type <= EFFECT_UD_WB)
        return StepStripes(slot, type, e);
    if (type == EFFECT_MOSOUT || type == EFFECT_MOSIN)
        return StepMosaic(slot, type);
    if (type == EFFECT_REDRAW)
        return StepRedraw(slot, e, v);

    DWORD now = GetEffectLinks()->Now();
    if (type >= EFFECT_BOUT && type <= EFFECT_WIN)
        return StepFade(slot, type, EffectPhase(EffectElapsed(now, e.p[1]), 256, e.p[0]));

    DWORD elapsed = EffectElapsed(now, e.p[5]);
    int t = EffectPhase(elapsed, 256, e.p[4]);
    int half = EffectPhase(elapsed, 512, e.p[4]);
    int T = half > 0x3FFFFFFF ? 0x7FFFFFFF : 2 * half;
    switch (type) {
    case EFFECT_UD_RGB:
        if (EffectsSkipping() || t >= 256) {
            SettleAndEnd(slot);
        } else {
            g_udPhase = t;
            TransCrossfade(&v.d, &v.s, &v.b, t / 256.0f);
        }
        return 1;
    case EFFECT_UD_MASK:
        return StepMask(slot, T, v);
    case EFFECT_UD_ZOOM_IN: case EFFECT_UD_ZOOM_OUT: case EFFECT_UD_SHRINK: case EFFECT_UD_GROW:
    case EFFECT_UD_SPIN_IN: case EFFECT_UD_SPIN_OUT:
        return StepZooms(slot, type, t, v);
    case EFFECT_UD_IRIS_IN: case EFFECT_UD_IRIS_OUT:
        return StepIris(slot, type, t, v);
    case EFFECT_UD_FAN: case EFFECT_UD_CLOCK: case EFFECT_UD_BANDS_V: case EFFECT_UD_BANDS_H:
    case EFFECT_UD_DITHER:
        return StepWipes(slot, type, t, v);
    case EFFECT_UD_MOSAIC: case EFFECT_UD_BLUR: case EFFECT_UD_WAVE: case EFFECT_UD_COLLAPSE_V:
    case EFFECT_UD_COLLAPSE_H:
        return StepOutAndIn(slot, type, T, v);
    }
    return 0;
}
