/*
 * Advances the effect in slot 0 by one step per call. The type chooses a slide, a shake or a box
 * transition; each draws one frame on the display screen and frees the slot through EndEffect when
 * it is finished. g_efStep carries the frame number of shakes and boxes from call to call, while a
 * slide works out its distance anew from the elapsed time. Skipping goes straight to the end
 * state.
 */
#include <climits>
#include <cstdint>

#include "game/engine/effects/Effects.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/Scene.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/Surface.h"
#include "game/graphics/Transitions.h"
#include "game/graphics/VirtualScreen.h"
#include "game/engine/script/ScriptContext.h"

// The ef effects on slot 0: slides of one sprite, shakes and quakes, box zooms and strips.

namespace {

const int BOX_STEPS = 16;

void CopyWhole(VirtualScreen* from, VirtualScreen* to)
{
    if (from && to)
        VsCopyRect(0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1, 0, 0, from, to);
}

// Holds a coordinate at the limits of short instead of letting it wrap: 40000 becomes 32767, not
// -25536.
short HeldShort(long long v)
{
    return static_cast<short>(v > SHRT_MAX ? SHRT_MAX : (v < SHRT_MIN ? SHRT_MIN : v));
}

void RestoreText()
{
    RestoreWindowText(1, 0, g_pageText ? g_pageText : "");
}

// Every shown sprite onto the display screen, the moved one displaced by (dx, dy).
void DrawSlideStep(int moved, long long dx, long long dy)
{
    int count = SpriteListCount();
    for (int i = 0; i < count; ++i) {
        Graphic* g = g_ppSprites[i];
        if (!IsGraphicShown(g))
            continue;
        // Wide integers keep the sum with a script's displacement from overflowing before it is
        // clamped to int below.
        long long x = g->x;
        long long y = g->y;
        if (i == moved) {
            x += dx;
            y += dy;
        }
        DrawGraphic(g, static_cast<int>(x < INT_MIN ? INT_MIN : (x > INT_MAX ? INT_MAX : x)),
                    static_cast<int>(y < INT_MIN ? INT_MIN : (y > INT_MAX ? INT_MAX : y)),
                    g_pVsDisplay, g->frame, g->stripsMinus1, 1);
    }
}

// A slide's start, distance and time come from the script: a negative distance moves nothing
// and a negative time counts as none, so the slide always ends.
long long SlideDistance(const EffectSlot& e)
{
    long long distance = static_cast<int>(e.p[3]);
    return distance < 0 ? 0 : distance;
}

int StepSlide(const EffectSlot& e)
{
    DWORD type = e.type;
    int sprite = static_cast<int>(e.p[0]);
    int count = SpriteListCount();
    long long distance = SlideDistance(e);
    long long ms = static_cast<int>(e.p[4]);
    long long d;
    // A time of zero or less must be caught here, since the other branch divides by it.
    if (EffectsSkipping() || ms <= 0) {
        d = distance;
    } else {
        DWORD elapsed = EffectElapsed(GetEffectLinks()->Now(), e.p[5]);
        // For distance 300 and time 1000, 250 ms give 75; 1200 ms give 360, which is held at 300.
        // The product is formed in 64 bits, as it can exceed 32.
        uint64_t q = static_cast<uint64_t>(elapsed) * static_cast<uint64_t>(distance) /
                     static_cast<uint64_t>(ms);
        d = q > static_cast<uint64_t>(distance) ? distance : static_cast<long long>(q);
    }
    g_efStep = static_cast<int>(d);
    if (sprite < 0 || sprite >= count) {
        // No such sprite: nothing moves, and the slide ends at once.
        g_efStep = 0;
        EndEffect(0);
        return 1;
    }
    bool done = d >= distance;
    if (done)
        d = distance;
    long long startX = static_cast<int>(e.p[1]);
    long long startY = static_cast<int>(e.p[2]);
    long long dx = 0, dy = 0;
    switch (type) {
    case EFFECT_EF_L2R: dx = d; break;
    case EFFECT_EF_R2L: dx = -d; break;
    case EFFECT_EF_T2B: dy = d; break;
    default: dy = -d; break;
    }
    Graphic* g = g_ppSprites[sprite];
    // The moved sprite is drawn from the slide's own start.
    long long ownX = g->x, ownY = g->y;
    // DrawSlideStep adds the sprite's own position again, so it is subtracted here: own x 50,
    // start 0 and travel 75 give a displacement of 25 and a drawn x of 75.
    DrawSlideStep(sprite, startX + dx - ownX, startY + dy - ownY);
    if (!done)
        return 1;
    // The sprite's stored position changes only now; during the slide just the drawing was
    // displaced.
    SlideEndPlace(e, *g, &g->x, &g->y);
    // The finished picture goes into the backup and scene buffers too, so that a later copy from
    // them shows the sprite in its new place.
    CopyWhole(g_pVsDisplay, g_pVsBackup);
    CopyWhole(g_pVsDisplay, g_pVsScene);
    g_efStep = 0;
    EndEffect(0);
    return 1;
}

// The backup picture replaces the last displaced frame, and the window text is put back last, on
// top of it.
void EndShake()
{
    DrawSpritesOffset(-1, 0, 0);
    CopyWhole(g_pVsBackup, g_pVsDisplay);
    g_efStep = 0;
    EndEffect(0);
    RestoreText();
}

int StepShake(const EffectSlot& e)
{
    DWORD type = e.type;
    int sprite = static_cast<int>(e.p[0]);
    bool skip = EffectsSkipping();
    int c = g_efStep;
    if (type == EFFECT_EF_SLR || type == EFFECT_EF_STB) {
        if (skip)
            c = 6;
        if (c >= 6 || c < 0) {
            EndShake();
            return 1;
        }
        // Six frames alternate between -8 and 8, starting with -8; the seventh call ends the
        // shake.
        int o = (c % 2 == 0) ? -8 : 8;
        if (type == EFFECT_EF_SLR)
            DrawSpritesOffset(sprite, o, 0);
        else
            DrawSpritesOffset(sprite, 0, o);
    } else if (type == EFFECT_EF_RLR || type == EFFECT_EF_RRL) {
        // Both values lie past the last frame, 3, so the test below ends the shake.
        if (skip)
            c = type == EFFECT_EF_RLR ? 4 : 5;
        if (c >= 4 || c < 0) {
            EndShake();
            return 1;
        }
        // Four offsets go once round the rest position; the second table is the first with x
        // mirrored.
        static const int kRlr[4][2] = {{0, 8}, {8, 0}, {0, -8}, {-8, 0}};
        static const int kRrl[4][2] = {{0, 8}, {-8, 0}, {0, -8}, {8, 0}};
        const int* o = type == EFFECT_EF_RLR ? kRlr[c] : kRrl[c];
        DrawSpritesOffset(sprite, o[0], o[1]);
    } else {
        // The script gives the number of frames; zero or less ends the shake on its first call,
        // before anything is drawn displaced.
        int steps = static_cast<int>(e.p[3]);
        if (skip)
            c = steps;
        if (c >= steps || c < 0) {
            EndShake();
            return 1;
        }
        DrawSpritesShake(sprite, static_cast<float>(static_cast<int>(e.p[1])),
                         static_cast<float>(static_cast<int>(e.p[2])), steps, c,
                         type == EFFECT_EF_QUAKE ? 0 : 1);
    }
    g_efStep = c + 1;
    RestoreText();
    return 1;
}

// Frames 0 to 15 are transitions; the next call copies the whole layer, so the end picture does
// not depend on what the last transition covered.
int StepBox(const EffectSlot& e)
{
    int c = EffectsSkipping() ? BOX_STEPS : g_efStep;
    if (c >= BOX_STEPS || c < 0) {
        CopyWhole(g_pVsLayer, g_pVsDisplay);
        g_efStep = 0;
        EndEffect(0);
        return 1;
    }
    CSurface d, l;
    // The transitions take surfaces, so both buffers are wrapped in views for this one step.
    VsMakeView(&d, g_pVsDisplay);
    VsMakeView(&l, g_pVsLayer);
    if (e.type == EFFECT_EF_STRIPS)
        TransStrips(&d, &l, nullptr, 0, c);
    else
        TransBoxZoom(&d, &l, nullptr, static_cast<int>(e.type), c);
    g_efStep = c + 1;
    return 1;
}

} // namespace

