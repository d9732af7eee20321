#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "game/graphics/Surface.h"
#include "game/graphics/Transitions.h"

namespace {

// DWORD pixels: A << 24 | R << 16 | G << 8 | B.
DWORD Px(int b, int g, int r, int a)
{
    return static_cast<DWORD>(b | (g << 8) | (r << 16) | (a << 24));
}

// A picture of w × h pixels over its own memory, as a view with its own MMX flag.
struct Pic {
    Pic(int width, int height, DWORD fill = 0, int packed = 0)
        : w(width), h(height), mmx(packed), px(static_cast<size_t>(width) * height, fill)
    {
        s.AttachBits(w, h, 32, px.data());
        s.SetMMXFlag(&mmx);
    }
    DWORD& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    DWORD at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    int w, h;
    int mmx;
    std::vector<DWORD> px;
    CSurface s;
};

// Each pixel different: B = x, G = y, R = x + y, A = 255 (for pictures up to 256 × 256).
void Gradient(Pic& p)
{
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            p.at(x, y) = Px(x & 255, y & 255, (x + y) & 255, 255);
}

int CountEqual(const Pic& p, int x0, int y0, int x1, int y1, const Pic& ref)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += p.at(x, y) == ref.at(x, y);
    return n;
}

// Pixels whose B, G, R equal the reference's (the stretches leave the fourth byte).
int CountSameColour(const Pic& p, const Pic& ref)
{
    int n = 0;
    for (size_t i = 0; i < p.px.size(); ++i)
        n += (p.px[i] & 0xFFFFFF) == (ref.px[i] & 0xFFFFFF);
    return n;
}

int CountValue(const Pic& p, int x0, int y0, int x1, int y1, DWORD v)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += p.at(x, y) == v;
    return n;
}

// ---- cross-fade ----

struct FadeCase {
    float t;
    int packed;
    DWORD expected;
};

TEST(TransitionTest, CrossfadeAtStartMiddleAndEndOnBothPaths)
{
    const DWORD from = Px(10, 20, 30, 40);
    const DWORD to = Px(210, 120, 30, 240);
    const FadeCase cases[] = {
        {0.0f, 0, from},
        {0.0f, 1, from},
        {0.5f, 0, Px(110, 70, 30, 40)},
        {0.5f, 1, Px(110, 70, 30, 140)},
        // At t = 1 `to` is blended at 255, not copied.
        {1.0f, 0, Px(209, 119, 30, 40)},
        {1.0f, 1, Px(208, 119, 30, 238)},
        {7.0f, 0, Px(209, 119, 30, 40)},
    };
    for (const FadeCase& c : cases) {
        Pic dst(8, 2, 0, c.packed), a(8, 2, to), b(8, 2, from);
        TransCrossfade(&dst.s, &a.s, &b.s, c.t);
        EXPECT_EQ(CountValue(dst, 0, 0, 8, 2, c.expected), 16) << "t " << c.t << " packed " << c.packed;
    }
}

// ---- half-transparent bands ----

// Vertically the bands are rows; horizontally columns, in even widths (t = 0.2 gives
// trunc(1.6) = 1 column, rounded up to 2).
TEST(TransitionTest, HalfBandsGrowFromBothEdges)
{
    const DWORD black = 0, grey = Px(200, 200, 200, 0), mid = Px(100, 100, 100, 0);
    struct Case {
        bool vertical;
        float t;
        DWORD lines[8];
    } cases[] = {
        {true, 0.0f, {black, black, black, black, black, black, black, black}},
        {true, 0.25f, {mid, mid, black, black, black, black, mid, mid}},
        {true, 0.75f, {mid, mid, grey, grey, grey, grey, mid, mid}},
        {true, 1.0f, {grey, grey, grey, grey, grey, grey, grey, grey}},
        {false, 0.0f, {black, black, black, black, black, black, black, black}},
        {false, 0.2f, {mid, mid, black, black, black, black, mid, mid}},
        {false, 1.0f, {grey, grey, grey, grey, grey, grey, grey, grey}},
    };
    for (const Case& c : cases) {
        const int w = c.vertical ? 4 : 8, h = c.vertical ? 8 : 2;
        Pic dst(w, h), to(w, h, grey), from(w, h, black);
        (c.vertical ? TransHalfBandsV : TransHalfBandsH)(&dst.s, &to.s, &from.s, c.t);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(c.vertical ? dst.at(1, i) : dst.at(i, 1), c.lines[i])
                << (c.vertical ? "row " : "column ") << i << " t " << c.t;
    }
}

