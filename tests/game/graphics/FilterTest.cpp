/*
 * Checks the in-place colour filters and the tinted and silhouette drawing on tiny surfaces by
 * comparing exact pixel values. The table of filters feeds two parameterised tests, one for the
 * arithmetic and one for clipping; the other tests each pin down one formula with channels worked
 * out by hand. The surfaces come from the Picture fixture, whose guard must stay intact when a
 * rectangle leaves the surface.
 */
#include <vector>

#include <gtest/gtest.h>

#include "game/graphics/Surface.h"
#include "tests/game/graphics/SurfaceFixtures.h"

namespace {

using surface_test::Picture;

// The fourth byte is cast before its shift, because an int of 128 or more would overflow into the
// sign bit when moved up by 24.
DWORD Pixel(int a, int r, int g, int b)
{
    return static_cast<DWORD>(a) << 24 | r << 16 | g << 8 | b;
}

struct FilterCase {
    const char* name;
    void (CSurface::*filter)(int, int, int, int);
    int b, g, r;
};

// One pixel B = 100, G = 150, R = 200 (Y = 125) through each filter; the fourth byte stays.
const FilterCase kFilters[] = {
    {"mono", &CSurface::FilterMono, 125, 125, 125},
    {"sepia", &CSurface::FilterSepia, 98, 122, 149},
    {"red", &CSurface::FilterRed, 81, 121, 200},
    {"blue", &CSurface::FilterBlue, 119, 113, 150},
    {"negative", &CSurface::FilterNegative, 155, 105, 55},
    {"warm", &CSurface::FilterWarm, 100, 104, 220},
    {"green", &CSurface::FilterGreen, 63, 163, 125},
    {"deep red", &CSurface::FilterDeepRed, 25, 38, 206},
};

class FilterTable : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterTable, OnePixel)
{
    const FilterCase& c = GetParam();
    Picture p(1, 1, Pixel(0x5A, 200, 150, 100));
    (p.s.*c.filter)(0, 0, 1, 1);
    EXPECT_EQ(Pixel(0x5A, c.r, c.g, c.b), p.At(0, 0)) << c.name;
}

TEST_P(FilterTable, ClippedToTheSurface)
{
    const FilterCase& c = GetParam();
    // The rectangle is position and size: −2 + 5 = 3, so only columns and rows 0 to 2 change,
    // while (3, 0) and (0, 3) keep their colour.
    Picture p(4, 4, Pixel(0x5A, 200, 150, 100));
    (p.s.*c.filter)(-2, -2, 5, 5);
    EXPECT_EQ(Pixel(0x5A, c.r, c.g, c.b), p.At(2, 2)) << c.name;
    EXPECT_EQ(Pixel(0x5A, 200, 150, 100), p.At(3, 0)) << c.name;
    EXPECT_EQ(Pixel(0x5A, 200, 150, 100), p.At(0, 3)) << c.name;
    (p.s.*c.filter)(3, 3, 1000, 1000);
    EXPECT_TRUE(p.GuardIntact()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Filters, FilterTable, testing::ValuesIn(kFilters));

TEST(Filter, LumaWeights)
{
    // Blue carries 151, green 77, red 28.
    Picture p(3, 1);
    p.At(0, 0) = Pixel(0, 0, 0, 255);
    p.At(1, 0) = Pixel(0, 0, 255, 0);
    p.At(2, 0) = Pixel(0, 255, 0, 0);
    p.s.FilterMono(0, 0, 3, 1);
    // The weights add up to 256 and fractions are dropped: 151 × 255 >> 8 = 150, 77 × 255 >> 8 =
    // 76, 28 × 255 >> 8 = 27.
    EXPECT_EQ(Pixel(0, 150, 150, 150), p.At(0, 0));
    EXPECT_EQ(Pixel(0, 76, 76, 76), p.At(1, 0));
    EXPECT_EQ(Pixel(0, 27, 27, 27), p.At(2, 0));
}

TEST(Filter, NegativeTwiceRestores)
{
    Picture p(16, 1);
    for (int i = 0; i < 16; ++i)
        p.At(i, 0) = 0x01020304u * (i * 15);
    std::vector<DWORD> before = p.px;
    p.s.FilterNegative(0, 0, 16, 1);
    EXPECT_NE(before, p.px);
    p.s.FilterNegative(0, 0, 16, 1);
    EXPECT_EQ(before, p.px);
}

TEST(Tint, HalfBlackHalvesEveryChannel)
{
    Picture src(2, 1, Pixel(0x77, 51, 100, 201)), dst(2, 1, 0);
    dst.s.DrawTinted(0, 0, 2, 1, &src.s, 0, 0, 0x80000000u, 0);
    // At strength 128 toward 0, 51 + ((0 − 51) × 128 >> 8) = 51 − 26 = 25: the shift of a negative
    // product rounds down.
    EXPECT_EQ(Pixel(0x77, 25, 50, 100), dst.At(0, 0));
    EXPECT_EQ(Pixel(0x77, 25, 50, 100), dst.At(1, 0));
}

TEST(Tint, TintComponentsComeFromTheLowBytes)
{
    // Tint 0xFF0000FF: full strength toward red.
    Picture src(1, 1, Pixel(0x10, 0, 0, 0)), dst(1, 1, 0);
    dst.s.DrawTinted(0, 0, 1, 1, &src.s, 0, 0, 0xFF0000FFu, 0);
    // Full strength falls one short of the tint, since 255 × 255 >> 8 = 254.
    EXPECT_EQ(Pixel(0x10, 254, 0, 0), dst.At(0, 0));
}

TEST(Tint, BlendedByTheSourceAlpha)
{
    Picture src(1, 1, Pixel(0x80, 200, 200, 200)), dst(1, 1, Pixel(0x33, 0, 0, 0));
    // Tint strength 0: t = s; then d + ((t − d) × 128 >> 8) and the fourth byte := α.
    dst.s.BlitTinted(0, 0, 1, 1, &src.s, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(Pixel(0x80, 100, 100, 100), dst.At(0, 0));
}

TEST(Tint, ClippedAtNegativePositions)
{
    Picture src(4, 4, Pixel(0, 8, 8, 8)), dst(2, 2, 0xEEEEEEEE);
    // Only source pixel (3, 3) lands on the surface, at −3 + 3 = 0 both ways.
    dst.s.CopyTinted(-3, -3, 4, 4, &src.s, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Pixel(0, 8, 8, 8), dst.At(0, 0));
    EXPECT_EQ(0xEEEEEEEEu, dst.At(1, 0));
    EXPECT_EQ(0xEEEEEEEEu, dst.At(0, 1));
    EXPECT_TRUE(dst.GuardIntact());
}

TEST(Silhouette, MovesTowardTheColourByTheSourceAlpha)
{
    Picture src(2, 1), dst(2, 1, Pixel(0x44, 0, 0, 0));
    src.At(0, 0) = Pixel(255, 1, 2, 3);
    src.At(1, 0) = Pixel(0, 1, 2, 3);
    dst.s.BlendSilhouetteRgb(0, 0, 2, 1, &src.s, 0, 0, RGB(255, 255, 0));
    // The source's own colour plays no part, and the destination keeps its fourth byte.
    EXPECT_EQ(Pixel(0x44, 254, 254, 0), dst.At(0, 0));
    EXPECT_EQ(Pixel(0x44, 0, 0, 0), dst.At(1, 0));
}

} // namespace
