// The vector forms of the pixel routines (SSE2, and AVX2 where the processor has it) against the
// plain per-byte formulas, on random pictures of odd sizes, with guard pixels around what is drawn.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/graphics/BlurRows.h"
#include "game/graphics/CpuFeatures.h"
#include "game/graphics/Surface.h"
#include "game/graphics/Transitions.h"
#include "game/graphics/WindowDraw.h"

namespace {

// Caps the vector level for one scope.
class CLevelScope {
public:
    // SetVectorLevelLimit installs the new cap and returns the one in force before, which the
    // destructor puts back. Scopes can therefore nest, and a test that leaves early still restores
    // the cap for the tests after it.
    explicit CLevelScope(int level) : m_nPrevious(SetVectorLevelLimit(level)) {}
    ~CLevelScope() { SetVectorLevelLimit(m_nPrevious); }

private:
    // The cap to put back, not the level the processor reports.
    int m_nPrevious;
};

// The levels every test runs at: the SSE2 fallback, and the widest the processor has.
const int kLevels[] = {VECTOR_SSE2, VECTOR_AVX2};

// Takes the upper half of two successive steps of a linear congruential generator. The lower bits
// of such a generator repeat quickly: multiplier and increment are both odd, so the lowest bit
// merely alternates. The same seed gives the same picture, so a failure can be reproduced.
DWORD Random(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    DWORD hi = seed >> 16;
    seed = seed * 1664525u + 1013904223u;
    return (hi << 16) | (seed >> 16);
}

// A picture with a frame of guard pixels: the routine draws on the inner w × h view at (m, m)
// of a (w + 2m) × (h + 2m) surface, and GuardsIntact tells whether anything outside it changed.
struct Framed {
    // The seed comes by value, so filling a picture does not advance the caller's seed; that is
    // why the tests pass seed++ to get different pictures. The size of px uses outerW, which works
    // because outerW is declared before px and so is initialised first. Keep that order.
    Framed(int width, int height, uint32_t seed, int margin = 3)
        : w(width), h(height), m(margin), outerW(width + 2 * margin), px(static_cast<size_t>(outerW) * (height + 2 * margin))
    {
        for (DWORD& p : px)
            p = Random(seed);
        // The guards are random, not a fixed word, so a snapshot is needed to tell later whether
        // they changed.
        before = px;
        // The surface covers the margins too, so a stray write lands in memory the test owns and
        // can inspect. It draws straight into px, which must not be resized while the surface is
        // in use.
        s.AttachBits(outerW, h + 2 * m, 32, px.data());
        // The surface is given the address of the flag. Tests set mmx after construction and
        // expect the next draw to follow the new value.
        s.SetMMXFlag(&mmx);
    }
    // Coordinates are those of the inner view: At(0, 0) is the pixel at (m, m) of the surface.
    DWORD& At(int x, int y) { return px[static_cast<size_t>(y + m) * outerW + x + m]; }
    bool GuardsIntact() const
    {
        for (int y = 0; y < h + 2 * m; ++y)
            for (int x = 0; x < outerW; ++x) {
                bool inside = x >= m && x < m + w && y >= m && y < m + h;
                if (!inside && px[static_cast<size_t>(y) * outerW + x] != before[static_cast<size_t>(y) * outerW + x])
                    return false;
            }
        return true;
    }
    int w, h, m, outerW;
    int mmx = 1;
    std::vector<DWORD> px, before;
    CSurface s;
};

// Byte 0 is B, 1 is G, 2 is R and 3 the fourth byte, the same order that Pack takes.
int Byte(DWORD p, int c)
{
    return static_cast<int>((p >> (8 * c)) & 0xFF);
}

// Each value must already lie in 0..255. Nothing is masked here, so a larger or negative value
// would spill into the neighbouring bytes.
DWORD Pack(const int b[4])
{
    return static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
           (static_cast<DWORD>(b[3]) << 24);
}

int Sat(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// sat(t + ((s − t) × wt >> 7)) on all four bytes.
DWORD PackedMix(DWORD s, DWORD t, int wt)
{
    // The shift rounds down for negative differences too. At the highest weight, 127, s = 255 over
    // t = 0 gives 32385 >> 7 = 253, and s = 0 over t = 255 gives 255 - 254 = 1, so a full blend
    // stops short of s. With weights of 0 to 127 the result lies between t and s.
    int out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = Sat(Byte(t, c) + (((Byte(s, c) - Byte(t, c)) * wt) >> 7));
    return Pack(out);
}

// t + ((s − t) × α >> 8) on B, G, R; the fourth byte given.
DWORD PlainMix(DWORD s, DWORD t, int alpha, int fourth)
{
    // No clamp is needed for an alpha of 0 to 255, since the result stays between t and s. At 255,
    // s = 255 over t = 0 gives 65025 >> 8 = 254, while s = 0 over t = 255 gives exactly 0, because
    // the negative shift rounds down.
    int out[4];
    for (int c = 0; c < 3; ++c)
        out[c] = Byte(t, c) + (((Byte(s, c) - Byte(t, c)) * alpha) >> 8);
    out[3] = fourth;
    return Pack(out);
}

// The values index kOpNames, so both lists must keep the same order.
enum MixOp { MIX_CONST, MIX_ALPHA, MIX_OVER };

const char* const kOpNames[] = {"BlendConst", "BlendAlpha", "BlendOver"};

// The expected pixel of one blend: a over b (b is the destination's old pixel for the
// one-source blends).
DWORD Expected(MixOp op, bool packed, DWORD a, DWORD b, int alpha)
{
    // The constant blend weighs every pixel alike; the other two take the weight from the fourth
    // byte of a.
    int weight = op == MIX_CONST ? alpha : Byte(a, 3);
    // The packed form works with seven bits of weight: 255 becomes 127, 77 becomes 38, and 0 and 1
    // both become 0, which leaves b unchanged. It also mixes the fourth byte like the colours.
    if (packed)
        return PackedMix(a, b, weight >> 1);
    // In the plain form the fourth byte is not mixed: the constant blend keeps that of b, the
    // per-pixel blends store the weight taken from a.
    return PlainMix(a, b, weight, op == MIX_CONST ? Byte(b, 3) : weight);
}

struct Size {
    int w, h;
};

// Odd widths expect the plain formula even when the flag is set. Even widths leave different
// remainders after groups of eight and four: 6 is 4 + 2, 14 is 8 + 4 + 2, 16 leaves nothing and 18
// leaves 2.
const Size kSizes[] = {{1, 1}, {2, 1}, {2, 3}, {3, 2}, {4, 1}, {6, 5}, {7, 3}, {8, 2}, {9, 4},
                       {10, 3}, {14, 2}, {16, 3}, {17, 2}, {18, 3}, {30, 2}, {33, 3}, {802, 2}};

TEST(VectorForms, LevelCapRunsTheFallback)
{
    {
        // The inner block ends this scope before the next cap is set, so the two caps do not nest.
        CLevelScope scope(VECTOR_SSE2);
        EXPECT_EQ(GetVectorLevel(), VECTOR_SSE2);
    }
    CLevelScope scope(VECTOR_AVX2);
    // The limit is only an upper bound: asking for AVX2 on a processor without it must still
    // report SSE2. There, both entries of kLevels run the same form.
    EXPECT_EQ(GetVectorLevel(), __builtin_cpu_supports("avx2") ? VECTOR_AVX2 : VECTOR_SSE2);
}

TEST(VectorForms, BlendsMatchTheFormulas)
{
    uint32_t seed = 99;
    for (int level : kLevels) {
        CLevelScope scope(level);
        for (MixOp op : {MIX_CONST, MIX_ALPHA, MIX_OVER})
            for (const Size& size : kSizes)
                for (int flag : {0, 1})
                    for (int alpha : {0, 1, 2, 77, 128, 254, 255}) {
                        // Alpha is an argument of BlendConst alone. The other blends run once per
                        // size and flag, under alpha 0, instead of repeating the same case seven
                        // times.
                        if (op != MIX_CONST && alpha != 0)
                            continue;
                        Framed dst(size.w, size.h, seed++);
                        Framed a(size.w, size.h, seed++);
                        Framed b(size.w, size.h, seed++);
                        dst.mmx = flag;
                        // The one-source blends overwrite the pixels they mix with, so the old
                        // destination has to be saved before the call for Expected to use.
                        std::vector<DWORD> old(static_cast<size_t>(size.w) * size.h);
                        for (int y = 0; y < size.h; ++y)
                            for (int x = 0; x < size.w; ++x)
                                old[y * size.w + x] = dst.At(x, y);
                        const int m = dst.m;
                        switch (op) {
                        case MIX_CONST: dst.s.BlendConst(m, m, size.w, size.h, &a.s, m, m, alpha); break;
                        case MIX_ALPHA: dst.s.BlendAlpha(m, m, size.w, size.h, &a.s, m, m); break;
                        case MIX_OVER: dst.s.BlendOver(m, m, size.w, size.h, &a.s, m, m, &b.s, m, m); break;
                        }
                        // The packed formula is expected only when the flag is set and the width
                        // is even: 6 pixels with flag 1 are checked against PackedMix, 7 pixels
                        // with flag 1 against PlainMix.
                        bool packed = flag == 1 && size.w % 2 == 0;
                        // Wrong pixels are counted and reported once per case, so that a broken
                        // routine does not print a message for each pixel.
                        int wrong = 0;
                        for (int y = 0; y < size.h; ++y)
                            for (int x = 0; x < size.w; ++x) {
                                DWORD under = op == MIX_OVER ? b.At(x, y) : old[y * size.w + x];
                                if (dst.At(x, y) != Expected(op, packed, a.At(x, y), under, alpha))
                                    ++wrong;
                            }
                        EXPECT_EQ(wrong, 0) << kOpNames[op] << " level " << level << " " << size.w << "x"
                                            << size.h << " flag " << flag << " alpha " << alpha;
                        EXPECT_TRUE(dst.GuardsIntact()) << kOpNames[op] << " " << size.w << "x" << size.h;
                    }
    }
}

TEST(VectorForms, BlendOntoItselfAtAnotherPlaceReadsAsItAlwaysDid)
{
    // Source columns a few pixels left or right of the destination's, in the same picture: on
    // the packed path each group of four (the last two alone) is read before it is written, on
    // the plain path each pixel, at every level.
    uint32_t seed = 31;
    for (int level : kLevels) {
        CLevelScope scope(level);
        for (int flag : {1, 0})
            for (int shift : {-7, -5, -4, -3, -1, 1, 2, 3, 5, 8}) {
                // The margin of 8 leaves room for every shift: with shift 8 the destination starts
                // at column 16 and ends at 33, inside the 46 columns of the surface.
                Framed pic(30, 3, seed++, 8);
                pic.mmx = flag;
                // The width of 18 is even, so flag 1 takes the packed path: four groups of four
                // and a last one of two.
                const int group = flag ? 4 : 1;
                const int w = 18, dx = 8 + std::max(shift, 0), sx = 8 + std::max(-shift, 0);
                std::vector<DWORD> want = pic.px;
                const int outer = pic.outerW;
                for (int y = 8; y < 11; ++y)
                    for (int i = 0; i < w; i += group) {
                        int n = std::min(group, w - i);
                        // The whole group is read before any of it is written. With shift 3 the
                        // first packed group reads columns 8 to 11 and writes 11 to 14, so the
                        // second, reading 12 to 15, sees three pixels already mixed. A step of
                        // eight would read those three too early and give another picture. On the
                        // plain path column 11 is written by the first pixel and read back by the
                        // fourth.
                        DWORD s4[4], d4[4];
                        for (int k = 0; k < n; ++k) {
                            s4[k] = want[y * outer + sx + i + k];
                            d4[k] = want[y * outer + dx + i + k];
                        }
                        for (int k = 0; k < n; ++k)
                            want[y * outer + dx + i + k] = flag ? PackedMix(s4[k], d4[k], 100 >> 1)
                                                                : PlainMix(s4[k], d4[k], 100, Byte(d4[k], 3));
                    }
                pic.s.BlendConst(dx, 8, w, 3, &pic.s, sx, 8, 100);
                // The whole surface is compared, so this also covers the guard pixels.
                EXPECT_EQ(pic.px, want) << "level " << level << " flag " << flag << " shift " << shift;
            }
    }
}

// A whole-picture view of its own pixels, with guard words before and after them.
struct Guarded {
    // Sixteen extra words make eight guards in front and eight behind. The rows follow one another
    // without a gap, so a write past the end of a row lands in the next row and shows up in the
    // picture comparison, not in the guards.
    Guarded(int width, int height, uint32_t seed) : w(width), h(height), px(static_cast<size_t>(width) * height + 16)
    {
        for (DWORD& p : px)
            p = Random(seed);
        // Fills from both ends at once. Even a 1 × 1 picture has 17 words, so the two runs do not
        // meet.
        for (int i = 0; i < 8; ++i)
            px[i] = px[px.size() - 1 - i] = 0xDEADBEEF;
        // The picture starts after the eight leading guards; everything that indexes px directly
        // has to add the same 8.
        s.AttachBits(w, h, 32, px.data() + 8);
        s.SetMMXFlag(&mmx);
    }
    DWORD& At(int x, int y) { return px[8 + static_cast<size_t>(y) * w + x]; }
    bool GuardsIntact() const
    {
        for (int i = 0; i < 8; ++i)
            if (px[i] != 0xDEADBEEF || px[px.size() - 1 - i] != 0xDEADBEEF)
                return false;
        return true;
    }
    int w, h;
    int mmx = 1;
    std::vector<DWORD> px;
    CSurface s;
};

TEST(VectorForms, CrossfadeMatchesCopyThenBlend)
{
    uint32_t seed = 5;
    for (int level : kLevels) {
        CLevelScope scope(level);
        for (const Size& size : kSizes)
            for (int flag : {0, 1})
                for (float t : {0.0f, 0.003f, 0.25f, 0.4f, 0.999f, 1.0f}) {
                    Guarded to(size.w, size.h, seed++), from(size.w, size.h, seed++), dst(size.w, size.h, seed++);
                    dst.mmx = flag;
                    TransCrossfade(&dst.s, &to.s, &from.s, t);
                    // The expected weight is t in 256ths, cut to a whole number and held at 255:
                    // 0.003 gives 0, 0.4 gives 102, and 1.0 gives 256, held to 255. At t = 1 the
                    // result is therefore still a blend and not an exact copy of `to`.
                    int alpha = std::min(static_cast<int>(t * 256.0f), 255);
                    bool packed = flag == 1 && size.w % 2 == 0;
                    int wrong = 0;
                    // `from` plays the old destination in Expected, since it is copied first and
                    // `to` is blended over it. On the plain path the fourth byte is thus that of
                    // `from`.
                    for (int y = 0; y < size.h; ++y)
                        for (int x = 0; x < size.w; ++x)
                            if (dst.At(x, y) != Expected(MIX_CONST, packed, to.At(x, y), from.At(x, y), alpha))
                                ++wrong;
                    EXPECT_EQ(wrong, 0) << "level " << level << " " << size.w << "x" << size.h << " flag " << flag
                                        << " t " << t;
                    EXPECT_TRUE(dst.GuardsIntact());
                    EXPECT_TRUE(to.GuardsIntact());
                }
    }
}

TEST(VectorForms, CrossfadeOntoOneOfItsPictures)
{
    uint32_t seed = 17;
    for (int level : kLevels) {
        CLevelScope scope(level);
        // The destination is `from`: mixed in place. It is `to`: the copy of `from` comes first,
        // and the blend of the destination over itself changes nothing.
        Guarded to(10, 3, seed++), from(10, 3, seed++);
        // Saved before the call, because the crossfade overwrites one of its own inputs. The
        // copies include the guards, hence the offset of 8 below.
        std::vector<DWORD> toBefore = to.px, fromBefore = from.px;
        // t = 0.5 gives alpha 128. The width of 10 is even and the flag is 1 by default, so the
        // packed formula applies with weight 128 >> 1 = 64.
        TransCrossfade(&from.s, &to.s, &from.s, 0.5f);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(from.At(x, y), PackedMix(toBefore[8 + y * 10 + x], fromBefore[8 + y * 10 + x], 64));
        Guarded to2(10, 3, seed++), from2(10, 3, seed++);
        TransCrossfade(&to2.s, &to2.s, &from2.s, 0.5f);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(to2.At(x, y), from2.At(x, y));
        EXPECT_TRUE(from.GuardsIntact() && to2.GuardsIntact());
    }
}

TEST(VectorForms, BlurFactorGivesEveryExactQuotient)
{
    int wrong = 0;
    // 641 is the widest window the blur tests use, 2 × 320 + 1 pixels, and 255 × c is the largest
    // sum a window of c pixels can reach.
    for (int c = 1; c <= 641; ++c) {
        // Volatile makes the loop multiply by the factor as stored in a float, with no chance for
        // the compiler to work the products out beforehand.
        volatile float factor = BlurMeanFactor(c);
        for (int n = 0; n <= 255 * c; ++n) {
            float product = static_cast<float>(n) * factor;
            // The conversion truncates, so the factor may err neither way: for c = 3, a product
            // just under 1 at n = 3 would give 0 instead of 1, and one that reached 2 at n = 5
            // would give 2 instead of 1. The largest n, 163455, is still exact in a float.
            if (static_cast<int>(product) != n / c)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The literal window mean of B, G, R; the fourth byte of the destination kept.
void BlurReference(std::vector<DWORD>& want, const std::vector<DWORD>& src, int w, int h, int r)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The window is cut at the ends of the row and the divisor shrinks with it. With w = 5
            // and r = 2, column 0 averages three pixels and column 2 all five. The source must be
            // a separate vector, since want is written while later windows still read src.
            int lo = std::max(0, x - r), hi = std::min(w - 1, x + r);
            int sum[3] = {0, 0, 0};
            for (int i = lo; i <= hi; ++i)
                for (int c = 0; c < 3; ++c)
                    sum[c] += Byte(src[y * w + i], c);
            int n = hi - lo + 1;
            int out[4] = {sum[0] / n, sum[1] / n, sum[2] / n, Byte(want[y * w + x], 3)};
            want[y * w + x] = Pack(out);
        }
}

TEST(VectorForms, BlurMatchesTheLiteralWindow)
{
    // The widths run from rows shorter than the radius, where one window covers everything, to
    // rows where the full window slides. With r = 320 a width of 641 has a single column with the
    // full 641 pixels, and 643 has three.
    const Size sizes[] = {{1, 2}, {2, 1}, {3, 3}, {5, 2}, {8, 1}, {9, 2}, {15, 1}, {31, 2}, {64, 1},
                          {100, 2}, {257, 1}, {641, 1}, {643, 2}, {800, 2}, {1001, 1}};
    const int radii[] = {2, 3, 7, 32, 130, 256, 320};
    uint32_t seed = 42;
    for (int level : kLevels) {
        CLevelScope scope(level);
        for (const Size& size : sizes)
            for (int r : radii) {
                Guarded src(size.w, size.h, seed++);
                Guarded dst(size.w, size.h, seed++);
                // Bright pictures reach the largest sums.
                if (r == 320 || r == 256)
                    for (int y = 0; y < size.h; ++y)
                        for (int x = 0; x < size.w; ++x)
                            src.At(x, y) |= (x % 3 == 0) ? 0x00FFFFFFu : 0x00F0F8FCu;
                // Taken after the brightening above, so that the reference sees the same pixels as
                // BlurH.
                std::vector<DWORD> in(src.px.begin() + 8, src.px.end() - 8);
                std::vector<DWORD> want(dst.px.begin() + 8, dst.px.end() - 8);
                BlurReference(want, in, size.w, size.h, r);
                // The blur takes its radius as a fraction of 320 pixels. The small addition is
                // worth 0.032 pixel, so r = 7 arrives as about 7.032 and rounding in the division
                // cannot pull it down to 6.
                BlurH(&dst.s, &src.s, static_cast<float>(r) / 320.0f + 0.0001f);
                std::vector<DWORD> got(dst.px.begin() + 8, dst.px.end() - 8);
                EXPECT_EQ(got, want) << "level " << level << " " << size.w << "x" << size.h << " r " << r;
                EXPECT_TRUE(dst.GuardsIntact());
                // In place: the same means.
                std::vector<DWORD> inPlace(in.size());
                // The picture for the second run has the original colours but the fourth bytes of
                // the first destination. As selfWant starts as a copy of it, those fourth bytes
                // must survive the blur.
                for (size_t i = 0; i < in.size(); ++i)
                    inPlace[i] = (in[i] & 0x00FFFFFFu) | (want[i] & 0xFF000000u);
                std::vector<DWORD> selfWant = inPlace;
                BlurReference(selfWant, inPlace, size.w, size.h, r);
                // Only the picture is overwritten; the guard words of src stay as they were for
                // the check below.
                std::copy(inPlace.begin(), inPlace.end(), src.px.begin() + 8);
                BlurH(&src.s, &src.s, static_cast<float>(r) / 320.0f + 0.0001f);
                std::vector<DWORD> self(src.px.begin() + 8, src.px.end() - 8);
                EXPECT_EQ(self, selfWant) << "in place, level " << level << " " << size.w << " r " << r;
                EXPECT_TRUE(src.GuardsIntact());
            }
    }
}

TEST(VectorForms, BlurOfAWiderDestinationLeavesItsOtherColumns)
{
    uint32_t seed = 8;
    for (int level : kLevels) {
        CLevelScope scope(level);
        // With a margin of 0 the surface is exactly 37 × 3, so src.px can serve as the reference's
        // source directly.
        Framed src(37, 3, seed++, 0);
        Framed dst(37, 3, seed++, 4);
        // The destination view is the whole framed surface (45 × 11); the common area is 37 × 3.
        std::vector<DWORD> in(src.px), want(dst.px);
        // BlurReference takes one width as the stride of both pictures. The 37 × 3 corner is
        // therefore lifted out of the 45-wide rows, blurred and put back, and the rest of want
        // keeps its old pixels.
        std::vector<DWORD> block(37 * 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 37; ++x)
                block[y * 37 + x] = want[y * 45 + x];
        BlurReference(block, in, 37, 3, 20);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 37; ++x)
                want[y * 45 + x] = block[y * 37 + x];
        BlurH(&dst.s, &src.s, 20.0f / 320.0f + 0.0001f);
        EXPECT_EQ(dst.px, want) << "level " << level;
    }
}

} // namespace

namespace {

// The literal nearest-neighbour stretch of an in-bounds rectangle, pixel by pixel in place, so
// that a source sharing the destination's pixels is read as it is written.
void StretchReference(std::vector<DWORD>& dst, int dstW, const std::vector<DWORD>* srcPx, int srcW, int dx, int dy,
                      int dw, int dh, int sx, int sy, int sw, int sh, int useAlpha)
{
    // The maps from destination to source columns and rows come from BuildScaleTable itself, so
    // the reference follows that mapping and spells out the reading and mixing of the pixels.
    std::vector<int> cols(dw), rows(dh);
    BuildScaleTable(cols.data(), sx, sw, dw);
    BuildScaleTable(rows.data(), sy, sh, dh);
    // A null source means the destination itself, bound by reference and not copied, so later
    // pixels read what earlier ones wrote. srcW must then equal dstW.
    const std::vector<DWORD>& src = srcPx ? *srcPx : dst;
    for (int j = 0; j < dh; ++j)
        for (int i = 0; i < dw; ++i) {
            // Holds the table entries to the last column and row of the source rectangle.
            int c = std::min(cols[i], sx + sw - 1), r = std::min(rows[j], sy + sh - 1);
            DWORD s = src[static_cast<size_t>(r) * srcW + c];
            DWORD& d = dst[static_cast<size_t>(dy + j) * dstW + dx + i];
            // Both forms keep the destination's fourth byte. With alpha, the source's fourth byte
            // is the weight, and a weight of 255 still is not a pure copy: 255 over 0 gives 254.
            d = useAlpha ? PlainMix(s, d, Byte(s, 3), Byte(d, 3)) : ((d & 0xFF000000u) | (s & 0x00FFFFFFu));
        }
}

struct StretchCase {
    int srcW, srcH, sx, sy, sw, sh;
    int dstW, dstH, dx, dy, dw, dh;
};

// Every rectangle must lie inside its picture, because StretchReference does not clip: in the
// second case columns 2 to 41 of 45 and rows 1 to 30 of 33 are drawn.
const StretchCase kStretches[] = {
    {7, 5, 0, 0, 7, 5, 7, 5, 0, 0, 7, 5},             // the same size: columns one by one
    {40, 30, 10, 7, 20, 15, 45, 33, 2, 1, 40, 30},     // twice the size
    {40, 30, 0, 0, 40, 30, 23, 17, 1, 2, 19, 13},      // reduced
    {13, 11, 1, 2, 9, 7, 50, 9, 3, 1, 41, 6},          // wider and lower
    {33, 3, 0, 0, 33, 3, 67, 7, 0, 0, 67, 7},          // odd sizes
    {800, 4, 200, 1, 400, 2, 803, 5, 1, 0, 800, 4},    // a screen row doubled
};

TEST(VectorForms, StretchMatchesTheLiteralForm)
{
    uint32_t seed = 77;
    for (int level : kLevels) {
        CLevelScope scope(level);
        for (const StretchCase& c : kStretches)
            for (int useAlpha : {0, 1}) {
                Guarded src(c.srcW, c.srcH, seed++);
                Guarded dst(c.dstW, c.dstH, seed++);
                std::vector<DWORD> in(src.px.begin() + 8, src.px.end() - 8);
                std::vector<DWORD> want(dst.px.begin() + 8, dst.px.end() - 8);
                // want starts as the destination's old pixels, so anything drawn outside the
                // rectangle also shows as a difference.
                StretchReference(want, c.dstW, &in, c.srcW, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, useAlpha);
                dst.s.Stretch(c.dx, c.dy, c.dw, c.dh, &src.s, c.sx, c.sy, c.sw, c.sh, useAlpha);
                std::vector<DWORD> got(dst.px.begin() + 8, dst.px.end() - 8);
                EXPECT_EQ(got, want) << "level " << level << " " << c.srcW << "x" << c.srcH << " to " << c.dw << "x"
                                     << c.dh << " alpha " << useAlpha;
                EXPECT_TRUE(dst.GuardsIntact());
            }
    }
}

TEST(VectorForms, StretchWithinOnePictureReadsAsItWrites)
{
    uint32_t seed = 3;
    for (int level : kLevels) {
        CLevelScope scope(level);
        for (int useAlpha : {0, 1}) {
            Guarded pic(20, 12, seed++);
            std::vector<DWORD> want(pic.px.begin() + 8, pic.px.end() - 8);
            // The source is columns 0 to 7 and rows 0 to 4, the destination columns 2 to 17 and
            // rows 1 to 10. They share columns 2 to 7 of rows 1 to 4, so the order of reads and
            // writes decides the result.
            StretchReference(want, 20, nullptr, 20, 2, 1, 16, 10, 0, 0, 8, 5, useAlpha);
            pic.s.Stretch(2, 1, 16, 10, &pic.s, 0, 0, 8, 5, useAlpha);
            std::vector<DWORD> got(pic.px.begin() + 8, pic.px.end() - 8);
            EXPECT_EQ(got, want) << "level " << level << " alpha " << useAlpha;
            EXPECT_TRUE(pic.GuardsIntact());
        }
    }
}

// The literal mosaic: block means of B, G, R, the fourth byte of the destination kept.
void MosaicReference(std::vector<DWORD>& dst, const std::vector<DWORD>& src, int w, int h, int block)
{
    for (int y0 = 0; y0 < h; y0 += block)
        for (int x0 = 0; x0 < w; x0 += block) {
            // Blocks at the right and bottom edges are cut to the picture and averaged over the
            // pixels they really have: a width of 83 with block 40 gives columns of 40, 40 and 3.
            int x1 = std::min(x0 + block, w), y1 = std::min(y0 + block, h);
            unsigned sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += Byte(src[y * w + x], c);
            unsigned n = static_cast<unsigned>((x1 - x0) * (y1 - y0));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    int out[4] = {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n),
                                  static_cast<int>(sum[2] / n), Byte(dst[y * w + x], 3)};
                    dst[y * w + x] = Pack(out);
                }
        }
}

