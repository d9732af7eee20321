/*
 * Checks the drawing layer on real 800x600, 32-bit screens: tests put known pixels in one, call a
 * copy, draw or present function, and compare single pixels afterwards. The fixture makes two
 * screens per test; presentation goes into the memory DC of a CTarget, whose fill colour shows
 * what was left untouched. The current screen, the windowed setting, the menu bar values and the
 * raster state are globals, so TearDown puts them back for the next test. The display mode test
 * needs no screens and swaps the mode changer for a recorder.
 */
#include <vector>

#include <gtest/gtest.h>

#include "game/core/Settings.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"
#include "game/screens/MainMenu.h"
#include "support/MessageBoxRecorder.h"

namespace {

// Packs the bytes in the memory order of a 32-bit DIB, the reverse of a COLORREF: a fill with
// RGB(10, 20, 30) has to read back as Px(30, 20, 10), which is 0x000A141E.
DWORD Px(int b, int g, int r, int a = 0)
{
    return static_cast<DWORD>(b | (g << 8) | (r << 16) | (a << 24));
}

// Reads the pixel memory directly with a fixed row length of 800, so it fits just the 800-wide
// screens used here. Nothing checks x and y, and row 0 is the top row.
DWORD ScreenPx(const VirtualScreen* s, int x, int y)
{
    return reinterpret_cast<const DWORD*>(s->m_pPixels)[static_cast<size_t>(y) * 800 + x];
}

// Each pixel of a screen different: B = x & 255, G = x >> 8 | y << 2 (low bits), R = y & 255.
void Number(VirtualScreen* s)
{
    DWORD* p = reinterpret_cast<DWORD*>(s->m_pPixels);
    // Neither coordinate fits in one byte, so the high bits of both share green: x in bits 0 and
    // 1, y from bit 4 up. Pixel (799, 599) becomes B = 31, G = 3 | 2 << 4 = 35, R = 87, and no two
    // pixels get the same value.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            p[y * 800 + x] = Px(x & 255, (x >> 8) | ((y >> 8) << 4), y & 255, 0);
}

// A 32-bit top-down DIB in a memory DC: the window stand-in that presentation copies into.
class CTarget {
public:
    // The fill should be a colour the test pattern does not produce at the places checked, so that
    // an untouched pixel can be told from a copied one.
    CTarget(int width, int height, DWORD fill) : m_nWidth(width)
    {
        BITMAPINFOHEADER h = {};
        h.biSize = sizeof(h);
        h.biWidth = width;
        // The negative height makes row 0 the top row, which lets At index with y directly.
        h.biHeight = -height;
        h.biPlanes = 1;
        h.biBitCount = 32;
        void* bits = nullptr;
        // The bare header can pass for a BITMAPINFO because an uncompressed 32-bit DIB has no
        // colour table to follow it. With DIB_RGB_COLORS no DC is needed either.
        m_hBitmap = CreateDIBSection(NULL, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, NULL, 0);
        m_pBits = static_cast<DWORD*>(bits);
        m_hDC = CreateCompatibleDC(NULL);
        // The bitmap the DC came with is kept, because it has to go back in before ours can be
        // deleted.
        m_hOld = SelectObject(m_hDC, m_hBitmap);
        for (int i = 0; i < width * height; ++i)
            m_pBits[i] = fill;
    }
    ~CTarget()
    {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(m_hDC, m_hOld);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDC);
    }
    HDC Dc() const { return m_hDC; }
    // B, G, R of a pixel (GDI copies need not keep the fourth byte).
    DWORD At(int x, int y) const
    {
        // GDI may batch its drawing. Without the flush the memory could still hold the pixels from
        // before the copy.
        GdiFlush();
        return m_pBits[static_cast<size_t>(y) * m_nWidth + x] & 0xFFFFFF;
    }

private:
    // The width is also the row length in pixels, since 32-bit rows carry no padding.
    int m_nWidth;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
    HDC m_hDC;
    // Points into memory owned by the bitmap, so it is valid until DeleteObject and is not freed
    // separately.
    DWORD* m_pBits;
};

class VirtualScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The depth is set before the screens are created, because the helpers read each pixel as
        // one DWORD.
        VsSetWindowDC(NULL);
        VsSetDepth(32);
        m_pScreen = VsCreate(800, 600);
        m_pOther = VsCreate(800, 600);
        ASSERT_NE(m_pScreen, nullptr);
        ASSERT_NE(m_pOther, nullptr);
    }
    void TearDown() override
    {
        // The current screen is dropped before the two screens go, so it does not refer to one
        // that is being released.
        VsClearCurrent();
        VsRelease(m_pScreen);
        VsRelease(m_pOther);
        // Tests change these globals directly. Left as they were, a full-screen or menu bar
        // setting would shift the rows in a later presentation test.
        g_settings.windowed = 1;
        g_menuBarShown = 0;
        g_menuBarHeight = 0;
        g_rasterState = 0;
    }

    VirtualScreen* m_pScreen = nullptr;
    VirtualScreen* m_pOther = nullptr;
};

TEST_F(VirtualScreenTest, CreateMakesATopDownScreenWithItsDC)
{
    const BITMAPINFOHEADER& h = m_pScreen->m_Header;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 800);
    // Negative means top-down, which ScreenPx relies on.
    EXPECT_EQ(h.biHeight, -600);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(h.biSizeImage, 800u * 600 * 4);
    ASSERT_NE(VsGetBits(m_pScreen), nullptr);
    EXPECT_EQ(VsGetBits(nullptr), nullptr);
    // The bitmap stays selected, so GDI calls on the screen's DC draw into the same memory that
    // m_pPixels points to.
    EXPECT_EQ(GetCurrentObject(m_pScreen->m_hDC, OBJ_BITMAP), m_pScreen->m_hBitmap);
    EXPECT_EQ(ScreenPx(m_pScreen, 799, 599), 0u);
}

TEST_F(VirtualScreenTest, BadDepthAndSizesAreReported)
{
    CMessageBoxRecorder boxes;
    // An unsupported depth is reported and otherwise ignored: the 32 from SetUp stays in force.
    VsSetDepth(16);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "VirtualScreen設定エラー");
    EXPECT_EQ(boxes.Boxes()[0].caption, "vsライブラリエラー");
    EXPECT_EQ(VsGetDepth(), 32);

    // Starts the list afresh, so the count of three below covers the failed creations alone.
    boxes.Reset();
    EXPECT_EQ(VsCreate(0, 600), nullptr);
    EXPECT_EQ(VsCreate(800, -1), nullptr);
    // At four bytes a pixel this is 40,000,000,000 bytes, more than a 32-bit size can hold.
    EXPECT_EQ(VsCreate(100000, 100000), nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    for (const auto& b : boxes.Boxes()) {
        EXPECT_EQ(b.text, "VirtualScreen生成エラー");
        EXPECT_EQ(b.caption, "vsライブラリエラー");
    }
    // Both calls have to accept a null screen; getting past them is the whole check.
    VsRelease(nullptr);
    VsFill(nullptr, 0);
}

TEST_F(VirtualScreenTest, FillSetsColourAndClearsTheFourthByte)
{
    // Seeds the fourth byte with 255, as a new screen is already zero and would pass without the
    // fill clearing anything.
    reinterpret_cast<DWORD*>(m_pScreen->m_pPixels)[5] = 0xFFFFFFFF;
    VsFill(m_pScreen, RGB(10, 20, 30));
    EXPECT_EQ(ScreenPx(m_pScreen, 5, 0), Px(30, 20, 10, 0));
    EXPECT_EQ(ScreenPx(m_pScreen, 799, 599), Px(30, 20, 10, 0));
}

