/*
 * Checks the pixel routines that tint, darken and pixelate an 800 × 600 picture, and the global
 * record arrays behind windows, buttons and gauges. The drawing tests run one routine from a
 * source Screen to a destination Screen, then look at single pixels, the number of changed pixels
 * and the guard pixels outside the picture. The record tests share global arrays, so each test
 * makes the records it reads and the fixture frees them afterwards. Rectangles are inclusive:
 * right and bottom name the last column and row drawn.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "game/graphics/SceneGlobals.h"
#include "game/graphics/WindowDraw.h"
#include "game/graphics/WindowRecords.h"
#include "tests/game/WindowRecordsReset.h"

namespace {

const int W = 800;
const int H = 600;

// An 800 × 600 screen (DWORD = A << 24 | R << 16 | G << 8 | B) with guard pixels on both sides.
struct Screen {
    // The picture starts at element 16, after the first guard run; the second run begins at W * H
    // + 16. Bits, At and Count all rely on that offset.
    explicit Screen(DWORD fill = 0) : px(W * H + 32, fill)
    {
        for (int i = 0; i < 16; ++i)
            px[i] = px[W * H + 16 + i] = 0xDEADBEEF;
    }
    BYTE* Bits() { return reinterpret_cast<BYTE*>(&px[16]); }
    DWORD& At(int x, int y) { return px[16 + y * W + x]; }
    bool GuardsIntact() const
    {
        for (int i = 0; i < 16; ++i)
            if (px[i] != 0xDEADBEEF || px[W * H + 16 + i] != 0xDEADBEEF)
                return false;
        return true;
    }
    // Leaves the guards out, so W * H - Count(fill) is the number of picture pixels a routine
    // changed.
    int Count(DWORD value) const
    {
        int n = 0;
        for (int i = 16; i < W * H + 16; ++i)
            n += px[i] == value;
        return n;
    }
    std::vector<DWORD> px;
};

DWORD Rgb(int r, int g, int b)
{
    return static_cast<DWORD>(r << 16 | g << 8 | b);
}

TEST(ColorOffsetRect, AddsPerChannelWithinTheRectangleAndClampsResults)
{
    Screen src(0xFF808080), dst(0x11111111);
    RECT r = {10, 20, 19, 29};
    // Each source channel is 128: 128 + 100 = 228, 128 - 200 is held at 0, and 128 + 0 stays. The
    // expected values also have a zero top byte although the source has 0xFF there.
    ColorOffsetRect(dst.Bits(), src.Bits(), &r, 100, -200, 0);
    EXPECT_EQ(Rgb(228, 0, 128), dst.At(10, 20));
    EXPECT_EQ(Rgb(228, 0, 128), dst.At(19, 29));
    EXPECT_EQ(0x11111111u, dst.At(20, 29));
    EXPECT_EQ(0x11111111u, dst.At(19, 30));
    // Columns 10 to 19 and rows 20 to 29, both ends included, make 10 × 10 pixels.
    EXPECT_EQ(100, W * H - dst.Count(0x11111111));
    // Offsets past ±255 are held there: a white screen stays white, not wrapped.
    RECT all = {0, 0, 799, 599};
    Screen white(0xFFFFFFFF);
    ColorOffsetRect(dst.Bits(), white.Bits(), &all, 999, 999, 999);
    EXPECT_EQ(Rgb(255, 255, 255), dst.At(400, 300));
    ColorOffsetRect(dst.Bits(), white.Bits(), &all, -999, -999, -999);
    EXPECT_EQ(0u, dst.At(400, 300));
}

TEST(ColorOffsetRect, ClipsRectanglesOffTheScreenAndChangesTheCallersRectangle)
{
    struct Case {
        RECT in;
        RECT clipped;
        int changed;
    };
    // The third case keeps columns 0 to 3 and rows 595 to 599, so 4 × 5 = 20 pixels. The last two
    // are empty after clipping, one lying right of the screen and one with left beyond right.
    const Case cases[] = {
        {{-50, -50, 9, 9}, {0, 0, 9, 9}, 100},
        {{790, 590, 900, 700}, {790, 590, 799, 599}, 100},
        {{-10, 595, 3, 2000}, {0, 595, 3, 599}, 20},
        {{900, 10, 1000, 20}, {900, 10, 799, 20}, 0},
        {{10, 10, 5, 20}, {10, 10, 5, 20}, 0},
    };
    for (const Case& c : cases) {
        Screen src(0), dst(0);
        RECT r = c.in;
        ColorOffsetRect(dst.Bits(), src.Bits(), &r, 10, 10, 10);
        EXPECT_EQ(c.changed, dst.Count(Rgb(10, 10, 10))) << c.in.left << "," << c.in.top;
        // The rectangle handed back is compared only when something was drawn; for empty cases
        // just the untouched picture counts.
        if (c.changed) {
            EXPECT_EQ(c.clipped.left, r.left);
            EXPECT_EQ(c.clipped.top, r.top);
            EXPECT_EQ(c.clipped.right, r.right);
            EXPECT_EQ(c.clipped.bottom, r.bottom);
        }
        EXPECT_TRUE(dst.GuardsIntact());
    }
}

TEST(FillRectTint, SolidTintAndDarkenAsTheGaugeDrawsThem)
{
    struct Case {
        int percent, r, g, b;
        DWORD src, expected;
    };
    // Percent 0 paints the plain colour. A positive percent adds that share of the colour: 255 *
    // 50 / 100 = 127, and 200 * 127 / 100 = 254. A negative one subtracts that share of what the
    // colour lacks to 255: at -50, blue 55 lacks 200 and loses 100, while red 255 loses nothing.
    const Case cases[] = {
        {0, 12, 34, 56, 0xFF808080, Rgb(12, 34, 56)},
        {-100, 0, 0, 0, 0xFF808080, Rgb(0, 0, 0)},
        {50, 255, 0, 0, 0xFF101010, Rgb(16 + 127, 16, 16)},
        {100, 255, 255, 255, 0xFF808080, Rgb(255, 255, 255)},
        {-50, 255, 0, 55, 0xFF808080, Rgb(128, 128 - 127, 128 - 100)},
        {127, 200, 0, 0, 0xFF000000, Rgb(254, 0, 0)},
    };
    for (const Case& c : cases) {
        Screen src(c.src), dst(0x22222222);
        RECT r = {100, 100, 109, 104};
        FillRectTint(dst.Bits(), src.Bits(), &r, c.percent, c.r, c.g, c.b);
        EXPECT_EQ(c.expected, dst.At(100, 100)) << c.percent;
        EXPECT_EQ(c.expected, dst.At(109, 104)) << c.percent;
        EXPECT_EQ(50, W * H - dst.Count(0x22222222)) << c.percent;
    }
}

TEST(FillRectTint, ClipsGaugeRectanglesThatReachOffTheScreen)
{
    // Clipping leaves 5 × 5 pixels in the top left corner, 5 × 5 in the bottom right one, and the
    // full width of 800 on rows 598 and 599.
    const RECT cases[] = {{-20, -20, 4, 4}, {795, 595, 1200, 900}, {-5000, 598, 5000, 7000}};
    const int expected[] = {25, 25, 1600};
    for (int i = 0; i < 3; ++i) {
        Screen src(0), dst(0);
        RECT r = cases[i];
        FillRectTint(dst.Bits(), src.Bits(), &r, 0, 1, 2, 3);
        EXPECT_EQ(expected[i], dst.Count(Rgb(1, 2, 3))) << i;
        EXPECT_TRUE(dst.GuardsIntact()) << i;
    }
}

TEST(MosaicScreen, SquaresTakeTheirCentrePixelAndEdgeSquaresTheirCorner)
{
    Screen src, dst;
    // Every x is below 4096, so y << 12 | x is different for each pixel and a copied value tells
    // exactly which source pixel it came from.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            src.At(x, y) = static_cast<DWORD>(y << 12 | x);
    MosaicScreen(dst.Bits(), src.Bits(), 64);
    // The square at (0, 0) spans 0 to 63 both ways, so its centre is 64 / 2 = 32; the next square
    // to the right has its centre at 64 + 32 = 96.
    EXPECT_EQ(src.At(32, 32), dst.At(0, 0));
    EXPECT_EQ(src.At(32, 32), dst.At(63, 63));
    EXPECT_EQ(src.At(96, 32), dst.At(64, 0));
    // 800 = 12 × 64 + 32: the last column of squares is half wide and its centre lies off the
    // screen, so it takes its corner, aligned with the rows of squares.
    EXPECT_EQ(src.At(768, 0), dst.At(799, 0));
    EXPECT_EQ(src.At(768, 64), dst.At(799, 64));
    EXPECT_EQ(src.At(768, 64), dst.At(768, 127));
    // 600 = 9 × 64 + 24: the bottom row takes its corners too.
    EXPECT_EQ(src.At(0, 576), dst.At(10, 599));
    EXPECT_TRUE(dst.GuardsIntact());
}

TEST(MosaicScreen, BlockOfOneCopiesAndBlocksBelowOneCountAsOne)
{
    for (int block : {1, 0, -7}) {
        Screen src, dst;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                src.At(x, y) = static_cast<DWORD>(y << 12 | x);
        MosaicScreen(dst.Bits(), src.Bits(), block);
        // Compares the whole buffers, guards included, so a write outside the picture fails here
        // as well.
        EXPECT_EQ(src.px, dst.px) << block;
    }
}

class WindowRecordArrays : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so records do not leak into the next test
    // through the globals.
    void TearDown() override
    {
        FreeWindowRecords();
    }
};

TEST_F(WindowRecordArrays, ArraysEndInMinusOneAndIndexesOutsideNameNoRecord)
{
    ASSERT_TRUE(MakeWindows(3));
    ASSERT_TRUE(MakeButtons(2));
    ASSERT_TRUE(MakeGauges(0));
    EXPECT_EQ(3, WindowCount());
    EXPECT_EQ(WINDOW_LIST_END, g_ppWindows[3]);
    EXPECT_EQ(2, ButtonCount());
    EXPECT_EQ(0, GaugeCount());
    EXPECT_EQ(GAUGE_LIST_END, g_ppGauges[0]);
    // With three windows, -1 is below the array, 3 is the place of the end marker and 1000 is far
    // past it; the marker itself must not be handed out as a record.
    for (int i : {-1, 3, 1000})
        EXPECT_EQ(nullptr, WindowAt(i)) << i;
    EXPECT_EQ(nullptr, ButtonAt(2));
    EXPECT_EQ(nullptr, GaugeAt(0));
    ASSERT_NE(nullptr, WindowAt(2));
    EXPECT_EQ(0, WindowAt(2)->state);
    EXPECT_EQ(nullptr, WindowAt(2)->buttons);
    g_curWindow = 1;
    EXPECT_EQ(WindowAt(1), CurrentMessageWindow());
    g_curWindow = 7;
    EXPECT_EQ(nullptr, CurrentMessageWindow());
    // A negative count makes an empty array, as the commands' counts below 1 do.
    ASSERT_TRUE(MakeButtons(-4));
    EXPECT_EQ(0, ButtonCount());
}

TEST_F(WindowRecordArrays, FreeingAWindowFreesItsButtonChain)
{
    ASSERT_TRUE(MakeWindows(1));
    MessageWindow* w = WindowAt(0);
    // Each new button becomes the head of the list and links to the former head through
    // graphic.next, so the window ends up owning three buttons, each with its own pixel block.
    for (int i = 0; i < 3; ++i) {
        ScriptButton* b = static_cast<ScriptButton*>(std::calloc(1, sizeof(ScriptButton)));
        b->graphic.pixels = static_cast<BYTE*>(std::calloc(16, 1));
        b->graphic.next = &w->buttons->graphic;
        w->buttons = b;
    }
    FreeWindowButtons(w);
    EXPECT_EQ(nullptr, w->buttons);
    FreeWindows();
    EXPECT_EQ(nullptr, g_ppWindows);
    EXPECT_EQ(0, WindowCount());
}

TEST_F(WindowRecordArrays, BacklogWindowStartsWithItsFieldValues)
{
    ASSERT_TRUE(MakeBacklogRecords());
    MessageWindow* w = g_pBacklogWindow;
    ASSERT_NE(nullptr, w);
    const int fields[][2] = {{w->x, 0},          {w->y, 0},          {w->width, 800},
                             {w->height, 600},   {w->tintPercent, 32}, {w->cursorX, 30},
                             {w->cursorY, 24},   {w->column, 0},     {w->line, 0},
                             {w->charSpacing, 0}, {w->lineSpacing, 3}, {w->charsPerLine, 24},
                             {w->lines, 20},     {w->originX, 30},   {w->originY, 24}};
    for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i)
        EXPECT_EQ(fields[i][1], fields[i][0]) << "field " << i;
    ASSERT_NE(nullptr, g_backlogButtons);
    for (int k = 0; k < BACKLOG_BUTTON_COUNT; ++k)
        EXPECT_EQ('\0', g_backlogButtons[k].name[0]);
}

TEST(RecordColor, ScriptColoursAreRedGreenBlue)
{
    BYTE rgb[4] = {9, 9, 9, 9};
    // Red comes from the top of the three bytes. The fourth array element keeps its 9, which shows
    // that only three bytes are written.
    SetRecordColor(rgb, 0x123456);
    EXPECT_EQ(0x12, rgb[0]);
    EXPECT_EQ(0x34, rgb[1]);
    EXPECT_EQ(0x56, rgb[2]);
    EXPECT_EQ(9, rgb[3]);
}

} // namespace
