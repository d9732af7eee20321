/*
 * Tests the drawing of message windows from the parts up: the rectangle that gathers screen
 * updates, the cell and name window pictures, and the composition of a whole window. Each group
 * replaces the outside world with a recorder or a memory screen: a presenter that stores its
 * arguments, a pixel vector the parts draw on, or a host that notes what DrawMessageWindow asks
 * for. Presenter and host are process-wide settings, so the fixtures save the previous one in
 * SetUp and put it back in TearDown. Expected pixels are compared without their top byte.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowDraw.h"
#include "game/graphics/WindowPart.h"
#include "game/graphics/WindowRecords.h"
#include "support/MessageBoxRecorder.h"
#include "tests/game/graphics/PxlFixtures.h"
#include "tests/game/GameScreens.h"

using namespace pxl;

namespace {

// Blends at full alpha may lose a step of rounding.
bool Near(DWORD a, DWORD b)
{
    // Visits the three colour bytes at shifts 0, 8 and 16 and ignores the top byte; each channel
    // may differ by up to 2 either way.
    for (int shift = 0; shift < 24; shift += 8) {
        int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
        if (d < -2 || d > 2)
            return false;
    }
    return true;
}

struct Presented {
    int dx, dy, sx, sy, w, h;
};
// Shared by RecordPresent, a free function without access to the fixture, and the tests; SetUp
// empties it so that counts start at zero.
std::vector<Presented> g_presented;

int RecordPresent(int dx, int dy, int sx, int sy, int w, int h, HDC)
{
    g_presented.push_back({dx, dy, sx, sy, w, h});
    return 1;
}

class DirtyRect : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_presented.clear();
        // SetPresenter hands back the presenter it replaces, which TearDown needs to restore.
        m_previous = CDirtyRect::SetPresenter(RecordPresent);
    }
    void TearDown() override { CDirtyRect::SetPresenter(m_previous); }
    CDirtyRect::Presenter m_previous = nullptr;
};

TEST_F(DirtyRect, UnionOfTheAddedRectanglesIsPresentedOnce)
{
    CDirtyRect dirty;
    dirty.Reset();
    // The arguments are the window position, the source position and then the size. The two
    // rectangles touch at x = 116, so their union runs from 100 to 132 and is 32 wide.
    dirty.Add(100, 200, 100, 200, 16, 24);
    dirty.Add(116, 200, 116, 200, 16, 24);
    dirty.Flush();
    ASSERT_EQ(1u, g_presented.size());
    const Presented& p = g_presented[0];
    EXPECT_EQ(100, p.dx);
    EXPECT_EQ(200, p.dy);
    EXPECT_EQ(100, p.sx);
    EXPECT_EQ(200, p.sy);
    EXPECT_EQ(32, p.w);
    EXPECT_EQ(24, p.h);
    // Source and window rectangles are united apart.
    dirty.Reset();
    dirty.Add(0, 0, 50, 60, 10, 10);
    dirty.Add(20, 30, 40, 40, 5, 5);
    // The size follows the window rectangles: 0 to 20 + 5 gives 25, and 0 to 30 + 5 gives 35. The
    // source rectangles alone would span 20 × 30; they supply just the smallest corner, (40, 40).
    dirty.Flush();
    ASSERT_EQ(2u, g_presented.size());
    EXPECT_EQ(0, g_presented[1].dx);
    EXPECT_EQ(40, g_presented[1].sx);
    EXPECT_EQ(40, g_presented[1].sy);
    EXPECT_EQ(25, g_presented[1].w);
    EXPECT_EQ(35, g_presented[1].h);
}

TEST_F(DirtyRect, NothingAddedPresentsNothingAndTheFlagStaysUntilReset)
{
    CDirtyRect dirty;
    dirty.Reset();
    dirty.Flush();
    EXPECT_TRUE(g_presented.empty());
    dirty.Add(1, 2, 1, 2, 3, 4);
    dirty.Flush();
    // Flush does not empty the union, so a second Flush presents it again; Reset is what makes the
    // later Flush do nothing.
    dirty.Flush();
    EXPECT_EQ(2u, g_presented.size());
    dirty.Reset();
    dirty.Flush();
    EXPECT_EQ(2u, g_presented.size());
}

// An 800 × 600 screen the parts draw on.
class WindowParts : public ::testing::Test {
protected:
    // Starts as opaque black, so a pixel that reads 0 through At was not visibly drawn on.
    WindowParts() : m_screen(800 * 600, 0xFF000000) {}
    void* Bits() { return m_screen.data(); }
    DWORD At(int x, int y) const { return m_screen[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF; }
    std::string SourceFile(const char* name)
    {
        std::string bytes;
        ReadFileBytes(HostPath(std::string(VELMORA_SOURCE_DIR "/tests/game/graphics/data/") + name), &bytes);
        return bytes;
    }
    CPictureFolder m_folder;
    CMessageBoxRecorder m_boxes;
    std::vector<DWORD> m_screen;
};

TEST_F(WindowParts, MissingFilesGiveNoPictureAndNoMessage)
{
    CWindowPart cell, name;
    EXPECT_EQ(0, cell.CreateCell(NULL, 0, Bits(), 800, 600, 32, "msgcell1.bmp"));
    EXPECT_EQ(0, name.CreateNameWindow(NULL, 0, Bits(), 800, 600, 32));
    // A part whose creation failed can still be asked to draw: it returns 0 and leaves the screen
    // alone.
    EXPECT_EQ(0, cell.DrawWhole(0, 0));
    RECT r = {0, 0, 9, 9};
    EXPECT_EQ(0, cell.DrawClipped(0, 0, &r, 255));
    EXPECT_FALSE(name.HasHeaders());
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(0u, At(0, 0));
}

TEST_F(WindowParts, ACellFromAnImageToolIsDrawnClippedToTheRectangle)
{
    // 30 × 20, orange on the left 15 columns, dark on the right (written by ImageMagick).
    ASSERT_TRUE(m_folder.Put("msgcell1.bmp", SourceFile("cell_30x20.bmp")));
    CWindowPart cell;
    ASSERT_EQ(1, cell.CreateCell(NULL, 0, Bits(), 800, 600, 32, "msgcell1.bmp"));
    EXPECT_EQ(30, cell.HeaderWidth());
    EXPECT_EQ(20, cell.HeaderHeight());
    // With the picture at (0, 0), the inclusive rectangle shows its columns 10 to 19: 10 to 14 are
    // orange and 15 to 19 dark. The pixels just outside each edge must stay black.
    RECT r = {10, 10, 19, 19};
    ASSERT_EQ(1, cell.DrawClipped(0, 0, &r, 255));
    EXPECT_EQ(0u, At(9, 10));
    EXPECT_EQ(0u, At(10, 9));
    EXPECT_PRED2(Near, 0xC86432u, At(10, 10));
    EXPECT_PRED2(Near, 0xC86432u, At(14, 19));
    EXPECT_PRED2(Near, 0x0A141Eu, At(15, 10));
    EXPECT_PRED2(Near, 0x0A141Eu, At(19, 19));
    EXPECT_EQ(0u, At(20, 19));
    EXPECT_EQ(0u, At(19, 20));
}

TEST_F(WindowParts, RectanglesPastThePictureOrTheScreenDrawOnlyWhatBothHold)
{
    ASSERT_TRUE(m_folder.Put("c.bmp", SourceFile("cell_30x20.bmp")));
    CWindowPart cell;
    ASSERT_EQ(1, cell.CreateCell(NULL, 0, Bits(), 800, 600, 32, "c.bmp"));
    // The rectangle reaches beyond the picture on every side and off the screen.
    RECT r = {-100, -100, 5000, 5000};
    // Only the picture's first 10 × 10 pixels fit between (790, 590) and the screen corner, and
    // all of those columns lie in the orange half.
    ASSERT_EQ(1, cell.DrawClipped(790, 590, &r, 255));
    EXPECT_PRED2(Near, 0xC86432u, At(790, 590));
    EXPECT_PRED2(Near, 0xC86432u, At(799, 599));
    EXPECT_EQ(0u, At(789, 599));
    // The picture ends at column 29, so nothing overlaps this rectangle; that still counts as
    // success and returns 1.
    RECT away = {700, 0, 720, 10};
    ASSERT_EQ(1, cell.DrawClipped(0, 0, &away, 255));
    EXPECT_EQ(0u, At(710, 5));
}

TEST_F(WindowParts, TruncatedAndCorruptedCellsAreRefusedWithTheirMessage)
{
    std::string good = SourceFile("cell_30x20.bmp");
    // Makes sure that the file goes past the 54 bytes of the two BMP headers, so the cuts below
    // and the write at offset 18, the width field, stay inside it.
    ASSERT_GT(good.size(), 54u);
    std::string hugeWidth = good;
    Put32(&hugeWidth, 18, 0x7FFFFFFF);
    // The cuts fall inside the file header, one byte before the end of the headers, and 46 bytes
    // into what follows them; the third case keeps the full length but claims an enormous width.
    const std::string cases[] = {good.substr(0, 10), good.substr(0, 53), hugeWidth,
                                 good.substr(0, 100)};
    for (const std::string& bytes : cases) {
        // Emptied for each case, since exactly one message is expected per refused file.
        m_boxes.Reset();
        ASSERT_TRUE(m_folder.Put("c.bmp", bytes));
        CWindowPart cell;
        EXPECT_EQ(0, cell.CreateCell(NULL, 0, Bits(), 800, 600, 32, "c.bmp")) << bytes.size();
        ASSERT_EQ(1u, m_boxes.Boxes().size()) << bytes.size();
        EXPECT_EQ("セルＢＭＰデータの読み込みに失敗しました。", m_boxes.Boxes()[0].text);
        EXPECT_EQ("メッセージ", m_boxes.Boxes()[0].caption);
        cell.DrawWhole(0, 0);
    }
    // Nothing beyond the part's own (zero, transparent) pixels reached the screen.
    EXPECT_EQ(0u, At(0, 0));
}

TEST_F(WindowParts, TheNameWindowKeepsItsHeaderSizeAndBlendsByAlpha)
{
    std::vector<Px> pixels;
    // The width is even, so the odd and even indexes form columns: 0 and 2 are opaque white, 1 and
    // 3 fully transparent. Hence (102, 51), column 2 of row 1, is white and (101, 50) keeps the
    // black screen.
    for (int i = 0; i < 4 * 2; ++i)
        pixels.push_back(i % 2 ? Px{0, 0, 0, 0} : Px{255, 255, 255, 255});
    ASSERT_TRUE(m_folder.Put("namewnd1.pxl", Rgba32(4, 2, ByteRuns(pixels))));
    CWindowPart name;
    ASSERT_EQ(1, name.CreateNameWindow(NULL, 0, Bits(), 800, 600, 32));
    EXPECT_EQ(4, name.HeaderWidth());
    EXPECT_EQ(2, name.HeaderHeight());
    ASSERT_EQ(1, name.DrawWhole(100, 50));
    EXPECT_PRED2(Near, 0xFFFFFFu, At(100, 50));
    EXPECT_EQ(0u, At(101, 50));
    EXPECT_PRED2(Near, 0xFFFFFFu, At(102, 51));
}

// Screens and a host that records what the window drawing asks of the core.
class MessageWindowDraw : public ::testing::Test, public CWindowDrawHost {
protected:
    // The scene, 0xC8C8C8, and the display, 0x010203, get different colours so that a pixel tells
    // which of them it came from. The window's corner is (100, 400), which puts the plate at
    // columns 110 to 689 and rows 440 to 539.
    void SetUp() override
    {
        ASSERT_TRUE(MakeGameScreens());
        VsFill(g_pVsScene, RGB(200, 200, 200));
        VsFill(g_pVsDisplay, RGB(1, 2, 3));
        m_previous = SetWindowDrawHost(this);
        std::memset(&m_win, 0, sizeof(m_win));
        m_win.x = 100;
        m_win.y = 400;
        m_win.width = 600;
        m_win.height = 150;
        m_win.plateX = 10;
        m_win.plateY = 40;
        m_win.plateWidth = 580;
        m_win.plateHeight = 100;
    }
    // The previous host goes back first, because this object is about to be destroyed, and the
    // flag is cleared so that a failed test cannot force a redraw in the next one.
    void TearDown() override
    {
        SetWindowDrawHost(m_previous);
        g_fullRedraw = 0;
        FreeWindowPictures(&m_win);
        FreeGameScreens();
    }
    DWORD At(int x, int y) const
    {
        return reinterpret_cast<const DWORD*>(g_pDisplayBits)[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF;
    }

    void RedrawWindowsAndLayers() override
    {
        // The nested DrawMessageWindow would lead back here without end if g_fullRedraw were still
        // set at this point.
        ++m_nRedraws;
        // A redraw draws the windows again, as the engine's does, and lays the page text out
        // again, which leaves the cursor behind that text.
        DrawMessageWindow(&m_win, 1, 0);
        m_win.cursorX = 300;
        m_win.cursorY = 72;
        m_win.column = 14;
        m_win.line = 2;
    }
    bool MessageCellLoaded() override { return m_bCell; }
    bool NameCellLoaded() override { return m_bNameCell; }
    // Records six numbers in the order x, y, left, top, right, alpha; the tests pick them by
    // index, and the bottom edge is not kept.
    void BlendMessageCell(int x, int y, const RECT* r, int alpha) override
    {
        m_cells.push_back({x, y, r->left, r->top, r->right, alpha});
    }
    void BlendNameCell(int x, int y, const RECT* r, int alpha) override
    {
        m_nameCells.push_back({x, y, r->left, r->top, r->right, alpha});
    }
    void DrawNameWindow(int x, int y) override { m_nameWindows.push_back({x, y}); }
    // The position is filled in even when the answer is false, so a test can put an inactive
    // cursor right on a button.
    bool ActiveCursor(int* x, int* y) override
    {
        *x = m_cursor.x;
        *y = m_cursor.y;
        return m_bActive;
    }

    CPictureFolder m_folder;
    MessageWindow m_win;
    CWindowDrawHost* m_previous = nullptr;
    bool m_bCell = false, m_bNameCell = false, m_bActive = false;
    int m_nRedraws = 0;
    POINT m_cursor = {0, 0};
    std::vector<std::vector<int>> m_cells, m_nameCells, m_nameWindows;
};

TEST_F(MessageWindowDraw, PlateOffsetsFromColourAndOpacity)
{
    struct Case {
        BYTE rgb[3];
        int opacity;
        int r, g, b;
    };
    // The offsets fit minus (255 - channel) * opacity / 100, cut towards zero: black at 44 gives
    // -112 (112.2), and 128 at 50 gives -63 (63.5). White is never darkened, whatever the opacity.
    const Case cases[] = {
        {{255, 255, 255}, 44, 0, 0, 0},
        {{0, 0, 0}, 44, -112, -112, -112},
        {{0, 128, 255}, 50, -127, -63, 0},
        {{0, 0, 0}, 100, -255, -255, -255},
        {{0, 0, 0}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int r, g, b;
        PlateOffsetsOf(c.rgb, c.opacity, &r, &g, &b);
        EXPECT_EQ(c.r, r);
        EXPECT_EQ(c.g, g);
        EXPECT_EQ(c.b, b);
    }
    // Opacity is a percentage scaled to 0 to 255, so 44 becomes 112; values outside 0 to 100 are
    // held at the ends.
    const int alphas[][2] = {{0, 0}, {44, 112}, {100, 255}, {255, 255}, {-5, 0}};
    for (const auto& a : alphas)
        EXPECT_EQ(a[1], PlateAlpha(a[0])) << a[0];
}

TEST_F(MessageWindowDraw, ThePlateIsTheCleanSceneDarkenedAndTheRestStaysAsItWas)
{
    m_win.plateOpacity = 44; // black plate: each channel drops by 112
    DrawMessageWindow(&m_win, 1, 0);
    // 200 - 112 = 88, which is 0x58. The two points are the first and last pixel of the plate.
    EXPECT_EQ(0x585858u, At(110, 440));
    EXPECT_EQ(0x585858u, At(689, 539));
    // The name area takes the plate's tint too; beyond both the display keeps its picture.
    EXPECT_EQ(0x585858u, At(100, 400));
    EXPECT_EQ(0x010203u, At(348, 400));
    EXPECT_EQ(0x010203u, At(109, 539));
    EXPECT_EQ(0x010203u, At(690, 539));
    EXPECT_EQ(0x010203u, At(110, 540));
    ASSERT_EQ(1u, m_nameWindows.size());
    EXPECT_EQ((std::vector<int>{100, 400}), m_nameWindows[0]);

    // A white plate shows the clean picture unchanged.
    m_win.plateColor[0] = m_win.plateColor[1] = m_win.plateColor[2] = 255;
    DrawMessageWindow(&m_win, 1, 0);
    // The scene's own 0xC8 shows again although the plate was darkened before, so each drawing
    // starts from the scene and not from the display.
    EXPECT_EQ(0xC8C8C8u, At(300, 500));
}

// A translucent frame reaching beyond the plate is blended over the clean picture there, not
// over what the display last showed: drawn again (a redraw, a load), the window looks the same.
TEST_F(MessageWindowDraw, ATranslucentFrameBeyondThePlateLooksTheSameAtEveryDrawing)
{
    // White at half alpha over the whole window; the plate leaves 10 pixels of it bare left.
    m_win.frame.width = 600;
    m_win.frame.height = 150;
    m_win.frame.kind = 32;
    m_win.frame.pixels = static_cast<BYTE*>(std::calloc(600 * 150, 4));
    ASSERT_NE(nullptr, m_win.frame.pixels);
    for (int i = 0; i < 600 * 150; ++i) {
        BYTE* p = m_win.frame.pixels + 4 * i;
        // Three white colour bytes and an alpha of 128 in the fourth.
        p[0] = p[1] = p[2] = 255;
        p[3] = 128;
    }
    std::strcpy(m_win.frame.name, "frame");
    DrawMessageWindow(&m_win, 1, 0);
    // Column 105 lies inside the window but left of the plate, which starts at 110, so only the
    // frame covers it.
    DWORD first = At(105, 500);
    // Half way from the scene's grey (200) to white.
    EXPECT_NEAR(227, static_cast<int>(first & 0xFF), 2) << std::hex << first;
    DrawMessageWindow(&m_win, 1, 0);
    // Blending over the earlier result would move the pixel on from about 227 to about 241, and
    // further towards white with each drawing.
    EXPECT_EQ(first, At(105, 500));
    EXPECT_EQ(first, At(695, 545));
}

TEST_F(MessageWindowDraw, CellsStandInForTheTintUnlessThePlateCoversTheScreen)
{
    m_bCell = true;
    m_win.plateOpacity = 44;
    DrawMessageWindow(&m_win, 1, 0);
    ASSERT_EQ(1u, m_cells.size());
    // The cell is placed at the plate's corner and clipped to the plate, with alpha 112 from
    // opacity 44. The recording host paints nothing, so the pixel below shows the clean scene
    // without a tint.
    EXPECT_EQ((std::vector<int>{110, 440, 110, 440, 689, 112}), m_cells[0]);
    EXPECT_EQ(0xC8C8C8u, At(300, 500));

    m_cells.clear();
    // Now the plate fills all 800 × 600 pixels: the host is not asked for a cell although one is
    // loaded, and the tint is drawn instead.
    m_win.x = m_win.y = m_win.plateX = m_win.plateY = 0;
    m_win.plateWidth = 800;
    m_win.plateHeight = 600;
    DrawMessageWindow(&m_win, 1, 0);
    EXPECT_TRUE(m_cells.empty());
    EXPECT_EQ(0x585858u, At(300, 500));
}

TEST_F(MessageWindowDraw, TheNameCellIsBlendedOnlyWhenThePlateTakesRedAway)
{
    m_bNameCell = true;
    m_win.plateOpacity = 50;
    // Green and blue are 0 and do get darkened, but the alpha follows the red offset alone, so it
    // stays 0.
    m_win.plateColor[0] = 255; // red offset 0
    DrawMessageWindow(&m_win, 1, 0);
    ASSERT_EQ(2u, m_nameCells.size());
    EXPECT_EQ(0, m_nameCells[0][5]);
    EXPECT_EQ(0, m_nameCells[1][5]);
    m_nameCells.clear();
    m_win.plateColor[0] = 0;
    DrawMessageWindow(&m_win, 1, 0);
    ASSERT_EQ(2u, m_nameCells.size());
    EXPECT_EQ(0, m_nameCells[0][5]);
    // Black at opacity 50 has a red offset of -127, and the second of the two blends uses its size
    // as alpha; the first stays at 0.
    EXPECT_EQ(127, m_nameCells[1][5]);
}

TEST_F(MessageWindowDraw, AWindowOffTheScreenEdgesIsClipped)
{
    m_bCell = true;
    m_win.x = -300;
    m_win.y = 550;
    m_win.plateOpacity = 44;
    DrawMessageWindow(&m_win, 1, 0);
    ASSERT_EQ(1u, m_cells.size());
    // The plate would start at -300 + 10 = -290, so its left edge is held at 0; its top is 550 +
    // 40 = 590.
    EXPECT_EQ(0, m_cells[0][2]);   // left clipped to the screen
    EXPECT_EQ(590, m_cells[0][3]); // top
    m_bCell = false;
    m_win.x = 780;
    m_win.y = -90;
    DrawMessageWindow(&m_win, 1, 0);
    // The plate now starts at column 790 and covers rows -50 to 49, so the top right corner of the
    // screen is tinted while the bottom right keeps the display's picture.
    EXPECT_EQ(0x585858u, At(799, 0));
    EXPECT_EQ(0x010203u, At(799, 599));
}

TEST_F(MessageWindowDraw, TheFullRedrawFlagIsClearedBeforeTheRedrawSoItCannotRecurse)
{
    g_fullRedraw = 1;
    DrawMessageWindow(&m_win, 1, 0);
    EXPECT_EQ(1, m_nRedraws);
    EXPECT_EQ(0, g_fullRedraw);
}

// The plate covers what the redraw laid into the window: the text that follows the draw starts
// where the caller put the cursor, not behind the page text of the redraw.
TEST_F(MessageWindowDraw, AFullRedrawLeavesTheWindowsCursorWhereTheCallerPutIt)
{
    m_win.originX = 20;
    m_win.originY = 24;
    m_win.cursorX = m_win.originX;
    m_win.cursorY = m_win.originY;
    g_fullRedraw = 1;
    DrawMessageWindow(&m_win, 1, 0);
    ASSERT_EQ(1, m_nRedraws);
    EXPECT_EQ(20, m_win.cursorX);
    EXPECT_EQ(24, m_win.cursorY);
    EXPECT_EQ(0, m_win.column);
    EXPECT_EQ(0, m_win.line);
}

TEST_F(MessageWindowDraw, TheButtonUnderTheCursorShowsItsHoverFrame)
{
    // A 10-wide button of three 10-row frames: red, green, blue.
    std::string rows;
    // Pixels are stored blue, green, red, so 00 00 FF is red. The explicit length of 3 is needed
    // because a zero byte would otherwise end the string early.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 10; ++x)
            rows += y < 10 ? std::string("\x00\x00\xFF", 3)
                           : (y < 20 ? std::string("\x00\xFF\x00", 3) : std::string("\xFF\x00\x00", 3));
    ASSERT_TRUE(m_folder.Put("btn.bmp", Rgb24(10, 30, rows)));
    ScriptButton* b = static_cast<ScriptButton*>(std::calloc(1, sizeof(ScriptButton)));
    LoadGraphic(&b->graphic, "btn.bmp", 0, nullptr, 0);
    ASSERT_NE(nullptr, b->graphic.pixels);
    // Two strips besides the first make three, so the 30 rows split into frames of 10.
    b->graphic.stripsMinus1 = 2;
    // The position counts from the window's corner: 100 + 50 and 400 + 50 put the button at
    // columns 150 to 159 and rows 450 to 459.
    b->graphic.x = 50;
    b->graphic.y = 50;
    m_win.buttons = b;

    struct Case {
        bool active;
        POINT cursor;
        DWORD expected;
    };
    // Red is the first frame and blue the third, the hover frame. The button includes its first
    // pixel, (150, 450), but not column 160 or row 460, and an inactive cursor does not count even
    // when it lies on the button.
    const Case cases[] = {
        {false, {155, 455}, 0xFF0000u}, {true, {155, 455}, 0x0000FFu},
        {true, {160, 455}, 0xFF0000u},  {true, {155, 460}, 0xFF0000u},
        {true, {150, 450}, 0x0000FFu},  {true, {0, 0}, 0xFF0000u},
    };
    for (const Case& c : cases) {
        m_bActive = c.active;
        m_cursor = c.cursor;
        DrawMessageWindow(&m_win, 1, 0);
        EXPECT_EQ(c.expected, At(152, 453)) << c.active << " " << c.cursor.x << "," << c.cursor.y;
    }
}

} // namespace
