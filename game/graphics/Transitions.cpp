#include "game/graphics/Transitions.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/graphics/BlurRows.h"
#include "game/graphics/Clip.h"
#include "game/graphics/CpuFeatures.h"
#include "game/graphics/PixelRows.h"
#include "game/graphics/Surface.h"
#include "game/graphics/TransitionUtil.h"

using namespace transition_detail;

const BYTE g_ditherPattern[16][16] = {
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
    {255, 255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
    {255, 255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 255},
    {255, 255, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255, 255, 255, 0, 255},
    {255, 255, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255, 0, 255, 0, 255},
    {255, 255, 255, 255, 0, 255, 0, 255, 255, 0, 255, 255, 0, 255, 0, 255},
    {255, 255, 255, 0, 0, 255, 0, 255, 255, 0, 255, 255, 0, 255, 0, 255},
    {255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255, 0, 0, 255, 0, 255},
    {255, 0, 255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0, 255},
    {255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0, 255},
    {0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0, 255},
    {0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255, 0, 255},
    {0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255},
    {0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255},
    {0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

// The fixed geometry of the game's 800 × 600 pictures that the quadrant and strip wipes use.
const int kLastRow = 599;
const int kCentreColumn = 400;
const int kStripEdge = 720;
const int kScreenWidth = 800;
const int kScreenHeight = 600;

const float kFanSlope = 6.6666665f;    // run length per degree below 45
const float kFanSteepSlope = 8.888889f; // divisor per degree above 45

void CopyWhole(CSurface* dst, const CSurface* src)
{
    dst->Copy(0, 0, dst->GetWidth(), dst->GetHeight(), src, 0, 0);
}

// ---- fan and clock quadrants ----

enum Quadrant {
    QUAD_BOTTOM_LEFT,
    QUAD_BOTTOM_RIGHT,
    QUAD_TOP_LEFT,
    QUAD_TOP_RIGHT,
};

// Run length n of one row: `gentle` is used while the angle that leads it is at most 45 degrees,
// else numerator / divisor; a zero divisor (the boundary lying on the quadrant's edge) gives hx.
int FanRun(float lead, float gentleNumer, float steepNumer, float divisor, int hy, int hx)
{
    if (lead <= 45.0f)
        return TruncClamp(gentleNumer * lead * kFanSlope / static_cast<float>(hy), 0, hx);
    if (divisor == 0.0f)
        return hx;
    return TruncClamp(steepNumer * static_cast<float>(hx) / divisor, 0, hx);
}

// Redraws one quadrant for the boundary turned by phi degrees; wholeTo draws it all from `to`.
void DrawQuadrant(CSurface* dst, const CSurface* to, const CSurface* from, Quadrant q, float phi,
                  bool wholeTo)
{
    int hx = dst->GetWidth() / 2;
    int hy = dst->GetHeight() / 2;
    float psi = 90.0f - phi;
    for (int k = 0; k < hy; ++k) {
        bool bottom = (q == QUAD_BOTTOM_LEFT || q == QUAD_BOTTOM_RIGHT);
        int row = bottom ? kLastRow - k : (kLastRow - hy) - k;
        int x0 = (q == QUAD_BOTTOM_LEFT || q == QUAD_TOP_LEFT) ? 0 : kCentreColumn;
        // Distance factor of the row: hy − i below the centre, j above it.
        float numer = static_cast<float>(bottom ? hy - k : k);
        int n;
        int toCount;   // columns of the row taken from `to`
        bool toOnLeft; // `to` takes the left part of the row
        switch (q) {
        case QUAD_BOTTOM_LEFT:
            n = FanRun(phi, numer, numer, (90.0f - phi) * kFanSteepSlope, hy, hx);
            toCount = n;
            toOnLeft = false;
            break;
        case QUAD_BOTTOM_RIGHT:
            n = FanRun(psi, numer, numer, phi * kFanSteepSlope, hy, hx);
            toCount = hx - n;
            toOnLeft = false;
            break;
        case QUAD_TOP_LEFT:
            n = FanRun(psi, numer, numer, phi * kFanSteepSlope, hy, hx);
            toCount = hx - n;
            toOnLeft = true;
            break;
        default:
            n = FanRun(phi, numer, numer, psi * kFanSteepSlope, hy, hx);
            toCount = n;
            toOnLeft = true;
            break;
        }
        if (wholeTo)
            toCount = hx;
        int fromCount = hx - toCount;
        if (toOnLeft) {
            CopyRun(dst, x0, row, toCount, to, x0, row);
            CopyRun(dst, x0 + toCount, row, fromCount, from, x0 + toCount, row);
        } else {
            CopyRun(dst, x0, row, fromCount, from, x0, row);
            CopyRun(dst, x0 + fromCount, row, toCount, to, x0 + fromCount, row);
        }
    }
}

// ---- cross-fade ----

bool Overlap(const CSurface* a, const CSurface* b)
{
    const BYTE* a0 = a->GetPixels();
    const BYTE* a1 = a->PixelAt(0, a->GetHeight());
    const BYTE* b0 = b->GetPixels();
    const BYTE* b1 = b->PixelAt(0, b->GetHeight());
    return a0 < b1 && b0 < a1;
}

// The copy of `from` and the blend of `to` over it in one pass, with the same bytes: each pixel of
// `from` mixed towards `to`. Only when both cover the destination and `to` is not overwritten on
// the way (the destination may be `from` itself); false leaves it to the two steps.
bool CrossfadeInOnePass(CSurface* dst, const CSurface* to, const CSurface* from, int alpha)
{
    int w = dst->GetWidth();
    int h = dst->GetHeight();
    if (to->GetWidth() < w || to->GetHeight() < h || from->GetWidth() < w || from->GetHeight() < h)
        return false;
    if (Overlap(dst, to) || (Overlap(dst, from) && (dst->GetPixels() != from->GetPixels() ||
                                                    dst->GetPitch() != from->GetPitch())))
        return false;
    BYTE* d = dst->GetPixels();
    const BYTE* s = to->GetPixels();
    const BYTE* f = from->GetPixels();
    const ptrdiff_t dPitch = dst->GetPitch();
    const ptrdiff_t sPitch = to->GetPitch();
    const ptrdiff_t fPitch = from->GetPitch();
    if (dst->UsePackedPath(w)) {
        PackedMixRows(d, dPitch, s, sPitch, f, fPitch, w, h, alpha >> 1);
        return true;
    }
    for (int y = 0; y < h; ++y, d += dPitch, s += sPitch, f += fPitch)
        PlainMixRow(reinterpret_cast<DWORD*>(d), reinterpret_cast<const DWORD*>(s), reinterpret_cast<const DWORD*>(f),
                    w, alpha);
    return true;
}

// ---- rule wipe ----

inline int PlainRuleWeight(int m, int k)
{
    return std::min(std::max((m + 256 - k) >> 1, 0), 128);
}

inline int PackedRuleWeight(int m, int k)
{
    return std::min(std::max(m + 256 - k, 0), 255) >> 1;
}

inline BYTE SatByte(int v)
{
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Both paths compute out = to + ((from − to) × weight >> 7) per byte, four pixels at a time.
// The plain path (weight 0..128) keeps the destination's fourth byte; the packed path (weight
// 0..127) blends all four bytes and saturates.
template <bool Packed>
void RuleRows(CSurface* dst, const CSurface* to, const CSurface* from, const BYTE* mask, int stride,
              int w, int h, int k)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(static_cast<short>(256 - k));
    const __m128i maxWeight = _mm_set1_epi16(Packed ? 255 : 128);
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int y = 0; y < h; ++y) {
        BYTE* d = dst->PixelAt(0, y);
        const BYTE* a = to->PixelAt(0, y);
        const BYTE* b = from->PixelAt(0, y);
        const BYTE* m = mask + static_cast<size_t>(y) * stride;
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            int m4;
            std::memcpy(&m4, m + x, 4);
            __m128i wv = _mm_add_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(m4), zero), bias);
            if (Packed) {
                wv = _mm_min_epi16(_mm_max_epi16(wv, zero), maxWeight);
                wv = _mm_srli_epi16(wv, 1);
            } else {
                wv = _mm_srai_epi16(wv, 1);
                wv = _mm_min_epi16(_mm_max_epi16(wv, zero), maxWeight);
            }
            __m128i pairs = _mm_unpacklo_epi16(wv, wv);     // w0 w0 w1 w1 w2 w2 w3 w3
            __m128i wlo = _mm_unpacklo_epi32(pairs, pairs); // w0 × 4, w1 × 4
            __m128i whi = _mm_unpackhi_epi32(pairs, pairs); // w2 × 4, w3 × 4
            __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x * 4));
            __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x * 4));
            __m128i alo = _mm_unpacklo_epi8(va, zero);
            __m128i ahi = _mm_unpackhi_epi8(va, zero);
            __m128i blo = _mm_unpacklo_epi8(vb, zero);
            __m128i bhi = _mm_unpackhi_epi8(vb, zero);
            __m128i rlo = _mm_add_epi16(alo, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(blo, alo), wlo), 7));
            __m128i rhi = _mm_add_epi16(ahi, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(bhi, ahi), whi), 7));
            __m128i out = _mm_packus_epi16(rlo, rhi);
            __m128i* dp = reinterpret_cast<__m128i*>(d + x * 4);
            if (!Packed) {
                __m128i old = _mm_loadu_si128(dp);
                out = _mm_or_si128(_mm_andnot_si128(alphaBytes, out), _mm_and_si128(alphaBytes, old));
            }
            _mm_storeu_si128(dp, out);
        }
        for (; x < w; ++x) {
            int weight = Packed ? PackedRuleWeight(m[x], k) : PlainRuleWeight(m[x], k);
            for (int c = 0; c < (Packed ? 4 : 3); ++c) {
                int av = a[x * 4 + c];
                int bv = b[x * 4 + c];
                d[x * 4 + c] = SatByte(av + (((bv - av) * weight) >> 7));
            }
        }
    }
}