TEST(VectorForms, MosaicMatchesTheLiteralBlocks)
{
    const Size sizes[] = {{1, 1}, {3, 2}, {9, 9}, {41, 40}, {47, 45}, {83, 81}, {800, 42}};
    uint32_t seed = 21;
    for (int level : kLevels) {
        CLevelScope scope(level);
        for (const Size& size : sizes)
            for (float t : {0.0f, 0.406f, 0.77f, 1.0f}) {
                // The expected block edge, cut to a whole number: the four values of t give 8, 20,
                // 32 and 40.
                int block = static_cast<int>(t * 32.0f + 8.0f);
                Guarded src(size.w, size.h, seed++);
                Guarded dst(size.w, size.h, seed++);
                // Bright blocks reach the largest column sums.
                if (t == 1.0f)
                    for (DWORD& p : src.px)
                        p |= 0xFFF0F0F0u;
                // The brightening runs over the whole of px, guards included, so they have to be
                // set again before GuardsIntact can be trusted.
                for (int i = 0; i < 8; ++i)
                    src.px[i] = src.px[src.px.size() - 1 - i] = 0xDEADBEEF;
                std::vector<DWORD> in(src.px.begin() + 8, src.px.end() - 8);
                std::vector<DWORD> want(dst.px.begin() + 8, dst.px.end() - 8);
                MosaicReference(want, in, size.w, size.h, block);
                Mosaic(&dst.s, &src.s, t);
                std::vector<DWORD> got(dst.px.begin() + 8, dst.px.end() - 8);
                EXPECT_EQ(got, want) << "level " << level << " " << size.w << "x" << size.h << " block " << block;
                EXPECT_TRUE(dst.GuardsIntact());
                // In place.
                std::vector<DWORD> self = in;
                MosaicReference(self, in, size.w, size.h, block);
                // Blocks do not overlap and each is summed before it is filled, so working in
                // place must give the same means as reading from a copy.
                Mosaic(&src.s, &src.s, t);
                std::vector<DWORD> gotSelf(src.px.begin() + 8, src.px.end() - 8);
                EXPECT_EQ(gotSelf, self) << "in place, level " << level << " " << size.w << "x" << size.h;
                EXPECT_TRUE(src.GuardsIntact());
            }
    }
}

} // namespace

