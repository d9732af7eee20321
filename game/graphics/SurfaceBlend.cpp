// The blends, each with its plain path (one pixel at a time, B, G, R) and its packed path (all
// four bytes alike, weight α >> 1 over 128, saturated), which gives slightly different results.
#include "game/graphics/Surface.h"

#include <immintrin.h>

#include "game/graphics/Clip.h"
#include "game/graphics/CpuFeatures.h"
#include "game/graphics/PixelRows.h"

namespace {

int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// d + ((s − d) × α >> 8), the plain blend of one byte (never leaves 0..255).
inline BYTE MixPlain(int s, int d, int alpha)
{
    return static_cast<BYTE>(d + (((s - d) * alpha) >> 8));
}

// sat(d + ((s − d) × wt >> 7)) for every byte of up to four pixels; wl and wh hold the 16-bit
// weights of the low and high two pixels.
inline __m128i MixPacked(__m128i s, __m128i d, __m128i wl, __m128i wh)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i dl = _mm_unpacklo_epi8(d, zero);
    __m128i dh = _mm_unpackhi_epi8(d, zero);
    __m128i rl = _mm_sub_epi16(_mm_unpacklo_epi8(s, zero), dl);
    __m128i rh = _mm_sub_epi16(_mm_unpackhi_epi8(s, zero), dh);
    rl = _mm_add_epi16(dl, _mm_srai_epi16(_mm_mullo_epi16(rl, wl), 7));
    rh = _mm_add_epi16(dh, _mm_srai_epi16(_mm_mullo_epi16(rh, wh), 7));
    return _mm_packus_epi16(rl, rh);
}

// Per-pixel weights (a 32-bit lane of each pixel's weight in both halves) spread to the 16-bit
// lanes of the low and high pixel pairs.
inline void SpreadWeights(__m128i w32, __m128i& wl, __m128i& wh)
{
    w32 = _mm_or_si128(w32, _mm_slli_epi32(w32, 16));
    wl = _mm_unpacklo_epi32(w32, w32);
    wh = _mm_unpackhi_epi32(w32, w32);
}

// Each pixel's alpha >> 1.
inline __m128i AlphaWeights(__m128i px)
{
    return _mm_srli_epi32(px, 25);
}

// Runs a kernel over rows of an even width, four pixels at a time and a last pair through 64-bit
// loads. The kernel takes (s, d) vectors and returns the new destination.
template <class Kernel>
void PackedRows2(BYTE* dst, ptrdiff_t dstPitch, const BYTE* src, ptrdiff_t srcPitch, int w, int h, Kernel k)
{
    for (int j = 0; j < h; ++j, dst += dstPitch, src += srcPitch) {
        int i = 0;
        for (; i + 4 <= w; i += 4) {
            __m128i* d = reinterpret_cast<__m128i*>(dst + i * 4);
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
            _mm_storeu_si128(d, k(s, _mm_loadu_si128(d)));
        }
        if (i < w) {
            __m128i* d = reinterpret_cast<__m128i*>(dst + i * 4);
            __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i * 4));
            _mm_storel_epi64(d, k(s, _mm_loadl_epi64(d)));
        }
    }
}

// The same with two sources (a, b) and the destination.
template <class Kernel>
void PackedRows3(BYTE* dst, ptrdiff_t dstPitch, const BYTE* a, ptrdiff_t aPitch, const BYTE* b,
                 ptrdiff_t bPitch, int w, int h, Kernel k)
{
    for (int j = 0; j < h; ++j, dst += dstPitch, a += aPitch, b += bPitch) {
        int i = 0;
        for (; i + 4 <= w; i += 4) {
            __m128i* d = reinterpret_cast<__m128i*>(dst + i * 4);
            __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i * 4));
            __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i * 4));
            _mm_storeu_si128(d, k(va, vb, _mm_loadu_si128(d)));
        }
        if (i < w) {
            __m128i* d = reinterpret_cast<__m128i*>(dst + i * 4);
            __m128i va = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + i * 4));
            __m128i vb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i * 4));
            _mm_storel_epi64(d, k(va, vb, _mm_loadl_epi64(d)));
        }
    }
}

// The rows of b lie wholly outside those of a, or exactly on them.
bool ApartOrSame(const BYTE* a, ptrdiff_t aPitch, const BYTE* b, ptrdiff_t bPitch, int w, int h)
{
    if (a == b && aPitch == bPitch)
        return true;
    const BYTE* aEnd = a + (h - 1) * aPitch + static_cast<ptrdiff_t>(w) * 4;
    const BYTE* bEnd = b + (h - 1) * bPitch + static_cast<ptrdiff_t>(w) * 4;
    return aEnd <= b || bEnd <= a;
}

