/*
 * Pins down the pixel results of the CSurface blends on both of their code paths. A table of
 * blends is crossed with a table of flag and width settings, and each setting says whether the
 * plain or the packed result must appear. The packed path is expected only when the destination's
 * flag is 1 and the drawn width is even. The separate tests then cover clipping, the largest gap
 * allowed between the two paths and the row stepping of a second source. The surfaces are views
 * over vectors, so results are read straight from the vectors.
 */
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "game/graphics/Surface.h"

namespace {

// A row of identical 32-bit pixels (DWORD = A << 24 | R << 16 | G << 8 | B) as a view.
struct Row {
    // s draws into px's own storage, so px must not be resized while s is in use.
    Row(int width, DWORD fill) : px(width, fill) { s.AttachBits(width, 1, 32, px.data()); }
    std::vector<DWORD> px;
    CSurface s;
};

enum BlendOp { OP_CONST, OP_ALPHA, OP_OPACITY, OP_OVER, OP_ADD, OP_SATURATE };

struct BlendCase {
    const char* name;
    BlendOp op;
    DWORD src;   // a for the two-source blends
    DWORD src2;  // b for the two-source blends
    DWORD dst;
    int param;   // alpha or opacity
    DWORD plain;
    DWORD packed;
};

// In the alpha blends the plain results follow dst + ((src - dst) * a >> 8): half red over blue
// gives red 255 * 128 >> 8 = 127 and blue 255 - 128 = 127. The packed results follow from halving
// the alpha and shifting by 7. There the fourth byte is blended like a colour, which is why that
// row has 0xBF on the packed path but the source's 0x80 on the plain one.
const BlendCase kCases[] = {
    // 255 over 0: 254 on the plain path, 253 on the packed one.
    {"alpha white over black", OP_ALPHA, 0xFFFFFFFF, 0, 0x00000000, 0, 0xFFFEFEFE, 0xFDFDFDFD},
    {"alpha transparent source", OP_ALPHA, 0x00FFFFFF, 0, 0x80102030, 0, 0x00102030, 0x80102030},
    {"alpha half red over blue", OP_ALPHA, 0x80FF0000, 0, 0xFF0000FF, 0, 0x807F007F, 0xBF7F007F},
    {"const 255", OP_CONST, 0xFFFFFFFF, 0, 0x00000000, 255, 0x00FEFEFE, 0xFDFDFDFD},
    {"const clamps above 255", OP_CONST, 0xFFFFFFFF, 0, 0x00000000, 300, 0x00FEFEFE, 0xFDFDFDFD},
    {"const clamps below 0", OP_CONST, 0xFFFFFFFF, 0, 0x11223344, -5, 0x11223344, 0x11223344},
    {"const 128 toward black", OP_CONST, 0x00000000, 0, 0x00FFFFFF, 128, 0x007F7F7F, 0x007F7F7F},
    {"opacity 128", OP_OPACITY, 0xFFFFFFFF, 0, 0x00000000, 128, 0x7F7E7E7E, 0x7D7D7D7D},
    {"opacity clamps", OP_OPACITY, 0xFFFFFFFF, 0, 0x00000000, 1000, 0xFEFDFDFD, 0xFDFDFDFD},
    {"over white onto black", OP_OVER, 0xFFFFFFFF, 0x00000000, 0x12345678, 0, 0xFFFEFEFE, 0xFDFDFDFD},
    {"alpha add saturates", OP_ADD, 0x80FF0000, 0x00000000, 0x00C00010, 0, 0x80FF0010, 0x40FF0010},
    {"add saturate", OP_SATURATE, 0x80F01010, 0, 0x90202020, 0, 0x90FF3030, 0xFFFF3030},
};

void RunBlend(const BlendCase& c, CSurface& dst, CSurface& src, CSurface& src2, int width)
{
    switch (c.op) {
    case OP_CONST: dst.BlendConst(0, 0, width, 1, &src, 0, 0, c.param); break;
    case OP_ALPHA: dst.BlendAlpha(0, 0, width, 1, &src, 0, 0); break;
    case OP_OPACITY: dst.BlendAlphaOpacity(0, 0, width, 1, &src, 0, 0, c.param); break;
    case OP_OVER: dst.BlendOver(0, 0, width, 1, &src, 0, 0, &src2, 0, 0); break;
    case OP_ADD: dst.BlendAlphaAdd(0, 0, width, 1, &src, 0, 0, &src2, 0, 0); break;
    case OP_SATURATE: dst.AddSaturate(0, 0, width, 1, &src, 0, 0); break;
    }
}

struct PathCase {
    const char* name;
    int flag;      // -1: no flag pointer
    int width;     // drawn width; the surfaces are 7 pixels wide
    bool packed;
};

const PathCase kPaths[] = {
    {"no flag", -1, 6, false},
    {"flag 0", 0, 6, false},
    {"flag 1 even", 1, 6, true},
    {"flag 1 pair", 1, 2, true},
    {"flag 1 odd", 1, 5, false},
    {"flag 2", 2, 6, false},
};

class BlendTable : public testing::TestWithParam<testing::tuple<BlendCase, PathCase>> {};

TEST_P(BlendTable, PixelResults)
{
    const BlendCase& c = testing::get<0>(GetParam());
    const PathCase& p = testing::get<1>(GetParam());
    Row src(7, c.src), src2(7, c.src2), dst(7, c.dst);
    // The surface is given the address, not the value, so this variable has to outlive the blend.
    int flag = p.flag;
    if (p.flag >= 0)
        dst.s.SetMMXFlag(&flag);
    RunBlend(c, dst.s, src.s, src2.s, p.width);
    DWORD expected = p.packed ? c.packed : c.plain;
    for (int x = 0; x < p.width; ++x)
        ASSERT_EQ(expected, dst.px[x]) << c.name << ", " << p.name << ", pixel " << x << std::hex << " got "
                                       << dst.px[x] << " want " << expected;
    EXPECT_EQ(c.dst, dst.px[6]) << "pixel past the width";
    EXPECT_EQ(c.src, src.px[0]);
    EXPECT_EQ(c.src2, src2.px[0]);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlendTable, testing::Combine(testing::ValuesIn(kCases), testing::ValuesIn(kPaths)));

TEST(SurfaceBlend, WidthClippedToOddTakesThePlainPath)
{
    Row src(10, 0xFFFFFFFF), dst(5, 0);
    int flag = 1;
    dst.s.SetMMXFlag(&flag);
    // The requested width of 10 is even, but clipping leaves 5. The path must be chosen from the
    // clipped width, or the result would be 0xFDFDFDFD.
    dst.s.BlendAlpha(0, 0, 10, 1, &src.s, 0, 0);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(0xFFFEFEFEu, dst.px[x]);
}

TEST(SurfaceBlend, NegativePositionCutsTheSourceColumns)
{
    // A 100-wide source at dx = −10 into an 800-wide destination: source columns 10..99 land on 0..89.
    std::vector<DWORD> spx(100), dpx(800, 0);
    for (int x = 0; x < 100; ++x)
        spx[x] = 0xFF000000u | x;
    CSurface src, dst;
    src.AttachBits(100, 1, 32, spx.data());
    dst.AttachBits(800, 1, 32, dpx.data());
    for (int flag : {0, 1}) {
        dst.SetMMXFlag(&flag);
        std::fill(dpx.begin(), dpx.end(), 0);
        dst.BlendAlpha(-10, 0, 100, 1, &src, 0, 0);
        // 255 over 0 comes out as (x × 255 >> 8) or (x × 127 >> 7) on B, zero elsewhere.
        for (int x = 0; x < 90; ++x) {
            DWORD b = dpx[x] & 0xFF;
            // Both formulas give the source value minus one over the columns used here: 10 becomes
            // 9 and 99 becomes 98.
            DWORD want = flag ? ((10u + x) * 127) >> 7 : ((10u + x) * 255) >> 8;
            ASSERT_EQ(want, b) << "flag " << flag << " column " << x;
        }
        EXPECT_EQ(0u, dpx[90]);
    }
}

TEST(SurfaceBlend, OversizedSourceRectangleIsCut)
{
    std::vector<DWORD> spx(4 * 4, 0xFFFFFFFF), dpx(8 * 8, 0);
    CSurface src, dst;
    src.AttachBits(4, 4, 32, spx.data());
    dst.AttachBits(8, 8, 32, dpx.data());
    // Starting at (2, 2) leaves a 2 × 2 corner of the 4 × 4 source, so only destination pixels (0,
    // 0) to (1, 1) change.
    dst.BlendAlpha(0, 0, 8, 8, &src, 2, 2);
    EXPECT_EQ(0xFFFEFEFEu, dpx[0]);
    EXPECT_EQ(0xFFFEFEFEu, dpx[8 + 1]);
    EXPECT_EQ(0u, dpx[2]);
    EXPECT_EQ(0u, dpx[2 * 8]);
}

TEST(SurfaceBlend, PackedAndPlainAgreeOnManyPixelsWithinTheirRounding)
{
    // Each packed result lies within 3 of the plain one (weight 127/128 against 255/256).
    const int n = 64;
    std::vector<DWORD> spx(n), dpx1(n), dpx2(n);
    for (int i = 0; i < n; ++i) {
        // Alpha climbs from 0 to 252. The colour product peaks at 63 * 0x030507 = 0xBE3CB9, below
        // bit 24, so it never disturbs the alpha.
        spx[i] = (static_cast<DWORD>(i * 4) << 24) | (i * 0x030507u);
        dpx1[i] = dpx2[i] = 0xFF000000u | (0xFFFFFF - i * 0x010203u);
    }
    CSurface src, plain, packed;
    src.AttachBits(n, 1, 32, spx.data());
    plain.AttachBits(n, 1, 32, dpx1.data());
    packed.AttachBits(n, 1, 32, dpx2.data());
    int one = 1;
    packed.SetMMXFlag(&one);
    plain.BlendAlpha(0, 0, n, 1, &src, 0, 0);
    packed.BlendAlpha(0, 0, n, 1, &src, 0, 0);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            // Only B, G and R are compared, because the two paths fill the fourth byte by
            // different rules.
            int a = (dpx1[i] >> (8 * c)) & 0xFF;
            int b = (dpx2[i] >> (8 * c)) & 0xFF;
            ASSERT_LE(std::abs(a - b), 3) << i << " " << c;
        }
}

TEST(SurfaceBlend, SecondSourceStepsWithItsOwnPitch)
{
    // a is 2 pixels wide, b 4: row 1 of the result must come from row 1 of b.
    std::vector<DWORD> apx(2 * 2, 0x00000000), bpx(4 * 2, 0), dpx(2 * 2, 0);
    // Row 1 of b starts at index 4. Stepping b by a's pitch would read indices 2 and 3, which are
    // zero. a has alpha 0, so the result is b itself.
    bpx[4] = bpx[5] = 0x00102030;
    CSurface a, b, dst;
    a.AttachBits(2, 2, 32, apx.data());
    b.AttachBits(4, 2, 32, bpx.data());
    dst.AttachBits(2, 2, 32, dpx.data());
    for (int flag : {0, 1}) {
        dst.SetMMXFlag(&flag);
        dst.BlendOver(0, 0, 2, 2, &a, 0, 0, &b, 0, 0);
        EXPECT_EQ(0x00102030u, dpx[2]) << flag;
        EXPECT_EQ(0x00102030u, dpx[3]) << flag;
        EXPECT_EQ(0u, dpx[0]) << flag;
    }
}

} // namespace
