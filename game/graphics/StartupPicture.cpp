#include <windows.h>

#include <string>

#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/VirtualScreen.h"

namespace {

const int kWidth = 800;
const int kHeight = 600;

// True when the game folder's grp folder holds the picture (as .pxl or .bmp); a game without the
// sample pictures starts on a black screen without any message.
bool HasLoosePicture(const char* name)
{
    for (const char* ext : {".pxl", ".bmp"}) {
        std::string path = std::string(g_programFolder) + "\\grp\\" + name + ext;
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
    }
    return false;
}

} // namespace

bool DrawStartupPicture()
{
    if (!g_pVsDisplay || !g_pVsScene || !g_pVsBackup || !HasLoosePicture("bg01"))
        return false;
    Graphic background = {}, character = {}, animation = {};
    LoadGraphic(&background, "bg01", 0, g_pGrpArchive, 0);
    if (!background.pixels) {
        FreeGraphic(&background);
        return false;
    }
    if (HasLoosePicture("ch01"))
        LoadGraphic(&character, "ch01", 0, g_pGrpArchive, 0);
    if (HasLoosePicture("anm01"))
        LoadGraphic(&animation, "anm01", 0, g_pGrpArchive, 0);

    // The background, the character standing on the bottom edge and the animation's first frame.
    DrawGraphic(&background, 0, 0, g_pVsScene, 0, 0, 0);
    if (character.pixels)
        DrawGraphic(&character, (kWidth - character.width) / 2, kHeight - character.height,
                    g_pVsScene, 0, 0, 0);
    if (animation.pixels)
        DrawGraphicFrameAnim(&animation, g_pVsScene, 40, 40);
    VsCopyRect(0, kWidth - 1, 0, kHeight - 1, 0, 0, g_pVsScene, g_pVsBackup);
    VsCopyRect(0, kWidth - 1, 0, kHeight - 1, 0, 0, g_pVsScene, g_pVsDisplay);
    FreeGraphic(&background);
    FreeGraphic(&character);
    FreeGraphic(&animation);
    PresentRect(0, 0, 0, 0, kWidth, kHeight, NULL);
    return true;
}
