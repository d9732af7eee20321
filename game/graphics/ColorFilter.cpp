/*
 * Runs a colour filter over shown sprites of display mode 0, choosing the routine by picture kind,
 * and separately tells whether shown sprites of an animated kind exist. Both walk the global
 * sprite list up to its counted length.
 */
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/Surface.h"

namespace {
bool IsAnimatedKind(BYTE kind)
{
    // Works by exclusion, so a kind value outside the named ones counts as animated.
    return kind != PIC_INDEXED && kind != PIC_INDEXED_ALPHA && kind != PIC_RGB && kind != PIC_RGBA;
}
} // namespace

void ApplyColorFilter(Graphic* g, int filter)
{
    if (!IsGraphicShown(g) || g->displayMode != 0)
        return;
    switch (g->kind) {
    case PIC_ANIM_OVERLAY:
    case PIC_ANIM_FRAMES:
        FilterGraphicFrames(g, filter);
        break;
    case PIC_PARTS:
        FilterGraphicParts(g, filter);
        break;
    case PIC_RGB:
    case PIC_RGBA: {
        if (!g->pixels || g->width <= 0 || g->height <= 0)
            return;
        CSurface view;
        // PIC_RGB pixels take four bytes too, so one 32-bit view over the picture's own memory
        // serves both kinds.
        view.AttachBits(g->width, g->height, 32, g->pixels);
        ApplyFilterRoutine(&view, filter, 0, 0, g->width, g->height);
        break;
    }
    // Indexed pictures end here and are left as they are.
    default:
        break;
    }
}

void ApplyColorFilterAll(int filter)
{
    int count = SpriteListCount();
    for (int i = 0; i < count; ++i)
        ApplyColorFilter(g_ppSprites[i], filter);
}

int IsAnimatedSpriteShown(int which)
{
    int count = SpriteListCount();
    if (count == 0)
        return 0;
    // Zero and up is a list index; -1 to -4 search the whole list by kind.
    if (which >= 0) {
        if (which >= count)
            return 0;
        const Graphic* g = g_ppSprites[which];
        return IsGraphicShown(g) && IsAnimatedKind(g->kind) ? 1 : 0;
    }
    for (int i = 0; i < count; ++i) {
        const Graphic* g = g_ppSprites[i];
        if (!IsGraphicShown(g))
            continue;
        bool hit = false;
        switch (which) {
        case -1: hit = IsAnimatedKind(g->kind); break;
        case -2: hit = g->kind == PIC_PARTS; break;
        case -3: hit = g->kind == PIC_ANIM_OVERLAY; break;
        case -4: hit = g->kind == PIC_ANIM_FRAMES; break;
        default: return 0;
        }
        if (hit)
            return 1;
    }
    return 0;
}
