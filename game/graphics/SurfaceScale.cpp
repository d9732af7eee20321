// Nearest-neighbour scaling through tables, box reductions, zoom, rotation and the 8-bit planes.
#include "game/graphics/Surface.h"

#include <emmintrin.h>

#include <climits>
#include <cstdint>
#include <cmath>
#include <vector>

#include "game/graphics/Clip.h"
#include "game/graphics/PixelRows.h"

namespace {

// Truncation toward zero that stays defined for every input: NaN gives 0, values beyond the int
// range give its ends.
int TruncToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

int SaturateInt(long long v)
{
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

// trunc(i × srcSize / n + 0.5) with the division in double precision and the single-precision 0.5.
long long ScaleEntry(long long i, int srcSize, int n)
{
    return TruncToInt(static_cast<double>(i) * srcSize / n + 0.5f);
}

// The destination rectangle of a scaled draw, clipped, and the source column and row of each of
// its pixels. The width and height are first cut at the destination's right and bottom edges and
// the whole source rectangle is squeezed into what remains; what lies left of or above the
// destination is then cut off. Source positions are kept inside the source rectangle and the
// source picture, so an enlargement's last entry (one past the rectangle) reads the last column.
struct ScaleMap {
    int dx, dy, w, h;
    std::vector<int> cols;
    std::vector<int> rows;
};

bool MapScaled(int dstW, int dstH, int dx, int dy, int dw, int dh, int srcW, int srcH,
               int sx, int sy, int sw, int sh, ScaleMap& map)
{
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || srcW <= 0 || srcH <= 0)
        return false;
    if (static_cast<long long>(dstW) - dx < dw)
        dw = SaturateInt(static_cast<long long>(dstW) - dx);
    if (static_cast<long long>(dstH) - dy < dh)
        dh = SaturateInt(static_cast<long long>(dstH) - dy);
    long long x0 = sx > 0 ? sx : 0;
    long long x1 = static_cast<long long>(sx) + sw < srcW ? static_cast<long long>(sx) + sw - 1 : srcW - 1;
    long long y0 = sy > 0 ? sy : 0;
    long long y1 = static_cast<long long>(sy) + sh < srcH ? static_cast<long long>(sy) + sh - 1 : srcH - 1;
    if (x1 < x0 || y1 < y0)
        return false;
    map.dx = dx;
    map.dy = dy;
    map.w = dw;
    map.h = dh;
    if (!ClipRect(dstW, dstH, map.dx, map.dy, map.w, map.h))
        return false;
    map.cols.resize(map.w);
    for (int i = 0; i < map.w; ++i) {
        long long p = ScaleEntry(static_cast<long long>(i) + map.dx - dx, sw, dw) + sx;
        map.cols[i] = static_cast<int>(p < x0 ? x0 : (p > x1 ? x1 : p));
    }
    map.rows.resize(map.h);
    for (int j = 0; j < map.h; ++j) {
        long long p = ScaleEntry(static_cast<long long>(j) + map.dy - dy, sh, dh) + sy;
        map.rows[j] = static_cast<int>(p < y0 ? y0 : (p > y1 ? y1 : p));
    }
    return true;
}

bool Is32(const CSurface* s)
{
    return s && s->HasPixels() && s->GetBytesPerPixel() == 4;
}

bool Is8(const CSurface* s)
{
    return s && s->HasPixels() && s->GetBytesPerPixel() == 1;
}

// The range of k-wide blocks at s + k × i that lie wholly inside 0..size: first..first + count − 1.
void BlockRange(int s, int size, int k, int& first, int& count)
{
    long long f = s < 0 ? (-static_cast<long long>(s) + k - 1) / k : 0;
    long long room = static_cast<long long>(size) - s;
    long long end = room >= 0 ? room / k : 0;
    first = static_cast<int>(f);
    count = end > f ? static_cast<int>(end - f) : 0;
}

// Sizes and corners of a zoom about a centre. False for a zoom that is not a number.
bool ZoomGeometry(const CSurface* src, int cx, int cy, int scx, int scy, float zoom,
                  int& x, int& y, int& dw, int& dh, int& sx, int& sy, int& sw, int& sh)
{
    if (!(zoom == zoom))
        return false;
    int W = src->GetWidth();
    int H = src->GetHeight();
    if (zoom > 1) {
        float inverse = 1 / zoom;
        dw = W;
        dh = H;
        sw = TruncToInt(W * inverse);
        sh = TruncToInt(H * inverse);
    } else if (zoom < 1) {
        dw = TruncToInt(W * zoom);
        dh = TruncToInt(H * zoom);
        sw = W;
        sh = H;
    } else {
        dw = sw = W;
        dh = sh = H;
    }
    x = SaturateInt(static_cast<long long>(cx) - (dw >> 1));
    y = SaturateInt(static_cast<long long>(cy) - (dh >> 1));
    sx = SaturateInt(static_cast<long long>(scx) - (sw >> 1));
    sy = SaturateInt(static_cast<long long>(scy) - (sh >> 1));
    return true;
}

// Stretch pixel by pixel, for a source that shares pixels with the destination.
void StretchOverlapping(CSurface* dst, const CSurface* src, const ScaleMap& map, int useAlpha)
{
    for (int j = 0; j < map.h; ++j) {
        BYTE* d = dst->PixelAt(map.dx, map.dy + j);
        const BYTE* row = src->PixelAt(0, map.rows[j]);
        for (int i = 0; i < map.w; ++i, d += 4) {
            const BYTE* s = row + map.cols[i] * 4;
            if (useAlpha) {
                int alpha = s[3];
                d[0] = static_cast<BYTE>(d[0] + (((s[0] - d[0]) * alpha) >> 8));
                d[1] = static_cast<BYTE>(d[1] + (((s[1] - d[1]) * alpha) >> 8));
                d[2] = static_cast<BYTE>(d[2] + (((s[2] - d[2]) * alpha) >> 8));
            } else {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    }
}

} // namespace

void BuildScaleTable(int* out, int offset, int srcSize, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = SaturateInt(ScaleEntry(i, srcSize, n) + offset);
}

void BuildScaleTableX4(int* out, int offset, int srcSize, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = SaturateInt((ScaleEntry(i, srcSize, n) + offset) * 4);
}

void BuildScaleTablePitch(int* out, int offset, int, int srcSize, int n, const CSurface* surface)
{
    long long pitch = surface ? surface->GetPitch() : 0;
    for (int i = 0; i < n; ++i)
        out[i] = SaturateInt((ScaleEntry(i, srcSize, n) + offset) * pitch);
}

void BuildScaleTable2(int* out, int srcSize, int n, int offset)
{
    BuildScaleTable(out, offset, srcSize, n);
}

void CSurface::Stretch(int dx, int dy, int dw, int dh, const CSurface* src, int sx, int sy, int sw, int sh,
                       int useAlpha)
{
    ScaleMap map;
    if (!Is32(this) || !Is32(src) ||
        !MapScaled(GetWidth(), GetHeight(), dx, dy, dw, dh, src->GetWidth(), src->GetHeight(), sx, sy, sw, sh, map))
        return;
    // Pixels shared with the source are read pixel by pixel as they are written.
    const BYTE* srcBegin = src->GetPixels();
    const BYTE* srcEnd = src->PixelAt(0, src->GetHeight());
    if (srcBegin < PixelAt(0, GetHeight()) && GetPixels() < srcEnd) {
        StretchOverlapping(this, src, map, useAlpha);
        return;
    }
    // Each source row is gathered once through the column table (or read in place when the
    // columns run one by one) and then merged into every destination row that shows it.
    bool straight = true;
    for (int i = 1; i < map.w && straight; ++i)
        straight = map.cols[i] == map.cols[0] + i;
    std::vector<DWORD> gathered(straight ? 0 : map.w);
    int gatheredRow = -1;
    for (int j = 0; j < map.h; ++j) {
        DWORD* d = reinterpret_cast<DWORD*>(PixelAt(map.dx, map.dy + j));
        const DWORD* row = reinterpret_cast<const DWORD*>(src->PixelAt(0, map.rows[j]));
        const DWORD* s = row + map.cols[0];
        if (!straight) {
            if (map.rows[j] != gatheredRow) {
                for (int i = 0; i < map.w; ++i)
                    gathered[i] = row[map.cols[i]];
                gatheredRow = map.rows[j];
            }
            s = gathered.data();
        }
        if (useAlpha)
            BlendAlphaKeepRow(d, s, map.w);
        else
            MergeColourRow(d, s, map.w);
    }
}

namespace {

// k × k box mean of B, G, R; the destination's fourth byte is left.
void ShrinkBy(CSurface* dst, int k, int shift, int dx, int dy, int w, int h, const CSurface* src, int sx, int sy)
{
    if (!Is32(dst) || !Is32(src))
        return;
    int firstX, countX, firstY, countY;
    BlockRange(sx, src->GetWidth(), k, firstX, countX);
    BlockRange(sy, src->GetHeight(), k, firstY, countY);
    // In block units the usable blocks form a source of countX × countY starting at block firstX.
    int vx = -firstX;
    int vy = -firstY;
    if (countX <= 0 || countY <= 0 ||
        !ClipRect(dst->GetWidth(), dst->GetHeight(), dx, dy, w, h, countX, countY, vx, vy))
        return;
    int pitch = src->GetPitch();
    for (int j = 0; j < h; ++j) {
        BYTE* d = dst->PixelAt(dx, dy + j);
        const BYTE* block = src->PixelAt(sx + k * (vx + firstX), sy + k * (vy + firstY + j));
        for (int i = 0; i < w; ++i, d += 4, block += 4 * k) {
            int sum[3] = {0, 0, 0};
            for (int v = 0; v < k; ++v) {
                const BYTE* p = block + v * pitch;
                for (int u = 0; u < k; ++u, p += 4) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            d[0] = static_cast<BYTE>(sum[0] >> shift);
            d[1] = static_cast<BYTE>(sum[1] >> shift);
            d[2] = static_cast<BYTE>(sum[2] >> shift);
        }
    }
}

} // namespace

void CSurface::Shrink2(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, int)
{
    ShrinkBy(this, 2, 2, dx, dy, w, h, src, sx, sy);
}

void CSurface::Shrink4(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, int)
{
    ShrinkBy(this, 4, 4, dx, dy, w, h, src, sx, sy);
}

void CSurface::DrawScaled(int dx, int dy, int dw, int dh, const CSurface* src, int sx, int sy, int sw, int sh,
                          int smooth, int useAlpha)
{
    if (smooth == 1 && dw > 0 && dh > 0) {
        int qx = sw / dw;
        int qy = sh / dh;
        bool exact = sw % dw == 0 && sh % dh == 0;
        if (exact && qx == 2 && qy == 2) {
            Shrink2(dx, dy, dw, dh, src, sx, sy, 0);
            return;
        }
        if (exact && qx == 4 && qy == 4) {
            Shrink4(dx, dy, dw, dh, src, sx, sy, 0);
            return;
        }
    }
    Stretch(dx, dy, dw, dh, src, sx, sy, sw, sh, useAlpha);
}

void CSurface::DrawZoom(int cx, int cy, const CSurface* src, int scx, int scy, float zoom, int smooth,
                        int useAlpha, RECT* out, int draw)
{
    int x, y, dw, dh, sx, sy, sw, sh;
    if (!src || !ZoomGeometry(src, cx, cy, scx, scy, zoom, x, y, dw, dh, sx, sy, sw, sh))
        return;
    if (zoom < 1 && out) {
        // The caller restores the area around the smaller picture: position and size.
        out->left = x;
        out->top = y;
        out->right = dw;
        out->bottom = dh;
    }
    if (draw == 1 && zoom != 0)
        DrawScaled(x, y, dw, dh, src, sx, sy, sw, sh, smooth, useAlpha);
}

// The first i of 0..n for which pred(i) holds, for a predicate that once true stays true.
template <class Pred>
static int FirstTrue(int n, Pred pred)
{
    int lo = 0, hi = n;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The indexes i of 0..n − 1 with 0 <= f(i) < limit, for an f that only rises or only falls:
// [first, end).
template <class F>
static void SpanInside(int n, int limit, F f, int& first, int& end)
{
    if (f(0) <= f(n - 1)) {
        first = FirstTrue(n, [&](int i) { return f(i) >= 0; });
        end = FirstTrue(n, [&](int i) { return f(i) >= limit; });
    } else {
        first = FirstTrue(n, [&](int i) { return f(i) < limit; });
        end = FirstTrue(n, [&](int i) { return f(i) < 0; });
    }
}

// The rows of Rotate in 32-bit arithmetic; false (nothing drawn) when a value could leave it.
static bool RotateRows32(CSurface* dst, int cx, int cy, int cw, int ch, int i0, int j0,
                         const std::vector<long long>& cols, const CSurface* src, int sy, int sh, int dh,
                         int rcx, int rcy, int s, int c, const CSurface* backing)
{
    // With the centre and every offset from it under 2^22 the products of the sine and cosine
    // (at most 128) and the sums stay inside 32 bits and give the 64-bit results exactly.
    const long long kLimit = 1LL << 22;
    if (rcx <= -kLimit || rcx >= kLimit || rcy <= -kLimit || rcy >= kLimit || src->GetPitch() % 4 != 0)
        return false;
    // The table columns only rise or only fall, and with them both source coordinates along a
    // row: the pixels of a row whose source lies inside the picture form one run.
    bool rising = true, falling = true;
    for (int i = 1; i < cw; ++i) {
        rising = rising && cols[i] >= cols[i - 1];
        falling = falling && cols[i] <= cols[i - 1];
    }
    if (!rising && !falling)
        return false;
    // u × c and −u × s of every column, on 16-byte boundaries for the vector loads.
    std::vector<int> store(2 * static_cast<size_t>(cw) + 8);
    int* uc = store.data() + ((16 - reinterpret_cast<uintptr_t>(store.data()) % 16) % 16) / 4;
    int* us = uc + ((cw + 3) & ~3);
    for (int i = 0; i < cw; ++i) {
        long long u = cols[i] - rcx;
        if (u <= -kLimit || u >= kLimit)
            return false;
        uc[i] = static_cast<int>(u) * c;
        us[i] = -static_cast<int>(u) * s;
    }
    for (int j = 0; j < ch; ++j) {
        long long v = ScaleEntry(static_cast<long long>(j) + j0, sh, dh) + sy - rcy;
        if (v <= -kLimit || v >= kLimit)
            return false;
    }
    const int srcW = src->GetWidth();
    const int srcH = src->GetHeight();
    const DWORD* src32 = reinterpret_cast<const DWORD*>(src->GetPixels());
    const int pitch = src->GetPitch() / 4;
    // Row offsets as one 16-bit multiply-add per lane where rows and pitch fit in 15 bits.
    const bool narrow = srcH <= 32768 && pitch <= 32767;
    const int backW = backing ? backing->GetWidth() : 0;
    const __m128i pitchv = _mm_set1_epi32(pitch);
    const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
    const __m128i fourthByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int j = 0; j < ch; ++j) {
        const int v = static_cast<int>(ScaleEntry(static_cast<long long>(j) + j0, sh, dh) + sy - rcy);
        const int vs = v * s;
        const int vc = v * c;
        const int by = j + j0;
        const DWORD* backRow =
            backing && by < backing->GetHeight() ? reinterpret_cast<const DWORD*>(backing->PixelAt(0, by)) : nullptr;
        DWORD* d = reinterpret_cast<DWORD*>(dst->PixelAt(cx, cy + j));
        auto fx = [&](int i) { return ((uc[i] + vs) >> 7) + rcx; };
        auto fy = [&](int i) { return ((vc + us[i]) >> 7) + rcy; };
        int firstX, endX, firstY, endY;
        SpanInside(cw, srcW, fx, firstX, endX);
        SpanInside(cw, srcH, fy, firstY, endY);
        int first = firstX > firstY ? firstX : firstY;
        int end = endX < endY ? endX : endY;
        if (end < first)
            end = first;
        // Outside the run: the backing where it reaches, else black; the fourth byte stays.
        auto outside = [&](int from, int to) {
            int reach = backRow ? backW - i0 : 0;
            int split = reach < from ? from : (reach > to ? to : reach);
            int i = from;
            for (; i + 4 <= split; i += 4) {
                __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
                __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(backRow + i + i0));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                                 _mm_or_si128(_mm_and_si128(old, fourthByte), _mm_and_si128(back, colourBytes)));
            }
            for (; i < split; ++i)
                d[i] = (d[i] & 0xFF000000u) | (backRow[i + i0] & 0x00FFFFFFu);
            for (; i < to; ++i)
                d[i] &= 0xFF000000u;
        };
        outside(0, first);
        outside(end, cw);
        int i = first;
        if (narrow) {
            // The centre enters before the shift: (t >> 7) + r is (t + 128 r) >> 7, and the sums
            // stay under 2^31.
            const __m128i vsv = _mm_set1_epi32(vs + rcx * 128), vcv = _mm_set1_epi32(vc + rcy * 128);
            auto four = [&](int k) {
                __m128i x = _mm_srai_epi32(_mm_add_epi32(vsv, _mm_load_si128(reinterpret_cast<const __m128i*>(&uc[k]))), 7);
                __m128i y = _mm_srai_epi32(_mm_add_epi32(vcv, _mm_load_si128(reinterpret_cast<const __m128i*>(&us[k]))), 7);
                __m128i at = _mm_add_epi32(_mm_madd_epi16(y, pitchv), x);
                __m128i colour = _mm_unpacklo_epi64(
                    _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(src32[_mm_cvtsi128_si32(at)])),
                                       _mm_cvtsi32_si128(static_cast<int>(
                                           src32[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 1))]))),
                    _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(
                                           src32[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 2))])),
                                       _mm_cvtsi32_si128(static_cast<int>(
                                           src32[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 3))]))));
                __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k),
                                 _mm_or_si128(_mm_and_si128(old, fourthByte), _mm_and_si128(colour, colourBytes)));
            };
            for (; (i & 3) != 0 && i < end; ++i)
                d[i] = (d[i] & 0xFF000000u) | (src32[static_cast<size_t>(fy(i)) * pitch + static_cast<size_t>(fx(i))] & 0x00FFFFFFu);
            for (; i + 8 <= end; i += 8) {
                four(i);
                four(i + 4);
            }
            if (i + 4 <= end) {
                four(i);
                i += 4;
            }
        }
        for (; i < end; ++i) {
            DWORD colour = src32[static_cast<size_t>(fy(i)) * pitch + static_cast<size_t>(fx(i))];
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
    }
    return true;
}

