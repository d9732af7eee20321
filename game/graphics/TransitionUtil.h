#pragma once
#include <windows.h>

#include <cstring>

#include "game/graphics/Clip.h"
#include "game/graphics/Surface.h"

// Small helpers shared by the transition and raster routines.
namespace transition_detail {

inline bool Usable(const CSurface* s)
{
    return s && s->HasPixels() && s->GetBytesPerPixel() == 4;
}

// t clamped to 0..1; NaN counts as 0.
inline float ClampUnit(float t)
{
    if (!(t > 0.0f))
        return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

// trunc(v) clamped to lo..hi without converting an out-of-range value; NaN gives lo.
inline int TruncClamp(double v, int lo, int hi)
{
    if (!(v > lo))
        return lo;
    if (v >= hi)
        return hi;
    return static_cast<int>(v);
}

// The rectangle (0, 0) of dst's size that both sources also cover; false when empty.
inline bool CommonArea(const CSurface* dst, const CSurface* a, const CSurface* b, int& w, int& h)
{
    int dx = 0, dy = 0, ax = 0, ay = 0, bx = 0, by = 0;
    w = dst->GetWidth();
    h = dst->GetHeight();
    if (b)
        return ClipRect(dst->GetWidth(), dst->GetHeight(), dx, dy, w, h, a->GetWidth(), a->GetHeight(),
                        ax, ay, b->GetWidth(), b->GetHeight(), bx, by);
    return ClipRect(dst->GetWidth(), dst->GetHeight(), dx, dy, w, h, a->GetWidth(), a->GetHeight(), ax, ay);
}

// Whole pixels (all four bytes) of one row from src at (sx, sy) to dst at (dx, dy), clipped on
// both; src may be dst.
inline void CopyRun(CSurface* dst, int dx, int dy, int w, const CSurface* src, int sx, int sy)
{
    int h = 1;
    if (!ClipRect(dst->GetWidth(), dst->GetHeight(), dx, dy, w, h, src->GetWidth(), src->GetHeight(), sx, sy))
        return;
    std::memmove(dst->PixelAt(dx, dy), src->PixelAt(sx, sy), static_cast<size_t>(w) * 4);
}

// One row of dst set to 0 in all four bytes, clipped.
inline void ZeroRun(CSurface* dst, int dx, int dy, int w)
{
    int h = 1;
    if (!ClipRect(dst->GetWidth(), dst->GetHeight(), dx, dy, w, h))
        return;
    std::memset(dst->PixelAt(dx, dy), 0, static_cast<size_t>(w) * 4);
}

} // namespace transition_detail
