/*
 * Holds the shared state of the picture code and finds the sprite list's length by walking to its
 * end marker.
 */
#include "game/graphics/SceneGlobals.h"

#include "game/graphics/Graphic.h"

VpkHandle* g_pGrpArchive = nullptr;
Graphic** g_ppSprites = nullptr;
Graphic** g_ppButtons = nullptr;
Graphic** g_ppMaskPicture = nullptr;
DWORD g_fillColour = 0;
int g_colorFilter = 0;
int g_fullRedraw = 0;

namespace {
int s_rasterVariant = 0;
} // namespace

// Returns a reference, so callers can also set the variant.
int& CoreRasterVariant()
{
    return s_rasterVariant;
}

int SpriteListCount()
{
    int n = 0;
    if (g_ppSprites)
        while (g_ppSprites[n] != GRAPHIC_LIST_END(Graphic*))
            ++n;
    return n;
}

bool IsGraphicShown(const Graphic* g)
{
    return g && g->name[0] != 0;
}
