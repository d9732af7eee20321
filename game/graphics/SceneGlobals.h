#pragma once
#include <windows.h>

#include "framework/ProgramFolder.h"

// Globals that the picture code reads and that the game-system start-up, the sprite, button and
// colour-filter commands and the engine core own. They are defined here until those features
// exist; each keeps the name and type that its owner gives it. The program folder comes from the
// framework.

struct Graphic;
struct VpkHandle;

extern VpkHandle* g_pGrpArchive;     // the picture archive, or null
extern unsigned char* g_pFileBuffer; // the shared whole-file buffer (PIC_MAX_FILE_SIZE bytes), or null
extern BYTE** g_alphaTable;          // 256 rows: [a][b] = a × b / 255, or null
// The arrays and their records come from the C heap (calloc) and are freed with free at
// shut-down; the pictures in them with FreeGraphic.
extern Graphic** g_ppSprites;        // ended by −1; entry 0 the background; or null
extern Graphic** g_ppButtons;        // the script buttons (each begins with a Graphic), ended by −1
extern Graphic** g_ppMaskPicture;    // the mask of mask wipes (800 × 600 bytes), ended by −1
extern DWORD g_fillColour;           // COLORREF of the scene when no background is shown
extern int g_colorFilter;            // the ColorFilter in force

// The engine core's raster variant (0 wave, 1 ripple).
int& CoreRasterVariant();
// 1: the next message-window draw redraws the scene and the windows first. The one flag that
// the scene composing, the effect commands, the return to the title and the window draw share.
extern int g_fullRedraw;

// The entries of g_ppSprites before its end entry; 0 without the array.
int SpriteListCount();
// A picture record is shown while it has a name.
bool IsGraphicShown(const Graphic* g);

// A colour filter applied in place to a shown picture of display mode 0 (kinds 8 and 0xF8 stay).
void ApplyColorFilter(Graphic* g, int filter);
// The same on every picture of g_ppSprites, background included.
void ApplyColorFilterAll(int filter);
// which >= 0: that sprite is shown and of an animated kind; -1: any shown sprite is; -2, -3, -4:
// any shown sprite of kind 2, 1, 3. 0 without sprites or for an index that names none.
int IsAnimatedSpriteShown(int which);

// Row a × column b of the alpha table, computed when no table has been built.
inline BYTE AlphaTableAt(int a, int b)
{
    return g_alphaTable ? g_alphaTable[a][b] : static_cast<BYTE>(a * b / 255);
}
