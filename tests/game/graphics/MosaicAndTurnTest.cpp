#include <vector>

#include <gtest/gtest.h>

#include "game/graphics/Surface.h"
#include "game/graphics/Transitions.h"

namespace {

struct Pic {
    Pic(int width, int height, DWORD fill = 0) : w(width), h(height), px(static_cast<size_t>(width) * height, fill)
    {
        s.AttachBits(w, h, 32, px.data());
    }
    DWORD& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    int w, h;
    std::vector<DWORD> px;
    CSurface s;
};

// Blocks of 8 (t = 0) average their own pixels, the last ones cut at the picture's edges; the
// destination keeps its fourth byte.
TEST(MosaicBlocks, EachBlockTakesTheMeanOfItsPixels)
{
    Pic src(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            src.at(x, y) = static_cast<DWORD>((x & 255) | ((y * 10) << 8) | ((x < 4 ? 200 : 0) << 16));
    Pic dst(20, 10, 0x7F000000u);
    Mosaic(&dst.s, &src.s, 0.0f);
    struct Case {
        int x, y;
        DWORD expected;
    };
    const Case cases[] = {
        // x 0..7, y 0..7: B mean 3, G mean 35, R mean 100.
        {0, 0, 0x7F642303u}, {7, 7, 0x7F642303u},
        // x 16..19, y 0..7: B mean 17, G 35, R 0.
        {19, 0, 0x7F002311u},
        // x 8..15, y 8..9: B mean 11, G mean 85.
        {8, 9, 0x7F00550Bu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, dst.at(c.x, c.y)) << c.x << "," << c.y;
}

// A turn whose centre lies distant off the picture takes the 64-bit path and finds nothing but the
// backing; one close it the 32-bit path, with the same rule.
TEST(TurnPaths, FarAndNearCentresAgreeOnTheRules)
{
    Pic src(8, 8, 0x00112233u);
    Pic backing(8, 8, 0x00445566u);
    Pic distant(8, 8, 0xAA000000u);
    distant.s.Rotate(0, 0, 8, 8, &src.s, 0, 0, 8, 8, 1 << 30, 1 << 30, 90.0f, &backing.s);
    for (DWORD p : distant.px)
        EXPECT_EQ(0xAA445566u, p);
    Pic none(8, 8, 0xAA000000u);
    none.s.Rotate(0, 0, 8, 8, &src.s, 0, 0, 8, 8, -(1 << 30), 4, 45.0f, nullptr);
    for (DWORD p : none.px)
        EXPECT_EQ(0xAA000000u, p);
    Pic closeBy(8, 8, 0xAA000000u);
    closeBy.s.Rotate(0, 0, 8, 8, &src.s, 0, 0, 8, 8, 4, 4, 0.0f, &backing.s);
    for (DWORD p : closeBy.px)
        EXPECT_EQ(0xAA112233u, p);
}

} // namespace