// ---- mosaic ----

// Adds the four bytes of each of n pixels to its column's four 16-bit sums.
void AddColumnsSse2(WORD* sums, const DWORD* px, int n)
{
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x));
        __m128i* lo = reinterpret_cast<__m128i*>(sums + x * 4);
        _mm_storeu_si128(lo, _mm_add_epi16(_mm_loadu_si128(lo), _mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(lo + 1, _mm_add_epi16(_mm_loadu_si128(lo + 1), _mm_unpackhi_epi8(v, zero)));
    }
    for (; x < n; ++x)
        for (int c = 0; c < 4; ++c)
            sums[x * 4 + c] = static_cast<WORD>(sums[x * 4 + c] + ((px[x] >> (8 * c)) & 0xFF));
}

__attribute__((target("avx2"))) void AddColumnsAvx2(WORD* sums, const DWORD* px, int n)
{
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x)));
        __m256i* p = reinterpret_cast<__m256i*>(sums + x * 4);
        _mm256_storeu_si256(p, _mm256_add_epi16(_mm256_loadu_si256(p), v));
    }
    // Clean upper halves before SSE code runs again.
    _mm256_zeroupper();
    AddColumnsSse2(sums + x * 4, px + x, n - x);
}

void AddColumns(WORD* sums, const DWORD* px, int n)
{
    if (GetVectorLevel() >= VECTOR_AVX2)
        AddColumnsAvx2(sums, px, n);
    else
        AddColumnsSse2(sums, px, n);
}