// ---- rule wipe ----

TEST(TransitionTest, RuleWipeOnBothPaths)
{
    // Six pixels so that the packed path has a pair left over after its groups of four.
    const BYTE mask[6] = {0, 64, 128, 255, 200, 100};
    struct Case {
        float t;
        int packed;
        int values[6]; // the channel value of white `from` over black `to`
    } cases[] = {
        {0.0f, 0, {255, 255, 255, 255, 255, 255}},
        {0.0f, 1, {253, 253, 253, 253, 253, 253}},
        {0.5f, 0, {0, 63, 127, 253, 199, 99}},
        {0.5f, 1, {0, 63, 127, 253, 199, 99}},
        {1.0f, 0, {0, 0, 0, 0, 0, 0}},
        {1.0f, 1, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Pic dst(6, 1, Px(1, 2, 3, 77), c.packed), to(6, 1, Px(0, 0, 0, 0)), from(6, 1, Px(255, 255, 255, 255));
        TransRule(&dst.s, &to.s, &from.s, mask, c.t);
        for (int x = 0; x < 6; ++x) {
            int v = c.values[x];
            // The plain path leaves the fourth byte; the packed one blends it like the others.
            DWORD expected = Px(v, v, v, c.packed ? v : 77);
            EXPECT_EQ(dst.at(x, 0), expected) << "t " << c.t << " packed " << c.packed << " x " << x;
        }
    }
}

TEST(TransitionTest, RuleWipeAtEndShowsToExactly)
{
    for (int packed = 0; packed < 2; ++packed) {
        Pic dst(16, 4, 0, packed), to(16, 4), from(16, 4, Px(9, 9, 9, 9));
        Gradient(to);
        std::vector<BYTE> mask(16 * 4);
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = static_cast<BYTE>(i * 37);
        TransRule(&dst.s, &to.s, &from.s, mask.data(), 1.0f);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(dst.at(x, y) & 0xFFFFFF, to.at(x, y) & 0xFFFFFF) << packed << " " << x << "," << y;
    }
}

// ---- dither ----

TEST(TransitionTest, DitherFollowsThePatternTable)
{
    const DWORD from = Px(255, 0, 0, 1), to = Px(0, 255, 0, 2);
    for (float t : {0.0f, 0.5f, 0.55f, 1.0f}) {
        int level = t >= 1.0f ? 15 : static_cast<int>(t * 16);
        Pic dst(16, 16, Px(0, 0, 0, 9)), a(16, 16, to), b(16, 16, from);
        TransDither(&dst.s, &a.s, &b.s, 4, t);
        for (int by = 0; by < 4; ++by)
            for (int bx = 0; bx < 4; ++bx) {
                DWORD src = g_ditherPattern[level][bx * 4 + by] == 255 ? from : to;
                DWORD expected = (src & 0xFFFFFF) | 0x09000000; // the fourth byte stays
                EXPECT_EQ(CountValue(dst, bx * 4, by * 4, bx * 4 + 4, by * 4 + 4, expected), 16)
                    << "t " << t << " block " << bx << "," << by;
            }
    }
}

TEST(TransitionTest, DitherWithBlockOneOrLessCopiesTo)
{
    for (int block : {1, 0, -3}) {
        Pic dst(8, 8), to(8, 8), from(8, 8, Px(1, 1, 1, 1));
        Gradient(to);
        TransDither(&dst.s, &to.s, &from.s, block, 0.3f);
        EXPECT_EQ(CountEqual(dst, 0, 0, 8, 8, to), 64) << block;
    }
}

TEST(TransitionTest, DitherCutsTheLastBlocksAtTheEdges)
{
    const DWORD from = Px(255, 0, 0, 0), to = Px(0, 255, 0, 0);
    Pic dst(10, 7), a(10, 7, to), b(10, 7, from);
    TransDither(&dst.s, &a.s, &b.s, 4, 0.0f); // level 0: every block from `from`
    EXPECT_EQ(CountValue(dst, 0, 0, 10, 7, from), 70);
}

// ---- fan and clock (fixed to the 800 × 600 picture) ----

struct Screens {
    Screens() : dst(800, 600, Px(1, 2, 3, 4)), to(800, 600, Px(0, 200, 0, 0)), from(800, 600, Px(0, 0, 200, 0)) {}
    Pic dst, to, from;
};

TEST(TransitionTest, FanShowsFromAtStartAndToAtEnd)
{
    Screens s;
    TransFan(&s.dst.s, &s.to.s, &s.from.s, 0.0f);
    EXPECT_EQ(CountEqual(s.dst, 0, 0, 800, 600, s.from), 800 * 600);
    TransFan(&s.dst.s, &s.to.s, &s.from.s, 1.0f);
    EXPECT_EQ(CountEqual(s.dst, 0, 0, 800, 600, s.to), 800 * 600);
}

TEST(TransitionTest, FanHalfWayTurnsEachBladeByFortyFiveDegrees)
{
    Screens s;
    TransFan(&s.dst.s, &s.to.s, &s.from.s, 0.5f);
    const DWORD to = s.to.at(0, 0), from = s.from.at(0, 0);
    // Bottom row: left quadrant `to` near the centre, right quadrant `from` near the centre.
    EXPECT_EQ(s.dst.at(10, 599), from);
    EXPECT_EQ(s.dst.at(390, 599), to);
    EXPECT_EQ(s.dst.at(410, 599), from);
    EXPECT_EQ(s.dst.at(790, 599), to);
    // Top row: the mirror image.
    EXPECT_EQ(s.dst.at(10, 0), to);
    EXPECT_EQ(s.dst.at(390, 0), from);
    EXPECT_EQ(s.dst.at(410, 0), to);
    EXPECT_EQ(s.dst.at(790, 0), from);
    // Roughly half of the picture has turned.
    int turned = CountValue(s.dst, 0, 0, 800, 600, to);
    EXPECT_GT(turned, 800 * 600 * 4 / 10);
    EXPECT_LT(turned, 800 * 600 * 6 / 10);
}

TEST(TransitionTest, ClockSweepsQuadrantsClockwise)
{
    const DWORD mark = Px(1, 2, 3, 4);
    {
        Screens s;
        TransClock(&s.dst.s, &s.to.s, &s.from.s, 0.0f);
        EXPECT_EQ(CountEqual(s.dst, 400, 0, 800, 300, s.from), 400 * 300); // always drawn
        EXPECT_EQ(CountValue(s.dst, 0, 0, 400, 600, mark), 400 * 600);
        EXPECT_EQ(CountValue(s.dst, 400, 300, 800, 600, mark), 400 * 300);
    }
    {
        Screens s;
        TransClock(&s.dst.s, &s.to.s, &s.from.s, 0.25f);
        EXPECT_EQ(CountEqual(s.dst, 400, 0, 800, 300, s.to), 400 * 300);
        EXPECT_EQ(CountValue(s.dst, 0, 0, 400, 600, mark), 400 * 600);
        EXPECT_EQ(CountValue(s.dst, 400, 300, 800, 600, mark), 400 * 300);
    }
    {
        Screens s;
        TransClock(&s.dst.s, &s.to.s, &s.from.s, 0.5f);
        EXPECT_EQ(CountEqual(s.dst, 400, 0, 800, 600, s.to), 400 * 600);
        EXPECT_EQ(CountValue(s.dst, 0, 0, 400, 600, mark), 400 * 600);
    }
    {
        Screens s;
        TransClock(&s.dst.s, &s.to.s, &s.from.s, 0.625f);
        // Bottom-left half swept: next to the centre row the hand has passed, at the bottom
        // left corner not yet.
        EXPECT_EQ(s.dst.at(10, 599), s.from.at(0, 0));
        EXPECT_EQ(s.dst.at(390, 599), s.to.at(0, 0));
        EXPECT_EQ(CountValue(s.dst, 0, 0, 400, 300, mark), 400 * 300);
    }
    {
        Screens s;
        TransClock(&s.dst.s, &s.to.s, &s.from.s, 1.0f);
        EXPECT_EQ(CountEqual(s.dst, 0, 0, 800, 600, s.to), 800 * 600);
    }
}

TEST(TransitionTest, FanOnASmallPictureStaysInside)
{
    // The quadrant rows are those of the 800 × 600 picture: a smaller one is left alone, not
    // overrun.
    // Canary pixels before and after the destination's own.
    const int w = 40, h = 30, guard = 800 * 4;
    const DWORD canary = 0xC0FFEE11u, fill = Px(5, 5, 5, 5);
    std::vector<DWORD> block(static_cast<size_t>(w) * h + 2 * guard, canary);
    std::fill(block.begin() + guard, block.end() - guard, fill);
    CSurface dst;
    dst.AttachBits(w, h, 32, block.data() + guard);
    Pic to(w, h, Px(1, 2, 3, 4)), from(w, h, Px(9, 8, 7, 6));
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        TransFan(&dst, &to.s, &from.s, t);
        TransClock(&dst, &to.s, &from.s, t);
    }
    int canaries = 0, untouched = 0;
    for (int i = 0; i < guard; ++i)
        canaries += (block[i] == canary) + (block[block.size() - 1 - i] == canary);
    for (int i = 0; i < w * h; ++i)
        untouched += block[guard + i] == fill;
    EXPECT_EQ(2 * guard, canaries);
    EXPECT_EQ(w * h, untouched);
}