// The plain mix of Blend2 and Blend3 done by whole rows (PlainMixRow's alpha, or this for the
// per-pixel kernel).
const int kPixelByPixel = -1000;

bool Blittable(const CSurface* s)
{
    return s && s->HasPixels() && s->GetBytesPerPixel() == 4;
}

// One source onto dst: clips the rectangle, then runs the packed rows (d, its pitch, s, its
// pitch, w, h) or the plain kernel (d, s pixel pointers) over what is left.
template <class Packed, class Plain>
void Blend2(CSurface* dst, int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, Packed packed,
            Plain plain, int plainRows = kPixelByPixel)
{
    if (!Blittable(dst) || !Blittable(src) ||
        !ClipRect(dst->GetWidth(), dst->GetHeight(), dx, dy, w, h, src->GetWidth(), src->GetHeight(), sx, sy))
        return;
    BYTE* d = dst->PixelAt(dx, dy);
    const BYTE* s = src->PixelAt(sx, sy);
    const ptrdiff_t dPitch = dst->GetPitch();
    const ptrdiff_t sPitch = src->GetPitch();
    if (dst->UsePackedPath(w)) {
        packed(d, dPitch, s, sPitch, w, h);
        return;
    }
    // Whole rows when the source does not overlap the destination at another place (whose
    // pixels are read one at a time as they are written).
    if (plainRows != kPixelByPixel && ApartOrSame(d, dPitch, s, sPitch, w, h)) {
        for (int j = 0; j < h; ++j, d += dPitch, s += sPitch)
            PlainMixRow(reinterpret_cast<DWORD*>(d), reinterpret_cast<const DWORD*>(s), reinterpret_cast<DWORD*>(d), w,
                        plainRows);
        return;
    }
    // An end pointer rather than a count keeps the kernel's weight in a register on x86.
    for (int j = 0; j < h; ++j, d += dPitch, s += sPitch) {
        const BYTE* p = s;
        for (BYTE *q = d, *end = d + static_cast<size_t>(w) * 4; q != end; q += 4, p += 4)
            plain(q, p);
    }
}

// Two sources (a over b) into dst, the same way; the plain kernel takes (d, a, b).
template <class Packed, class Plain>
void Blend3(CSurface* dst, int dx, int dy, int w, int h, const CSurface* a, int ax, int ay, const CSurface* b,
            int bx, int by, Packed packed, Plain plain, int plainRows = kPixelByPixel)
{
    if (!Blittable(dst) || !Blittable(a) || !Blittable(b) ||
        !ClipRect(dst->GetWidth(), dst->GetHeight(), dx, dy, w, h, a->GetWidth(), a->GetHeight(), ax, ay,
                  b->GetWidth(), b->GetHeight(), bx, by))
        return;
    BYTE* d = dst->PixelAt(dx, dy);
    const BYTE* pa = a->PixelAt(ax, ay);
    const BYTE* pb = b->PixelAt(bx, by);
    const ptrdiff_t dPitch = dst->GetPitch();
    const ptrdiff_t aPitch = a->GetPitch();
    const ptrdiff_t bPitch = b->GetPitch();
    if (dst->UsePackedPath(w)) {
        packed(d, dPitch, pa, aPitch, pb, bPitch, w, h);
        return;
    }
    if (plainRows != kPixelByPixel && ApartOrSame(d, dPitch, pa, aPitch, w, h) &&
        ApartOrSame(d, dPitch, pb, bPitch, w, h)) {
        for (int j = 0; j < h; ++j, d += dPitch, pa += aPitch, pb += bPitch)
            PlainMixRow(reinterpret_cast<DWORD*>(d), reinterpret_cast<const DWORD*>(pa),
                        reinterpret_cast<const DWORD*>(pb), w, plainRows);
        return;
    }
    for (int j = 0; j < h; ++j, d += dPitch, pa += aPitch, pb += bPitch) {
        const BYTE* s = pa;
        const BYTE* t = pb;
        for (BYTE *q = d, *end = d + static_cast<size_t>(w) * 4; q != end; q += 4, s += 4, t += 4)
            plain(q, s, t);
    }
}

// B, G, R of d: those of t mixed towards those of s by alpha (t may be d).
inline void MixBgr(BYTE* d, const BYTE* s, const BYTE* t, int alpha)
{
    d[0] = MixPlain(s[0], t[0], alpha);
    d[1] = MixPlain(s[1], t[1], alpha);
    d[2] = MixPlain(s[2], t[2], alpha);
}

} // namespace

