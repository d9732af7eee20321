#pragma once
#include <windows.h>

#include "framework/Lock.h"

class CSurface;

// An 800 × 600 picture of the vs library: a DIB section with its own memory DC, font and text
// colour. Zero-filled at creation.
struct VirtualScreen {
    BITMAPINFOHEADER m_Header; // height stored negated (rows top-down)
    HDC m_hDC;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOldBitmap;
    HFONT m_hFont;
    HGDIOBJ m_hOldFont;
    LOGFONTA m_LogFont;
    TEXTMETRICA m_TextMetric;
    COLORREF m_crTextColour;
    RGBQUAD m_Palette[256]; // used by VsDrawIndexed when the caller gives none
    BYTE* m_pPixels;
};

// The four game screens and their pixels: display (what the window shows), backup (the settled
// scene without message windows), scene (the composition target) and layer (sprites of display
// mode 0; source of the box zooms).
extern VirtualScreen* g_pVsDisplay;
extern VirtualScreen* g_pVsBackup;
extern VirtualScreen* g_pVsScene;
extern VirtualScreen* g_pVsLayer;
extern BYTE* g_pDisplayBits;
extern BYTE* g_pBackupBits;
extern BYTE* g_pSceneBits;
extern BYTE* g_pLayerBits;

// Height of a menu bar (SM_CYMENU); in full screen with the menu bar shown, the client area
// starts that far down the screen picture.
extern int g_menuBarHeight;
// 1 while the menu bar is attached to the window (kept by the main menu).
extern int g_menuBarShown;

// The raster state of the engine core: 1 start, 2 run, 3 stop, 0 off.
extern int g_rasterState;

// Held around every copy of the current screen to the window.
extern CLock g_presentLock;

// Set-up and screens.
void VsSetWindowDC(HDC dc);
HDC VsGetWindowDC();
void VsSetDepth(int bits);
int VsGetDepth();
VirtualScreen* VsCreate(int width, int height);
void VsRelease(VirtualScreen* screen);
void VsSetCurrent(VirtualScreen* screen);
void VsClearCurrent();
VirtualScreen* VsGetCurrent();
BYTE* VsGetBits(const VirtualScreen* screen);
// 0, or the answer of the message box when the temporary surface cannot be made.
int VsCreateTmpSurface(HWND hwnd, VirtualScreen* scene, VirtualScreen* display);
void VsReleaseTmpSurface();
// The view over the scene screen on which the raster effects run, and the temporary surface.
CSurface* VsGetSceneView();
CSurface* VsGetTmpSurface();
// A view over a screen's pixels with the application's MMX flag.
void VsMakeView(CSurface* view, const VirtualScreen* screen);
// The application's MMX flag, for surfaces made outside the library.
int* VsMMXFlag();

// Drawing on screens. Rectangles of the vs library are inclusive: (x0, y0)-(x1, y1).
void VsFill(VirtualScreen* screen, COLORREF colour);
void VsCopyRect(int x0, int x1, int y0, int y1, int dx, int dy, VirtualScreen* src, VirtualScreen* dst);
// An 8-bit picture of w × h bytes through a palette (the screen's own when none); index 0 is
// transparent.
void VsDrawIndexed(VirtualScreen* screen, const RGBQUAD* palette, const BYTE* pixels, int x, int y,
                   int w, int h);
// A 32-bit picture of w × h pixels (pitch w × 4): additive, at a constant alpha, or opaque (255).
void VsDrawImage(VirtualScreen* screen, const BYTE* bits, int x, int y, int w, int h, int additive,
                 int alpha);
// Raster effects on the scene view, driven by g_rasterState; 1 when the effect has died out.
void VsResetRaster();
int VsRasterWave(int ignored, VirtualScreen* src);
int VsRasterRipple(int ignored, VirtualScreen* src);

// Presentation.
// Copies the inclusive rectangle of the current screen to (dx, dy) of hdc (the window DC when
// hdc is none); 0 when nothing was shown.
int VsPresent(int x0, int x1, int y0, int y1, int dx, int dy, HDC hdc);
// Shows w × h pixels at (sx, sy) of the current screen at window position (dx, dy), allowing for
// the menu bar in full screen.
int PresentRect(int dx, int dy, int sx, int sy, int w, int h, HDC hdc);

// Switches the display to width × height full screen, or back to the desktop's mode when it is
// switched; 1 when the display changed.
int VsToggleDisplayMode(int width, int height);
int VsIsDisplayModeSwitched();
// The call that changes the display mode (ChangeDisplaySettingsA); tests put their own in.
typedef LONG(WINAPI* DisplayModeChanger)(DEVMODEA* mode, DWORD flags);
DisplayModeChanger VsSetDisplayModeChanger(DisplayModeChanger changer);