// Only the axis of travel changes: a right-to-left slide from x 600 over 100 ends at 500 and keeps
// the sprite's y. The results are gathered in locals first, so x and y may point into g itself, as
// StepSlide has them do.
void SlideEndPlace(const EffectSlot& e, const Graphic& g, short* x, short* y)
{
    long long distance = SlideDistance(e);
    long long startX = static_cast<int>(e.p[1]);
    long long startY = static_cast<int>(e.p[2]);
    short endX = g.x, endY = g.y;
    switch (e.type) {
    case EFFECT_EF_L2R: endX = HeldShort(startX + distance); break;
    case EFFECT_EF_R2L: endX = HeldShort(startX - distance); break;
    case EFFECT_EF_T2B: endY = HeldShort(startY + distance); break;
    case EFFECT_EF_B2T: endY = HeldShort(startY - distance); break;
    }
    *x = endX;
    *y = endY;
}

// Gives 1 when a step was handled, and 0 when a buffer is missing or the type belongs to none of
// the three groups. The range tests depend on the order of the effect type values, so a new type
// must be numbered inside its own group.
int StepEfEffect()
{
    // A copy, so the parameters stay the same for the whole step even if a call below changes the
    // slot.
    const EffectSlot e = g_effectSlots[0];
    if (!g_pVsDisplay || !g_pVsScene || !g_pVsBackup || !g_pVsLayer) {
        // Nothing to draw on: the effect ends rather than keep the script waiting.
        g_efStep = 0;
        EndEffect(0);
        return 0;
    }
    if (e.type >= EFFECT_EF_L2R && e.type <= EFFECT_EF_B2T)
        return StepSlide(e);
    if (e.type >= EFFECT_EF_SLR && e.type <= EFFECT_EF_QUAKE_SPLIT)
        return StepShake(e);
    if (e.type >= EFFECT_EF_BOX1 && e.type <= EFFECT_EF_STRIPS)
        return StepBox(e);
    return 0;
}