// ---- iris ----

void IrisRow(CSurface* dst, long long ry, long long cx, long long half, const CSurface* inside,
             const CSurface* outside)
{
    int width = dst->GetWidth();
    if (ry < 0 || ry >= dst->GetHeight())
        return;
    int row = static_cast<int>(ry);
    long long a = std::min(std::max(cx - half, 0LL), static_cast<long long>(width));
    long long b = std::max(std::min(cx + half, static_cast<long long>(width)), 0LL);
    int left = static_cast<int>(a);
    int right = static_cast<int>(b);
    if (outside) {
        CopyRun(dst, 0, row, left, outside, 0, row);
        CopyRun(dst, right, row, width - right, outside, right, row);
    }
    if (inside && right > left)
        CopyRun(dst, left, row, right - left, inside, left, row);
}

} // namespace

void TransCrossfade(CSurface* dst, const CSurface* to, const CSurface* from, float t)
{
    if (!Usable(dst) || !Usable(to) || !Usable(from))
        return;
    t = ClampUnit(t);
    int w = dst->GetWidth();
    int h = dst->GetHeight();
    int alpha = std::min(static_cast<int>(t * 256.0f), 255);
    if (!CrossfadeInOnePass(dst, to, from, alpha)) {
        dst->Copy(0, 0, w, h, from, 0, 0);
        dst->BlendConst(0, 0, w, h, to, 0, 0, alpha);
    }
}

