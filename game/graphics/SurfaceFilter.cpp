// Tinted copies and blends, silhouettes and the colour filters.
#include "game/graphics/Surface.h"

#include "game/graphics/Clip.h"

namespace {

// Tests run left to right, so a null surface is rejected before its methods are called. Every
// drawing and filter routine here relies on this check to return without drawing.
bool Is32(const CSurface* s)
{
    return s && s->HasPixels() && s->GetBytesPerPixel() == 4;
}

// Clips a blit from src and hands the rows to op(d, s, w): destination and source row pointers.
template <class Op>
void ForRows(CSurface* dst, int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, Op op)
{
    // ClipRect adjusts these by-value copies of the coordinates, so the loop below uses the
    // clipped rectangle and the caller's values stay as they were.
    if (!Is32(dst) || !Is32(src) ||
        !ClipRect(dst->GetWidth(), dst->GetHeight(), dx, dy, w, h, src->GetWidth(), src->GetHeight(), sx, sy))
        return;
    for (int j = 0; j < h; ++j)
        op(dst->PixelAt(dx, dy + j), src->PixelAt(sx, sy + j), w);
}

// Applies f(b, g, r) in place to every pixel of the clipped rectangle; the fourth byte is left.
template <class F>
void FilterRect(CSurface* s, int x, int y, int w, int h, F f)
{
    if (!Is32(s) || !ClipRect(s->GetWidth(), s->GetHeight(), x, y, w, h))
        return;
    for (int j = 0; j < h; ++j) {
        BYTE* p = s->PixelAt(x, y + j);
        for (int i = 0; i < w; ++i, p += 4) {
            int b = p[0], g = p[1], r = p[2];
            // f works on ints and nothing clamps its results. The casts below keep only the low
            // eight bits, so f must stay within 0..255 or the channel wraps round.
            f(b, g, r);
            p[0] = static_cast<BYTE>(b);
            p[1] = static_cast<BYTE>(g);
            p[2] = static_cast<BYTE>(r);
        }
    }
}

// The weights add up to 256, so the shift returns a grey unchanged (255 gives 255) and the result
// never leaves the byte range.
inline int Luma(int b, int g, int r)
{
    return (151 * b + 77 * g + 28 * r) >> 8;
}

} // namespace

void CSurface::CopyTinted(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy,
                          int r, int g, int b, int a)
{
    ForRows(this, dx, dy, w, h, src, sx, sy, [=](BYTE* d, const BYTE* s, int n) {
        for (int i = 0; i < n; ++i, d += 4, s += 4) {
            // Moves the source a/256 of the way to the tint: 100 towards 200 with a = 128 gives
            // 150. At a = 255 a rise from 0 to 255 stops at 254; a = 256 would reach it. Beyond
            // 0..256 the cast can wrap.
            d[0] = static_cast<BYTE>(s[0] + (((b - s[0]) * a) >> 8));
            d[1] = static_cast<BYTE>(s[1] + (((g - s[1]) * a) >> 8));
            d[2] = static_cast<BYTE>(s[2] + (((r - s[2]) * a) >> 8));
            d[3] = s[3];
        }
    });
}

void CSurface::BlendTinted(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy,
                           int r, int g, int b, int a)
{
    ForRows(this, dx, dy, w, h, src, sx, sy, [=](BYTE* d, const BYTE* s, int n) {
        for (int i = 0; i < n; ++i, d += 4, s += 4) {
            int alpha = s[3];
            // The tint is mixed into the source first, and that result is then blended over the
            // destination by the source's own alpha.
            int tb = static_cast<BYTE>(s[0] + (((b - s[0]) * a) >> 8));
            int tg = static_cast<BYTE>(s[1] + (((g - s[1]) * a) >> 8));
            int tr = static_cast<BYTE>(s[2] + (((r - s[2]) * a) >> 8));
            d[0] = static_cast<BYTE>(d[0] + (((tb - d[0]) * alpha) >> 8));
            d[1] = static_cast<BYTE>(d[1] + (((tg - d[1]) * alpha) >> 8));
            d[2] = static_cast<BYTE>(d[2] + (((tr - d[2]) * alpha) >> 8));
            // The source alpha replaces the destination's fourth byte, even where alpha is 0 and
            // the colours stay as they were.
            d[3] = static_cast<BYTE>(alpha);
        }
    });
}

