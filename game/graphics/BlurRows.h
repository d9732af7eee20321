#pragma once
#include <windows.h>

// Exact integer means of the box blur through single-precision floats: for a sum n up to
// 641 × 255 and a count c up to 641, trunc(float(n) × BlurMeanFactor(c)) = n / c. The factor is
// 1/c raised by about 2^-20, so that the one rounding of the product never falls below an exact
// quotient, and the product of any other sum stays further below the next integer than that
// raise and the rounding can reach.
inline float BlurMeanFactor(int count)
{
    return static_cast<float>(1.0 / count * (1.0 + 1.0 / 1048576.0));
}

// Horizontal box blur of rows w pixels wide, radius 2..320: each B, G, R of every destination
// pixel becomes the mean over the source pixels x − r..x + r of its row, the window cut at 0 and
// w − 1; the destination's fourth byte is left. dst may be src (each row is read before it is
// written). Returns false when its working memory cannot be had (nothing is drawn then).
bool BlurRows(BYTE* dst, ptrdiff_t dPitch, const BYTE* src, ptrdiff_t sPitch, int w, int h, int r);
