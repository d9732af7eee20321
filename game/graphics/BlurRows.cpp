// The box blur by prefix sums: one pass over a row sums its pixels (the four bytes of a pixel in
// the four 32-bit lanes of a vector), then every mean is the difference of two sums times the
// window's factor. The prefix array has r zero entries before the row and r copies of the total
// after it, so that every window, cut or whole, is the same two loads.
#include "game/graphics/BlurRows.h"

#include <immintrin.h>

#include <new>

#include "game/graphics/CpuFeatures.h"

namespace {

struct BlurWork {
    __m128i* prefix; // entries −r..w + r of the row's sums, at prefix[j + r]
    __m128* factor;  // the mean factor of each column's window, in all four lanes
};

const DWORD kAlphaMask = 0xFF000000u;

// Sums of one row into work.prefix[r + 1..r + w], the total into the r entries after it.
void PrefixSse2(const BlurWork& work, const BYTE* src, int w, int r)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    __m128i* p = work.prefix + r + 1;
    for (int x = 0; x < w; ++x) {
        int v;
        __builtin_memcpy(&v, src + x * 4, 4);
        __m128i px = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
        acc = _mm_add_epi32(acc, px);
        _mm_store_si128(p + x, acc);
    }
    for (int k = 0; k < r; ++k)
        _mm_store_si128(p + w + k, acc);
}

// The means of the pixels x0..x1 − 1 of a row, one pixel at a time.
void MeansSse2(const BlurWork& work, BYTE* dst, int x0, int x1, int r)
{
    for (int x = x0; x < x1; ++x) {
        __m128i sum = _mm_sub_epi32(_mm_load_si128(work.prefix + x + 2 * r + 1), _mm_load_si128(work.prefix + x));
        __m128i mean = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), work.factor[x]));
        mean = _mm_packs_epi32(mean, mean);
        mean = _mm_packus_epi16(mean, mean);
        DWORD* out = reinterpret_cast<DWORD*>(dst) + x;
        DWORD m = static_cast<DWORD>(_mm_cvtsi128_si32(mean));
        *out = (*out & kAlphaMask) | (m & ~kAlphaMask);
    }
}

// Four pixels at a time, then one at a time.
void RowSse2(const BlurWork& work, BYTE* dst, const BYTE* src, int w, int r)
{
    PrefixSse2(work, src, w, r);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(kAlphaMask));
    const __m128i* hi = work.prefix + 2 * r + 1;
    const __m128i* lo = work.prefix;
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        __m128i m[4];
        for (int k = 0; k < 4; ++k) {
            __m128i sum = _mm_sub_epi32(_mm_load_si128(hi + x + k), _mm_load_si128(lo + x + k));
            m[k] = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), work.factor[x + k]));
        }
        __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(m[0], m[1]), _mm_packs_epi32(m[2], m[3]));
        __m128i* out = reinterpret_cast<__m128i*>(dst + x * 4);
        __m128i old = _mm_loadu_si128(out);
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(old, alpha), _mm_andnot_si128(alpha, bytes)));
    }
    MeansSse2(work, dst, x, w, r);
}

// Four pixels at a time in two vectors of two (a pixel in each half), so that each store takes
// two sums; the running total is carried in both halves.
__attribute__((target("avx2"))) void PrefixAvx2(const BlurWork& work, const BYTE* src, int w, int r)
{
    __m256i acc2 = _mm256_setzero_si256();
    __m128i* p = work.prefix + r + 1;
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4));
        __m256i a = _mm256_cvtepu8_epi32(v);                     // p0 | p1
        __m256i b = _mm256_cvtepu8_epi32(_mm_srli_si128(v, 8));  // p2 | p3
        a = _mm256_add_epi32(a, _mm256_permute2x128_si256(a, a, 0x08)); // p0 | p0 + p1
        b = _mm256_add_epi32(b, _mm256_permute2x128_si256(b, b, 0x08)); // p2 | p2 + p3
        b = _mm256_add_epi32(b, _mm256_permute2x128_si256(a, a, 0x11));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + x), _mm256_add_epi32(a, acc2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + x + 2), _mm256_add_epi32(b, acc2));
        acc2 = _mm256_add_epi32(acc2, _mm256_permute2x128_si256(b, b, 0x11));
    }
    __m128i acc = _mm256_castsi256_si128(acc2);
    for (; x < w; ++x) {
        int v;
        __builtin_memcpy(&v, src + x * 4, 4);
        acc = _mm_add_epi32(acc, _mm_cvtepu8_epi32(_mm_cvtsi32_si128(v)));
        _mm_store_si128(p + x, acc);
    }
    __m256i total = _mm256_broadcastsi128_si256(acc);
    __m256i* tail = reinterpret_cast<__m256i*>(p + w);
    int k = 0;
    for (; k + 2 <= r; k += 2)
        _mm256_storeu_si256(tail + k / 2, total);
    if (k < r)
        _mm_store_si128(p + w + k, acc);
    // Clean upper halves: the SSE code that runs next would otherwise wait on them.
    _mm256_zeroupper();
}

