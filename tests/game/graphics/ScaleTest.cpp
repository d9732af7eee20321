/*
 * Checks scaling tables, stretching, box shrinking, zooming, rotation and 8-bit plane drawing by
 * comparing pixels with values worked out by hand. A typical test numbers a small source so that a
 * colour tells where it came from, draws it into a filled destination, then reads back drawn
 * pixels, untouched pixels and the guard entries behind the pixel array. Rotation is also compared
 * pixel by pixel with RotatedReference, a slow and direct form of the same mapping. The tests
 * share helpers but no state, so their order does not matter.
 */
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "game/graphics/Surface.h"
#include "tests/game/graphics/SurfaceFixtures.h"

namespace {

using surface_test::Picture;

// B holds the low byte of x and G that of y, so colours repeat every 256 pixels: column 599 of the
// zoom tests reads as 87.
DWORD Numbered(int x, int y)
{
    return 0xFF000000u | ((y & 0xFF) << 8) | (x & 0xFF);
}

TEST(ScaleTable, FourOverEight)
{
    int t[8];
    BuildScaleTable(t, 0, 4, 8);
    // Entry i is i × 4 / 8 rounded half up: i = 1 gives 0.5 and so 1, i = 7 gives 3.5 and so 4.
    const int want[8] = {0, 1, 1, 2, 2, 3, 3, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(want[i], t[i]) << i;
    // The start is added before the multiplication: entry 1 becomes (1 + 10) × 4 = 44, a byte
    // offset for 32-bit pixels.
    BuildScaleTableX4(t, 10, 4, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ((want[i] + 10) * 4, t[i]) << i;
    CSurface s;
    // Five 32-bit pixels make a row of 20 bytes, so the pitch table holds row offsets in bytes:
    // entry 7 is (4 + 1) × 20 = 100.
    s.SetFormat(5, 1, 32);
    BuildScaleTablePitch(t, 1, 0, 4, 8, &s);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ((want[i] + 1) * 20, t[i]) << i;
    // This variant takes the start last, after both lengths.
    BuildScaleTable2(t, 4, 8, 3);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(want[i] + 3, t[i]) << i;
}

TEST(ScaleTable, Reduction)
{
    int t[3];
    BuildScaleTable(t, 0, 9, 3);
    EXPECT_EQ(0, t[0]);
    EXPECT_EQ(3, t[1]);
    EXPECT_EQ(6, t[2]);
}

TEST(Stretch, EnlargementReadsStayInsideTheSource)
{
    // The table's last entry is one past the source: the last column is read instead.
    Picture src(4, 1), dst(8, 1, 0x77000000);
    src.Number();
    dst.s.Stretch(0, 0, 8, 1, &src.s, 0, 0, 4, 1, 0);
    const int want[8] = {0, 1, 1, 2, 2, 3, 3, 3};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0x77000000u | want[i], dst.At(i, 0)) << i; // the fourth byte is left
}

TEST(Stretch, CutAtTheRightIsSqueezed)
{
    Picture src(8, 1), dst(10, 1, 0);
    src.Number();
    // Only destination columns 6 to 9 exist. A cut on the right keeps the whole source and
    // shortens the table to four entries, so the step is 8 / 4 = 2; a cut on the left drops source
    // pixels instead.
    dst.s.Stretch(6, 0, 8, 1, &src.s, 0, 0, 8, 1, 0);
    const int want[4] = {0, 2, 4, 6};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<DWORD>(want[i]), dst.At(6 + i, 0) & 0xFF) << i;
    EXPECT_TRUE(dst.GuardIntact());
}

TEST(Stretch, NegativePositionCutsTheLeftPart)
{
    Picture src(4, 4), dst(4, 4, 0);
    src.Number();
    dst.s.Stretch(-4, -4, 8, 8, &src.s, 0, 0, 4, 4, 0);
    // Destination (0, 0) is position (4, 4) of the doubled picture: source (2, 2).
    EXPECT_EQ(Numbered(2, 2) & 0xFFFFFF, dst.At(0, 0));
    // Position 7 gives 7 × 4 / 8 = 3.5, which rounds to 4 and is pulled back to the last source
    // column and row, 3.
    EXPECT_EQ(Numbered(3, 3) & 0xFFFFFF, dst.At(3, 3));
    EXPECT_TRUE(dst.GuardIntact());
}

TEST(Stretch, SourceRectangleBeyondTheSourceStaysInside)
{
    Picture src(4, 4), dst(8, 8, 0);
    src.Number();
    // From (2, 2) only two columns and two rows of the source exist, so the far corner must end on
    // (3, 3) however large the requested rectangle is.
    dst.s.Stretch(0, 0, 8, 8, &src.s, 2, 2, 100, 100, 0);
    EXPECT_EQ(Numbered(2, 2) & 0xFFFFFF, dst.At(0, 0));
    EXPECT_EQ(Numbered(3, 3) & 0xFFFFFF, dst.At(7, 7));
}

TEST(Stretch, WithAlphaBlends)
{
    Picture src(1, 1, 0x80FF0000), dst(2, 1, 0x000000FF);
    dst.s.Stretch(0, 0, 2, 1, &src.s, 0, 0, 1, 1, 1);
    // The weight is 0x80 of 256: 255 × 128 / 256 = 127 = 0x7F for both red and blue. Dividing by
    // 255 would make red 0x80.
    EXPECT_EQ(0x007F007Fu, dst.At(0, 0));
    EXPECT_EQ(0x007F007Fu, dst.At(1, 0));
}

TEST(DrawScaled, ExactHalfUsesTheBoxMean)
{
    // A checkerboard of 0 and 200 in B: the 2×2 mean is 100, the nearest sample is 0.
    Picture src(200, 151), dst(100, 75, 0);
    for (int y = 0; y < 151; ++y)
        for (int x = 0; x < 200; ++x)
            src.At(x, y) = (x + y) & 1 ? 200 : 0;
    dst.s.DrawScaled(0, 0, 100, 75, &src.s, 0, 0, 200, 150, 1, 0);
    EXPECT_EQ(100u, dst.At(0, 0));
    EXPECT_EQ(100u, dst.At(99, 74));
    // 151 rows into 75 is not exactly 2:1, so the nearest sample, source (0, 0), replaces the mean
    // of 100 left by the first call.
    dst.s.DrawScaled(0, 0, 100, 75, &src.s, 0, 0, 200, 151, 1, 0);
    EXPECT_EQ(0u, dst.At(0, 0));
    // smooth = 0 never averages.
    dst.s.DrawScaled(0, 0, 100, 75, &src.s, 0, 0, 200, 150, 0, 0);
    EXPECT_EQ(0u, dst.At(0, 0));
}

TEST(DrawScaled, QuarterUsesShrink4)
{
    Picture src(8, 8), dst(2, 2, 0x12000000);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            src.At(x, y) = static_cast<DWORD>(x * 16 + y);
    dst.s.DrawScaled(0, 0, 2, 2, &src.s, 0, 0, 8, 8, 1, 1);
    // Block (0, 0): B = sum of (x × 16 + y) & 0xFF over x, y in 0..3, divided by 16.
    int sum = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            sum += x * 16 + y;
    // The sum is 408, and 408 >> 4 drops the fraction of 25.5 to give 25. The destination's fourth
    // byte, 0x12, stays.
    EXPECT_EQ(0x12000000u | (sum >> 4), dst.At(0, 0));
}

TEST(Shrink2, SourceBlocksOutsideTheSourceAreNotRead)
{
    Picture src(4, 4, 0x00101010), dst(8, 8, 0xAA);
    dst.s.Shrink2(0, 0, 8, 8, &src.s, -2, 0, 0);
    // Block 0 would start at −2: skipped; blocks 1 and 2 cover source columns 0..3.
    EXPECT_EQ(0xAAu, dst.At(0, 0));
    EXPECT_EQ(0x101010u, dst.At(1, 0));
    EXPECT_EQ(0x101010u, dst.At(2, 1));
    // Column block 3 and row block 2 would both start at 4, just past the source, so these pixels
    // keep their fill.
    EXPECT_EQ(0xAAu, dst.At(3, 0));
    EXPECT_EQ(0xAAu, dst.At(1, 2));
    EXPECT_TRUE(dst.GuardIntact());
}

TEST(DrawZoom, HalfReportsTheSmallerRectangle)
{
    Picture src(800, 600), dst(800, 600, 0x11111111);
    src.Number();
    RECT out = {-1, -1, -1, -1};
    dst.s.DrawZoom(400, 300, &src.s, 400, 300, 0.5f, 0, 0, &out, 1);
    EXPECT_EQ(200, out.left);
    EXPECT_EQ(150, out.top);
    // right and bottom carry the width and height, not edges: the drawn area spans columns 200 to
    // 599 and rows 150 to 449.
    EXPECT_EQ(400, out.right);
    EXPECT_EQ(300, out.bottom);
    EXPECT_EQ(0x11111111u, dst.At(199, 150));
    EXPECT_EQ(0x11111111u, dst.At(200, 149));
    EXPECT_EQ(0x11000000u | (Numbered(0, 0) & 0xFFFFFF), dst.At(200, 150));
    EXPECT_EQ(0x11111111u, dst.At(600, 450));
}

TEST(DrawZoom, DoubleDrawsTheCentreAndReportsNothing)
{
    Picture src(800, 600), dst(800, 600, 0);
    src.Number();
    RECT out = {-1, -1, -1, -1};
    dst.s.DrawZoom(400, 300, &src.s, 400, 300, 2.0f, 0, 0, &out, 1);
    EXPECT_EQ(-1, out.left);
    EXPECT_EQ(Numbered(200, 150) & 0xFFFFFF, dst.At(0, 0));
    // Rounding half up would give 799 / 2 + 0.5 = 400, one past the visible 400 × 300 part; the
    // expected offset is 399, although the source picture itself goes on.
    EXPECT_EQ(Numbered(200 + 399, 150 + 299) & 0xFFFFFF, dst.At(799, 599));
}

TEST(DrawZoom, ExtremeZoomsDrawNothingAndStayDefined)
{
    Picture src(16, 16, 0xFFFFFFFF), dst(16, 16, 0);
    // Converting NaN or a float too large for int has undefined behaviour in C++, and a zero or
    // tiny zoom leaves a picture of no size, so sizes need checking before conversion.
    const float zooms[] = {1e-30f, 1e30f, -1e30f, -2.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float z : zooms) {
        dst.s.DrawZoom(8, 8, &src.s, 8, 8, z, 1, 0, nullptr, 1);
        dst.s.DrawRotZoom(8, 8, &src.s, 8, 8, z, 8, 8, 45.0f, nullptr);
    }
    EXPECT_TRUE(dst.GuardIntact());
}

TEST(Rotate, NinetyDegrees)
{
    Picture src(8, 8), dst(8, 8, 0x55000000);
    src.Number();
    dst.s.Rotate(0, 0, 8, 8, &src.s, 0, 0, 8, 8, 4, 4, 90.0f, nullptr);
    // s = 128, c = 0: table position (4 + u, 4 + v) takes source (4 + v, 4 − u).
    EXPECT_EQ(0x55000000u | (Numbered(2, 7) & 0xFFFFFF), dst.At(1, 2));
    // The centre has u = v = 0 and so maps to itself at any angle.
    EXPECT_EQ(0x55000000u | (Numbered(4, 4) & 0xFFFFFF), dst.At(4, 4));
    EXPECT_EQ(0x55000000u | (Numbered(7, 1) & 0xFFFFFF), dst.At(7, 7));
    // Column 0 maps to source row 8, outside: black without a backing.
    EXPECT_EQ(0x55000000u, dst.At(0, 3));
}

TEST(Rotate, ThirtyDegrees)
{
    Picture src(8, 8), dst(8, 8, 0);
    src.Number();
    // 128 × sin 30° falls just short of 64 in floating point and truncates to 63. For (7, 4), u =
    // 3 and v = 0: x = 4 + (330 >> 7) = 6, and y = 4 + (−189 >> 7) = 2, because the shift rounds
    // down.
    dst.s.Rotate(0, 0, 8, 8, &src.s, 0, 0, 8, 8, 4, 4, 30.0f, nullptr);
    // s = 63, c = 110.
    EXPECT_EQ(Numbered(6, 2) & 0xFFFFFF, dst.At(7, 4));
    EXPECT_EQ(Numbered(5, 6) & 0xFFFFFF, dst.At(4, 7));
    EXPECT_EQ(Numbered(4, 5) & 0xFFFFFF, dst.At(4, 6)); // 2 × 63 < 128: no step in x
    EXPECT_EQ(Numbered(4, 4) & 0xFFFFFF, dst.At(4, 4));
}

TEST(Rotate, OutsideTakesTheBackingAndIsClipped)
{
    Picture src(8, 8), backing(8, 8, 0x00ABCDEF), dst(4, 4, 0);
    src.Number();
    dst.s.Rotate(-4, -4, 8, 8, &src.s, 0, 0, 8, 8, 4, 4, 90.0f, &backing.s);
    // Destination (0, 0) is table position (4, 4): the centre.
    EXPECT_EQ(Numbered(4, 4) & 0xFFFFFF, dst.At(0, 0));
    EXPECT_TRUE(dst.GuardIntact());
    Picture dst2(8, 8, 0);
    dst2.s.Rotate(0, 0, 8, 8, &src.s, 0, 0, 8, 8, 4, 4, 90.0f, &backing.s);
    // Table position (0, 3) maps to source row 8, so the backing shows where the same turn without
    // one gives black.
    EXPECT_EQ(0x00ABCDEFu, dst2.At(0, 3));
}

// Rotate's mapping written out plainly in 64 bits: destination (i, j) of the table takes the
// source at ((u c + v s) >> 7 + rcx, (v c − u s) >> 7 + rcy), else the backing, else black.
DWORD RotatedReference(int i, int j, int dw, int dh, Picture& src, int sx, int sy, int sw, int sh,
                       int rcx, int rcy, float angle, Picture* backing, DWORD old)
{
    double theta = angle * 0.017453292519444445;
    // The cast cuts toward zero, so s and c are whole numbers from −128 to 128 and the >> 7 below
    // undoes their scale.
    long long s = static_cast<long long>(std::sin(theta) * 128);
    long long c = static_cast<long long>(std::cos(theta) * 128);
    // The table position rounds to the nearest source position.
    long long u = static_cast<long long>(static_cast<double>(i) * sw / dw + 0.5f) + sx - rcx;
    // The cast cuts toward zero after adding a half, so a negative sh does not round to the
    // nearest: −2.4 becomes −1.
    long long v = static_cast<long long>(static_cast<double>(j) * sh / dh + 0.5f) + sy - rcy;
    long long x = ((u * c + v * s) >> 7) + rcx;
    long long y = ((v * c - u * s) >> 7) + rcy;
    DWORD colour = 0;
    // The limits are those of the whole source picture, not of the sx, sy, sw, sh rectangle, so a
    // turn can bring in pixels from outside that rectangle.
    if (x >= 0 && x < src.s.GetWidth() && y >= 0 && y < src.s.GetHeight())
        colour = src.At(static_cast<int>(x), static_cast<int>(y));
    else if (backing && i < backing->s.GetWidth() && j < backing->s.GetHeight())
        colour = backing->At(i, j);
    return (old & 0xFF000000u) | (colour & 0x00FFFFFFu);
}

TEST(Rotate, EveryPixelFollowsTheMapping)
{
    struct Case {
        // The centre rcx, rcy is in source coordinates and may lie outside the picture.
        int dx, dy, dw, dh, sx, sy, sw, sh, rcx, rcy;
        float angle;
        bool backing;
    } cases[] = {
        {0, 0, 40, 30, 0, 0, 40, 30, 20, 15, 17.0f, false},
        {0, 0, 40, 30, 0, 0, 40, 30, 20, 15, -123.5f, true},
        {-7, 5, 40, 30, 3, 2, 20, 15, 11, 9, 200.0f, true},   // clipped and enlarged
        {2, -3, 20, 16, 0, 0, 40, 30, -5, 40, 300.25f, false}, // reduced, centre outside
        {0, 0, 32, 24, 0, 0, 40, 30, 1 << 23, -(1 << 23), 45.0f, true}, // a far centre
        {0, 0, 32, 24, 0, 0, 40, 30, 20, 15, 0.0f, false},
        {0, 0, 32, 24, 0, 0, 40, 30, 20, 15, 90.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " at " << c.rcx << "," << c.rcy);
        // The backing is read at table positions, not destination ones. With dx = −7, destination
        // column 29 is table column 36, just past this backing, so black is wanted there if the
        // source is missed too.
        Picture src(40, 30), back(36, 28, 0x00123456), dst(36, 28, 0x66AAAAAA);
        src.Number();
        Picture before(36, 28, 0x66AAAAAA);
        dst.s.Rotate(c.dx, c.dy, c.dw, c.dh, &src.s, c.sx, c.sy, c.sw, c.sh, c.rcx, c.rcy, c.angle,
                     c.backing ? &back.s : nullptr);
        int wrong = 0;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 36; ++x) {
                int i = x - c.dx, j = y - c.dy;
                DWORD want = before.At(x, y);
                if (i >= 0 && i < c.dw && j >= 0 && j < c.dh)
                    want = RotatedReference(i, j, c.dw, c.dh, src, c.sx, c.sy, c.sw, c.sh, c.rcx, c.rcy,
                                            c.angle, c.backing ? &back : nullptr, want);
                // Mismatches are counted so that a bad case gives one failure instead of up to
                // 1008.
                wrong += dst.At(x, y) != want;
            }
        EXPECT_EQ(0, wrong);
        EXPECT_TRUE(dst.GuardIntact());
    }
}

