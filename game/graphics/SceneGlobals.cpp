#include "game/graphics/SceneGlobals.h"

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

int& CoreRasterVariant()
{
    return s_rasterVariant;
}