void TransHalfBandsV(CSurface* dst, const CSurface* to, const CSurface* from, float t)
{
    if (!Usable(dst) || !Usable(to) || !Usable(from))
        return;
    int w = dst->GetWidth();
    int h = dst->GetHeight();
    int n = static_cast<int>(static_cast<float>(h) * ClampUnit(t));
    if (n <= h / 2) {
        dst->Copy(0, 0, w, h, from, 0, 0);
        dst->BlendConst(0, 0, w, n, to, 0, 0, 128);
        dst->BlendConst(0, h - n, w, n, to, 0, h - n, 128);
    } else {
        dst->Copy(0, 0, w, h, to, 0, 0);
        int m = (h & ~1) - n;
        dst->BlendConst(0, 0, w, m, from, 0, 0, 128);
        dst->BlendConst(0, h - m, w, m, from, 0, h - m, 128);
    }
}

void TransHalfBandsH(CSurface* dst, const CSurface* to, const CSurface* from, float t)
{
    if (!Usable(dst) || !Usable(to) || !Usable(from))
        return;
    int w = dst->GetWidth();
    int h = dst->GetHeight();
    // Even band widths keep the blends on the packed path.
    int n = static_cast<int>(static_cast<float>(w) * ClampUnit(t));
    n = (n + 1) & ~1;
    if (n <= w / 2) {
        dst->Copy(0, 0, w, h, from, 0, 0);
        dst->BlendConst(0, 0, n, h, to, 0, 0, 128);
        dst->BlendConst(w - n, 0, n, h, to, w - n, 0, 128);
    } else {
        dst->Copy(0, 0, w, h, to, 0, 0);
        int m = (w & ~1) - n;
        dst->BlendConst(0, 0, m, h, from, 0, 0, 128);
        dst->BlendConst(w - m, 0, m, h, from, w - m, 0, 128);
    }
}

void TransRule(CSurface* dst, const CSurface* to, const CSurface* from, const BYTE* mask, float t)
{
    if (!Usable(dst) || !Usable(to) || !Usable(from) || !mask)
        return;
    int w, h;
    if (!CommonArea(dst, to, from, w, h))
        return;
    int k = static_cast<int>(ClampUnit(t) * 512.0f);
    int stride = dst->GetWidth();
    const int* mmx = dst->GetMMXFlag();
    if (mmx && *mmx != 0)
        RuleRows<true>(dst, to, from, mask, stride, w, h, k);
    else
        RuleRows<false>(dst, to, from, mask, stride, w, h, k);
}