// The packed mix with AVX2, eight pixels at a time: out = sat(t + ((s − t) × wt >> 7)) for every
// byte, wt the fixed weight or each pixel of s's alpha >> 1; t may be the destination. The last
// pixels (an even count) go through the SSE2 form, so the results are the same bytes.
namespace {

__attribute__((target("avx2"))) inline __m256i MixPacked8(__m256i s, __m256i d, __m256i wl, __m256i wh)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i dl = _mm256_unpacklo_epi8(d, zero);
    __m256i dh = _mm256_unpackhi_epi8(d, zero);
    __m256i rl = _mm256_sub_epi16(_mm256_unpacklo_epi8(s, zero), dl);
    __m256i rh = _mm256_sub_epi16(_mm256_unpackhi_epi8(s, zero), dh);
    rl = _mm256_add_epi16(dl, _mm256_srai_epi16(_mm256_mullo_epi16(rl, wl), 7));
    rh = _mm256_add_epi16(dh, _mm256_srai_epi16(_mm256_mullo_epi16(rh, wh), 7));
    return _mm256_packus_epi16(rl, rh);
}

template <bool PerPixel>
__attribute__((target("avx2"))) void MixRowsAvx2(BYTE* dst, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch,
                                                 const BYTE* t, ptrdiff_t tPitch, int w, int h, int weight)
{
    // Each pixel's alpha >> 1 (the low byte of its 32-bit lane after the shift) spread to the
    // 16-bit lanes of the low and the high two pixels of each half.
    const __m256i lowPairs = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1,
                                              0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i highPairs = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8,
                                               9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    const __m256i fixed = _mm256_set1_epi16(static_cast<short>(weight));
    const __m128i fixed4 = _mm_set1_epi16(static_cast<short>(weight));
    for (int j = 0; j < h; ++j, dst += dPitch, s += sPitch, t += tPitch) {
        int i = 0;
        for (; i + 8 <= w; i += 8) {
            __m256i vs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
            __m256i vt = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i * 4));
            __m256i wl = fixed, wh = fixed;
            if (PerPixel) {
                __m256i a = _mm256_srli_epi32(vs, 25);
                wl = _mm256_shuffle_epi8(a, lowPairs);
                wh = _mm256_shuffle_epi8(a, highPairs);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i * 4), MixPacked8(vs, vt, wl, wh));
        }
        for (; i < w; i += 2) {
            __m128i vs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i * 4));
            __m128i vt = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + i * 4));
            __m128i wl = fixed4, wh = fixed4;
            if (PerPixel)
                SpreadWeights(AlphaWeights(vs), wl, wh);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i * 4), MixPacked(vs, vt, wl, wh));
        }
    }
    // Clean upper halves: the SSE code that runs next would otherwise wait on them.
    _mm256_zeroupper();
}

// The SSE2 form of the same, four pixels at a time.
template <bool PerPixel>
void MixRowsSse2(BYTE* dst, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, const BYTE* t, ptrdiff_t tPitch,
                 int w, int h, int weight)
{
    const __m128i fixed = _mm_set1_epi16(static_cast<short>(weight));
    for (int j = 0; j < h; ++j, dst += dPitch, s += sPitch, t += tPitch) {
        int i = 0;
        for (; i + 4 <= w; i += 4) {
            __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
            __m128i vt = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i * 4));
            __m128i wl = fixed, wh = fixed;
            if (PerPixel)
                SpreadWeights(AlphaWeights(vs), wl, wh);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), MixPacked(vs, vt, wl, wh));
        }
        if (i < w) {
            __m128i vs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i * 4));
            __m128i vt = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + i * 4));
            __m128i wl = fixed, wh = fixed;
            if (PerPixel)
                SpreadWeights(AlphaWeights(vs), wl, wh);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i * 4), MixPacked(vs, vt, wl, wh));
        }
    }
}

template <bool PerPixel>
void MixRows(BYTE* dst, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, const BYTE* t, ptrdiff_t tPitch, int w,
             int h, int weight)
{
    // A source that overlaps the destination at another place is read four pixels at a time
    // as it is written, as it always was.
    if (GetVectorLevel() >= VECTOR_AVX2 && ApartOrSame(dst, dPitch, s, sPitch, w, h) &&
        ApartOrSame(dst, dPitch, t, tPitch, w, h))
        MixRowsAvx2<PerPixel>(dst, dPitch, s, sPitch, t, tPitch, w, h, weight);
    else
        MixRowsSse2<PerPixel>(dst, dPitch, s, sPitch, t, tPitch, w, h, weight);
}

} // namespace

void PackedMixRows(BYTE* dst, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, const BYTE* t, ptrdiff_t tPitch,
                   int w, int h, int weight)
{
    if (weight < 0)
        MixRows<true>(dst, dPitch, s, sPitch, t, tPitch, w, h, 0);
    else
        MixRows<false>(dst, dPitch, s, sPitch, t, tPitch, w, h, weight);
}