// ---- mosaic ----

TEST(TransitionTest, MosaicAveragesBlocksCutAtTheEdges)
{
    Pic src(90, 45), dst(90, 45, Px(0, 0, 0, 33));
    Gradient(src);
    Mosaic(&dst.s, &src.s, 1.0f); // 40 × 40 blocks: 40, 40, 10 columns; 40, 5 rows
    // Block (0, 0): x 0..39 mean 19, y 0..39 mean 19, x + y mean 39.
    EXPECT_EQ(dst.at(0, 0), Px(19, 19, 39, 33));
    EXPECT_EQ(dst.at(39, 39), Px(19, 19, 39, 33));
    // Block (2, 0): x 80..89 mean 84.
    EXPECT_EQ(dst.at(85, 10), Px(84, 19, 104, 33));
    // Block (2, 1): x 80..89, y 40..44 mean 42.
    EXPECT_EQ(dst.at(89, 44), Px(84, 42, 126, 33));

    Mosaic(&dst.s, &src.s, 0.5f); // 24 × 24 blocks
    EXPECT_EQ(dst.at(23, 0), Px(11, 11, 23, 33));
    EXPECT_EQ(dst.at(24, 24), Px(35, 34, 69, 33)); // rows 24..44: 21 rows, mean 34

    Mosaic(&dst.s, &src.s, 0.0f); // 8 × 8 blocks
    EXPECT_EQ(dst.at(7, 7), Px(3, 3, 7, 33));
    EXPECT_EQ(dst.at(8, 0), Px(11, 3, 15, 33));
}

