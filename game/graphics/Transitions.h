#pragma once
#include <windows.h>

class CSurface;

// One frame of a screen transition or picture effect, drawn into dst. `to` is the picture the
// transition leads to, `from` the one it leaves; t runs from 0 (all `from`) to 1 (all `to`).
// Every routine clips its rectangles against all surfaces involved and does nothing on a surface
// without pixels; the game calls them on its 800 × 600 pictures.

// Copy of `from`, then `to` blended over it at trunc(t × 256) (255 at most).
void TransCrossfade(CSurface* dst, const CSurface* to, const CSurface* from, float t);
// Half-transparent bands of `to` growing from the top and bottom (V) or left and right (H).
void TransHalfBandsV(CSurface* dst, const CSurface* to, const CSurface* from, float t);
void TransHalfBandsH(CSurface* dst, const CSurface* to, const CSurface* from, float t);
// Rule-image wipe: mask holds one byte per pixel of dst (dst's width per row, no gaps); low
// values change first, each pixel fading over 256 steps of trunc(t × 512).
void TransRule(CSurface* dst, const CSurface* to, const CSurface* from, const BYTE* mask, float t);
// Ordered dither of block × block pixel blocks over 16 levels.
void TransDither(CSurface* dst, const CSurface* to, const CSurface* from, int block, float t);
// Four-blade fan, and a clock hand sweeping once round the centre.
void TransFan(CSurface* dst, const CSurface* to, const CSurface* from, float t);
void TransClock(CSurface* dst, const CSurface* to, const CSurface* from, float t);

// Picture effects of one source.
void Mosaic(CSurface* dst, const CSurface* src, float t);
// Horizontal box blur of radius trunc(t × 320), the window cut at the picture's sides.
void BlurH(CSurface* dst, const CSurface* src, float t);
// Rows shifted by a sine; the phase carries over from call to call.
void SineWave(CSurface* dst, const CSurface* src, float t);
void ResetSineWavePhase();
float GetSineWavePhase();
// Iris: inside the circle of radius r round (cx, cy) one picture, outside another (a missing
// picture leaves its part of the row); rows the circle does not reach are left.
void CircleWipe(CSurface* dst, int cx, int cy, int r, const CSurface* inside, const CSurface* outside);
// The picture squeezed to a horizontal (V) or vertical (H) line between black bands.
void CollapseV(CSurface* dst, const CSurface* src, float t);
void CollapseH(CSurface* dst, const CSurface* src, float t);
// Box zooms of the ef transitions, types 46..53, step 0..16 (other steps are clamped to it).
void TransBoxZoom(CSurface* dst, const CSurface* src, const CSurface* ignored, int type, int step);
// Diagonal strip shift, step 0..16.
void TransStrips(CSurface* dst, const CSurface* src, const CSurface* ignored, int ignored2, int step);

// Raster distortions; their state lives in dst (phase and amplitude). mode: 0 reset, 1 run,
// 2 stop. Each returns 1 when the effect has finished.
enum RasterMode {
    RASTER_RESET = 0,
    RASTER_RUN = 1,
    RASTER_STOP = 2,
};
void ResetRasterWave(CSurface* dst);
int RasterWave(CSurface* dst, const CSurface* src, int mode);
int RasterRipple(CSurface* dst, const CSurface* src, int mode);
void ResetRipplePhase();
int GetRipplePhase();

// T[i] = round(32 + 32 × sin(2πi / 64)), i = 0..64.
extern const int g_rasterSine[65];
// Levels 0..15 of the dither: entry (level, (bx mod 4) × 4 + (by mod 4)) is 255 for `from`.
extern const BYTE g_ditherPattern[16][16];