void TransDither(CSurface* dst, const CSurface* to, const CSurface* from, int block, float t)
{
    if (!Usable(dst) || !Usable(to) || !Usable(from))
        return;
    t = ClampUnit(t);
    int level = std::min(static_cast<int>(t * 16.0f), 15);
    if (block <= 1) {
        dst->Copy(0, 0, to->GetWidth(), to->GetHeight(), to, 0, 0);
        return;
    }
    int w, h;
    if (!CommonArea(dst, to, from, w, h))
        return;
    block = std::min(block, std::max(w, h));
    // The common area lies inside all three pictures: whole rows are walked directly, each block
    // of a row taken from the picture its pattern cell names; the alpha bytes stay.
    // A row of selectors (all ones: the picture left) serves every row of a band of blocks.
    const BYTE* pattern = g_ditherPattern[level];
    std::vector<DWORD> select(static_cast<size_t>(w) + 4);
    const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
    int band = -1;
    for (int y = 0; y < h; ++y) {
        int by = (y / block) % 4;
        if (by != band) {
            band = by;
            for (int x0 = 0, bx = 0; x0 < w; x0 += block, bx = (bx + 1) & 3) {
                DWORD value = pattern[bx * 4 + by] == 255 ? 0xFFFFFFFFu : 0u;
                for (int x = x0, end = std::min(x0 + block, w); x < end; ++x)
                    select[x] = value;
            }
        }
        DWORD* d = reinterpret_cast<DWORD*>(dst->PixelAt(0, y));
        const DWORD* rowTo = reinterpret_cast<const DWORD*>(to->PixelAt(0, y));
        const DWORD* rowFrom = reinterpret_cast<const DWORD*>(from->PixelAt(0, y));
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&select[x]));
            __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowFrom + x));
            __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowTo + x));
            __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            __m128i s = _mm_or_si128(_mm_and_si128(m, f), _mm_andnot_si128(m, t));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_or_si128(_mm_andnot_si128(colourBytes, o), _mm_and_si128(colourBytes, s)));
        }
        for (; x < w; ++x) {
            DWORD s = select[x] ? rowFrom[x] : rowTo[x];
            d[x] = (d[x] & 0xFF000000u) | (s & 0x00FFFFFFu);
        }
    }
}

void TransFan(CSurface* dst, const CSurface* to, const CSurface* from, float t)
{
    if (!Usable(dst) || !Usable(to) || !Usable(from))
        return;
    float phi = 90.0f * ClampUnit(t);
    DrawQuadrant(dst, to, from, QUAD_BOTTOM_LEFT, phi, false);
    DrawQuadrant(dst, to, from, QUAD_BOTTOM_RIGHT, phi, false);
    DrawQuadrant(dst, to, from, QUAD_TOP_LEFT, phi, false);
    DrawQuadrant(dst, to, from, QUAD_TOP_RIGHT, phi, false);
}

void TransClock(CSurface* dst, const CSurface* to, const CSurface* from, float t)
{
    if (!Usable(dst) || !Usable(to) || !Usable(from))
        return;
    float theta = 360.0f * ClampUnit(t);
    // Clockwise from twelve o'clock; a quadrant the hand has not reached keeps its picture.
    DrawQuadrant(dst, to, from, QUAD_TOP_RIGHT, theta, theta >= 90.0f);
    float a = theta - 90.0f;
    if (a > 0.0f)
        DrawQuadrant(dst, to, from, QUAD_BOTTOM_RIGHT, a, false);
    a = theta - 180.0f;
    if (a > 0.0f)
        DrawQuadrant(dst, to, from, QUAD_BOTTOM_LEFT, a, a >= 90.0f);
    a = theta - 270.0f;
    if (a > 0.0f)
        DrawQuadrant(dst, to, from, QUAD_TOP_LEFT, a, false);
}