namespace {

// FillRectTint and MosaicScreen get bare pointers and no size, so the buffers in these tests have
// to be exactly this large.
const int kScreenW = 800;
const int kScreenH = 600;

// The literal tint: a solid colour at percent 0, else each of B, G, R offset and clamped; the
// fourth byte 0. The rectangle is inclusive and inside the screen.
void TintReference(std::vector<DWORD>& dst, const std::vector<DWORD>& src, RECT r, int percent, int red, int green,
                   int blue)
{
    // Ordered blue, green, red to match the byte index of Byte and Pack.
    const int colour[3] = {blue, green, red};
    int add[3];
    for (int i = 0; i < 3; ++i) {
        // A positive percent adds that share of the colour, a negative one subtracts that share of
        // what the colour lacks to 255; the division drops the fraction. At 50, a colour of 255
        // adds 127 and 9 adds 4. At -50, a colour of 0 subtracts 127, 55 subtracts 100 and 255
        // nothing.
        long long v = percent > 0 ? static_cast<long long>(percent) * colour[i] / 100
                                  : static_cast<long long>(255 - colour[i]) * percent / 100;
        // An offset beyond 255 either way already drives every byte to 0 or 255, so this limit
        // does not alter the picture: 500 percent of 255 is 1275, held to 510.
        add[i] = static_cast<int>(std::min(std::max(v, -510LL), 510LL));
    }
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) {
            int out[4] = {0, 0, 0, 0};
            // The solid colour keeps only its low eight bits and is not clamped: 300 becomes 44
            // and -4 becomes 252.
            for (int c = 0; c < 3; ++c)
                out[c] = percent == 0 ? (colour[c] & 0xFF) : Sat(Byte(src[y * kScreenW + x], c) + add[c]);
            dst[y * kScreenW + x] = Pack(out);
        }
}

