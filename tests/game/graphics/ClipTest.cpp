/*
 * Runs ClipRect over a table of rectangles and over two overloads that the table does not reach.
 * The function takes position, size and source offset by reference, so a test copies its inputs
 * into locals, calls it, and reads the clipped values back from the same variables. The return
 * value says whether anything is left to draw, and the table looks at the clipped values only when
 * it is true.
 */
#include <climits>

#include <gtest/gtest.h>

#include "game/graphics/Clip.h"

namespace {

// One call and its outcome: destination and source sizes, the rectangle going in, the expected
// return value, then the rectangle expected back. For rows with ok false the six e values are
// placeholders that nothing compares.
struct ClipCase {
    const char* name;
    int dstW, dstH, srcW, srcH;
    int dx, dy, w, h, sx, sy;
    bool ok;
    int ex, ey, ew, eh, esx, esy;
};

// A cut on one side has to move the other side too. With sx = -5 the first five columns do not
// exist, so dx goes from 10 to 15, w from 20 to 15 and sx to 0. With dx = -3 and sx = -7 the cuts
// are not added up: the larger, 7, applies to both, giving dx 4, w 13 and sx 0.
const ClipCase kCases[] = {
    {"in bounds unchanged", 800, 600, 100, 100, 10, 20, 50, 60, 5, 6, true, 10, 20, 50, 60, 5, 6},
    {"negative dx cuts the left", 800, 600, 100, 100, -10, 0, 100, 10, 0, 0, true, 0, 0, 90, 10, 10, 0},
    {"negative dy cuts the top", 800, 600, 100, 100, 0, -30, 10, 100, 0, 0, true, 0, 0, 10, 70, 0, 30},
    {"right edge", 800, 600, 1000, 100, 750, 0, 100, 10, 0, 0, true, 750, 0, 50, 10, 0, 0},
    {"bottom edge", 800, 600, 100, 1000, 0, 590, 10, 100, 0, 0, true, 0, 590, 10, 10, 0, 0},
    {"source right edge", 800, 600, 100, 100, 0, 0, 50, 10, 80, 0, true, 0, 0, 20, 10, 80, 0},
    {"negative sx moves dx", 800, 600, 100, 100, 10, 0, 20, 10, -5, 0, true, 15, 0, 15, 10, 0, 0},
    {"larger of both left cuts", 800, 600, 100, 100, -3, 0, 20, 10, -7, 0, true, 4, 0, 13, 10, 0, 0},
    {"oversized source", 800, 600, 2000, 2000, 0, 0, 2000, 2000, 0, 0, true, 0, 0, 800, 600, 0, 0},
    // Left of or above the destination, the rectangle loses what lies outside it and no more:
    // what is left is bounded by the rectangle less the cut, by the destination and the source.
    {"wider than the destination from the left", 800, 600, 1000, 100, -10, 0, 810, 10, 0, 0, true,
     0, 0, 800, 10, 10, 0},
    {"destination's width from the left", 800, 600, 800, 100, -10, 0, 800, 10, 0, 0, true, 0, 0, 790, 10, 10, 0},
    {"narrower than its source from the left", 800, 600, 100, 100, -10, 0, 50, 10, 0, 0, true,
     0, 0, 40, 10, 10, 0},
    {"first strip frame above the top", 800, 600, 10, 150, 0, -10, 10, 50, 0, 0, true, 0, 0, 10, 40, 0, 10},
    {"middle strip frame above the top", 800, 600, 10, 150, 0, -10, 10, 50, 0, 50, true, 0, 0, 10, 40, 0, 60},
    {"last strip frame above the top", 800, 600, 10, 150, 0, -10, 10, 50, 0, 100, true, 0, 0, 10, 40, 0, 110},
    {"source rectangle at its right edge from the left", 800, 600, 100, 100, -10, 0, 50, 10, 50, 0, true,
     0, 0, 40, 10, 60, 0},
    {"zero width", 800, 600, 100, 100, 0, 0, 0, 10, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"negative width", 800, 600, 100, 100, 0, 0, -5, 10, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"dx at right edge", 800, 600, 100, 100, 800, 0, 10, 10, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"entirely left", 800, 600, 100, 100, -20, 0, 20, 10, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"source beyond", 800, 600, 100, 100, 0, 0, 10, 10, 100, 0, false, 0, 0, 0, 0, 0, 0},
    {"empty destination", 0, 600, 100, 100, 0, 0, 10, 10, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"empty source", 800, 600, 0, 100, 0, 0, 10, 10, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"huge width from the left", 800, 600, 100000, 100, -5, 0, INT_MAX, 10, 0, 0, true, 0, 0, 800, 10, 5, 0},
    {"INT_MIN position", 800, 600, 100, 100, INT_MIN, 0, INT_MAX, 10, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"INT_MAX position", 800, 600, 100, 100, INT_MAX, 0, INT_MAX, 10, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"INT_MAX source position", 800, 600, 100, 100, 0, 0, 10, 10, INT_MAX, 0, false, 0, 0, 0, 0, 0, 0},
};

class ClipTable : public testing::TestWithParam<ClipCase> {};

TEST_P(ClipTable, ClipsBothRectangles)
{
    const ClipCase& c = GetParam();
    int dx = c.dx, dy = c.dy, w = c.w, h = c.h, sx = c.sx, sy = c.sy;
    // The row's name is attached to each check because the parameterised test is numbered, not
    // named, by default.
    ASSERT_EQ(c.ok, ClipRect(c.dstW, c.dstH, dx, dy, w, h, c.srcW, c.srcH, sx, sy)) << c.name;
    if (!c.ok)
        return;
    EXPECT_EQ(c.ex, dx) << c.name;
    EXPECT_EQ(c.ey, dy) << c.name;
    EXPECT_EQ(c.ew, w) << c.name;
    EXPECT_EQ(c.eh, h) << c.name;
    EXPECT_EQ(c.esx, sx) << c.name;
    EXPECT_EQ(c.esy, sy) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipTable, testing::ValuesIn(kCases));

TEST(Clip, DestinationOnly)
{
    int x = -2, y = 3, w = 10, h = 10;
    // Two columns lie left of the destination, which leaves 8, and its width of 4 then limits w.
    // Below y = 3 there are 2 of the 5 rows.
    ASSERT_TRUE(ClipRect(4, 5, x, y, w, h));
    EXPECT_EQ(0, x);
    EXPECT_EQ(3, y);
    EXPECT_EQ(4, w);
    EXPECT_EQ(2, h);
}

TEST(Clip, TwoSourcesMoveTogether)
{
    // The second source is the narrowest and starts left of its picture.
    int dx = 0, dy = 0, w = 50, h = 5, ax = 10, ay = 0, bx = -4, by = 1;
    // The cut of 4 that bx needs shifts dx and ax as well, so ax becomes 14 and the pictures stay
    // aligned. That leaves 46 columns, which the second source's width of 20 reduces to 20.
    ASSERT_TRUE(ClipRect(800, 600, dx, dy, w, h, 100, 100, ax, ay, 20, 100, bx, by));
    EXPECT_EQ(4, dx);
    EXPECT_EQ(14, ax);
    EXPECT_EQ(0, bx);
    EXPECT_EQ(20, w);
    EXPECT_EQ(5, h);
    EXPECT_EQ(0, ay);
    EXPECT_EQ(1, by);
}

} // namespace