// Random turns of random rectangles, centres near and far, with and without a backing, against
// the plain 64-bit mapping, pixel by pixel; the fourth bytes and what lies outside the rectangle
// stay.
TEST(Rotate, RandomTurnsFollowTheMapping)
{
    // A fixed seed makes a failing round repeatable with the same standard library.
    std::mt19937 random(20261219);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // The index drawn below runs from 0 to 6 and must follow the length of this list.
    const float squareAngles[] = {0.0f, 90.0f, 180.0f, 270.0f, -90.0f, 360.0f, 45.0f};
    int wrong = 0, guards = 0;
    for (int round = 0; round < 400; ++round) {
        int srcW = in(1, 48), srcH = in(1, 40);
        int dstW = in(1, 44), dstH = in(1, 36);
        int backW = in(1, 50), backH = in(1, 40);
        Picture src(srcW, srcH), back(backW, backH), dst(dstW, dstH), before(dstW, dstH);
        for (DWORD& p : src.px)
            p = static_cast<DWORD>(random());
        for (DWORD& p : back.px)
            p = static_cast<DWORD>(random());
        // Filling by index stops at the last pixel, so the guard entries of dst keep the value
        // that GuardIntact checks.
        for (int k = 0; k < dstW * dstH; ++k)
            dst.px[k] = before.px[k] = static_cast<DWORD>(random());
        // The loops over px above also filled the 16 entries behind the pixels of src and back;
        // these get a fixed value again.
        for (int k = 0; k < 16; ++k)
            src.px[srcW * srcH + k] = back.px[backW * backH + k] = 0xDEADBEEF;
        // dw and dh start at 1 because the reference divides by them.
        int dx = in(-30, 40), dy = in(-30, 30), dw = in(1, 70), dh = in(1, 60);
        // sw and sh may be zero or negative, which collapses or mirrors the mapping.
        int sx = in(-20, 50), sy = in(-20, 40), sw = in(-30, 70), sh = in(-30, 60);
        int rcx = in(-40, 90), rcy = in(-40, 80);
        switch (in(0, 9)) {
        case 0:
            // Just inside 2^22, the products with s and c stay near 2^29 and still fit 32 bits.
            rcx = in(0, 1) ? (1 << 22) - in(1, 100) : -(1 << 22) + in(1, 100);
            break;
        case 1:
            // At 2^30 the products reach about 2^37, which is why the reference works in 64 bits.
            rcy = in(0, 1) ? (1 << 30) + in(0, 1000) : -(1 << 30) - in(0, 1000);
            break;
        }
        float angle = in(0, 4) == 0 ? squareAngles[in(0, 6)] : std::uniform_real_distribution<float>(-720, 720)(random);
        bool withBacking = in(0, 2) != 0;
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << angle << " at " << rcx << "," << rcy);
        dst.s.Rotate(dx, dy, dw, dh, &src.s, sx, sy, sw, sh, rcx, rcy, angle, withBacking ? &back.s : nullptr);
        for (int y = 0; y < dstH; ++y)
            for (int x = 0; x < dstW; ++x) {
                int i = x - dx, j = y - dy;
                DWORD want = before.At(x, y);
                if (i >= 0 && i < dw && j >= 0 && j < dh)
                    want = RotatedReference(i, j, dw, dh, src, sx, sy, sw, sh, rcx, rcy, angle,
                                            withBacking ? &back : nullptr, want);
                wrong += dst.At(x, y) != want;
            }
        guards += !dst.GuardIntact();
    }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(0, guards);
}