TEST(VectorForms, TintMatchesTheLiteralForm)
{
    struct Case {
        RECT rect;
        int percent, r, g, b;
    };
    // As right and bottom are inclusive, {3, 5, 3, 5} is a single pixel and {0, 0, 799, 599} the
    // whole screen. The cases also take in colours outside 0..255 and percents beyond 100.
    const Case cases[] = {
        {{0, 0, 799, 599}, 0, 12, 34, 56},    {{3, 5, 3, 5}, 0, 1, 2, 3},        {{7, 1, 13, 9}, 0, 300, -4, 255},
        {{1, 2, 798, 3}, 50, 255, 0, 9},      {{5, 5, 10, 8}, -50, 255, 0, 55}, {{0, 590, 6, 599}, 127, 200, 70, 0},
        {{2, 2, 400, 4}, -100, 0, 128, 255},  {{9, 9, 16, 12}, 500, 255, 255, 1},
    };
    uint32_t seed = 1;
    for (const Case& c : cases) {
        Guarded src(kScreenW, kScreenH, seed++), dst(kScreenW, kScreenH, seed++);
        std::vector<DWORD> in(src.px.begin() + 8, src.px.end() - 8);
        std::vector<DWORD> want(dst.px.begin() + 8, dst.px.end() - 8);
        TintReference(want, in, c.rect, c.percent, c.r, c.g, c.b);
        RECT r = c.rect;
        FillRectTint(reinterpret_cast<BYTE*>(&dst.px[8]), reinterpret_cast<const BYTE*>(&src.px[8]), &r, c.percent, c.r,
                     c.g, c.b);
        std::vector<DWORD> got(dst.px.begin() + 8, dst.px.end() - 8);
        EXPECT_EQ(got, want) << "percent " << c.percent << " left " << c.rect.left;
        EXPECT_TRUE(dst.GuardsIntact());
    }
}