TEST_F(VirtualScreenTest, CopyRectInPlaceStopsAtTheLastRow)
{
    Number(m_pScreen);
    VsFill(m_pOther, RGB(1, 1, 1));
    // The corners come as left, right, top, bottom and are inclusive, so 10 to 19 is ten columns.
    // Rows 600 to 650 do not exist, which leaves rows 590 to 599 to copy.
    VsCopyRect(10, 19, 590, 650, 10, 590, m_pScreen, m_pOther);
    for (int y = 590; y < 600; ++y)
        for (int x = 10; x < 20; ++x)
            ASSERT_EQ(ScreenPx(m_pOther, x, y), ScreenPx(m_pScreen, x, y)) << x << "," << y;
    EXPECT_EQ(ScreenPx(m_pOther, 9, 595), Px(1, 1, 1));
    EXPECT_EQ(ScreenPx(m_pOther, 20, 595), Px(1, 1, 1));
    EXPECT_EQ(ScreenPx(m_pOther, 10, 589), Px(1, 1, 1));
}

TEST_F(VirtualScreenTest, CopyRectElsewhereAndOffTheEdges)
{
    Number(m_pScreen);
    VsFill(m_pOther, RGB(1, 1, 1));
    VsCopyRect(0, 9, 0, 9, 100, 200, m_pScreen, m_pOther);
    // ScreenPx bypasses GDI, so drawing that is still queued has to finish before the memory is
    // read.
    GdiFlush();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(ScreenPx(m_pOther, 100 + x, 200 + y) & 0xFFFFFF, ScreenPx(m_pScreen, x, y) & 0xFFFFFF);
    EXPECT_EQ(ScreenPx(m_pOther, 110, 200), Px(1, 1, 1));

    // A source rectangle starting left of the screen: the part that exists lands where it pairs.
    VsFill(m_pOther, RGB(1, 1, 1));
    // Columns -5 to 4 pair with 50 to 59. The five missing ones leave 50 to 54 alone, and source
    // column 0 lands at 55; clipping must not slide the rest to the left.
    VsCopyRect(-5, 4, 0, 0, 50, 10, m_pScreen, m_pOther);
    GdiFlush();
    EXPECT_EQ(ScreenPx(m_pOther, 54, 10), Px(1, 1, 1));
    EXPECT_EQ(ScreenPx(m_pOther, 55, 10) & 0xFFFFFF, ScreenPx(m_pScreen, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(ScreenPx(m_pOther, 59, 10) & 0xFFFFFF, ScreenPx(m_pScreen, 4, 0) & 0xFFFFFF);

    // Empty and missing rectangles draw nothing.
    VsFill(m_pOther, RGB(1, 1, 1));
    // With inclusive corners a right edge one less than the left is empty, while equal edges would
    // mean one column. The next two calls try a null source and a destination beyond column 799.
    VsCopyRect(10, 9, 0, 5, 0, 0, m_pScreen, m_pOther);
    VsCopyRect(0, 5, 0, 5, 0, 0, nullptr, m_pOther);
    VsCopyRect(0, 5, 0, 5, 900, 0, m_pScreen, m_pOther);
    GdiFlush();
    EXPECT_EQ(ScreenPx(m_pOther, 0, 0), Px(1, 1, 1));
}

TEST_F(VirtualScreenTest, DrawIndexedClipsAndSkipsIndexZero)
{
    VsFill(m_pScreen, RGB(9, 9, 9));
    RGBQUAD palette[256] = {};
    // RGBQUAD starts with blue, so these values match Px(30, 20, 10).
    palette[3] = {30, 20, 10, 0};
    std::vector<BYTE> picture(20 * 2, 3);
    picture[12] = 0; // row 0, column 12
    // Starting at -10 hides source columns 0 to 9. Column 10 lands at 0 and the hole in column 12
    // at 2, while column 19 ends at 9.
    VsDrawIndexed(m_pScreen, palette, picture.data(), -10, 0, 20, 2);
    EXPECT_EQ(ScreenPx(m_pScreen, 0, 0), Px(30, 20, 10));
    EXPECT_EQ(ScreenPx(m_pScreen, 2, 0), Px(9, 9, 9)); // source column 12 is transparent
    EXPECT_EQ(ScreenPx(m_pScreen, 9, 1), Px(30, 20, 10));
    EXPECT_EQ(ScreenPx(m_pScreen, 10, 0), Px(9, 9, 9));
    // Past the bottom right corner only the part on the screen is drawn.
    VsDrawIndexed(m_pScreen, palette, picture.data(), 795, 599, 20, 2);
    EXPECT_EQ(ScreenPx(m_pScreen, 799, 599), Px(30, 20, 10));
    // Without a palette the screen's own (all black) is used.
    VsDrawIndexed(m_pScreen, nullptr, picture.data(), 100, 100, 20, 2);
    EXPECT_EQ(ScreenPx(m_pScreen, 100, 100), Px(0, 0, 0));
    VsDrawIndexed(m_pScreen, palette, nullptr, 0, 0, 20, 2);
}

TEST_F(VirtualScreenTest, DrawImageCopiesBlendsAndAdds)
{
    // The 7 in the fourth byte shows whether a draw copies whole pixels or just the colours.
    std::vector<DWORD> image(4 * 2, Px(200, 100, 50, 7));
    VsFill(m_pScreen, RGB(0, 0, 0));
    VsDrawImage(m_pScreen, reinterpret_cast<BYTE*>(image.data()), 10, 10, 4, 2, 0, 255);
    EXPECT_EQ(ScreenPx(m_pScreen, 10, 10), Px(200, 100, 50, 7)); // exact
    VsFill(m_pScreen, RGB(0, 0, 0));
    // One step below 255 the image is mixed with the black behind it, so blue falls a little short
    // of 200. The checks allow a range, so the exact rounding is left open.
    VsDrawImage(m_pScreen, reinterpret_cast<BYTE*>(image.data()), 10, 10, 4, 2, 0, 254);
    EXPECT_NE(ScreenPx(m_pScreen, 10, 10) & 0xFFFFFF, Px(200, 100, 50));
    EXPECT_GT(ScreenPx(m_pScreen, 10, 10) & 0xFF, 190u);
    // RGB(0, 0, 100) gives blue 100. Adding 200 would make 300, so blue has to stop at 255 and not
    // wrap to 44.
    VsFill(m_pScreen, RGB(0, 0, 100));
    VsDrawImage(m_pScreen, reinterpret_cast<BYTE*>(image.data()), 10, 10, 4, 2, 1, 255);
    EXPECT_EQ(ScreenPx(m_pScreen, 10, 10) & 0xFFFFFF, Px(255, 100, 50));
    // Negative positions move the source start.
    std::vector<DWORD> ramp(4, 0);
    for (int i = 0; i < 4; ++i)
        ramp[i] = Px(i + 1, 0, 0);
    // Two columns fall off the left edge, so the pixels worth 3 and 4 come first.
    VsDrawImage(m_pScreen, reinterpret_cast<BYTE*>(ramp.data()), -2, 0, 4, 1, 0, 255);
    EXPECT_EQ(ScreenPx(m_pScreen, 0, 0), Px(3, 0, 0));
    EXPECT_EQ(ScreenPx(m_pScreen, 1, 0), Px(4, 0, 0));
}

TEST_F(VirtualScreenTest, PresentRectCopiesIntoADC)
{
    Number(m_pScreen);
    VsSetCurrent(m_pScreen);
    // Larger than the screen on both sides, which leaves room to see pixels beyond the copied
    // part.
    CTarget target(900, 700, 0x00ABCDEF);
    // The order is destination x and y, source x and y, width, height. Thirty columns from 10 end
    // at 39 and forty rows from 20 end at 59.
    EXPECT_EQ(PresentRect(10, 20, 10, 20, 30, 40, target.Dc()), 1);
    EXPECT_EQ(target.At(10, 20), ScreenPx(m_pScreen, 10, 20) & 0xFFFFFF);
    EXPECT_EQ(target.At(39, 59), ScreenPx(m_pScreen, 39, 59) & 0xFFFFFF);
    EXPECT_EQ(target.At(40, 20), 0xABCDEFu);
    EXPECT_EQ(target.At(10, 60), 0xABCDEFu);
    EXPECT_EQ(target.At(9, 20), 0xABCDEFu);
    // Elsewhere in the window.
    EXPECT_EQ(PresentRect(500, 600, 0, 0, 5, 5, target.Dc()), 1);
    EXPECT_EQ(target.At(504, 604), ScreenPx(m_pScreen, 4, 4) & 0xFFFFFF);
    EXPECT_EQ(PresentRect(0, 0, 0, 0, 0, 5, target.Dc()), 0);
}

TEST_F(VirtualScreenTest, PresentClampsItsCorners)
{
    Number(m_pScreen);
    VsSetCurrent(m_pScreen);
    CTarget target(900, 700, 0x00ABCDEF);
    // VsPresent takes inclusive corners, as VsCopyRect does. Left -5 becomes 0 and right 900
    // becomes 799; unlike in VsCopyRect, the destination does not move along with the clamped left
    // edge.
    EXPECT_EQ(VsPresent(-5, 900, 0, 0, 0, 0, target.Dc()), 1);
    EXPECT_EQ(target.At(0, 0), ScreenPx(m_pScreen, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(target.At(799, 0), ScreenPx(m_pScreen, 799, 0) & 0xFFFFFF);
    EXPECT_EQ(target.At(800, 0), 0xABCDEFu);
    // The destination row 700 is pulled back to 600, which still lies inside this 700-row target.
    EXPECT_EQ(VsPresent(0, 9, 3, 3, 0, 700, target.Dc()), 1);
    EXPECT_EQ(target.At(5, 600), ScreenPx(m_pScreen, 5, 3) & 0xFFFFFF);
    EXPECT_EQ(VsPresent(9, 0, 0, 0, 0, 0, target.Dc()), 0);
}

TEST_F(VirtualScreenTest, PresentWithoutCurrentScreenShowsNothing)
{
    CTarget target(10, 10, 0x00ABCDEF);
    VsClearCurrent();
    EXPECT_EQ(VsPresent(0, 9, 0, 9, 0, 0, target.Dc()), 0);
    EXPECT_EQ(PresentRect(0, 0, 0, 0, 10, 10, target.Dc()), 0);
    EXPECT_EQ(target.At(0, 0), 0xABCDEFu);
    // Releasing the current screen clears it.
    VirtualScreen* s = VsCreate(800, 600);
    // A screen of its own is used because it is released here; TearDown releases the fixture's
    // two.
    VsSetCurrent(s);
    VsRelease(s);
    EXPECT_EQ(VsGetCurrent(), nullptr);
}

TEST_F(VirtualScreenTest, PresentRectInFullScreenAllowsForTheMenuBar)
{
    Number(m_pScreen);
    VsSetCurrent(m_pScreen);
    // In full screen with the bar shown, a source row appears 20 rows higher in the target, and
    // the rows that would fall above the top are dropped.
    g_settings.windowed = 0;
    g_menuBarShown = 1;
    g_menuBarHeight = 20;
    {
        CTarget target(800, 600, 0x00ABCDEF);
        // Source rows 20 to 599 fill target rows 0 to 579, so the last 20 rows keep the fill.
        EXPECT_EQ(PresentRect(0, 0, 0, 0, 800, 600, target.Dc()), 1);
        EXPECT_EQ(target.At(0, 0), ScreenPx(m_pScreen, 0, 20) & 0xFFFFFF);
        EXPECT_EQ(target.At(799, 579), ScreenPx(m_pScreen, 799, 599) & 0xFFFFFF);
        EXPECT_EQ(target.At(0, 580), 0xABCDEFu);
    }
    {
        CTarget target(800, 600, 0x00ABCDEF);
        // Ten rows from 100 land on 80 to 89, which leaves row 90 alone.
        EXPECT_EQ(PresentRect(0, 100, 0, 100, 800, 10, target.Dc()), 1);
        EXPECT_EQ(target.At(3, 80), ScreenPx(m_pScreen, 3, 100) & 0xFFFFFF);
        EXPECT_EQ(target.At(3, 90), 0xABCDEFu);
        // A rectangle wholly under the menu bar shows nothing.
        EXPECT_EQ(PresentRect(0, 0, 0, 0, 800, 20, target.Dc()), 0);
    }
    // Without the menu bar the rows stay where they are.
    g_menuBarShown = 0;
    CTarget target(800, 600, 0x00ABCDEF);
    EXPECT_EQ(PresentRect(0, 0, 0, 0, 800, 600, target.Dc()), 1);
    EXPECT_EQ(target.At(0, 0), ScreenPx(m_pScreen, 0, 0) & 0xFFFFFF);
}

// ---- display mode ----

struct ModeCall {
    // Held by value, so the request can still be examined after the caller's own structure is
    // gone.
    DEVMODEA mode;
    DWORD flags;
};
// The recorder is a plain function without a context argument, so its log and its answer have to
// live outside it.
std::vector<ModeCall> s_modeCalls;
LONG s_modeAnswer = DISP_CHANGE_SUCCESSFUL;

// Takes the place of the real mode change, so the desktop keeps its mode while the requests are
// logged. Its answer decides whether the caller sees success.
LONG WINAPI RecordModeChange(DEVMODEA* mode, DWORD flags)
{
    s_modeCalls.push_back({*mode, flags});
    return s_modeAnswer;
}

TEST(VirtualScreenModeTest, ToggleSwitchesToFullScreenAndBack)
{
    s_modeCalls.clear();
    s_modeAnswer = DISP_CHANGE_SUCCESSFUL;
    DisplayModeChanger previous = VsSetDisplayModeChanger(RecordModeChange);
    ASSERT_EQ(VsIsDisplayModeSwitched(), 0);
    // Putting the mode back when it was never switched changes nothing.
    EXPECT_EQ(VsToggleDisplayMode(0, 0), 0);
    EXPECT_TRUE(s_modeCalls.empty());

    EXPECT_EQ(VsToggleDisplayMode(800, 600), 1);
    EXPECT_EQ(VsIsDisplayModeSwitched(), 1);
    ASSERT_EQ(s_modeCalls.size(), 1u);
    // Refers into the vector, and another recorded call may move the elements. It is therefore
    // used up before the next toggle.
    const DEVMODEA& wanted = s_modeCalls[0].mode;
    EXPECT_EQ(s_modeCalls[0].flags, static_cast<DWORD>(CDS_FULLSCREEN));
    EXPECT_EQ(wanted.dmSize, 156);
    EXPECT_EQ(wanted.dmPelsWidth, 800u);
    EXPECT_EQ(wanted.dmPelsHeight, 600u);
    // Just the two sizes are requested, without a colour depth.
    EXPECT_EQ(wanted.dmFields, static_cast<DWORD>(DM_PELSWIDTH | DM_PELSHEIGHT));

    // The same arguments now switch back, because the flag is set. The request holds the saved
    // desktop mode, and its flags are 0 in place of CDS_FULLSCREEN.
    EXPECT_EQ(VsToggleDisplayMode(800, 600), 1);
    EXPECT_EQ(VsIsDisplayModeSwitched(), 0);
    ASSERT_EQ(s_modeCalls.size(), 2u);
    const DEVMODEA& saved = s_modeCalls[1].mode;
    EXPECT_EQ(s_modeCalls[1].flags, 0u);
    // Comparing with the live metrics works because the recorder did not change the desktop.
    EXPECT_EQ(saved.dmPelsWidth, static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN)));
    EXPECT_EQ(saved.dmPelsHeight, static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_TRUE(saved.dmFields & DM_BITSPERPEL);
    EXPECT_NE(saved.dmBitsPerPel, 0u);

    // A refused change leaves the flag as it was.
    s_modeAnswer = DISP_CHANGE_FAILED;
    EXPECT_EQ(VsToggleDisplayMode(800, 600), 0);
    EXPECT_EQ(VsIsDisplayModeSwitched(), 0);
    s_modeAnswer = DISP_CHANGE_SUCCESSFUL;
    // Switches with success first, so the refusal that follows is tested with the flag at 1.
    VsToggleDisplayMode(800, 600);
    s_modeAnswer = DISP_CHANGE_FAILED;
    EXPECT_EQ(VsToggleDisplayMode(0, 0), 0);
    EXPECT_EQ(VsIsDisplayModeSwitched(), 1);
    s_modeAnswer = DISP_CHANGE_SUCCESSFUL;
    EXPECT_EQ(VsToggleDisplayMode(0, 0), 1);
    EXPECT_EQ(VsIsDisplayModeSwitched(), 0);
    VsSetDisplayModeChanger(previous);
}

// ---- raster driver and the temporary surface ----

TEST_F(VirtualScreenTest, TmpSurfaceAndRasterDriverFollowTheCoreState)
{
    ASSERT_EQ(VsCreateTmpSurface(NULL, m_pScreen, m_pOther), 0);
    ASSERT_NE(VsGetTmpSurface()->GetPixels(), nullptr);
    EXPECT_EQ(VsGetTmpSurface()->GetWidth(), 800);
    // The view shares the pixels of the first screen passed in and has no copy of its own.
    CSurface* scene = VsGetSceneView();
    EXPECT_EQ(scene->GetPixels(), m_pScreen->m_pPixels);
    EXPECT_EQ(scene->GetHeight(), 600);

    Number(m_pOther);
    g_rasterState = 1; // start
    // The first call after a start moves the state from 1 to 2 and already raises the amplitude to
    // 2.
    EXPECT_EQ(VsRasterWave(0, m_pOther), 0);
    EXPECT_EQ(g_rasterState, 2);
    EXPECT_EQ(scene->GetRasterAmplitude(), 2);
    // At 2 a call the amplitude would reach 82 after these 40 calls; it has to stop at 64.
    for (int i = 0; i < 40; ++i)
        VsRasterWave(0, m_pOther);
    EXPECT_EQ(scene->GetRasterAmplitude(), 64);
    g_rasterState = 3; // stop
    int frames = 0;
    // Going down from 64 by 2 takes 32 calls. The last one returns 1 and is not counted, which
    // gives 31. The limit of 100 ends the loop if the wave does not stop.
    while (VsRasterWave(0, m_pOther) == 0 && frames < 100)
        ++frames;
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(g_rasterState, 0);
    EXPECT_EQ(scene->GetRasterAmplitude(), 0);

    g_rasterState = 3;
    // The amplitude is already 0, so a stop finishes on the first call.
    EXPECT_EQ(VsRasterRipple(0, m_pOther), 1);
    EXPECT_EQ(g_rasterState, 0);
    EXPECT_EQ(VsRasterWave(0, nullptr), 0);
    VsResetRaster();
    EXPECT_EQ(scene->GetRasterPhase(), 0);
    // The surface object itself stays available afterwards; just its pixels are gone.
    VsReleaseTmpSurface();
    EXPECT_EQ(VsGetTmpSurface()->GetPixels(), nullptr);
}

} // namespace