void Mosaic(CSurface* dst, const CSurface* src, float t)
{
    if (!Usable(dst) || !Usable(src))
        return;
    int w, h;
    if (!CommonArea(dst, src, nullptr, w, h))
        return;
    int block = static_cast<int>(ClampUnit(t) * 32.0f + 8.0f);
    // A band of block rows at a time: the four bytes of every column summed down the band (at
    // most 40 × 255, 16 bits), then across each block; the band is read whole before any of its
    // rows is written, so the destination may be the source.
    std::vector<WORD> columns(static_cast<size_t>(w) * 4 + 16);
    std::vector<DWORD> means(w);
    for (int y0 = 0; y0 < h; y0 += block) {
        int rows = std::min(block, h - y0);
        std::fill(columns.begin(), columns.end(), static_cast<WORD>(0));
        for (int y = y0; y < y0 + rows; ++y)
            AddColumns(columns.data(), reinterpret_cast<const DWORD*>(src->PixelAt(0, y)), w);
        for (int x0 = 0; x0 < w; x0 += block) {
            int end = std::min(x0 + block, w);
            unsigned sb = 0, sg = 0, sr = 0;
            for (int x = x0; x < end; ++x) {
                sb += columns[x * 4];
                sg += columns[x * 4 + 1];
                sr += columns[x * 4 + 2];
            }
            unsigned count = static_cast<unsigned>(rows * (end - x0));
            DWORD mean = (sb / count) | ((sg / count) << 8) | ((sr / count) << 16);
            std::fill(means.begin() + x0, means.begin() + end, mean);
        }
        for (int y = y0; y < y0 + rows; ++y)
            MergeColourRow(reinterpret_cast<DWORD*>(dst->PixelAt(0, y)), means.data(), w);
    }
}

void BlurH(CSurface* dst, const CSurface* src, float t)
{
    if (!Usable(dst) || !Usable(src))
        return;
    int r = static_cast<int>(ClampUnit(t) * 320.0f);
    if (r <= 1) {
        CopyWhole(dst, src);
        return;
    }
    int w, h;
    if (!CommonArea(dst, src, nullptr, w, h))
        return;
    // Each row is summed before its means are written, so the destination may be the source.
    BlurRows(dst->GetPixels(), dst->GetPitch(), src->GetPixels(), src->GetPitch(), w, h, r);
}

void CircleWipe(CSurface* dst, int cx, int cy, int r, const CSurface* inside, const CSurface* outside)
{
    if (!Usable(dst) || r < 0)
        return;
    if (inside && !Usable(inside))
        inside = nullptr;
    if (outside && !Usable(outside))
        outside = nullptr;
    long long x = r, y = 0, e = r;
    long long cyl = cy;
    // Past this distance from the centre row no row of the circle lies on the picture.
    long long reach = (cyl < 0 ? -cyl : cyl) + dst->GetHeight();
    while (x >= y && y <= reach) {
        IrisRow(dst, cyl + y, cx, x, inside, outside);
        IrisRow(dst, cyl - y, cx, x, inside, outside);
        IrisRow(dst, cyl + x, cx, y, inside, outside);
        IrisRow(dst, cyl - x, cx, y, inside, outside);
        e = e - 1 - 2 * y;
        if (e < 0) {
            e = e + 2 * x - 2;
            x = x - 1;
        }
        y = y + 1;
    }
}

