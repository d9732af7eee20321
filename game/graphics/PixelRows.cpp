/*
 * Works on rows of 32-bit pixels: merging colour, blending by alpha, filling, adding a clamped
 * offset and mixing two rows. The merge, blend and mix entry points at the end ask GetVectorLevel
 * on each call and pick an AVX2 or an SSE2 loop, while fill and offset have one SSE2 loop. Each
 * loop takes whole groups of 8 or 4 pixels, and a tail finishes the rest with the same result, so
 * a pixel's value does not depend on its position in the row. Loads and stores are unaligned, so
 * rows may start at any pixel, and a count of zero writes nothing.
 */
#include "game/graphics/PixelRows.h"

#include <immintrin.h>

#include "game/graphics/CpuFeatures.h"

namespace {

// Selects the fourth byte of a pixel, the top one of the little-endian DWORD.
const DWORD kAlpha = 0xFF000000u;

// The plain blend through a high multiply: (2 (s − d)) × (α << 7) >> 16 = (s − d) × α >> 8, with
// both factors within 16 signed bits; the fourth lane's weight is 0, so its byte stays.
inline __m128i BlendHalf(__m128i s16, __m128i d16, __m128i keep)
{
    // Each half register holds one pixel as four 16-bit lanes, B, G, R, alpha; selector 0xFF
    // copies lane 3, the alpha, over all four.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
    // The largest weight is 255 << 7 = 32640, which still fits a signed lane; a shift by 8 would
    // overflow for alphas of 128 and above.
    __m128i wt = _mm_and_si128(_mm_slli_epi16(a, 7), keep);
    __m128i diff = _mm_sub_epi16(s16, d16);
    // With s = 200, d = 100 and α = 128 this is 200 × 16384 >> 16 = 50, giving 150. At α = 255 the
    // step is 99, so the result is 199 and not quite s.
    return _mm_add_epi16(d16, _mm_mulhi_epi16(_mm_add_epi16(diff, diff), wt));
}

// Widens the bytes to 16 bits, blends two pixels per half and packs them back. The result lies
// between d and s, so the saturation of the pack never changes a value.
inline __m128i Blend4(__m128i s, __m128i d)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    __m128i lo = BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), keep);
    __m128i hi = BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), keep);
    return _mm_packus_epi16(lo, hi);
}

// Handles the last pixels one at a time through Blend4, so their rounding matches the vector
// loops. The single-pixel load zeroes the upper lanes and only the low pixel is stored, so nothing
// past the row is touched.
void BlendTail(DWORD* d, const DWORD* s, int n)
{
    for (int i = 0; i < n; ++i) {
        __m128i out = Blend4(_mm_cvtsi32_si128(static_cast<int>(s[i])), _mm_cvtsi32_si128(static_cast<int>(d[i])));
        d[i] = static_cast<DWORD>(_mm_cvtsi128_si32(out));
    }
}

void MergeSse2(DWORD* d, const DWORD* s, int n)
{
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(kAlpha));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // andnot inverts its first operand, so this takes the fourth byte from d and the other
        // three from s.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(vd, alpha), _mm_andnot_si128(alpha, vs)));
    }
    for (; i < n; ++i)
        d[i] = (d[i] & kAlpha) | (s[i] & ~kAlpha);
}

void BlendSse2(DWORD* d, const DWORD* s, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Blend4(vs, vd));
    }
    BlendTail(d + i, s + i, n - i);
}

// The target attribute allows AVX2 instructions in this function alone, so it must be reached only
// after the processor check in MergeColourRow.
__attribute__((target("avx2"))) void MergeAvx2(DWORD* d, const DWORD* s, int n)
{
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kAlpha));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i vs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i vd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // blendv goes by the top bit of each mask byte: where it is set, the fourth byte, vd is
        // taken, elsewhere vs.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(vs, vd, alpha));
    }
    // Clean upper halves before SSE code runs again.
    _mm256_zeroupper();
    for (; i < n; ++i)
        d[i] = (d[i] & kAlpha) | (s[i] & ~kAlpha);
}

__attribute__((target("avx2"))) inline __m256i BlendHalf8(__m256i s16, __m256i d16, __m256i keep)
{
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
    __m256i wt = _mm256_and_si256(_mm256_slli_epi16(a, 7), keep);
    __m256i diff = _mm256_sub_epi16(s16, d16);
    return _mm256_add_epi16(d16, _mm256_mulhi_epi16(_mm256_add_epi16(diff, diff), wt));
}

