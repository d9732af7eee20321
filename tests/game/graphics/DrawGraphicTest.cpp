/*
 * Checks the picture drawing against expected pixels, from the small rules (cover test, strip
 * height, voice rest, shake offsets) up to whole scene composition. The rule tests call plain
 * functions with tables of values. The others use a fixture that creates the global screens, build
 * pictures in memory in the various kinds, draw them and read single pixels back. Sprites and
 * buttons reach the code under test through global arrays, which the fixture fills and clears
 * again, so tests stay independent. Where rounding matters, the expected pixel is computed by a
 * plain formula written out beside the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "framework/AppServices.h"
#include "game/core/Settings.h"
#include "game/engine/GameSystem.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/Scene.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/VirtualScreen.h"
#include "tests/game/GameScreens.h"
#include "tests/game/graphics/PxlFixtures.h"

using namespace pxl;

namespace {

// Assumes a screen 800 pixels wide with four bytes per pixel and does no bounds check, so x and y
// must lie on the screen. The mask drops the fourth byte, which the blends treat differently from
// the colours.
DWORD At(const VirtualScreen* s, int x, int y)
{
    return reinterpret_cast<const DWORD*>(VsGetBits(s))[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF;
}

// Puts blue in the lowest byte, as the screen memory does. The Windows RGB macro puts red there,
// so a fill with RGB(1, 2, 3) reads back as Rgb(3, 2, 1).
DWORD Rgb(int b, int g, int r)
{
    return static_cast<DWORD>(b | (g << 8) | (r << 16));
}

// Compares channel by channel, so a difference in one cannot carry into the next. The tolerance
// absorbs blends that fall a step short of the source value, as an opaque 8-bit blend with a shift
// by 8 does.
bool Near(DWORD a, DWORD b, int tolerance = 2)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
        if (d < -tolerance || d > tolerance)
            return false;
    }
    return true;
}

// The four game screens, the sprite and button arrays and the settings the drawing reads.
class DrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeGameScreens());
        ASSERT_EQ(0, VsCreateTmpSurface(NULL, g_pVsScene, g_pVsDisplay));
        // Tests change the filter level freely; the value saved here goes back in TearDown.
        m_nFilterLevel = g_settings.filterLevel;
    }
    void TearDown() override
    {
        VsClearCurrent();
        VsReleaseTmpSurface();
        FreeGameScreens();
        // These two pointed into vectors that belong to the fixture and die with it, so they must
        // not outlive the test.
        g_ppSprites = nullptr;
        g_ppButtons = nullptr;
        g_fillColour = 0;
        g_rasterState = 0;
        g_fullRedraw = 0;
        g_settings.filterLevel = m_nFilterLevel;
    }
    // Makes g_ppSprites (or g_ppButtons) of these records.
    void Sprites(std::initializer_list<Graphic*> list) { Fill(&m_sprites, list, &g_ppSprites); }
    // A background of (16, 16, 16) and a one-pixel sprite of (200, 200, 200) at (100, 100).
    void BackgroundAndDot(CGraphic& bg, CGraphic& dot)
    {
        // The value 16 is neither black nor the dot's colour, so a pixel tells whether the
        // background, the dot or an uncovered black area is showing.
        bg.Load(Rgb24(800, 600, std::string(800 * 600 * 3, '\x10')));
        dot.Load(Rgba32(1, 1, ByteRuns({{200, 200, 200, 255}})));
        dot.x = 100;
        dot.y = 100;
        Sprites({&bg, &dot});
    }
    void Buttons(std::initializer_list<Graphic*> list) { Fill(&m_buttons, list, &g_ppButtons); }

private:
    // The vector owns the pointer array and the global merely points into it, so the global is set
    // last, after the push that may move the storage. The pictures themselves are borrowed and
    // have to live as long as the drawing uses the list.
    static void Fill(std::vector<Graphic*>* v, std::initializer_list<Graphic*> list, Graphic*** global)
    {
        v->assign(list);
        // The array carries no count; this end mark is what closes it.
        v->push_back(GRAPHIC_LIST_END(Graphic*));
        *global = v->data();
    }
    std::vector<Graphic*> m_sprites, m_buttons;
    int m_nFilterLevel = 0;
};

// A picture covers when it starts at or before 0 and reaches at least 800 and 600: -10 + 820 = 810
// passes, while -1 + 800 = 799 leaves a column open. Additive blending fails even at full size,
// because what lies below shows through.
TEST(DrawRules, CoverTestTable)
{
    struct Case {
        int x, y, w, fh, blend;
        bool covers;
    } cases[] = {
        {0, 0, 800, 600, BLEND_ALPHA, true},     {-10, -10, 820, 620, BLEND_ALPHA, true},
        {0, 0, 800, 600, BLEND_ADD, false},      {0, 0, 799, 600, BLEND_ALPHA, false},
        {0, 0, 800, 599, BLEND_ALPHA, false},    {1, 0, 800, 600, BLEND_ALPHA, false},
        {0, 1, 800, 600, BLEND_ALPHA, false},    {-1, 0, 800, 600, BLEND_BLACK, false},
        {0, 0, 800, 600, BLEND_WHITE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.fh << " blend " << c.blend);
        EXPECT_EQ(c.covers, CoversScreen(c.x, c.y, c.w, c.fh, c.blend));
    }
}

// The second argument is the number of strips less one, so 90 rows with 2 make three frames of 30.
// The division rounds down: 10 rows in three frames give 3 each and one row belongs to none.
TEST(DrawRules, StripFrameHeight)
{
    EXPECT_EQ(30, StripFrameHeight(90, 2));
    EXPECT_EQ(90, StripFrameHeight(90, 0));
    EXPECT_EQ(90, StripFrameHeight(90, -1)) << "no strips draws as one";
    EXPECT_EQ(90, StripFrameHeight(90, -128));
    EXPECT_EQ(3, StripFrameHeight(10, 2));
}

TEST(DrawRules, VoiceRestTable)
{
    // Twenty leading bytes are skipped, then the times follow in pairs. Rest is expected strictly
    // between 100 and 200 and between 300 and 400, the limits themselves not counting, and again
    // at the times tested past 400, where the remaining pair holds the largest DWORD.
    std::string data = std::string(20, 'x') + U32(100) + U32(200) + U32(300) + U32(400) + U32(0xFFFFFFFF) +
                       U32(0xFFFFFFFF);
    struct Case {
        DWORD elapsed;
        bool rest;
    } cases[] = {{50, false}, {100, false}, {150, true}, {200, false}, {250, false},
                 {350, true}, {400, false}, {401, true}, {100000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_EQ(c.rest, VoiceSequenceAtRest(B(data), data.size(), c.elapsed));
    }
    // A table cut short ends where the data ends.
    EXPECT_TRUE(VoiceSequenceAtRest(B(data), 28, 150));
    // 28 bytes hold the leading 20 and the values 100 and 200. With no further pair, 201 is at
    // rest, although in the full table the stretch after 200 is not. With no data whatever the
    // answer is false.
    EXPECT_TRUE(VoiceSequenceAtRest(B(data), 28, 201));
    EXPECT_FALSE(VoiceSequenceAtRest(nullptr, 0, 150));
}

// The amplitude shrinks evenly with the steps: 8 over four steps gives 8, 6, 4, 2, 0. The axis
// with the larger amplitude changes sign at every step, the other at every second one, so 8 by 4
// runs (-8, -4), (6, -3), (-4, 2), (2, 1). A step count of zero or less behaves as one step, hence
// the full amplitude at step 0 and nothing at step 1.
TEST(DrawRules, ShakeOffsetTable)
{
    struct Case {
        float ampX, ampY;
        int steps, step;
        POINT expected;
    } cases[] = {
        {8, 4, 4, 0, {-8, -4}}, {8, 4, 4, 1, {6, -3}},  {8, 4, 4, 2, {-4, 2}}, {8, 4, 4, 3, {2, 1}},
        {8, 4, 4, 4, {0, 0}},   {4, 8, 4, 0, {-4, -8}}, {4, 8, 4, 1, {-3, 6}}, {4, 8, 4, 2, {2, -4}},
        {4, 8, 4, 3, {1, 2}},   {10, 10, 0, 0, {-10, -10}}, {10, 10, -3, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ampX << "," << c.ampY << " step " << c.step << "/" << c.steps);
        POINT p = ShakeOffset(c.ampX, c.ampY, c.steps, c.step);
        EXPECT_EQ(c.expected.x, p.x);
        EXPECT_EQ(c.expected.y, p.y);
    }
}

// Amplitudes come from scripts: one beyond int (or not a number) gives a defined offset that
// either sign can be applied to.
TEST(DrawRules, ShakeOffsetOfAnAmplitudeBeyondIntStaysInRange)
{
    struct Case {
        float ampX, ampY;
        POINT expected;
    } cases[] = {
        {1e30f, 1.0f, {-INT_MAX, -1}},
        {-1e30f, 1.0f, {INT_MAX, -1}},
        {1.0f, 3e9f, {-1, -INT_MAX}},
        {std::numeric_limits<float>::quiet_NaN(), 2.0f, {0, -2}},
        {std::numeric_limits<float>::infinity(), 0.0f, {0, 0}}, // ∞ − 0 × ∞ is not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ampX << "," << c.ampY);
        POINT p = ShakeOffset(c.ampX, c.ampY, 1, 0);
        EXPECT_EQ(c.expected.x, p.x);
        EXPECT_EQ(c.expected.y, p.y);
    }
}

TEST_F(DrawTest, ShakeAndSlideOffsetsPerSprite)
{
    CGraphic bg, a, b, hidden, straight;
    // The sprite called hidden is left out here on purpose: without a name it gets a zero offset
    // in every case below.
    for (CGraphic* g : {&bg, &a, &b, &straight})
        std::strcpy(g->name, "x");
    straight.displayMode = 1;
    Sprites({&bg, &a, &hidden, &b, &straight});
    std::vector<POINT> o;
    auto offsets = [&]() {
        std::vector<std::pair<int, int>> v;
        for (const POINT& p : o)
            v.push_back({p.x, p.y});
        return v;
    };
    using V = std::vector<std::pair<int, int>>;
    // Step 0 of a wide shake: (−8, −4).
    ShakeSpriteOffsets(-1, 8, 4, 4, 0, 0, &o);
    // Index -1 stands for the whole array, yet the sprite with display mode 1 stays still along
    // with the hidden one.
    EXPECT_EQ((V{{-8, -4}, {-8, -4}, {0, 0}, {-8, -4}, {0, 0}}), offsets());
    // Mode 1: patterns in turn over the shown entries; the background keeps its place.
    ShakeSpriteOffsets(-1, 8, 4, 4, 0, 1, &o);
    // The base offset (-8, -4) has its vertical sign flipped for the first moving sprite and its
    // horizontal sign for the next. The hidden entry between them does not use up a pattern; if it
    // did, the last moving sprite would get another one.
    EXPECT_EQ((V{{0, 0}, {-8, 4}, {0, 0}, {8, -4}, {0, 0}}), offsets());
    ShakeSpriteOffsets(3, 8, 4, 4, 0, 0, &o);
    EXPECT_EQ((V{{0, 0}, {0, 0}, {0, 0}, {-8, -4}, {0, 0}}), offsets());
    ShakeSpriteOffsets(9, 8, 4, 4, 0, 0, &o);
    EXPECT_EQ((V{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}), offsets()) << "a sprite the array does not have";

    OffsetSpriteOffsets(-1, 5, -2, &o);
    EXPECT_EQ((V{{5, -2}, {5, -2}, {0, 0}, {5, -2}, {0, 0}}), offsets());
    // Chosen by its own index, the display mode 1 sprite does slide, unlike under -1.
    OffsetSpriteOffsets(4, 5, -2, &o);
    EXPECT_EQ((V{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {5, -2}}), offsets());
}

// A still picture of three frames of height fh: frame k filled with colour (k + 1) × 60.
std::string ThreeFrames(int kind, int width, int fh)
{
    int rows = 3 * fh;
    std::string rowsBytes;
    std::vector<Px> px;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            // With fh = 5 rows 0 to 4 get 60, rows 5 to 9 get 120 and rows 10 to 14 get 180. The
            // steps are far wider than the tolerance of Near, so a row from the wrong frame cannot
            // pass.
            int v = (y / fh + 1) * 60;
            px.push_back({v, v, v, 255});
            rowsBytes.push_back(static_cast<char>(v));
        }
    switch (kind) {
    case 8:
        return Indexed8(width, rows, rowsBytes);
    case 0xF8: {
        // Each pixel is its own opaque run: alpha 0xFF, a count of 1, then the palette index.
        std::string stream;
        for (char c : rowsBytes)
            stream += Bytes({0xFF, 1, static_cast<BYTE>(c)});
        return IndexedAlpha(width, rows, stream);
    }
    case 24: {
        std::string rgb;
        for (char c : rowsBytes)
            rgb += std::string(3, c);
        return Rgb24(width, rows, rgb);
    }
    default:
        return Rgba32(width, rows, ByteRuns(px));
    }
}

// The colour frame k of ThreeFrames shows on screen for each kind (8 and 0xF8 through the palette).
DWORD FrameColour(int kind, int k)
{
    // For palette kinds v is an index, not a grey. Index 120 shows as blue 120, green 135, red 60,
    // so a picture drawn without its palette is told apart.
    int v = (k + 1) * 60;
    if (kind == 8 || kind == 0xF8)
        return Rgb(v, 255 - v, v / 2);
    return Rgb(v, v, v);
}

TEST_F(DrawTest, StripFramesShowTheirRowsOnly)
{
    for (int kind : {0xF8, 8, 24, 32}) {
        SCOPED_TRACE(kind);
        CGraphic g;
        g.Load(ThreeFrames(kind, 4, 5));
        VsFill(g_pVsDisplay, RGB(1, 2, 3));
        // Frame 1 of three takes columns 10 to 13 and rows 20 to 24. The checks around it look at
        // the pixels just above, below and to the right, which must keep the fill.
        DrawGraphic(&g, 10, 20, g_pVsDisplay, 1, 2, 0);
        EXPECT_EQ(Rgb(3, 2, 1), At(g_pVsDisplay, 10, 19));
        for (int y = 20; y < 25; ++y)
            EXPECT_TRUE(Near(FrameColour(kind, 1), At(g_pVsDisplay, 12, y))) << y;
        EXPECT_EQ(Rgb(3, 2, 1), At(g_pVsDisplay, 12, 25)) << "frame 2 is not drawn";
        EXPECT_EQ(Rgb(3, 2, 1), At(g_pVsDisplay, 14, 22));

        // Partly above the top edge: the frame's lower rows only.
        VsFill(g_pVsDisplay, RGB(1, 2, 3));
        // Three of the five rows and two of the four columns fall off, so a block of 2 by 2
        // remains in the corner. The pixels at (0, 2) and (2, 0) are the first ones outside it.
        DrawGraphic(&g, -2, -3, g_pVsDisplay, 2, 2, 0);
        EXPECT_TRUE(Near(FrameColour(kind, 2), At(g_pVsDisplay, 0, 0)));
        EXPECT_TRUE(Near(FrameColour(kind, 2), At(g_pVsDisplay, 1, 1)));
        EXPECT_EQ(Rgb(3, 2, 1), At(g_pVsDisplay, 0, 2));
        EXPECT_EQ(Rgb(3, 2, 1), At(g_pVsDisplay, 2, 0));
        // The first frame above the top edge and left of the screen: nothing of the next frame
        // below its rows, nothing beyond its columns.
        VsFill(g_pVsDisplay, RGB(1, 2, 3));
        // Clipping must shorten the frame as well as shift its source start. If the height stayed
        // 5 after the cut of 3, rows 2 to 4 would show frame 1.
        DrawGraphic(&g, -1, -3, g_pVsDisplay, 0, 2, 0);
        EXPECT_TRUE(Near(FrameColour(kind, 0), At(g_pVsDisplay, 2, 1)));
        EXPECT_EQ(Rgb(3, 2, 1), At(g_pVsDisplay, 0, 2)) << "a row of frame 1";
        EXPECT_EQ(Rgb(3, 2, 1), At(g_pVsDisplay, 3, 0)) << "a column beyond the picture";

        // No strips draws one strip; frames outside the strip draw nothing.
        VsFill(g_pVsDisplay, RGB(1, 2, 3));
        // A strip count of -1 makes the whole picture of 15 rows one frame, so row 14 carries the
        // colour of the last third.
        DrawGraphic(&g, 0, 0, g_pVsDisplay, 0, -1, 0);
        EXPECT_TRUE(Near(FrameColour(kind, 2), At(g_pVsDisplay, 0, 14)));
        VsFill(g_pVsDisplay, RGB(1, 2, 3));
        // With three frames the valid numbers are 0 to 2, so 3 is the first one past the end.
        for (int frame : {3, -1, 100})
            DrawGraphic(&g, 0, 0, g_pVsDisplay, frame, 2, 0);
        EXPECT_EQ(Rgb(3, 2, 1), At(g_pVsDisplay, 0, 0));
        // Off every edge.
        for (POINT p : {POINT{-4, 0}, POINT{800, 0}, POINT{0, 600}, POINT{0, -5}, POINT{-30000, -30000}})
            DrawGraphic(&g, p.x, p.y, g_pVsDisplay, 0, 2, 0);
        EXPECT_EQ(Rgb(3, 2, 1), At(g_pVsDisplay, 0, 0));
        EXPECT_EQ(Rgb(3, 2, 1), At(g_pVsDisplay, 799, 599));
    }
}

TEST_F(DrawTest, PicturesWiderThanTheScreenLeftOfItReachItsRightEdge)
{
    // 810 columns at x = −10: the columns 10 … 809 of the picture fill the whole width.
    std::vector<Px> row;
    // The column number is spread over two channels because it exceeds a byte: column 809 is 3 ×
    // 256 + 41, stored as blue 41 and green 3. Reading a pixel back tells which column landed
    // there.
    for (int x = 0; x < 810; ++x)
        row.push_back({x & 255, x >> 8, 7, 255});
    CGraphic still, frames;
    still.Load(Rgba32(810, 1, ByteRuns(row)));
    // The same row as an animation with a single frame, since animated pictures have to obey the
    // same clipping as still ones.
    frames.Load(Animated(3, 810, 1, 1, {ByteRuns(row)}, Sequence(0, {0})));
    for (Graphic* g : {static_cast<Graphic*>(&still), static_cast<Graphic*>(&frames)}) {
        SCOPED_TRACE(g->kind);
        VsFill(g_pVsDisplay, RGB(1, 2, 3));
        DrawGraphic(g, -10, 0, g_pVsDisplay, 0, 0, 0);
        // Column 789 is the last one filled if the cut of 10 is wrongly taken from the screen
        // width too; 790 and 799 lie beyond it.
        for (int x : {0, 789, 790, 799})
            EXPECT_TRUE(Near(Rgb((x + 10) & 255, (x + 10) >> 8, 7), At(g_pVsDisplay, x, 0))) << x;
        EXPECT_EQ(Rgb(3, 2, 1), At(g_pVsDisplay, 0, 1));
    }
}

TEST_F(DrawTest, BackgroundsThatDoNotCoverLeaveBlackForKinds1And24)
{
    struct Case {
        const char* what;
        std::string file;
        int x, y, blend;
        bool black;
    } cases[] = {
        {"kind 24 small", Rgb24(4, 2, std::string(24, '\x50')), 0, 0, BLEND_ALPHA, true},
        {"kind 1 small", Animated(1, 4, 2, 1, {std::string(24, '\x50')}, Sequence(0, {0})), 0, 0, BLEND_ALPHA, true},
        {"kind 32 small", Rgba32(4, 2, ByteRuns(Solid(8, {0x50, 0x50, 0x50, 255}))), 0, 0, BLEND_ALPHA, false},
        {"kind 8 small", Indexed8(4, 2, std::string(8, '\x50')), 0, 0, BLEND_ALPHA, false},
        {"kind 0xF8 small", IndexedAlpha(4, 2, Bytes({0xFF, 8, 80, 80, 80, 80, 80, 80, 80, 80})), 0, 0, BLEND_ALPHA,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGraphic bg;
        bg.Load(c.file);
        bg.blend = static_cast<BYTE>(c.blend);
        bg.displayMode = 1;
        // The picture is made the first sprite of the array, the place where these tests keep the
        // background.
        Sprites({&bg});
        VsFill(g_pVsScene, RGB(9, 9, 9));
        DrawGraphic(&bg, c.x, c.y, g_pVsScene, 0, 0, 1);
        // The point (700, 500) is far outside the 4 by 2 picture, so it shows whether the rest of
        // the screen was blackened or left at 9. The next check makes sure the picture itself was
        // drawn.
        EXPECT_EQ(c.black ? 0u : Rgb(9, 9, 9), At(g_pVsScene, 700, 500));
        EXPECT_NE(Rgb(9, 9, 9), At(g_pVsScene, 1, 1));
    }
    // A full-screen kind-24 background drawn additively over black.
    CGraphic full;
    full.Load(Rgb24(800, 600, std::string(800 * 600 * 3, '\x20')));
    full.blend = BLEND_ADD;
    full.displayMode = 1;
    Sprites({&full});
    // The fill of 9 separates the two outcomes: added to black the picture gives 0x20, added to
    // the old content it would give 0x29.
    VsFill(g_pVsScene, RGB(9, 9, 9));
    DrawGraphic(&full, 0, 0, g_pVsScene, 0, 0, 1);
    EXPECT_EQ(Rgb(0x20, 0x20, 0x20), At(g_pVsScene, 400, 300));
}

TEST_F(DrawTest, DisplayModeTwoSetsTheOpacityOfKinds32And24Only)
{
    g_settings.filterLevel = 50; // 127 of 255
    struct Case {
        const char* what;
        std::string file;
        bool faded;
    } cases[] = {
        {"kind 32", Rgba32(2, 1, ByteRuns(Solid(2, {200, 200, 200, 255}))), true},
        {"kind 24", Rgb24(2, 1, std::string(6, '\xC8')), true},
        {"kind 0xF8", IndexedAlpha(2, 1, Bytes({0xFF, 2, 200, 200})), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGraphic g;
        g.Load(c.file);
        g.displayMode = 2;
        VsFill(g_pVsDisplay, 0);
        DrawGraphic(&g, 0, 0, g_pVsDisplay, 0, 0, 0);
        DWORD p = At(g_pVsDisplay, 0, 0);
        int blue = p & 255;
        // Over black the faded value is about 200 × 127 / 255, or 99.6; the margin of 3 allows for
        // rounding. The indexed kind ignores the mode and must match exactly.
        if (c.faded)
            EXPECT_NEAR(100, blue, 3);
        else
            EXPECT_EQ(200, blue);
    }
}

TEST_F(DrawTest, IndexedAlphaBlendsThroughTheAlphaTable)
{
    CGraphic g;
    // Index 7 (7, 248, 3) at alpha 0x80, index 9 opaque, then transparent.
    g.Load(IndexedAlpha(3, 1, Bytes({0x80, 7, 0xFF, 1, 9, 0x00, 1})));
    VsFill(g_pVsDisplay, RGB(100, 50, 200));
    // The rectangle in the picture comes first, the screen position after it. The routine writes
    // through the bare pointer and so relies on the screen having the standard size and depth.
    DrawGraphicIndexedAlpha(&g, 0, 0, 3, 1, 0, 0, VsGetBits(g_pVsDisplay));
    // The two terms are divided separately, as in a table lookup for each. For screen 200 and
    // source 7 that is 99 + 3 = 102, while dividing the sum once would give 103.
    auto mix = [](int d, int s) { return 127 * d / 255 + 128 * s / 255; };
    EXPECT_EQ(Rgb(mix(200, 7), mix(50, 248), mix(100, 3)), At(g_pVsDisplay, 0, 0));
    EXPECT_EQ(Rgb(9, 246, 4), At(g_pVsDisplay, 1, 0));
    EXPECT_EQ(Rgb(200, 50, 100), At(g_pVsDisplay, 2, 0));
    // A source rectangle reaching past the picture stays inside it.
    DrawGraphicIndexedAlpha(&g, 2, 0, 50, 50, 10, 10, VsGetBits(g_pVsDisplay));
    // A negative source start also has to be cut, not used as an index. The check below looks at
    // row 11, which the first of these calls would reach only by reading past the picture's single
    // row.
    DrawGraphicIndexedAlpha(&g, -5, -5, 3, 1, 0, 0, VsGetBits(g_pVsDisplay));
    EXPECT_EQ(Rgb(200, 50, 100), At(g_pVsDisplay, 10, 11));
}

TEST_F(DrawTest, IndexedAlphaGivesTheAlphaTablesPixelsAtEveryAlpha)
{
    // Every alpha over every screen byte value: each channel is row 255 − a of the screen's byte
    // plus row a of the colour's byte, the fourth byte 0 except where the alpha is 0.
    static BYTE cells[256][256];
    static BYTE* rows[256];
    for (int a = 0; a < 256; ++a)
        rows[a] = cells[a];
    BuildAlphaTable(rows);
    std::string stream;
    // Pixel x of this one-row picture has alpha x and, apart from the first, palette index x. The
    // two ends of the range need a run count; the alphas between are followed directly by one
    // index.
    for (int a = 0; a < 256; ++a)
        stream += a == 0 ? Bytes({0x00, 1}) : (a == 255 ? Bytes({0xFF, 1, a}) : Bytes({a, a}));
    CGraphic g;
    g.Load(IndexedAlpha(256, 1, stream));
    BYTE* bits = VsGetBits(g_pVsDisplay);
    for (int row = 0; row < 256; ++row) {
        for (int x = 0; x < 256; ++x) {
            BYTE* p = bits + (static_cast<size_t>(row) * 800 + x) * 4;
            // Blue and green run through all 256 values from row to row, one rising and one
            // falling, and red takes all of them within each row. The fourth byte gets a mark that
            // shows whether a pixel was written.
            p[0] = static_cast<BYTE>(row);
            p[1] = static_cast<BYTE>(255 - row);
            p[2] = static_cast<BYTE>(row ^ x);
            p[3] = 0x5A;
        }
        // The same row of pixels is laid over each screen row, so every alpha meets every screen
        // value of blue and of green.
        DrawGraphicIndexedAlpha(&g, 0, 0, 256, 1, 0, row, bits);
    }
    const BYTE* palette = reinterpret_cast<const BYTE*>(g.palette);
    int wrong = 0;
    for (int row = 0; row < 256; ++row)
        for (int a = 0; a < 256; ++a) {
            const BYTE* p = bits + (static_cast<size_t>(row) * 800 + a) * 4;
            const BYTE screen[3] = {static_cast<BYTE>(row), static_cast<BYTE>(255 - row), static_cast<BYTE>(row ^ a)};
            // For alpha 0 the palette entry does not matter, as the expected value is then the
            // screen's own byte.
            const BYTE* colour = palette + 4 * (a == 0 ? 0 : a);
            for (int k = 0; k < 3; ++k) {
                int want = a == 0 ? screen[k] : rows[255 - a][screen[k]] + rows[a][colour[k]];
                // Mismatches are counted rather than asserted, since a failing build could
                // otherwise print hundreds of thousands of messages.
                wrong += p[k] != want;
            }
            wrong += p[3] != (a == 0 ? 0x5A : 0);
        }
    EXPECT_EQ(0, wrong);
}

TEST_F(DrawTest, IndexedAlphaRandomPicturesAgreeWithThePlainMix)
{
    // Random palettes, indexes and alphas (runs of clear and opaque pixels among the mixed ones)
    // at random places on and off the screen, against the mix written out pixel by pixel.
    std::mt19937 random(1219);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    BYTE* bits = VsGetBits(g_pVsDisplay);
    std::vector<BYTE> before(800 * 600 * 4);
    // Random content in all four bytes, so that a wrongly touched pixel almost surely differs from
    // what was there. Each round starts from this same copy.
    for (BYTE& b : before)
        b = static_cast<BYTE>(random());
    int wrong = 0;
    for (int round = 0; round < 300; ++round) {
        int width = in(1, 90), height = in(1, 20);
        std::vector<RGBQUAD> palette(256);
        for (RGBQUAD& q : palette)
            q = {static_cast<BYTE>(random()), static_cast<BYTE>(random()), static_cast<BYTE>(random()),
                 static_cast<BYTE>(random())};
        std::vector<BYTE> index(static_cast<size_t>(width) * height), alpha(index.size());
        for (size_t k = 0; k < index.size();) {
            // Pixels come in runs of up to 12 of one sort: clear, opaque, partly transparent or
            // mixed. Routines that treat stretches of clear or opaque pixels apart thus meet
            // changes at many lengths and positions.
            int run = in(1, 12), kind = in(0, 3);
            for (; run > 0 && k < index.size(); --run, ++k) {
                index[k] = static_cast<BYTE>(random());
                alpha[k] = static_cast<BYTE>(kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? in(1, 254) : in(0, 255));
            }
        }
        // Filled in by hand without loading a file. Its pointers borrow this round's vectors, so
        // it must not be used after them.
        Graphic g = {};
        g.kind = PIC_INDEXED_ALPHA;
        g.width = static_cast<short>(width);
        g.height = static_cast<short>(height);
        g.palette = palette.data();
        g.pixels = index.data();
        g.alpha = alpha.data();
        // The source rectangle stays inside the picture, which lets the reference below index
        // alpha and index without a check. Only the screen side needs clipping here.
        int sx = in(0, width - 1), sy = in(0, height - 1);
        int w = in(1, width - sx), h = in(1, height - sy);
        // A quarter of the rounds start left of the screen, three sixteenths near the right edge,
        // the rest well inside: 700 plus the widest picture of 90 still fits in 800. The vertical
        // choice works alike, with 580 + 20 = 600 fitting exactly.
        int dx = in(0, 3) == 0 ? in(-100, -1) : (in(0, 3) == 0 ? in(750, 820) : in(0, 700));
        int dy = in(0, 3) == 0 ? in(-25, -1) : (in(0, 3) == 0 ? in(590, 610) : in(0, 580));
        std::copy(before.begin(), before.end(), bits);
        DrawGraphicIndexedAlpha(&g, sx, sy, w, h, dx, dy, bits);
        std::vector<BYTE> want(before);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                int x = dx + i, y = dy + j;
                size_t from = static_cast<size_t>(sy + j) * width + sx + i;
                int a = alpha[from];
                // Clear pixels are skipped whole, so their fourth byte survives, while for all
                // others it is set to 0.
                if (x < 0 || x >= 800 || y < 0 || y >= 600 || a == 0)
                    continue;
                BYTE* p = &want[(static_cast<size_t>(y) * 800 + x) * 4];
                const BYTE* c = reinterpret_cast<const BYTE*>(&palette[index[from]]);
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<BYTE>((255 - a) * p[k] / 255 + a * c[k] / 255);
                p[3] = 0;
            }
        // The whole screen is compared, not just the rectangle, which also catches writes outside
        // it. Pixels are counted only after a difference has been found.
        if (std::memcmp(want.data(), bits, want.size()) != 0)
            for (size_t k = 0; k < want.size(); k += 4)
                wrong += std::memcmp(&want[k], bits + k, 4) != 0;
    }
    EXPECT_EQ(0, wrong);
}

TEST_F(DrawTest, Kind32ByBlendMode)
{
    // Source B 200, G 100, R 50 at alpha 128 over B 10, G 20, R 240.
    auto mix = [](int s, int d, int a) { return d + (((s - d) * a) >> 8); };
    struct Case {
        int blend;
        int displayMode;
        DWORD expected;
    } cases[] = {
        {BLEND_ALPHA, 0, Rgb(mix(200, 10, 128), mix(100, 20, 128), mix(50, 240, 128))},
        {BLEND_ALPHA, 2, Rgb(mix(200, 10, 31), mix(100, 20, 31), mix(50, 240, 31))}, // 128 × 63 >> 8
        {BLEND_ADD, 0, Rgb(210, 120, 255)},
        {BLEND_BLACK, 0, Rgb(mix(0, 10, 128), mix(0, 20, 128), mix(0, 240, 128))},
        {BLEND_WHITE, 0, Rgb(mix(255, 10, 128), mix(255, 20, 128), mix(255, 240, 128))},
        {BLEND_BLACK, 2, Rgb(mix(0, 10, 128), mix(0, 20, 128), mix(0, 240, 128))},
        {9, 0, Rgb(mix(200, 10, 128), mix(100, 20, 128), mix(50, 240, 128))},
    };
    g_settings.filterLevel = 25; // opacity 63
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend " << c.blend << " mode " << c.displayMode);
        CGraphic g;
        // Each channel brings its own alpha in front of its value, in the order blue, green, red.
        g.Load(Rgba32(1, 1, Bytes({128, 200, 128, 100, 128, 50})));
        g.blend = static_cast<BYTE>(c.blend);
        g.displayMode = static_cast<BYTE>(c.displayMode);
        VsFill(g_pVsDisplay, RGB(240, 20, 10));
        DrawGraphic(&g, 3, 4, g_pVsDisplay, 0, 0, 0);
        EXPECT_EQ(c.expected, At(g_pVsDisplay, 3, 4));
    }
}

TEST_F(DrawTest, FrameAnimationStepsAndWraps)
{
    CGraphic g;
    // Two sequences: the first plays frame 2 and then frame 0, the second stays on frame 1. Frames
    // are numbered in the order they are listed, so the expected greys are 30, 10, 30.
    g.Load(Animated(3, 1, 1, 2,
                    {ByteRuns({{10, 10, 10, 255}}), ByteRuns({{20, 20, 20, 255}}), ByteRuns({{30, 30, 30, 255}})},
                    Sequence(0, {2, 0}) + Sequence(0, {1})));
    std::vector<DWORD> seen;
    for (int i = 0; i < 3; ++i) {
        // Drawing is what advances the animation: each call shows the current step and then moves
        // on, wrapping after the last.
        DrawGraphic(&g, 5, 5, g_pVsDisplay, 0, 0, 0);
        seen.push_back(At(g_pVsDisplay, 5, 5) & 255);
    }
    EXPECT_TRUE(Near(30, seen[0]) && Near(10, seen[1]) && Near(30, seen[2]));
    // A sequence or step the table does not have shows frame 0 and restarts.
    g.sequence = 7;
    // Both values lie outside the table, and neither may be used as an index. The draw falls back
    // to the grey of 10 and leaves the step at 0, not 41.
    g.step = 40;
    DrawGraphic(&g, 5, 5, g_pVsDisplay, 0, 0, 0);
    EXPECT_TRUE(Near(10, At(g_pVsDisplay, 5, 5) & 255));
    EXPECT_EQ(0, g.step);
}

TEST_F(DrawTest, OverlayAnimationDrawsFrameOverFrameZero)
{
    CGraphic g;
    // Frame 0 opaque (100), frame 1 transparent on the left, opaque 200 on the right.
    g.Load(Animated(1, 2, 1, 1, {std::string(6, '\x64'), ByteRuns({{0, 0, 0, 0}, {200, 200, 200, 255}})},
                    Sequence(0, {1})));
    // The sequence names frame 1 alone. The left pixel of that frame is clear, so 100 there proves
    // frame 0 was drawn beneath it; otherwise the fill of 7 would remain.
    VsFill(g_pVsDisplay, RGB(7, 7, 7));
    DrawGraphic(&g, 0, 0, g_pVsDisplay, 0, 0, 0);
    EXPECT_TRUE(Near(Rgb(100, 100, 100), At(g_pVsDisplay, 0, 0)));
    EXPECT_TRUE(Near(Rgb(200, 200, 200), At(g_pVsDisplay, 1, 0)));
}

std::string BlinkingParts()
{
    // Base 2 × 1 of 50; group 1 a blink part at (1, 0); group 2 a voice part at (0, 0).
    std::vector<Part> parts = {{0, 0, 2, 1, 0, ByteRuns(Solid(2, {50, 50, 50, 255}))},
                               {1, 0, 1, 1, 1, ByteRuns({{150, 150, 150, 255}})},
                               {0, 0, 1, 1, 2, ByteRuns({{250, 250, 250, 255}})}};
    // A frame number in a sequence is the position of a part in the list. Both moving groups list
    // 0 first, so their resting state is the base picture, and their second step shows their own
    // part.
    return Parts(2, 1, 3, parts, Sequence(0, {0}) + Sequence(1, {0, 1}) + Sequence(2, {0, 2}));
}

TEST_F(DrawTest, PartsBlinkAfterACountdown)
{
    CGraphic g;
    g.Load(BlinkingParts());
    // The pointer is into the picture's own state, so the test can both set and watch the step
    // between draws.
    PartState* blink = g.partStates[1];
    for (int round = 0; round < 20; ++round) {
        // At frame 0 with no countdown: a new countdown, no step.
        blink->step = 0;
        // Forces the state in which a countdown is chosen, whatever the round before left behind.
        blink->countdown = 0;
        DrawGraphicParts(&g, g_pVsDisplay, 0, 0);
        EXPECT_EQ(0, blink->step);
        // The draw that picks the countdown does not use any of it up. For a value of 5 the loop
        // makes four draws without a step, and the fifth draw moves the step to 1.
        int wait = blink->countdown;
        EXPECT_GE(wait, 1);
        EXPECT_LE(wait, 127);
        for (int i = 1; i < wait; ++i) {
            DrawGraphicParts(&g, g_pVsDisplay, 0, 0);
            ASSERT_EQ(0, blink->step);
        }
        // The draw that ends the countdown still shows the old frame; the new step becomes visible
        // with the next one.
        DrawGraphicParts(&g, g_pVsDisplay, 0, 0);
        EXPECT_EQ(1, blink->step) << "blinks after " << wait << " draws";
        EXPECT_TRUE(Near(Rgb(50, 50, 50), At(g_pVsDisplay, 1, 0))) << "the rest frame is the base's own pixels";
        DrawGraphicParts(&g, g_pVsDisplay, 0, 0);
        EXPECT_TRUE(Near(Rgb(150, 150, 150), At(g_pVsDisplay, 1, 0)));
        Sleep(3);
    }
    // The voice sequence is at rest (frame 0) while it is not enabled.
    EXPECT_TRUE(Near(Rgb(50, 50, 50), At(g_pVsDisplay, 0, 0)));
    // Enabling alone would start from the resting step, so the step is set as well to make the
    // voice part visible in this very draw.
    g.partStates[2]->enabled = 1;
    g.partStates[2]->step = 1;
    DrawGraphicParts(&g, g_pVsDisplay, 0, 0);
    EXPECT_TRUE(Near(Rgb(250, 250, 250), At(g_pVsDisplay, 0, 0))) << "no voice data: it animates";
    // A state step past its sequence is drawn as frame 0.
    g.partStates[1]->step = 500;
    // A countdown is running, so the draw cannot be explained by a fresh one being chosen; the
    // step of 500 must simply not be used to look up a frame.
    g.partStates[1]->countdown = 3;
    DrawGraphicParts(&g, g_pVsDisplay, 0, 0);
    EXPECT_TRUE(Near(Rgb(50, 50, 50), At(g_pVsDisplay, 1, 0)));
}

// The plain blend of an opaque source pixel: d + ((s − d) × 255 >> 8), rounding down.
int OpaqueOver(int d, int s)
{
    // Division in C++ rounds toward zero while the shift rounds down, so negative differences are
    // handled apart. From 90 to 30, t = -15300 and the result is exactly 30. From 30 to 90, t =
    // 15300, 59 is added and the result is 89, one short of the source.
    int t = (s - d) * 255;
    return d + (t >= 0 ? t / 256 : -((-t + 255) / 256));
}

// Applies the formula to each channel of a packed screen pixel; the result has a fourth byte of 0,
// which fits what At returns.
DWORD OpaqueOver(DWORD d, const Px& s)
{
    return Rgb(OpaqueOver(d & 255, s.b), OpaqueOver((d >> 8) & 255, s.g), OpaqueOver((d >> 16) & 255, s.r));
}

TEST_F(DrawTest, ManyPartsDrawFrameByFrameAsAPlainReference)
{
    // A 40 × 40 base of two frames and 299 groups of one pixel each, two parts apiece, whose
    // sequences have one to three steps and several types: every draw must show each group's
    // frame of that draw, read from its own record of the table.
    const int side = 40, groups = 300;
    const Px base0 = {30, 60, 90, 255}, base1 = {33, 66, 99, 255};
    // Blue and green together hold the group number, which does not fit one byte, and red tells
    // the two parts of a group apart. A wrong pixel thus names the part that was drawn in its
    // place.
    auto partA = [](int s) { return Px{s & 255, s >> 8, 1, 255}; };
    auto partB = [](int s) { return Px{s & 255, s >> 8, 2, 255}; };
    auto voice = [](int s) { return s % 7 == 3; };
    std::vector<Part> parts = {{0, 0, side, side, 0, ByteRuns(Solid(side * side, base0))},
                               {0, 0, side, side, 0, ByteRuns(Solid(side * side, base1))}};
    std::vector<std::vector<int>> steps(groups);
    steps[0] = {0, 1};
    std::string table = Sequence(0, {0, 1});
    for (int s = 1; s < groups; ++s) {
        // Groups fill the base row by row from its corner, starting with group 1 at (0, 0); group
        // 41 begins the second row. The check further down inverts this with s = y × side + x + 1.
        int x = (s - 1) % side, y = (s - 1) / side;
        parts.push_back({x, y, 1, 1, s, ByteRuns({partA(s)})});
        parts.push_back({x, y, 1, 1, s, ByteRuns({partB(s)})});
        // Group s adds its parts after the two of each group before it, so they are frames 2s and
        // 2s + 1. Group 5, for example, has frames 10 and 11.
        int a = 2 * s, b = 2 * s + 1;
        // Records differ in length, so finding one means walking over those before it. A reader
        // that assumed a fixed size, or used a neighbour's record, would soon show the wrong group
        // number.
        steps[s] = s % 3 == 0 ? std::vector<int>{a} : s % 3 == 1 ? std::vector<int>{0, b} : std::vector<int>{a, 0, b};
        int type = voice(s) ? 2 : (s % 7 == 5 ? 4 : 0);
        // A record is a zero byte, the type, a 16-bit step count and then a 16-bit frame number
        // for each step.
        std::string record = Bytes({0, type}) + U16(static_cast<unsigned>(steps[s].size()));
        for (int f : steps[s])
            record += U16(static_cast<unsigned>(f));
        table += record;
    }
    CGraphic g;
    g.Load(Parts(side, side, groups, parts, table));
    ASSERT_EQ(groups, g.sequenceCount);
    ASSERT_EQ(2 * groups, g.frameCount);
    int plain = 0;
    // The flag is handed over as a pointer to the local zero, so the earlier pointer has to be put
    // back before the function ends.
    int* savedFlag = AppMMXFlag();
    SetAppMMXFlag(&plain);
    const DWORD fill = Rgb(90, 80, 70);
    const int ox = 100, oy = 50;
    DWORD* bits = reinterpret_cast<DWORD*>(VsGetBits(g_pVsDisplay));
    // Sequence lengths are 1, 2 and 3, so after six draws each has come back to its start in step
    // with the two-frame base.
    for (int draw = 0; draw < 6; ++draw) {
        SCOPED_TRACE(draw);
        std::fill(bits, bits + 800 * 600, fill);
        DrawGraphicParts(&g, g_pVsDisplay, ox, oy);
        const Px& base = draw % 2 ? base1 : base0;
        int wrong = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                int s = y * side + x + 1;
                DWORD expected;
                // Groups 1 to 299 cover the first 299 pixels. From s = 300 on, the base alone is
                // expected.
                if (s >= groups) {
                    expected = OpaqueOver(fill, base);
                } else {
                    // The base has a hole at every group but group 3.
                    DWORD under = s == 3 ? OpaqueOver(fill, base) : fill;
                    // Voice groups have not been enabled, so they rest on frame 0. The others
                    // follow the draw number: group 5 has the steps 10, 0, 11, and draw 4 takes
                    // step 4 % 3 = 1, which is frame 0.
                    int index = voice(s) ? 0 : steps[s][draw % steps[s].size()];
                    // Frame 0 means the first base picture even while the base itself shows its
                    // second one. Otherwise even numbers are a group's first part and odd ones its
                    // second.
                    Px shown = index == 0 ? base0 : (index % 2 ? partB(s) : partA(s));
                    expected = OpaqueOver(under, shown);
                }
                DWORD got = At(g_pVsDisplay, ox + x, oy + y);
                // The first five wrong pixels are described; the rest are merely counted.
                if (got != expected && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " (group " << s << "): " << std::hex << got
                                  << " instead of " << expected;
            }
        EXPECT_EQ(0, wrong);
        EXPECT_EQ(fill, At(g_pVsDisplay, ox - 1, oy)) << "nothing outside the picture";
        EXPECT_EQ(fill, At(g_pVsDisplay, ox + side, oy + side - 1));
    }
    SetAppMMXFlag(savedFlag);
}

TEST_F(DrawTest, ComposeSceneLayersSpritesAndButtons)
{
    CGraphic sprite, button, off, straight;
    sprite.Load(Rgba32(1, 1, ByteRuns({{40, 40, 40, 255}})));
    sprite.x = 10;
    straight.Load(Rgba32(1, 1, ByteRuns({{90, 90, 90, 255}})));
    straight.x = 12;
    straight.displayMode = 1;
    button.Load(ThreeFrames(32, 1, 2));
    button.x = 20;
    // Drawn in its last state to begin with, so the test can see the compose put it back to the
    // first.
    button.frame = 2;
    button.stripsMinus1 = 2;
    off.Load(ThreeFrames(32, 1, 2));
    off.x = 30;
    // One past the last of the three frames; such a button is expected to be skipped with its
    // frame number unchanged.
    off.frame = 3;
    CGraphic emptyBackground;
    Sprites({&emptyBackground, &sprite, &straight});
    Buttons({&button, &off});
    g_fillColour = RGB(5, 6, 7);
    // Scene and layer start with different colours, neither of them the fill colour, so leftover
    // pixels show which surface they came from.
    VsFill(g_pVsScene, RGB(1, 1, 1));
    VsFill(g_pVsLayer, RGB(2, 2, 2));
    ComposeScene(0);
    EXPECT_EQ(Rgb(7, 6, 5), At(g_pVsScene, 0, 0)) << "the fill colour without a background";
    EXPECT_TRUE(Near(Rgb(40, 40, 40), At(g_pVsScene, 10, 0))) << "the layer is copied into the scene";
    EXPECT_TRUE(Near(Rgb(40, 40, 40), At(g_pVsLayer, 10, 0)));
    EXPECT_EQ(Rgb(7, 6, 5), At(g_pVsScene, 12, 0)) << "display mode 1 waits for a full compose";
    // Leaving out the display mode 1 sprite is remembered in this flag, which asks for a full
    // compose later.
    EXPECT_EQ(1, g_fullRedraw);
    EXPECT_EQ(0, button.frame);
    EXPECT_TRUE(Near(Rgb(60, 60, 60), At(g_pVsScene, 20, 0))) << "buttons are drawn in their normal state";
    EXPECT_EQ(3, off.frame);
    EXPECT_EQ(Rgb(7, 6, 5), At(g_pVsScene, 30, 0));

    g_fullRedraw = 0;
    // A full compose draws that sprite too, so it has no reason to raise the flag again.
    ComposeScene(1);
    EXPECT_TRUE(Near(Rgb(90, 90, 90), At(g_pVsScene, 12, 0)));
    EXPECT_EQ(0, g_fullRedraw);

    // With the raster effect on, the compose ends in a raster step instead of the copy.
    VsFill(g_pVsScene, RGB(1, 1, 1));
    g_rasterState = 1;
    ComposeScene(0);
    EXPECT_EQ(2, g_rasterState);
}

TEST_F(DrawTest, SlidesAndShakesReachTheDisplay)
{
    CGraphic bg, s;
    BackgroundAndDot(bg, s);
    // Sprite 1 is the dot, which moves from (100, 100) to (105, 97). Its old place must show the
    // background, so the picture is built anew rather than drawn over.
    DrawSpritesOffset(1, 5, -3);
    EXPECT_TRUE(Near(Rgb(200, 200, 200), At(g_pVsDisplay, 105, 97)));
    EXPECT_EQ(Rgb(16, 16, 16), At(g_pVsDisplay, 100, 100));
    EXPECT_EQ(100, s.x) << "the record keeps its place";
    // The background shaken left and up leaves black at the right and bottom edges.
    DrawSpritesShake(-1, 8, 4, 4, 0, 0);
    // Shifted by (-8, -4), the background ends at column 791 and row 595. The dot moves by the
    // same amount to (92, 96).
    EXPECT_EQ(0u, At(g_pVsDisplay, 799, 599));
    EXPECT_EQ(Rgb(16, 16, 16), At(g_pVsDisplay, 0, 0));
    EXPECT_TRUE(Near(Rgb(200, 200, 200), At(g_pVsDisplay, 92, 96)));
    // A step count of zero with a later step and the alternating mode: the call just has to get
    // through, as no pixel is checked afterwards.
    DrawSpritesShake(-1, 8, 4, 0, 3, 1);
}

TEST_F(DrawTest, SlideFarBeyondIntLeavesTheSpriteOffTheScreen)
{
    CGraphic bg, s;
    BackgroundAndDot(bg, s);
    // The dot stands at 100, so adding INT_MAX, or even INT_MAX - 50, does not fit an int. A
    // wrapped sum could bring it anywhere, while INT_MIN + 100 fits but lies far off the screen.
    for (int offset : {INT_MAX, INT_MIN, INT_MAX - 50}) {
        SCOPED_TRACE(offset);
        DrawSpritesOffset(1, offset, offset);
        EXPECT_EQ(Rgb(16, 16, 16), At(g_pVsDisplay, 100, 100));
        EXPECT_EQ(Rgb(16, 16, 16), At(g_pVsDisplay, 0, 0));
        EXPECT_EQ(Rgb(16, 16, 16), At(g_pVsDisplay, 799, 599));
    }
    // A picture placed far off does not count as covering the screen, whatever its size.
    EXPECT_FALSE(CoversScreen(INT_MIN, INT_MIN, 32767, 32767, BLEND_ALPHA));
    // Here position plus size falls below the range of int; wrapped around, it would become a huge
    // positive edge and pass the test. The last case is large but fits, with 700 - 10 = 690 rows
    // reaching past 600.
    EXPECT_FALSE(CoversScreen(INT_MIN, INT_MIN, -1, -1, BLEND_ALPHA));
    EXPECT_TRUE(CoversScreen(-10, -10, INT_MAX, 700, BLEND_ALPHA));
}

// The picture routines walk 800 × 600 pixels of four bytes: a screen of another depth or size is
// left alone instead of being written past its end.
TEST_F(DrawTest, ScreensOfAnotherFormatAreNotDrawnInto)
{
    CGraphic rgba, frames;
    rgba.Load(Rgba32(800, 600, ByteRuns(Solid(800 * 600, {1, 2, 3, 255}))));
    frames.Load(Animated(3, 800, 600, 1, {ByteRuns(Solid(800 * 600, {9, 9, 9, 255}))}, Sequence(0, {0})));
    // One case has fewer bytes per pixel at the full size, one is smaller both ways, and one has
    // the right width and depth but just two rows. Each of the three properties must therefore be
    // checked by the drawing.
    struct Case {
        int depth, width, height;
    } cases[] = {{24, 800, 600}, {32, 400, 300}, {32, 800, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits " << c.width << "x" << c.height);
        // The depth is a global setting picked up by the screen created next, so it has to be set
        // first.
        VsSetDepth(c.depth);
        VirtualScreen* screen = VsCreate(c.width, c.height);
        ASSERT_NE(nullptr, screen);
        size_t bytes = static_cast<size_t>(c.width) * c.height * (c.depth / 8);
        // A snapshot of whatever the new screen holds, so no known fill is needed to notice a
        // write.
        std::vector<BYTE> before(VsGetBits(screen), VsGetBits(screen) + bytes);
        DrawGraphic(&rgba, 0, 0, screen, 0, 0, 0);
        DrawGraphic(&frames, 0, 0, screen, 0, 0, 0);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), VsGetBits(screen)));
        VsRelease(screen);
    }
    // Puts the depth back to the 32 bits that the screens of the other tests rely on.
    VsSetDepth(32);
}

TEST_F(DrawTest, RestoreRectIsCutToTheScreen)
{
    VsFill(g_pVsBackup, RGB(0, 0, 9));
    VsFill(g_pVsDisplay, RGB(0, 0, 1));
    // The four values are x, y, width and height. Cut to the screen, this leaves columns 0 to 9
    // and rows 590 to 599, and the checks sit on both sides of those limits.
    short rect[4] = {-10, 590, 20, 40};
    RestoreRect(g_pVsDisplay, g_pVsBackup, rect);
    EXPECT_EQ(Rgb(9, 0, 0), At(g_pVsDisplay, 0, 599));
    EXPECT_EQ(Rgb(9, 0, 0), At(g_pVsDisplay, 9, 590));
    EXPECT_EQ(Rgb(1, 0, 0), At(g_pVsDisplay, 10, 590));
    EXPECT_EQ(Rgb(1, 0, 0), At(g_pVsDisplay, 0, 589));
    short outside[4] = {900, 0, 10, 10};
    RestoreRect(g_pVsDisplay, g_pVsBackup, outside);
    // A negative width, like a position beyond the right edge, must copy nothing rather than be
    // taken as a large size.
    short negative[4] = {0, 0, -5, 10};
    RestoreRect(g_pVsDisplay, g_pVsBackup, negative);
    EXPECT_EQ(Rgb(1, 0, 0), At(g_pVsDisplay, 0, 0));
    CGraphic g;
    g.x = 400;
    g.y = 300;
    g.width = 2;
    g.height = 2;
    // This overload takes the rectangle from the picture's place and size, here columns 400 and
    // 401, so 402 keeps its old colour.
    RestoreRect(g_pVsDisplay, g_pVsBackup, &g);
    EXPECT_EQ(Rgb(9, 0, 0), At(g_pVsDisplay, 401, 301));
    EXPECT_EQ(Rgb(1, 0, 0), At(g_pVsDisplay, 402, 301));
}

} // namespace