// The literal screen mosaic: every block takes the pixel at its centre, or its corner when the
// centre lies off the screen; drawn block by block in place.
void MosaicScreenReference(std::vector<DWORD>& dst, const std::vector<DWORD>* src, int block)
{
    for (int top = 0; top < kScreenH; top += block)
        for (int left = 0; left < kScreenW; left += block) {
            int sx = left + block / 2, sy = top + block / 2;
            // If either coordinate is off the screen, both fall back to the corner. With block 64
            // the last column starts at 768 and its centre would be 800, so the block at the top
            // right takes pixel (768, 0), not (768, 32).
            if (sx >= kScreenW || sy >= kScreenH) {
                sx = left;
                sy = top;
            }
            // The whole pixel is taken, fourth byte included. It lies inside the block being
            // filled and is read before the fill, so drawing in place gives the same picture as
            // drawing from a copy.
            DWORD p = (src ? *src : dst)[sy * kScreenW + sx];
            for (int y = top; y < std::min(top + block, kScreenH); ++y)
                for (int x = left; x < std::min(left + block, kScreenW); ++x)
                    dst[y * kScreenW + x] = p;
        }
}

TEST(VectorForms, ScreenMosaicMatchesTheLiteralForm)
{
    uint32_t seed = 12;
    // Block 1 reproduces the source. 799 leaves a last column one pixel wide, and 1000 covers the
    // screen with the pixel at (500, 500).
    for (int block : {1, 2, 3, 7, 21, 64, 799, 800, 1000}) {
        Guarded src(kScreenW, kScreenH, seed++), dst(kScreenW, kScreenH, seed++);
        std::vector<DWORD> in(src.px.begin() + 8, src.px.end() - 8);
        std::vector<DWORD> want(dst.px.begin() + 8, dst.px.end() - 8);
        MosaicScreenReference(want, &in, block);
        MosaicScreen(reinterpret_cast<BYTE*>(&dst.px[8]), reinterpret_cast<const BYTE*>(&src.px[8]), block);
        std::vector<DWORD> got(dst.px.begin() + 8, dst.px.end() - 8);
        EXPECT_EQ(got, want) << "block " << block;
        EXPECT_TRUE(dst.GuardsIntact());
        // In place.
        std::vector<DWORD> self = in;
        MosaicScreenReference(self, nullptr, block);
        MosaicScreen(reinterpret_cast<BYTE*>(&src.px[8]), reinterpret_cast<const BYTE*>(&src.px[8]), block);
        std::vector<DWORD> gotSelf(src.px.begin() + 8, src.px.end() - 8);
        EXPECT_EQ(gotSelf, self) << "in place, block " << block;
        EXPECT_TRUE(src.GuardsIntact());
    }
}

} // namespace
