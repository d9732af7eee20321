/*
 * Runs CDirectDraw against a hidden window and checks its 24-bit movie surface by writing pixels
 * into memory and reading them back, directly or through a GDI bitmap. The fixture brings up COM,
 * the window and DirectDraw in that order for each test and takes them down in reverse. The last
 * test watches the movie lock from a second thread while an error box is shown.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/MessageBox.h"
#include "game/core/DirectDraw.h"

namespace {

class DirectDrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(NULL);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "VelmoraDDTest";
        // The result is ignored because the class stays registered after the first test and later
        // calls fail; CreateWindowA below tells whether the class is usable.
        RegisterClassA(&wc);
        m_hWnd = CreateWindowA("VelmoraDDTest", "dd", WS_POPUP, 0, 0, 100, 100, NULL, NULL,
                               wc.hInstance, NULL);
        ASSERT_TRUE(m_hWnd != NULL);
        ASSERT_EQ(1, m_dd.Init(m_hWnd));
        EXPECT_EQ(1, m_dd.SetMode(1));
    }
    void TearDown() override
    {
        // Released by hand because m_dd is destroyed only after TearDown, when the window and COM
        // are already gone.
        m_dd.Release();
        DestroyWindow(m_hWnd);
        CoUninitialize();
    }
    HWND m_hWnd = NULL;
    CDirectDraw m_dd;
};

// Writes a 24-bit pixel (B, G, R in memory) into the movie surface.
void PutPixel(const DirectDrawSurfaceRecord& s, int x, int y, BYTE r, BYTE g, BYTE b)
{
    // Rows are nPitch bytes apart, which may be more than 3 * width: pixel (1, 1) starts at byte
    // nPitch + 3.
    BYTE* p = static_cast<BYTE*>(s.pPixels) + y * s.nPitch + x * 3;
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

TEST_F(DirectDrawTest, CreatingTwiceLeavesOneClearedSurfaceOfTheSecondSize)
{
    ASSERT_EQ(1, m_dd.CreateMovieSurface(64, 32));
    // A white pixel in the first surface would show up below if its contents were carried over.
    PutPixel(m_dd.GetMovieSurface(), 1, 1, 255, 255, 255);
    ASSERT_EQ(1, m_dd.CreateMovieSurface(40, 20));
    const DirectDrawSurfaceRecord& s = m_dd.GetMovieSurface();
    EXPECT_EQ(40u, s.nWidth);
    EXPECT_EQ(20u, s.nHeight);
    ASSERT_TRUE(s.pSurface != NULL);
    ASSERT_GE(s.nPitch, 40 * 3);
    const BYTE* p = static_cast<const BYTE*>(s.pPixels);
    // Runs over the full pitch, so the padding behind the 120 pixel bytes of each row must be zero
    // as well.
    for (int i = 0; i < s.nPitch * 20; ++i)
        ASSERT_EQ(0, p[i]) << i;
}

TEST_F(DirectDrawTest, BlitMovieCopiesAndSkipsTheMenuRowsWhenAsked)
{
    const int w = 16, h = 64;
    ASSERT_EQ(1, m_dd.CreateMovieSurface(w, h));
    const DirectDrawSurfaceRecord& s = m_dd.GetMovieSurface();
    // Row y gets the colour (y, 2y, 3y).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            PutPixel(s, x, y, static_cast<BYTE>(y), static_cast<BYTE>(2 * y),
                     static_cast<BYTE>(3 * y));
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with
    // it would lose the colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(NULL, screen);
    HGDIOBJ old = SelectObject(mem, bmp);

    m_dd.BlitMovie(mem, w, 10, 0, 0, 0);
    // Without the skip, row 5 of the target is row 5 of the movie: (5, 10, 15).
    EXPECT_EQ(RGB(5, 10, 15), GetPixel(mem, 3, 5));

    int menu = GetSystemMetrics(SM_CYMENU);
    ASSERT_GT(menu, 0);
    // The ten rows copied below start at row menu, so they must all lie within the 64 rows of the
    // movie.
    ASSERT_LT(menu + 10, h);
    m_dd.BlitMovie(mem, w, 10, 0, 0, 1);
    // With a menu 20 pixels high, target row 5 shows movie row 25, which is (25, 50, 75).
    EXPECT_EQ(RGB(menu + 5, 2 * (menu + 5), 3 * (menu + 5)), GetPixel(mem, 3, 5));

    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

TEST_F(DirectDrawTest, BlitWithoutASurfaceDoesNothing)
{
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(NULL, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all = {0, 0, 8, 8};
    HBRUSH brush = CreateSolidBrush(RGB(12, 34, 56));
    // A known colour in the target makes any write by the blit visible at the two corners checked.
    FillRect(mem, &all, brush);
    DeleteObject(brush);
    m_dd.BlitMovie(mem, 8, 8, 0, 0, 0);
    m_dd.BlitMovie(NULL, 10, 10, 0, 0, 0);
    EXPECT_EQ(RGB(12, 34, 56), GetPixel(mem, 0, 0));
    EXPECT_EQ(RGB(12, 34, 56), GetPixel(mem, 7, 7));
    EXPECT_EQ(nullptr, m_dd.GetMovieSurface().pSurface);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

// Answers the surface's failure message, noting whether the movie lock was held meanwhile.
CDirectDraw* s_pBoxDirectDraw = nullptr;
// The sink is a plain function without a context argument, so it reports through these variables;
// the test resets them first.
int s_nBoxes = 0;
bool s_bBoxUnderLock = false;
DWORD WINAPI TryTheLock(LPVOID p)
{
    CLock* lock = static_cast<CLock*>(p);
    // Blocks for as long as another thread holds the lock, which is what the waiting thread
    // measures.
    lock->Lock();
    lock->Unlock();
    return 0;
}
int BoxWhileLocked(HWND, const char*, const char*, UINT)
{
    ++s_nBoxes;
    // Another thread must be able to take the movie lock while the box waits for the player.
    HANDLE t = CreateThread(NULL, 0, TryTheLock, s_pBoxDirectDraw->GetLock(), 0, NULL);
    // Two seconds without the thread finishing counts as the lock being held. The check needs a
    // second thread, because a lock may let its own thread in again.
    s_bBoxUnderLock = WaitForSingleObject(t, 2000) != WAIT_OBJECT_0;
    // Gives the lock up so that the helper thread can get it and end.
    if (s_bBoxUnderLock)
        s_pBoxDirectDraw->GetLock()->Unlock();
    CloseHandle(t);
    return IDOK;
}

TEST_F(DirectDrawTest, ARefusedSurfaceIsReportedOutsideTheLock)
{
    s_pBoxDirectDraw = &m_dd;
    s_nBoxes = 0;
    s_bBoxUnderLock = false;
    MessageBoxSink previous = SetMessageBoxSink(BoxWhileLocked);
    // A surface of 0 × 0 cannot be made. The result is kept and checked only after the previous
    // sink is back in place.
    int made = m_dd.CreateMovieSurface(0, 0);
    SetMessageBoxSink(previous);
    EXPECT_EQ(0, made);
    EXPECT_EQ(1, s_nBoxes);
    EXPECT_FALSE(s_bBoxUnderLock);
    EXPECT_EQ(nullptr, m_dd.GetMovieSurface().pSurface);
}

} // namespace
