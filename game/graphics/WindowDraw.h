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