// ---- blur ----

// The literal window: the means of B, G, R over x − r..x + r cut to the row.
void BlurBrute(Pic& dst, const Pic& src, int r)
{
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            int lo = std::max(0, x - r), hi = std::min(src.w - 1, x + r);
            int sum[3] = {0, 0, 0};
            for (int i = lo; i <= hi; ++i)
                for (int c = 0; c < 3; ++c)
                    sum[c] += (src.at(i, y) >> (8 * c)) & 255;
            int n = hi - lo + 1;
            DWORD keep = dst.at(x, y) & 0xFF000000;
            dst.at(x, y) = keep | Px(sum[0] / n, sum[1] / n, sum[2] / n, 0);
        }
}

TEST(TransitionTest, BlurMatchesTheLiteralWindow)
{
    srand(7);
    Pic src(37, 3);
    for (DWORD& p : src.px)
        p = static_cast<DWORD>(rand()) << 16 ^ static_cast<DWORD>(rand());
    for (float t : {2.0f / 320, 5.0f / 320, 0.1f, 36.0f / 320, 0.5f, 1.0f}) {
        int r = static_cast<int>(t * 320);
        Pic got(37, 3, Px(0, 0, 0, 0x5A)), want(37, 3, Px(0, 0, 0, 0x5A));
        BlurH(&got.s, &src.s, t);
        BlurBrute(want, src, r);
        EXPECT_EQ(got.px, want.px) << "r " << r;
    }
}

TEST(TransitionTest, BlurOfAFullRowAtTheRightEdge)
{
    srand(11);
    Pic src(800, 2);
    for (DWORD& p : src.px)
        p = static_cast<DWORD>(rand()) << 16 ^ static_cast<DWORD>(rand());
    Pic got(800, 2), want(800, 2);
    BlurH(&got.s, &src.s, 1.0f); // r = 320: x = 799 averages 479..799
    BlurBrute(want, src, 320);
    EXPECT_EQ(got.px, want.px);
}

TEST(TransitionTest, BlurInPlaceAndBelowRadiusTwo)
{
    srand(3);
    Pic pic(50, 2);
    for (DWORD& p : pic.px)
        p = static_cast<DWORD>(rand()) << 16 ^ static_cast<DWORD>(rand());
    Pic want(50, 2);
    want.px = pic.px;
    BlurBrute(want, pic, 16);
    BlurH(&pic.s, &pic.s, 0.05f);
    EXPECT_EQ(pic.px, want.px);

    Pic src(10, 1), dst(10, 1);
    Gradient(src);
    BlurH(&dst.s, &src.s, 1.0f / 320); // r = 1: a copy
    EXPECT_EQ(dst.px, src.px);
    Pic dst0(10, 1);
    BlurH(&dst0.s, &src.s, 0.0f);
    EXPECT_EQ(dst0.px, src.px);
}