// The means of two pixels (one in each half) from their sums' entries and factors.
__attribute__((target("avx2"))) inline __m256i MeanPair(const __m128i* hi, const __m128i* lo, const __m128* f,
                                                        __m256 whole, bool inside)
{
    __m256i sum = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(hi)),
                                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo)));
    __m256 factor = inside ? whole : _mm256_load_ps(reinterpret_cast<const float*>(f));
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), factor));
}

// Eight pixels at a time (two in each vector), then the SSE2 form for the rest.
__attribute__((target("avx2"))) void RowAvx2(const BlurWork& work, BYTE* dst, const BYTE* src, int w, int r)
{
    PrefixAvx2(work, src, w, r);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kAlphaMask));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m128i* hi = work.prefix + 2 * r + 1;
    const __m128i* lo = work.prefix;
    const __m128* f = work.factor;
    // Whole windows (columns r..w − r − 1) share one factor.
    const __m256 whole = _mm256_set1_ps(BlurMeanFactor(2 * r + 1));
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const bool inside = x >= r && x + 8 <= w - r;
        // Two pairs at a time keep the eight registers of the processor's 32-bit mode enough.
        __m256i low = _mm256_packs_epi32(MeanPair(hi + x, lo + x, f + x, whole, inside),
                                         MeanPair(hi + x + 2, lo + x + 2, f + x + 2, whole, inside));
        __m256i high = _mm256_packs_epi32(MeanPair(hi + x + 4, lo + x + 4, f + x + 4, whole, inside),
                                          MeanPair(hi + x + 6, lo + x + 6, f + x + 6, whole, inside));
        // Pixels 0 2 4 6 in the low half, 1 3 5 7 in the high one, put back in order.
        __m256i bytes = _mm256_packus_epi16(low, high);
        bytes = _mm256_permutevar8x32_epi32(bytes, order);
        __m256i* out = reinterpret_cast<__m256i*>(dst + x * 4);
        __m256i old = _mm256_loadu_si256(out);
        _mm256_storeu_si256(out, _mm256_blendv_epi8(bytes, old, alpha));
    }
    _mm256_zeroupper();
    MeansSse2(work, dst, x, w, r);
}

} // namespace

bool BlurRows(BYTE* dst, ptrdiff_t dPitch, const BYTE* src, ptrdiff_t sPitch, int w, int h, int r)
{
    if (w <= 0 || h <= 0 || r < 1)
        return true;
    // Prefix entries −r..w + r, factors 0..w − 1, and room to align both to 32 bytes.
    size_t entries = static_cast<size_t>(w) + 2 * static_cast<size_t>(r) + 1;
    size_t bytes = (entries + static_cast<size_t>(w)) * sizeof(__m128i) + 64;
    BYTE* block = new (std::nothrow) BYTE[bytes];
    if (!block)
        return false;
    BYTE* base = block + ((32 - (reinterpret_cast<UINT_PTR>(block) & 31)) & 31);
    BlurWork work;
    work.factor = reinterpret_cast<__m128*>(base);
    work.prefix = reinterpret_cast<__m128i*>(base + static_cast<size_t>(w) * sizeof(__m128i));
    for (int x = 0; x < w; ++x) {
        int first = x - r < 0 ? 0 : x - r;
        int last = x + r > w - 1 ? w - 1 : x + r;
        work.factor[x] = _mm_set1_ps(BlurMeanFactor(last - first + 1));
    }
    for (int k = 0; k <= r; ++k)
        work.prefix[k] = _mm_setzero_si128();
    const bool wide = GetVectorLevel() >= VECTOR_AVX2;
    for (int y = 0; y < h; ++y, dst += dPitch, src += sPitch) {
        if (wide)
            RowAvx2(work, dst, src, w, r);
        else
            RowSse2(work, dst, src, w, r);
    }
    delete[] block;
    return true;
}
