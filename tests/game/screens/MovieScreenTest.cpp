/*
 * Checks the strips that fill the screen around a movie, and how the movie screen ends when its
 * file cannot be opened. The first test needs only rectangles. The second runs the screen on two
 * real surfaces with fake links and recorded message boxes, then looks at the screen's state, the
 * stopped channels and the display.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "game/screens/MovieScreen.h"
#include "game/screens/ScreenTestKit.h"
#include "support/MessageBoxRecorder.h"

namespace {

std::vector<std::vector<int>> Strips(RECT movie)
{
    // Four strips at most, in the order top, bottom, left, right. Top and bottom span the full
    // width, while left and right cover only the rows of the movie, so no strips overlap.
    MovieStrip strips[4] = {};
    int n = MovieStrips(movie, strips);
    std::vector<std::vector<int>> out;
    for (int i = 0; i < n; ++i)
        out.push_back({strips[i].x, strips[i].y, strips[i].w, strips[i].h});
    return out;
}

TEST(MovieScreen, TheStripsAroundTheMovieCoverTheRestOfTheScreen)
{
    // A movie at (-100, -50, 220, 190) is clipped to (0, 0, 220, 190), which leaves 600 - 190 =
    // 410 rows below it and 800 - 220 = 580 columns to its right. A movie without height has no
    // left or right strip, so top and bottom meet at y = 100.
    struct Case {
        const char* what;
        RECT movie;
        std::vector<std::vector<int>> strips;
    } cases[] = {
        {"at (0, 0): no top or left strip", {0, 0, 320, 240},
         {{0, 240, 800, 360}, {320, 0, 480, 240}}},
        {"centred", {240, 180, 560, 420},
         {{0, 0, 800, 180}, {0, 420, 800, 180}, {0, 180, 240, 240}, {560, 180, 240, 240}}},
        {"full size: nothing", {0, 0, 800, 600}, {}},
        {"in the bottom right corner", {480, 360, 800, 600},
         {{0, 0, 800, 360}, {0, 360, 480, 240}}},
        // Outside positions from a script are clipped to the screen.
        {"partly off the top left", {-100, -50, 220, 190},
         {{0, 190, 800, 410}, {220, 0, 580, 190}}},
        {"partly off the bottom right", {700, 500, 1020, 740},
         {{0, 0, 800, 500}, {0, 500, 700, 100}}},
        {"wholly off the screen", {900, 700, 1220, 940}, {{0, 0, 800, 600}}},
        {"no size (not opened)", {100, 100, 100, 100},
         {{0, 0, 800, 100}, {0, 100, 800, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.strips, Strips(c.movie));
    }
}

TEST(MovieScreen, AMovieThatCannotOpenEndsTheScreenAndPutsThePictureBack)
{
    CScreenTestWindow window;
    CFakeScreenLinks links;
    CScreenLinks* previous = SetScreenLinks(&links);
    CSurface display, picture;
    ASSERT_EQ(SURFACE_OK, display.Create(window.m_hWnd, 800, 600, 32, SURFACE_DIB, nullptr, 0));
    ASSERT_EQ(SURFACE_OK, picture.Create(window.m_hWnd, 800, 600, 32, SURFACE_DIB, nullptr, 0));
    ScreenBufferDesc displayDesc = {display.GetDC(), display.GetPixels(), 800, 600, 32};
    ScreenBufferDesc pictureDesc = {picture.GetDC(), picture.GetPixels(), 800, 600, 32};
    // This makes 399 letters and a terminator. Such a name is dropped whole, not cut to fit, so
    // the kept name is empty.
    std::vector<char> longName(400, 'm');
    longName.back() = 0;
    struct Case {
        const char* what;
        const char* file;
        const char* kept;
    } cases[] = {
        {"a missing file", "movie\\none.mpg", "movie\\none.mpg"},
        {"a name too long for the screen", longName.data(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMessageBoxRecorder boxes;
        CMovieScreen screen;
        // The buffers start out different, so 10, 20, 30 at the end shows that the display's own
        // earlier content came back.
        FillBytes(&display, 10, 20, 30, 0);
        FillBytes(&picture, 0, 0, 0, 0);
        // The links are shared by both cases, so stops from the first must not count in the
        // second.
        links.m_stops.clear();
        EXPECT_EQ(0, screen.Run(&displayDesc, &pictureDesc, window.m_hWnd, nullptr,
                                &window.m_Listeners, c.file, 10, 20));
        screen.Detach();
        EXPECT_STREQ(c.kept, screen.GetFileName());
        EXPECT_EQ(0, screen.GetPlayer()->IsOpened());
        EXPECT_EQ(0, screen.IsRunning());
        // The player's or the screen's own message, one.
        EXPECT_EQ(1u, boxes.Boxes().size());
        // The voice stops; the display holds the picture from before the screen.
        EXPECT_EQ(std::vector<int>{SCREEN_CHANNEL_VOICE}, links.m_stops);
        const BYTE* px = display.PixelAt(400, 300);
        EXPECT_EQ(10, px[0]);
        EXPECT_EQ(20, px[1]);
        EXPECT_EQ(30, px[2]);
    }
    // The fake links are local and must not stay installed after the test returns.
    SetScreenLinks(previous);
}

} // namespace