// ---- iris ----

TEST(TransitionTest, CircleWipeFillsTheRowsItReaches)
{
    const DWORD mark = Px(1, 1, 1, 1), in = Px(0, 0, 255, 0), out = Px(255, 0, 0, 0);
    Pic dst(21, 21, mark), inside(21, 21, in), outside(21, 21, out);
    CircleWipe(&dst.s, 10, 10, 5, &inside.s, &outside.s);
    // Centre row: columns 5..14 inside, the rest outside.
    for (int x = 0; x < 21; ++x)
        EXPECT_EQ(dst.at(x, 10), (x >= 5 && x < 15) ? in : out) << x;
    // Rows 5..15 are reached, the others kept.
    EXPECT_EQ(CountValue(dst, 0, 0, 21, 5, mark), 21 * 5);
    EXPECT_EQ(CountValue(dst, 0, 16, 21, 21, mark), 21 * 5);
    EXPECT_EQ(dst.at(10, 5), in);
    EXPECT_EQ(dst.at(0, 5), out);

    Pic keep(21, 21, mark);
    CircleWipe(&keep.s, 10, 10, -1, &inside.s, &outside.s);
    EXPECT_EQ(CountValue(keep, 0, 0, 21, 21, mark), 21 * 21);
    // Without an outside picture only the inside columns change.
    CircleWipe(&keep.s, 10, 10, 3, &inside.s, nullptr);
    EXPECT_EQ(keep.at(0, 10), mark);
    EXPECT_EQ(keep.at(10, 10), in);
}

TEST(TransitionTest, CircleWipeWithAHugeRadiusCoversEverything)
{
    Pic dst(30, 20), inside(30, 20, Px(9, 9, 9, 9)), outside(30, 20);
    CircleWipe(&dst.s, 15, 10, 0x7FFFFFFF, &inside.s, &outside.s);
    EXPECT_EQ(CountValue(dst, 0, 0, 30, 20, Px(9, 9, 9, 9)), 600);
    // Far off the picture nothing is drawn.
    Pic away(30, 20, Px(1, 1, 1, 1));
    CircleWipe(&away.s, 15, -100000, 50, &inside.s, &outside.s);
    EXPECT_EQ(CountValue(away, 0, 0, 30, 20, Px(1, 1, 1, 1)), 600);
}

// ---- collapse ----

// B = x & 255, G = x >> 8, R = y & 255, A = y >> 8: every pixel of an 800 × 600 picture differs.
void Coordinates(Pic& p)
{
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            p.at(x, y) = Px(x & 255, x >> 8, y & 255, y >> 8);
}

TEST(TransitionTest, CollapseVerticalSqueezesBetweenBlackBands)
{
    Pic src(800, 600), dst(800, 600, Px(7, 7, 7, 7));
    Coordinates(src);
    CollapseV(&dst.s, &src.s, 0.0f);
    EXPECT_EQ(dst.px, src.px);

    CollapseV(&dst.s, &src.s, 0.5f);
    EXPECT_EQ(CountValue(dst, 0, 0, 800, 150, 0), 800 * 150);
    EXPECT_EQ(CountValue(dst, 0, 450, 800, 600, 0), 800 * 150);
    // Columns 200..599 over 800 × 300: column 0 shows source column 200, column 400 column 400.
    EXPECT_EQ(dst.at(0, 150) & 0xFFFF, src.at(200, 0) & 0xFFFF);
    EXPECT_EQ(dst.at(400, 300) & 0xFFFF, src.at(400, 0) & 0xFFFF);

    CollapseV(&dst.s, &src.s, 1.0f);
    EXPECT_EQ(CountValue(dst, 0, 0, 800, 600, 0), 800 * 600);
}