void CSurface::Rotate(int dx, int dy, int dw, int dh, const CSurface* src, int sx, int sy, int sw, int sh,
                      int rcx, int rcy, float angle, const CSurface* backing)
{
    if (!Is32(this) || !Is32(src) || dw <= 0 || dh <= 0)
        return;
    double theta = angle * 0.017453292519444445;
    long long s = TruncToInt(std::sin(theta) * 128);
    long long c = TruncToInt(std::cos(theta) * 128);
    int cx = dx, cy = dy, cw = dw, ch = dh;
    if (!ClipRect(GetWidth(), GetHeight(), cx, cy, cw, ch))
        return;
    int i0 = cx - dx;
    int j0 = cy - dy;
    std::vector<long long> cols(cw);
    for (int i = 0; i < cw; ++i)
        cols[i] = ScaleEntry(static_cast<long long>(i) + i0, sw, dw) + sx;
    bool hasBacking = Is32(backing);
    int srcW = src->GetWidth();
    int srcH = src->GetHeight();
    if (RotateRows32(this, cx, cy, cw, ch, i0, j0, cols, src, sy, sh, dh, rcx, rcy, static_cast<int>(s),
                     static_cast<int>(c), hasBacking ? backing : nullptr))
        return;
    for (int j = 0; j < ch; ++j) {
        long long v = ScaleEntry(static_cast<long long>(j) + j0, sh, dh) + sy - rcy;
        int by = j + j0;
        BYTE* d = PixelAt(cx, cy + j);
        for (int i = 0; i < cw; ++i, d += 4) {
            long long u = cols[i] - rcx;
            long long x = ((u * c + v * s) >> 7) + rcx;
            long long y = ((v * c - u * s) >> 7) + rcy;
            const BYTE* p = nullptr;
            if (x >= 0 && x < srcW && y >= 0 && y < srcH) {
                p = src->PixelAt(static_cast<int>(x), static_cast<int>(y));
            } else if (hasBacking) {
                // The backing covers the rectangle from its own origin.
                int bx = i + i0;
                if (bx < backing->GetWidth() && by < backing->GetHeight())
                    p = backing->PixelAt(bx, by);
            }
            if (p) {
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
            } else {
                d[0] = d[1] = d[2] = 0;
            }
        }
    }
}

