#pragma once
#include <windows.h>

#include <vector>

struct Graphic;
struct VirtualScreen;

// Composes background, sprites and script buttons into the scene screen. allSprites 0 draws only
// the sprites of display mode 0 (through the layer screen) and asks for a full redraw.
void ComposeScene(int allSprites);
// Copies the rectangle (x, y, width, height) from src to dst at the same place, cut to the screen.
void RestoreRect(VirtualScreen* dst, VirtualScreen* src, const short* rect);
void RestoreRect(VirtualScreen* dst, VirtualScreen* src, const Graphic* g);
// Redraws the sprites displaced (slides and shakes) and copies the scene to the display screen.
void DrawSpritesOffset(int sprite, int dx, int dy);
void DrawSpritesShake(int sprite, float ampX, float ampY, int steps, int step, int mode);

// The offset of every entry of g_ppSprites (up to the end entry) for those two routines.
void OffsetSpriteOffsets(int sprite, int dx, int dy, std::vector<POINT>* offsets);
void ShakeSpriteOffsets(int sprite, float ampX, float ampY, int steps, int step, int mode,
                        std::vector<POINT>* offsets);
// The signed shake offset of a step: the decayed amplitudes in the order of the step mod 4.
POINT ShakeOffset(float ampX, float ampY, int steps, int step);