namespace {

// The picture squeezed towards the middle line across `along` (rows for vertical), black bands
// growing from both edges while the source is cut on the other axis by the same share.
void Collapse(CSurface* dst, const CSurface* src, float t, bool vertical)
{
    if (!Usable(dst) || !Usable(src))
        return;
    if (!(t > 0.0f)) {
        CopyWhole(dst, src);
        return;
    }
    int w = dst->GetWidth();
    int h = dst->GetHeight();
    if (t >= 1.0f) {
        dst->Fill(0, 0, w, h, 0);
        return;
    }
    // Main axis: where the bands grow; cross axis: where the source is cut.
    int dstMain = vertical ? h : w;
    int dstCross = vertical ? w : h;
    int srcMain = vertical ? src->GetHeight() : src->GetWidth();
    int srcCross = vertical ? src->GetWidth() : src->GetHeight();
    int band = static_cast<int>(static_cast<float>(dstMain) * t * 0.5f);
    int cut = static_cast<int>(static_cast<float>(srcCross) * t * 0.5f);
    auto fill = [&](int main, int mainLen) {
        if (vertical)
            dst->Fill(0, main, dstCross, mainLen, 0);
        else
            dst->Fill(main, 0, mainLen, dstCross, 0);
    };
    fill(0, band);
    fill(dstMain - band, band);
    int mainLen = dstMain - 2 * band;
    int srcMainLen = std::min(dstMain, srcMain);
    int srcCrossLen = srcCross - 2 * cut;
    if (vertical)
        dst->Stretch(0, band, dstCross, mainLen, src, cut, 0, srcCrossLen, srcMainLen, 0);
    else
        dst->Stretch(band, 0, mainLen, dstCross, src, 0, cut, srcMainLen, srcCrossLen, 0);
}

} // namespace

void CollapseV(CSurface* dst, const CSurface* src, float t)
{
    Collapse(dst, src, t, true);
}

void CollapseH(CSurface* dst, const CSurface* src, float t)
{
    Collapse(dst, src, t, false);
}

void TransBoxZoom(CSurface* dst, const CSurface* src, const CSurface*, int type, int step)
{
    if (!Usable(dst) || !Usable(src))
        return;
    step = std::min(std::max(step, 0), 16);
    int s = step < 8 ? step : 16 - step;
    int a = s * 400 / 8;
    int b = s * 300 / 8;
    const int W = kScreenWidth;
    const int H = kScreenHeight;
    switch (type) {
    case 46:
        dst->Fill(0, 0, W, b, 0);
        dst->Stretch(0, b, W, H - b, src, a >> 1, 0, W - a, H, 0);
        break;
    case 47:
        dst->Fill(0, H - b, W, b, 0);
        dst->Stretch(0, 0, W, H - b, src, a >> 1, 0, W - a, H, 0);
        break;
    case 48:
        dst->Fill(W - a, 0, a, H, 0);
        dst->Stretch(0, 0, W - a, H, src, 0, b >> 1, W, H - b, 0);
        break;
    case 49:
        dst->Fill(0, 0, a, H, 0);
        dst->Stretch(a, 0, W - a, H, src, 0, b >> 1, W, H - b, 0);
        break;
    case 50:
        dst->Stretch(0, 0, W, H, src, 0, b >> 1, W, H - (b >> 1), 0);
        break;
    case 51:
        dst->Stretch(0, 0, W, H, src, 0, 0, W, H - (b >> 1), 0);
        break;
    case 52:
        dst->Stretch(0, 0, W, H, src, 0, 0, W - a, H, 0);
        break;
    case 53:
        dst->Stretch(0, 0, W, H, src, a >> 1, 0, W - (a >> 1), H, 0);
        break;
    default:
        dst->Stretch(0, 0, W, H, src, 0, 0, W, H, 0);
        break;
    }
}

void TransStrips(CSurface* dst, const CSurface* src, const CSurface*, int, int step)
{
    if (!Usable(dst) || !Usable(src))
        return;
    step = std::min(std::max(step, 0), 16);
    if (step == 0 || step == 16) {
        CopyWhole(dst, src);
        return;
    }
    int h = dst->GetHeight();
    int d = (h / 16) * std::min(step, 7);
    for (int y = 0; y < h; ++y) {
        int edge = kStripEdge - y;
        CopyRun(dst, edge, y, kScreenWidth - edge, src, edge, y);
    }
    // Bottom-up, so that a source that is the destination is read before it is overwritten.
    for (int y = h - 1; y >= 0; --y) {
        int len = kStripEdge - y;
        if (len <= 0)
            continue;
        if (y < d)
            ZeroRun(dst, 0, y, len);
        else
            CopyRun(dst, 0, y, len, src, d, y - d);
    }
}