void CSurface::DrawRotZoom(int cx, int cy, const CSurface* src, int scx, int scy, float zoom, int rcx, int rcy,
                           float angle, const CSurface* backing)
{
    int x, y, dw, dh, sx, sy, sw, sh;
    if (!src || !ZoomGeometry(src, cx, cy, scx, scy, zoom, x, y, dw, dh, sx, sy, sw, sh))
        return;
    if (zoom != 0)
        Rotate(x, y, dw, dh, src, sx, sy, sw, sh, rcx, rcy, angle, backing);
}

void CSurface::Stretch8(int dx, int dy, int dw, int dh, const CSurface* src8, int sx, int sy, int sw, int sh,
                        int flip)
{
    ScaleMap map;
    if (!Is8(this) || !Is8(src8) ||
        !MapScaled(GetWidth(), GetHeight(), dx, dy, dw, dh, src8->GetWidth(), src8->GetHeight(), sx, sy, sw, sh, map))
        return;
    int last = src8->GetHeight() - 1;
    for (int j = 0; j < map.h; ++j) {
        BYTE* d = PixelAt(map.dx, map.dy + j);
        const BYTE* row = src8->PixelAt(0, flip ? last - map.rows[j] : map.rows[j]);
        for (int i = 0; i < map.w; ++i)
            d[i] = row[map.cols[i]];
    }
}

void CSurface::ExpandMask(int dx, int dy, int dw, int dh, const CSurface* src8, int sx, int sy, int sw, int sh,
                          float factor, int flip)
{
    ScaleMap map;
    if (!Is32(this) || !Is8(src8) ||
        !MapScaled(GetWidth(), GetHeight(), dx, dy, dw, dh, src8->GetWidth(), src8->GetHeight(), sx, sy, sw, sh, map))
        return;
    if (!(factor >= 0))
        factor = 0;
    else if (factor > 1)
        factor = 1;
    int last = src8->GetHeight() - 1;
    for (int j = 0; j < map.h; ++j) {
        BYTE* d = PixelAt(map.dx, map.dy + j);
        const BYTE* row = src8->PixelAt(0, flip ? last - map.rows[j] : map.rows[j]);
        for (int i = 0; i < map.w; ++i, d += 4) {
            BYTE g = static_cast<BYTE>(row[map.cols[i]] * factor);
            d[0] = d[1] = d[2] = g;
            d[3] = g ? 255 : 0;
        }
    }
}