// An 8-bit plane as a view.
struct Plane {
    // Rows are padded to a multiple of four bytes: a width of 2 gives a pitch of 4.
    Plane(int width, int height) : w(width), pitch((width + 3) & ~3), bytes(pitch * height + 4, 0)
    {
        s.AttachBits(width, height, 8, bytes.data());
    }
    BYTE& At(int x, int y) { return bytes[y * pitch + x]; }
    // pitch must be declared before bytes, whose size is computed from it, since members are
    // initialised in declaration order.
    int w, pitch;
    std::vector<BYTE> bytes;
    CSurface s;
};

TEST(Stretch8, CopiesAndFlips)
{
    Plane src(2, 3), dst(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            src.At(x, y) = static_cast<BYTE>(y * 10 + x);
    dst.s.Stretch8(0, 0, 4, 3, &src.s, 0, 0, 2, 3, 0);
    EXPECT_EQ(0, dst.At(0, 0));
    EXPECT_EQ(1, dst.At(3, 0));
    EXPECT_EQ(21, dst.At(2, 2));
    // The last argument turns the picture upside down: destination row 0 now takes source row 2,
    // while the columns keep their order.
    dst.s.Stretch8(0, 0, 4, 3, &src.s, 0, 0, 2, 3, 1);
    EXPECT_EQ(20, dst.At(0, 0));
    EXPECT_EQ(1, dst.At(3, 2));
}

TEST(ExpandMask, FactorIsClampedAndZeroIsTransparent)
{
    Plane src(2, 1);
    src.At(0, 0) = 0;
    src.At(1, 0) = 200;
    Picture a(2, 1, 0x12345678), b(2, 1, 0x12345678);
    // Unclamped, 200 × 1.5 = 300 would not fit a byte; clamped to 1, it stays 200 = 0xC8.
    a.s.ExpandMask(0, 0, 2, 1, &src.s, 0, 0, 2, 1, 1.5f, 0);
    b.s.ExpandMask(0, 0, 2, 1, &src.s, 0, 0, 2, 1, 1.0f, 0);
    EXPECT_EQ(0x00000000u, a.At(0, 0));
    EXPECT_EQ(0xFFC8C8C8u, a.At(1, 0));
    EXPECT_EQ(a.px, b.px);
    a.s.ExpandMask(0, 0, 2, 1, &src.s, 0, 0, 2, 1, 0.5f, 0);
    // The factor scales the colour only: 200 × 0.5 = 100 = 0x64, while the fourth byte stays 0xFF.
    EXPECT_EQ(0xFF646464u, a.At(1, 0));
}

} // namespace
