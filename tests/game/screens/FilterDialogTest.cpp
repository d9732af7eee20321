/*
 * Renders the darkness preview of the filter dialog over a patterned screen buffer and compares it
 * byte by byte with the expected formula, with and without a cell picture. The preview tests call
 * Init and then RenderPreview without opening a window; Init has to come first, as it supplies the
 * screen that is sampled. The window tests open the real dialog and send it slider messages, so
 * they cover the way from the slider to m_nLevel, the preview and the restored level.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <vector>

#include "game/graphics/Surface.h"
#include "game/screens/FilterDialog.h"
#include "game/screens/Screen.h"

namespace {

// An 800 x 600 top-down 32-bit screen buffer with a pattern that has every byte value.
struct ScreenFixture {
    std::vector<BYTE> pixels;
    // Points into pixels, so the vector must not be resized afterwards.
    ScreenBufferDesc desc;
    ScreenFixture(int width = 800, int height = 600) : pixels(static_cast<size_t>(width) * height * 4)
    {
        // The factor 7 is odd, so 256 bytes in a row take every value once. At 800 wide a row has
        // 3200 bytes, and i / 3200 adds one more per row: row 0 starts with 0, row 1 with 128 + 1
        // = 129.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<BYTE>((i * 7 + i / 3200) & 0xFF);
        desc = {NULL, pixels.data(), width, height, 32};
    }
    const BYTE* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * desc.width + x) * 4]; }
};

const BYTE* PreviewAt(const CFilterDialog& dialog, int column, int row)
{
    // Preview pixels have 3 bytes. A row of 278 takes 834, which is no multiple of 4, so rows are
    // stepped by the pitch and not by the width.
    return dialog.PreviewPixels() + static_cast<size_t>(row) * CFilterDialog::PreviewPitch() + column * 3;
}

TEST(FilterPreview, LevelZeroShowsTheCentreOfTheScreenUnchanged)
{
    ScreenFixture screen;
    CFilterDialog dialog(nullptr);
    ASSERT_EQ(1, dialog.Init(&screen.desc));
    dialog.RenderPreview(0);
    // The preview is 278 x 94 and centred on the screen: (800 - 278) / 2 = 261 and (600 - 94) / 2
    // = 253. The fourth byte of a screen pixel has no counterpart in the preview.
    for (int row = 0; row < FILTER_PREVIEW_HEIGHT; ++row)
        for (int column = 0; column < FILTER_PREVIEW_WIDTH; ++column)
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(screen.At(261 + column, 253 + row)[i], PreviewAt(dialog, column, row)[i])
                    << column << "," << row;
}

TEST(FilterPreview, LevelHundredTurnsEveryNonZeroByteIntoOne)
{
    ScreenFixture screen;
    CFilterDialog dialog(nullptr);
    ASSERT_EQ(1, dialog.Init(&screen.desc));
    dialog.RenderPreview(100);
    for (int row = 0; row < FILTER_PREVIEW_HEIGHT; ++row)
        for (int column = 0; column < FILTER_PREVIEW_WIDTH; ++column)
            for (int i = 0; i < 3; ++i) {
                int c = screen.At(261 + column, 253 + row)[i];
                // The factor is 255 of 256, and the division rounds down: 255 - 65025 / 256 = 255
                // - 254 = 1, and 1 - 255 / 256 = 1 - 0 = 1.
                ASSERT_EQ(c ? 1 : 0, PreviewAt(dialog, column, row)[i]) << column << "," << row;
            }
}

TEST(FilterPreview, LevelsBetweenFollowTheDarkeningFormula)
{
    ScreenFixture screen;
    CFilterDialog dialog(nullptr);
    ASSERT_EQ(1, dialog.Init(&screen.desc));
    for (int level : {1, 37, 50, 99}) {
        dialog.RenderPreview(level);
        // Both divisions round down. Level 37 gives k = 94, so a byte of 200 becomes 200 - 18800 /
        // 256 = 200 - 73 = 127.
        int k = level * 255 / 100;
        // First, middle and last column of the preview.
        for (int column : {0, 100, 277}) {
            int c = screen.At(261 + column, 253 + 40)[1];
            EXPECT_EQ(c - (c * k) / 256, PreviewAt(dialog, column, 40)[1]) << level;
        }
    }
}

TEST(FilterPreview, WithTheCellPictureLevelHundredGivesTheCellsBytesWithinOne)
{
    ScreenFixture screen;
    CSurface cell;
    ASSERT_EQ(SURFACE_OK, cell.Create(NULL, FILTER_PREVIEW_WIDTH, FILTER_PREVIEW_HEIGHT, 32, SURFACE_HEAP, nullptr, 0));
    for (int y = 0; y < FILTER_PREVIEW_HEIGHT; ++y)
        for (int x = 0; x < FILTER_PREVIEW_WIDTH; ++x) {
            BYTE* p = cell.PixelAt(x, y);
            // Each channel runs in a different direction, so swapped channels, rows or columns
            // would show up.
            p[0] = static_cast<BYTE>(x);
            p[1] = static_cast<BYTE>(255 - y);
            p[2] = static_cast<BYTE>(x + y);
        }
    CFilterDialog dialog(nullptr);
    ASSERT_EQ(1, dialog.Init(&screen.desc));
    // The first argument tells whether the cell is loaded; with 0 the picture is ignored, as a
    // later test checks.
    dialog.SetCell(1, &cell);
    dialog.RenderPreview(100);
    for (int y = 0; y < FILTER_PREVIEW_HEIGHT; ++y)
        for (int x = 0; x < FILTER_PREVIEW_WIDTH; ++x)
            for (int i = 0; i < 3; ++i)
                ASSERT_LE(std::abs(cell.PixelAt(x, y)[i] - PreviewAt(dialog, x, y)[i]), 1) << x << "," << y;
    // Level 0 leaves the screen as it is, cell or not.
    dialog.RenderPreview(0);
    EXPECT_EQ(screen.At(261 + 5, 253 + 7)[2], PreviewAt(dialog, 5, 7)[2]);
    cell.Release();
}

TEST(FilterPreview, ACellSmallerThanThePreviewIsReadOnlyWhereItHasPixels)
{
    ScreenFixture screen;
    // The cell's heap block is exactly its pixels; reading beyond it would read past the block.
    CSurface cell;
    ASSERT_EQ(SURFACE_OK, cell.Create(NULL, 10, 4, 32, SURFACE_HEAP, nullptr, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            for (int i = 0; i < 3; ++i)
                cell.PixelAt(x, y)[i] = 200;
    CFilterDialog dialog(nullptr);
    ASSERT_EQ(1, dialog.Init(&screen.desc));
    dialog.SetCell(1, &cell);
    dialog.RenderPreview(100);
    // (9, 3) is the last pixel the cell has. The points checked next, (10, 3) and (0, 4), are the
    // first ones past its right and lower edges.
    EXPECT_LE(std::abs(200 - PreviewAt(dialog, 9, 3)[0]), 1);
    // Outside the cell the plate darkens as without one.
    int c = screen.At(261 + 10, 253 + 3)[0];
    EXPECT_EQ(c ? 1 : 0, PreviewAt(dialog, 10, 3)[0]);
    c = screen.At(261 + 0, 253 + 4)[0];
    EXPECT_EQ(c ? 1 : 0, PreviewAt(dialog, 0, 4)[0]);
    // A cell not loaded is not used.
    dialog.SetCell(0, &cell);
    dialog.RenderPreview(100);
    c = screen.At(261 + 1, 253 + 1)[0];
    // (1, 1) lies inside the cell, so the darkened screen byte here proves that its 200 was not
    // used.
    EXPECT_EQ(c ? 1 : 0, PreviewAt(dialog, 1, 1)[0]);
    cell.Release();
}

TEST(FilterPreview, AScreenSmallerThanThePreviewLeavesTheRestBlack)
{
    ScreenFixture screen(100, 50);
    CFilterDialog dialog(nullptr);
    ASSERT_EQ(1, dialog.Init(&screen.desc));
    dialog.RenderPreview(0);
    // The buffer's centre lies at the preview's centre: (100 - 278) / 2 = -89, (50 - 94) / 2 = -22.
    EXPECT_EQ(screen.At(0, 0)[0], PreviewAt(dialog, 89, 22)[0]);
    // The buffer's last pixel lands at (89 + 99, 22 + 49) = (188, 71).
    EXPECT_EQ(screen.At(99, 49)[2], PreviewAt(dialog, 188, 71)[2]);
    // Columns 88 and 189 and row 72 lie just outside the copied area.
    EXPECT_EQ(0, PreviewAt(dialog, 88, 22)[0]);
    EXPECT_EQ(0, PreviewAt(dialog, 189, 71)[1]);
    EXPECT_EQ(0, PreviewAt(dialog, 100, 72)[1]);
}

// The real dialog 139: the slider's end of a move sets the level; Cancel restores the level at opening.
TEST(FilterDialogWindow, SliderSetsTheLevelAndCancelRestoresIt)
{
    ScreenFixture screen;
    CFilterDialog dialog(nullptr);
    ASSERT_EQ(1, dialog.Init(&screen.desc));
    // Set before the dialog opens, because opening puts this level on the slider and remembers it
    // for Cancel.
    dialog.m_nLevel = 40;
    ASSERT_TRUE(dialog.CreateModeless());
    HWND hwnd = dialog.GetHwnd();
    ASSERT_NE(nullptr, hwnd);
    HWND trackbar = GetDlgItem(hwnd, 1030);
    EXPECT_EQ(40, SendMessageA(trackbar, TBM_GETPOS, 0, 0));
    EXPECT_EQ(100, SendMessageA(trackbar, TBM_GETRANGEMAX, 0, 0));
    // The preview is in the picture control.
    EXPECT_NE(0, SendDlgItemMessageA(hwnd, 1031, STM_GETIMAGE, IMAGE_BITMAP, 0));

    // Setting the position by message does not notify the parent, so the test sends the scroll
    // messages itself.
    SendMessageA(trackbar, TBM_SETPOS, TRUE, 90);
    SendMessageA(hwnd, WM_HSCROLL, TB_THUMBTRACK, reinterpret_cast<LPARAM>(trackbar));
    EXPECT_EQ(40, dialog.m_nLevel) << "only the end of a move counts";
    // Kept to check later that this very bitmap has been freed.
    HGDIOBJ shown = reinterpret_cast<HGDIOBJ>(SendDlgItemMessageA(hwnd, 1031, STM_GETIMAGE, IMAGE_BITMAP, 0));
    SendMessageA(hwnd, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(trackbar));
    EXPECT_EQ(90, dialog.m_nLevel);
    // The new preview replaces the image shown before, which is freed.
    HGDIOBJ now = reinterpret_cast<HGDIOBJ>(SendDlgItemMessageA(hwnd, 1031, STM_GETIMAGE, IMAGE_BITMAP, 0));
    EXPECT_NE(shown, now);
    // GetObjectType returns 0 for a handle that is no longer valid. A static control does not free
    // an image that is replaced, so without this step each move would leak a bitmap.
    EXPECT_EQ(0u, GetObjectType(shown));
    int c = screen.At(261, 253)[0];
    // Level 90 gives k = 229. The pattern has c = 9 here, so the preview shows 9 - 2061 / 256 = 9
    // - 8 = 1, where level 40 would show 6.
    EXPECT_EQ(c - (c * (90 * 255 / 100)) / 256, PreviewAt(dialog, 0, 0)[0]);

    SendMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
    // The 90 was already in m_nLevel, so Cancel has to write the old level back, not merely skip a
    // change.
    EXPECT_EQ(40, dialog.m_nLevel);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(FilterDialogWindow, OkKeepsTheNewLevel)
{
    ScreenFixture screen;
    CFilterDialog dialog(nullptr);
    ASSERT_EQ(1, dialog.Init(&screen.desc));
    dialog.m_nLevel = 0;
    ASSERT_TRUE(dialog.CreateModeless());
    HWND hwnd = dialog.GetHwnd();
    HWND trackbar = GetDlgItem(hwnd, 1030);
    SendMessageA(trackbar, TBM_SETPOS, TRUE, 25);
    SendMessageA(hwnd, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(trackbar));
    SendMessageA(hwnd, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(25, dialog.m_nLevel);
    EXPECT_FALSE(IsWindow(hwnd));
}

} // namespace