TEST(TransitionTest, CollapseHorizontalSqueezesBetweenBlackBands)
{
    Pic src(800, 600), dst(800, 600, Px(7, 7, 7, 7));
    Coordinates(src);
    CollapseH(&dst.s, &src.s, 0.0f);
    EXPECT_EQ(dst.px, src.px);
    CollapseH(&dst.s, &src.s, 0.5f);
    EXPECT_EQ(CountValue(dst, 0, 0, 200, 600, 0), 200 * 600);
    EXPECT_EQ(CountValue(dst, 600, 0, 800, 600, 0), 200 * 600);
    // Rows 150..449 over 400 × 600: row 0 shows source row 150.
    EXPECT_EQ((dst.at(200, 0) >> 16) & 255, (src.at(0, 150) >> 16) & 255);
    CollapseH(&dst.s, &src.s, 2.0f);
    EXPECT_EQ(CountValue(dst, 0, 0, 800, 600, 0), 800 * 600);
}

// ---- box zoom and strips ----

TEST(TransitionTest, BoxZoomFollowsItsTable)
{
    Pic src(800, 600), dst(800, 600, Px(7, 7, 7, 7));
    Coordinates(src);
    // Type 46 at its middle step: black top half, source columns 200..599 below.
    TransBoxZoom(&dst.s, &src.s, nullptr, 46, 8);
    EXPECT_EQ(CountValue(dst, 0, 0, 800, 300, 0), 800 * 300);
    EXPECT_EQ(dst.at(0, 300) & 0xFFFFFF, src.at(200, 0) & 0xFFFFFF);
    // Type 48 at step 4 (A = 200): a black band on the right.
    TransBoxZoom(&dst.s, &src.s, nullptr, 48, 4);
    EXPECT_EQ(CountValue(dst, 600, 0, 800, 600, 0), 200 * 600);
    // Steps 0 and 16 and those beyond the table show the picture unchanged.
    for (int step : {0, 16, 100, -5}) {
        for (int type : {46, 49, 50, 53, 7}) {
            Pic out(800, 600);
            TransBoxZoom(&out.s, &src.s, nullptr, type, step);
            EXPECT_EQ(CountSameColour(out, src), 800 * 600) << "type " << type << " step " << step;
        }
    }
}

TEST(TransitionTest, StripsMoveTheLowerLeftPartDownAndLeft)
{
    Pic src(800, 600), dst(800, 600, Px(7, 7, 7, 7));
    Coordinates(src);
    TransStrips(&dst.s, &src.s, nullptr, 0, 3); // d = 37 × 3 = 111
    EXPECT_EQ(CountValue(dst, 0, 50, 670, 51, 0), 670);
    EXPECT_EQ(CountEqual(dst, 670, 50, 800, 51, src), 130);
    EXPECT_EQ(dst.at(0, 300), src.at(111, 189));
    EXPECT_EQ(dst.at(419, 300), src.at(530, 189));
    EXPECT_EQ(dst.at(420, 300), src.at(420, 300));

    // The same in place.
    Pic same(800, 600);
    same.px = src.px;
    TransStrips(&same.s, &same.s, nullptr, 0, 3);
    EXPECT_EQ(same.px, dst.px);

    for (int step : {0, 16, 40}) {
        Pic out(800, 600);
        TransStrips(&out.s, &src.s, nullptr, 0, step);
        EXPECT_EQ(out.px, src.px) << step;
    }
}

TEST(TransitionTest, RoutinesRefuseSurfacesWithoutPixels)
{
    CSurface empty;
    Pic a(8, 8, Px(1, 2, 3, 4)), b(8, 8);
    const BYTE mask[64] = {};
    TransCrossfade(&a.s, &empty, &b.s, 0.5f);
    TransRule(&a.s, &b.s, &empty, mask, 0.5f);
    TransRule(&a.s, &b.s, &b.s, nullptr, 0.5f);
    TransDither(&empty, &a.s, &b.s, 4, 0.5f);
    BlurH(&a.s, &empty, 1.0f);
    Mosaic(&empty, &a.s, 1.0f);
    CollapseV(&a.s, &empty, 0.5f);
    EXPECT_EQ(CountValue(a, 0, 0, 8, 8, Px(1, 2, 3, 4)), 64);
}

TEST(TransitionTest, RuleWipeClipsToTheSmallerSource)
{
    Pic dst(8, 4, Px(1, 1, 1, 1)), to(4, 2), from(8, 4);
    std::vector<BYTE> mask(8 * 4, 0);
    TransRule(&dst.s, &to.s, &from.s, mask.data(), 1.0f);
    EXPECT_EQ(CountValue(dst, 0, 0, 4, 2, Px(0, 0, 0, 1)), 8);
    EXPECT_EQ(CountValue(dst, 4, 0, 8, 4, Px(1, 1, 1, 1)), 16);
}

} // namespace
