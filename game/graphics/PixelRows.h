#pragma once
#include <windows.h>

// Row kernels shared by the scaling and effect routines, in SSE2 and (where the processor has
// it) AVX2 forms that give the same bytes as the per-pixel formulas written beside each.

// d = B, G, R of s with the fourth byte of d, for n pixels.
void MergeColourRow(DWORD* d, const DWORD* s, int n);

// d = d + ((s − d) × α >> 8) on B, G, R (α the fourth byte of s, products signed, the shift
// arithmetic); the fourth byte of d is left. n pixels.
void BlendAlphaKeepRow(DWORD* d, const DWORD* s, int n);

// d = value for n pixels.
void FillRow(DWORD* d, DWORD value, int n);

// d = sat(s + add[c]) on B, G, R (add[c] within −510..510), the fourth byte 0, for n pixels.
void OffsetRowClearAlpha(DWORD* d, const DWORD* s, const int add[3], int n);

// d = t + ((s − t) × α >> 8) on B, G, R, α = alpha (0..255) or, when alpha is negative, the
// fourth byte of each pixel of s; the fourth byte of d becomes that of t (a fixed alpha) or α
// (per pixel). d may be t. n pixels.
void PlainMixRow(DWORD* d, const DWORD* s, const DWORD* t, int n, int alpha);
