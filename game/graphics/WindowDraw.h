#pragma once
#include <windows.h>

struct MessageWindow;

// Pixel routines over the 800 × 600 32-bit screens (rows of 800 pixels, top-down) that the
// message windows, the gauges and the fades use. Rectangles are inclusive (left, top, right,
// bottom) and are clipped to the screen, negative corners too.

// dst = src + (r, g, b) per channel, each offset held to −255 … 255 and each result to 0 … 255;
// the rectangle is clipped in place. The fourth byte is written 0.
void ColorOffsetRect(BYTE* dst, const BYTE* src, RECT* rect, int r, int g, int b);
// percent 0: a solid fill of (r, g, b); > 0: src + percent × C / 100; < 0: src +
// (255 − C) × percent / 100, darkening toward the colour. Fourth byte 0.
void FillRectTint(BYTE* dst, const BYTE* src, RECT* rect, int percent, int r, int g, int b);
// Squares of block × block pixels from the top-left corner, each of one src colour: the pixel
// block / 2 right of and below its corner, or the corner itself when that lies off the screen.
// A block below 1 counts as 1.
void MosaicScreen(BYTE* dst, const BYTE* src, int block);

// What drawing a message window needs of the engine core: its scene redraw, its text-window
// parts and the cursor. The built-in host knows no core (no parts, no cursor);
// the core installs its own.
class CWindowDrawHost {
public:
    virtual ~CWindowDrawHost() {}
    // The scene recomposed with the message windows (RedrawWindowsAndLayers(0)).
    virtual void RedrawWindowsAndLayers() {}
    virtual bool MessageCellLoaded() { return false; }
    virtual bool NameCellLoaded() { return false; }
    virtual int NameWindowWidth() { return 248; }
    virtual int NameWindowHeight() { return 36; }
    virtual void DrawNameWindow(int, int) {}
    virtual void BlendMessageCell(int, int, const RECT*, int) {}
    virtual void BlendNameCell(int, int, const RECT*, int) {}
    // The cursor in client coordinates while the main window is the active window; false else.
    virtual bool ActiveCursor(int*, int*) { return false; }
};

// Installs the host (null restores the built-in one); returns the previous one.
CWindowDrawHost* SetWindowDrawHost(CWindowDrawHost* host);

// Plate offsets −(255 − C) × opacity / 100 for C = red, green, blue of rgb, computed in floating
// point and truncated toward zero.
void PlateOffsetsOf(const BYTE* rgb, int opacityPercent, int* r, int* g, int* b);
// opacity × 255 / 100 held to 0 … 255.
int PlateAlpha(int opacityPercent);
// The screen pixels that a source number names: 0 backup, 1 scene, 2 layer, 3 display; null for
// another number.
BYTE* SourceScreenBits(int source);

// Rebuilds a plate rectangle from src: the message cell over a copy of src, or colour offsets.
void DrawWindowPlate(const MessageWindow* win, BYTE* dst, const BYTE* src, RECT* rect, int r, int g,
                     int b);
// Rebuilds a name-area rectangle: the name cell over a copy of src (at alpha 0 when r is 0), or
// colour offsets.
void DrawNamePlate(const MessageWindow* win, BYTE* dst, const BYTE* src, RECT* rect, int r, int g,
                   int b);
// Draws win onto the display screen from the clean screen source names; present 1 shows it.
void DrawMessageWindow(MessageWindow* win, int source, int present);
// The full redraw an effect's command asked for (g_fullRedraw), when one is pending: the scene
// drawn again and the windows over it, win's cursor kept. True when it ran.
bool TakeFullRedraw(MessageWindow* win);
// The name area at win's corner drawn again as DrawMessageWindow leaves it, from source: what
// a name written into it before is gone. Nothing is presented.
void DrawNameBox(const MessageWindow* win, int source);