void CSurface::BlitTinted(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy,
                          int r, int g, int b, int a, int useAlpha)
{
    if (useAlpha)
        BlendTinted(dx, dy, w, h, src, sx, sy, r, g, b, a);
    else
        CopyTinted(dx, dy, w, h, src, sx, sy, r, g, b, a);
}

void CSurface::DrawTinted(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, DWORD tint,
                          int useAlpha)
{
    // Red is the low byte and the mixing weight the top one: 0x80000040 gives r = 64, a = 128. A
    // top byte of 0 leaves the source colours untinted.
    BlitTinted(dx, dy, w, h, src, sx, sy, tint & 255, (tint >> 8) & 255, (tint >> 16) & 255,
               static_cast<int>(tint >> 24), useAlpha);
}

void CSurface::BlendSilhouette(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy,
                               int r, int g, int b)
{
    ForRows(this, dx, dy, w, h, src, sx, sy, [=](BYTE* d, const BYTE* s, int n) {
        for (int i = 0; i < n; ++i, d += 4, s += 4) {
            // Only the alpha of the source is read, so its shape is filled with one flat colour.
            // Unlike BlendTinted, the destination's fourth byte is kept.
            int alpha = s[3];
            d[0] = static_cast<BYTE>(d[0] + (((b - d[0]) * alpha) >> 8));
            d[1] = static_cast<BYTE>(d[1] + (((g - d[1]) * alpha) >> 8));
            d[2] = static_cast<BYTE>(d[2] + (((r - d[2]) * alpha) >> 8));
        }
    });
}

void CSurface::BlendSilhouetteRgb(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy,
                                  COLORREF colour)
{
    BlendSilhouette(dx, dy, w, h, src, sx, sy, colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
}

void CSurface::FilterMono(int x, int y, int w, int h)
{
    // Luma takes its arguments by value, so it has read all three channels before any is
    // overwritten.
    FilterRect(this, x, y, w, h, [](int& b, int& g, int& r) { b = g = r = Luma(b, g, r); });
}

void CSurface::FilterSepia(int x, int y, int w, int h)
{
    FilterRect(this, x, y, w, h, [](int& b, int& g, int& r) {
        int l = Luma(b, g, r);
        // White (l = 255) becomes b = 200, g = 248, r = 255. Black keeps b and g at 0 but has r
        // lifted to 47.
        b = l - ((l * 56) >> 8);
        g = l - (l >> 5);
        r = l + (((255 - l) * 3) >> 4);
    });
}

void CSurface::FilterRed(int x, int y, int w, int h)
{
    FilterRect(this, x, y, w, h, [](int& b, int& g, int&) {
        b -= (b * 51) >> 8;
        g -= (g * 51) >> 8;
    });
}

void CSurface::FilterBlue(int x, int y, int w, int h)
{
    FilterRect(this, x, y, w, h, [](int& b, int& g, int& r) {
        // Adding an eighth of the distance to 255 cannot overflow: 0 becomes 31 and 255 stays.
        b += (255 - b) >> 3;
        g -= g >> 2;
        r -= r >> 2;
    });
}

void CSurface::FilterNegative(int x, int y, int w, int h)
{
    FilterRect(this, x, y, w, h, [](int& b, int& g, int& r) {
        // Applying the filter twice restores the original colours.
        b = 255 - b;
        g = 255 - g;
        r = 255 - r;
    });
}

void CSurface::FilterWarm(int x, int y, int w, int h)
{
    FilterRect(this, x, y, w, h, [](int&, int& g, int& r) {
        g -= (g * 5) >> 4;
        // Red rises by three eighths of its headroom, so 0 becomes 95 and 255 stays, while green
        // drops from 255 to 176.
        r += ((255 - r) * 3) >> 3;
    });
}

void CSurface::FilterGreen(int x, int y, int w, int h)
{
    FilterRect(this, x, y, w, h, [](int& b, int& g, int& r) {
        b -= (b * 3) >> 3;
        g += (255 - g) >> 3;
        r -= (r * 3) >> 3;
    });
}

void CSurface::FilterDeepRed(int x, int y, int w, int h)
{
    FilterRect(this, x, y, w, h, [](int& b, int& g, int& r) {
        // Blue and green keep about a quarter, 255 becoming 64.
        b -= (b * 3) >> 2;
        g -= (g * 3) >> 2;
        r += (255 - r) / 8;
    });
}