void CSurface::BlendConst(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, int alpha)
{
    alpha = Clamp255(alpha);
    Blend2(
        this, dx, dy, w, h, src, sx, sy,
        [alpha](BYTE* d, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, int cw, int ch) {
            MixRows<false>(d, dPitch, s, sPitch, d, dPitch, cw, ch, alpha >> 1);
        },
        [alpha](BYTE* d, const BYTE* p) { MixBgr(d, p, d, alpha); }, alpha);
}

void CSurface::BlendAlpha(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy)
{
    Blend2(
        this, dx, dy, w, h, src, sx, sy,
        [](BYTE* d, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, int cw, int ch) {
            MixRows<true>(d, dPitch, s, sPitch, d, dPitch, cw, ch, 0);
        },
        [](BYTE* d, const BYTE* p) {
            int alpha = p[3];
            MixBgr(d, p, d, alpha);
            d[3] = static_cast<BYTE>(alpha);
        },
        -1);
}

void CSurface::BlendAlphaOpacity(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, int opacity)
{
    opacity = Clamp255(opacity);
    __m128i op = _mm_set1_epi32(opacity);
    Blend2(
        this, dx, dy, w, h, src, sx, sy,
        [op](BYTE* d, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, int cw, int ch) {
            PackedRows2(d, dPitch, s, sPitch, cw, ch, [op](__m128i vs, __m128i vd) {
                // (α × opacity) >> 8, then >> 1: at most 65025, exact in the low 16 bits.
                __m128i a = _mm_mullo_epi16(_mm_srli_epi32(vs, 24), op);
                __m128i wl, wh;
                SpreadWeights(_mm_srli_epi32(a, 9), wl, wh);
                return MixPacked(vs, vd, wl, wh);
            });
        },
        [opacity](BYTE* d, const BYTE* p) {
            int alpha = (p[3] * opacity) >> 8;
            MixBgr(d, p, d, alpha);
            d[3] = static_cast<BYTE>(alpha);
        });
}

void CSurface::BlendOver(int dx, int dy, int w, int h, const CSurface* a, int ax, int ay,
                         const CSurface* b, int bx, int by)
{
    Blend3(
        this, dx, dy, w, h, a, ax, ay, b, bx, by,
        [](BYTE* d, ptrdiff_t dPitch, const BYTE* pa, ptrdiff_t aPitch, const BYTE* pb, ptrdiff_t bPitch, int cw,
           int ch) { MixRows<true>(d, dPitch, pa, aPitch, pb, bPitch, cw, ch, 0); },
        [](BYTE* d, const BYTE* s, const BYTE* t) {
            int alpha = s[3];
            MixBgr(d, s, t, alpha);
            d[3] = static_cast<BYTE>(alpha);
        },
        -1);
}

void CSurface::BlendAlphaAdd(int dx, int dy, int w, int h, const CSurface* a, int ax, int ay,
                             const CSurface* b, int bx, int by)
{
    Blend3(
        this, dx, dy, w, h, a, ax, ay, b, bx, by,
        [](BYTE* d, ptrdiff_t dPitch, const BYTE* pa, ptrdiff_t aPitch, const BYTE* pb, ptrdiff_t bPitch, int cw,
           int ch) {
            PackedRows3(d, dPitch, pa, aPitch, pb, bPitch, cw, ch, [](__m128i va, __m128i vb, __m128i vd) {
                __m128i wl, wh;
                SpreadWeights(AlphaWeights(va), wl, wh);
                return _mm_adds_epu8(vd, MixPacked(va, vb, wl, wh));
            });
        },
        [](BYTE* d, const BYTE* s, const BYTE* t) {
            int alpha = s[3];
            for (int c = 0; c < 3; ++c) {
                int v = d[c] + MixPlain(s[c], t[c], alpha);
                d[c] = static_cast<BYTE>(v > 255 ? 255 : v);
            }
            d[3] = static_cast<BYTE>(alpha);
        });
}

void CSurface::AddSaturate(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy)
{
    Blend2(
        this, dx, dy, w, h, src, sx, sy,
        [](BYTE* d, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, int cw, int ch) {
            PackedRows2(d, dPitch, s, sPitch, cw, ch, [](__m128i vs, __m128i vd) { return _mm_adds_epu8(vd, vs); });
        },
        [](BYTE* d, const BYTE* p) {
            for (int c = 0; c < 3; ++c) {
                int v = d[c] + p[c];
                d[c] = static_cast<BYTE>(v > 255 ? 255 : v);
            }
        });
}
