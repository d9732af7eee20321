#pragma once

// The one rectangle clip of the pixel routines. The destination rectangle (dx, dy, w, h) is cut
// to 0..dstWidth × 0..dstHeight and every source rectangle of the same size at (sx, sy) to its own
// size, on all four sides; a cut on the left or top moves the destination and every source
// position together, so the pixels that remain still pair up as before. Returns false (and the
// rectangle must not be drawn) when nothing is left, when a size is negative or when a surface
// size is not positive. In-bounds rectangles come back unchanged.
bool ClipRect(int dstWidth, int dstHeight, int& dx, int& dy, int& w, int& h);
bool ClipRect(int dstWidth, int dstHeight, int& dx, int& dy, int& w, int& h,
              int srcWidth, int srcHeight, int& sx, int& sy);
bool ClipRect(int dstWidth, int dstHeight, int& dx, int& dy, int& w, int& h,
              int aWidth, int aHeight, int& ax, int& ay,
              int bWidth, int bHeight, int& bx, int& by);
