/*
 * Draws the sprite list into the scene screen, at rest or displaced. ComposeScene draws
 * background, sprites and buttons in that order, so later ones cover earlier ones. For slides and
 * shakes, one routine first works out an offset per list entry, and DrawSpritesDisplaced then
 * redraws the sprites with those offsets and copies the result to the display. Hidden sprites keep
 * a zero offset and are skipped.
 */
#include "game/graphics/Scene.h"

#include <climits>

#include "game/graphics/Clip.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/TransitionUtil.h"
#include "game/graphics/VirtualScreen.h"

namespace {

// A place plus an offset from a script, kept inside int.
int Displaced(int place, long long offset)
{
    long long v = place + offset;
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

// trunc(v) kept inside ±INT_MAX, so that either sign can be applied to it; NaN gives 0. The
// amplitudes come from scripts and may be anything.
int ShakeDistance(float v)
{
    return v == v ? transition_detail::TruncClamp(v, -INT_MAX, INT_MAX) : 0;
}

void DrawShown(Graphic* g, int x, int y)
{
    DrawGraphic(g, x, y, g_pVsScene, g->frame, g->stripsMinus1, 1);
}

// Clears scene and layer, draws every shown sprite at its place plus its offset, and shows the
// scene on the display screen.
void DrawSpritesDisplaced(const std::vector<POINT>& offsets)
{
    VsFill(g_pVsScene, 0);
    VsFill(g_pVsLayer, 0);
    // Both offset routines make one entry per sprite before the end marker, so this index stays
    // inside g_ppSprites as long as the list is unchanged in between.
    for (size_t i = 0; i < offsets.size(); ++i) {
        Graphic* g = g_ppSprites[i];
        if (IsGraphicShown(g))
            DrawShown(g, Displaced(g->x, offsets[i].x), Displaced(g->y, offsets[i].y));
    }
    if (g_pVsScene && g_pVsDisplay)
        VsCopyRect(0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1, 0, 0, g_pVsScene, g_pVsDisplay);
}

} // namespace

void ComposeScene(int allSprites)
{
    size_t count = static_cast<size_t>(SpriteListCount());
    Graphic* background = count > 0 ? g_ppSprites[0] : nullptr;
    // A shown background is drawn whatever its display mode; only without one are scene and layer
    // filled.
    if (IsGraphicShown(background)) {
        DrawShown(background, background->x, background->y);
    } else {
        VsFill(g_pVsScene, g_fillColour);
        VsFill(g_pVsLayer, g_fillColour);
    }
    for (size_t i = 1; i < count; ++i) {
        Graphic* g = g_ppSprites[i];
        if (IsGraphicShown(g) && (allSprites || g->displayMode == 0))
            DrawShown(g, g->x, g->y);
    }
    if (!allSprites)
        g_fullRedraw = 1;
    if (g_ppButtons) {
        for (size_t i = 0; g_ppButtons[i] != GRAPHIC_LIST_END(Graphic*); ++i) {
            Graphic* b = g_ppButtons[i];
            // Buttons on frame 3 are left out and keep their frame; every other shown button is
            // set back to frame 0 in its record, not just for this draw.
            if (!IsGraphicShown(b) || b->frame == 3)
                continue;
            b->frame = 0;
            DrawGraphic(b, b->x, b->y, g_pVsScene, 0, 2, 0);
        }
    }
}

void RestoreRect(VirtualScreen* dst, VirtualScreen* src, const short* rect)
{
    if (!dst || !src || !rect)
        return;
    int x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    if (!ClipRect(SCREEN_WIDTH, SCREEN_HEIGHT, x, y, w, h))
        return;
    // VsCopyRect takes inclusive edges: x 10 and width 5 mean columns 10 to 14.
    VsCopyRect(x, x + w - 1, y, y + h - 1, x, y, src, dst);
}

void RestoreRect(VirtualScreen* dst, VirtualScreen* src, const Graphic* g)
{
    // Four shorts are read from x on, so y, width and height must follow x in Graphic in that
    // order.
    if (g)
        RestoreRect(dst, src, &g->x);
}

void OffsetSpriteOffsets(int sprite, int dx, int dy, std::vector<POINT>* offsets)
{
    size_t count = static_cast<size_t>(SpriteListCount());
    offsets->assign(count, POINT{0, 0});
    for (size_t i = 0; i < count; ++i) {
        const Graphic* g = g_ppSprites[i];
        if (!IsGraphicShown(g))
            continue;
        // −1 moves the background and the sprites of display mode 0; another value moves just that
        // index, or nothing if no shown sprite has it.
        bool moved = sprite == -1 ? (i == 0 || g->displayMode == 0) : static_cast<int>(i) == sprite;
        if (moved)
            (*offsets)[i] = POINT{dx, dy};
    }
}

POINT ShakeOffset(float ampX, float ampY, int steps, int step)
{
    // A shake of no steps has no decay to spread: it counts as one step.
    float share = 1.0f / static_cast<float>(steps < 1 ? 1 : steps);
    // The amplitude falls evenly to 0 at step = steps: ampX 8, ampY 4, steps 4, step 1 gives dx 6
    // and dy 3, and with phase 1 the offset is (6, −3).
    int dx = ShakeDistance(ampX - step * share * ampX);
    int dy = ShakeDistance(ampY - step * share * ampY);
    int phase = ((step % 4) + 4) % 4;
    static const int kWide[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    static const int kTall[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    // The axis with the larger amplitude changes sign at every step, the other one every second
    // step.
    const int* sign = ampX >= ampY ? kWide[phase] : kTall[phase];
    return POINT{sign[0] * dx, sign[1] * dy};
}

void ShakeSpriteOffsets(int sprite, float ampX, float ampY, int steps, int step, int mode,
                        std::vector<POINT>* offsets)
{
    size_t count = static_cast<size_t>(SpriteListCount());
    offsets->assign(count, POINT{0, 0});
    POINT o = ShakeOffset(ampX, ampY, steps, step);
    if (sprite >= 0) {
        if (static_cast<size_t>(sprite) < count && IsGraphicShown(g_ppSprites[sprite]))
            (*offsets)[sprite] = o;
        return;
    }
    const POINT patterns[4] = {{o.x, o.y}, {o.x, -o.y}, {-o.x, o.y}, {-o.x, -o.y}};
    int turn = 0;
    for (size_t i = 0; i < count; ++i) {
        const Graphic* g = g_ppSprites[i];
        if (!IsGraphicShown(g))
            continue;
        POINT mine = mode == 1 ? patterns[turn] : o;
        // The turn counts each shown sprite, also those skipped below, so a sprite's pattern
        // depends on its place among the shown ones.
        turn = (turn + 1) % 4;
        if (g->displayMode != 0 || (mode == 1 && i == 0))
            continue;
        (*offsets)[i] = mine;
    }
}

void DrawSpritesOffset(int sprite, int dx, int dy)
{
    std::vector<POINT> offsets;
    OffsetSpriteOffsets(sprite, dx, dy, &offsets);
    DrawSpritesDisplaced(offsets);
}

void DrawSpritesShake(int sprite, float ampX, float ampY, int steps, int step, int mode)
{
    std::vector<POINT> offsets;
    ShakeSpriteOffsets(sprite, ampX, ampY, steps, step, mode, &offsets);
    DrawSpritesDisplaced(offsets);
}