// Unpack and pack both work within 128-bit halves: lo holds pixels 0, 1, 4, 5 and hi holds 2, 3,
// 6, 7, and the pack restores the order 0 to 7 without a permute.
__attribute__((target("avx2"))) void BlendAvx2(DWORD* d, const DWORD* s, int n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i keep = _mm256_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i vs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i vd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i lo = BlendHalf8(_mm256_unpacklo_epi8(vs, zero), _mm256_unpacklo_epi8(vd, zero), keep);
        __m256i hi = BlendHalf8(_mm256_unpackhi_epi8(vs, zero), _mm256_unpackhi_epi8(vd, zero), keep);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    // Must come before BlendTail, which is SSE code: mixing it with dirty upper halves can be slow
    // on some processors.
    _mm256_zeroupper();
    BlendTail(d + i, s + i, n - i);
}

// t + ((s − t) × wt >> 16) per 16-bit lane through the high multiply, wt = α << 7 (0 in the
// fourth lanes for a fixed alpha).
inline __m128i MixHalf(__m128i s16, __m128i t16, __m128i wt)
{
    // The high multiply rounds down, also for negative differences: s = 10, t = 20, α = 100 gives
    // −20 × 12800 >> 16 = −4, so 16.
    __m128i diff = _mm_sub_epi16(s16, t16);
    return _mm_add_epi16(t16, _mm_mulhi_epi16(_mm_add_epi16(diff, diff), wt));
}

// PerPixel is settled at compile time, so the loops carry no test for it. When true, the weights
// come from the alpha of s and fixed is ignored; when false, fixed must already hold α << 7 with 0
// in the fourth lanes.
template <bool PerPixel>
inline __m128i PlainMix4(__m128i s, __m128i t, __m128i fixed)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
    __m128i wl = fixed, wh = fixed;
    if (PerPixel) {
        wl = _mm_and_si128(_mm_slli_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(sl, 0xFF), 0xFF), 7), keep);
        wh = _mm_and_si128(_mm_slli_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(sh, 0xFF), 0xFF), 7), keep);
    }
    __m128i out = _mm_packus_epi16(MixHalf(sl, _mm_unpacklo_epi8(t, zero), wl),
                                   MixHalf(sh, _mm_unpackhi_epi8(t, zero), wh));
    // The zero weight left t's fourth byte in place; here it is replaced by that of s.
    if (PerPixel) {
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(kAlpha));
        out = _mm_or_si128(_mm_andnot_si128(alpha, out), _mm_and_si128(alpha, s));
    }
    return out;
}

// Both inputs are loaded before the store at the same index, which is what lets d be t. A d that
// starts a few pixels after t would overwrite pixels not yet read.
template <bool PerPixel>
void PlainMixSse2(DWORD* d, const DWORD* s, const DWORD* t, int n, __m128i fixed)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i vt = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), PlainMix4<PerPixel>(vs, vt, fixed));
    }
    for (; i < n; ++i) {
        __m128i out = PlainMix4<PerPixel>(_mm_cvtsi32_si128(static_cast<int>(s[i])),
                                          _mm_cvtsi32_si128(static_cast<int>(t[i])), fixed);
        d[i] = static_cast<DWORD>(_mm_cvtsi128_si32(out));
    }
}

__attribute__((target("avx2"))) inline __m256i MixHalf8(__m256i s16, __m256i t16, __m256i wt)
{
    __m256i diff = _mm256_sub_epi16(s16, t16);
    return _mm256_add_epi16(t16, _mm256_mulhi_epi16(_mm256_add_epi16(diff, diff), wt));
}

template <bool PerPixel>
__attribute__((target("avx2"))) void PlainMixAvx2(DWORD* d, const DWORD* s, const DWORD* t, int n, __m128i fixed4)
{
    const __m256i zero = _mm256_setzero_si256();
    // Both 128-bit halves need the same weights, as each half processes its own four pixels.
    const __m256i fixed = _mm256_broadcastsi128_si256(fixed4);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kAlpha));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i vs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i vt = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
        __m256i sl = _mm256_unpacklo_epi8(vs, zero), sh = _mm256_unpackhi_epi8(vs, zero);
        __m256i wl = fixed, wh = fixed;
        if (PerPixel) {
            // α << 7 in the B, G, R lanes of each pixel, 0 in its fourth.
            const __m256i keep = _mm256_broadcastsi128_si256(_mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0));
            wl = _mm256_and_si256(_mm256_slli_epi16(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sl, 0xFF), 0xFF), 7),
                                  keep);
            wh = _mm256_and_si256(_mm256_slli_epi16(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sh, 0xFF), 0xFF), 7),
                                  keep);
        }
        __m256i out = _mm256_packus_epi16(MixHalf8(sl, _mm256_unpacklo_epi8(vt, zero), wl),
                                          MixHalf8(sh, _mm256_unpackhi_epi8(vt, zero), wh));
        if (PerPixel)
            out = _mm256_blendv_epi8(out, vs, alpha);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    // Clean upper halves before SSE code runs again.
    _mm256_zeroupper();
    // Up to seven pixels remain; the SSE2 form takes four of them together if it can, then single
    // ones, using the original 128-bit weights.
    PlainMixSse2<PerPixel>(d + i, s + i, t + i, n - i, fixed4);
}

} // namespace

void MergeColourRow(DWORD* d, const DWORD* s, int n)
{
    // The AVX2 form may run only behind this test, since a processor without AVX2 would fault on
    // it.
    if (GetVectorLevel() >= VECTOR_AVX2)
        MergeAvx2(d, s, n);
    else
        MergeSse2(d, s, n);
}

void BlendAlphaKeepRow(DWORD* d, const DWORD* s, int n)
{
    if (GetVectorLevel() >= VECTOR_AVX2)
        BlendAvx2(d, s, n);
    else
        BlendSse2(d, s, n);
}

void FillRow(DWORD* d, DWORD value, int n)
{
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
    for (; i < n; ++i)
        d[i] = value;
}

void OffsetRowClearAlpha(DWORD* d, const DWORD* s, const int add[3], int n)
{
    const __m128i zero = _mm_setzero_si128();
    // Sums run from −510 to 765, well inside 16 bits, and the pack then clamps them: 200 + 100
    // gives 255 and 20 − 50 gives 0. An offset too large for a short would be cut here but not in
    // the tail loop, so the two would differ.
    const __m128i offset = _mm_setr_epi16(static_cast<short>(add[0]), static_cast<short>(add[1]),
                                          static_cast<short>(add[2]), 0, static_cast<short>(add[0]),
                                          static_cast<short>(add[1]), static_cast<short>(add[2]), 0);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(v, zero), offset);
        __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(v, zero), offset);
        // The pack leaves s's fourth byte, whose offset is 0; the mask clears it.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
    }
    for (; i < n; ++i) {
        DWORD p = s[i], out = 0;
        // Covers B, G and R only; out starts at 0, so the fourth byte ends up 0 as in the vector
        // loop.
        for (int c = 0; c < 3; ++c) {
            int v = static_cast<int>((p >> (8 * c)) & 0xFF) + add[c];
            out |= static_cast<DWORD>(v < 0 ? 0 : (v > 255 ? 255 : v)) << (8 * c);
        }
        d[i] = out;
    }
}

void PlainMixRow(DWORD* d, const DWORD* s, const DWORD* t, int n, int alpha)
{
    const bool wide = GetVectorLevel() >= VECTOR_AVX2;
    // Any negative alpha selects per-pixel mode, where the zero vector passed as weights is not
    // used.
    if (alpha < 0) {
        const __m128i none = _mm_setzero_si128();
        if (wide)
            PlainMixAvx2<true>(d, s, t, n, none);
        else
            PlainMixSse2<true>(d, s, t, n, none);
        return;
    }
    // Needs alpha of at most 255: 256 << 7 is 32768, which turns negative as a short and would
    // push the result away from s. Alpha 0 gives weight 0 and so plain t.
    const short wt = static_cast<short>(alpha << 7);
    const __m128i fixed = _mm_setr_epi16(wt, wt, wt, 0, wt, wt, wt, 0);
    if (wide)
        PlainMixAvx2<false>(d, s, t, n, fixed);
    else
        PlainMixSse2<false>(d, s, t, n, fixed);
}
