/*
 * Plays one movie as a modal screen and leaves the drawing of the movie's own area to the player.
 * InitPlayer has to come before Run, which saves the display, keeps the file name and position for
 * Init, and starts the loop. Frame watches for the end or a cancel, while Present repaints only
 * the strips around the playing movie. Both ways out of Frame go through EndMovie, and Run
 * restores the saved display.
 */
#include "game/screens/MovieScreen.h"

#include <cstring>
#include <string>

#include "framework/AppServices.h"
#include "game/core/Settings.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ScreenLinks.h"

int MovieStrips(const RECT& movie, MovieStrip out[4])
{
    auto clamp = [](LONG v, int hi) { return v < 0 ? 0 : (v > hi ? hi : static_cast<int>(v)); };
    int left = clamp(movie.left, SCREEN_WIDTH);
    int right = clamp(movie.right, SCREEN_WIDTH);
    int top = clamp(movie.top, SCREEN_HEIGHT);
    int bottom = clamp(movie.bottom, SCREEN_HEIGHT);
    // An inverted rectangle becomes an empty one, so no strip gets a negative size.
    if (right < left)
        right = left;
    if (bottom < top)
        bottom = top;
    // On an 800 by 600 screen, a movie from (100, 50) to (740, 530) gives a top strip 50 high, a
    // bottom strip 70 high at y 530, and side strips 100 and 60 wide, both 480 high. The side
    // strips cover only the movie's rows, so no strips overlap.
    int n = 0;
    if (top > 0)
        out[n++] = {0, 0, SCREEN_WIDTH, top};
    if (SCREEN_HEIGHT - bottom > 0)
        out[n++] = {0, bottom, SCREEN_WIDTH, SCREEN_HEIGHT - bottom};
    int middle = bottom - top;
    if (left >= 1 && middle >= 1)
        out[n++] = {0, top, left, middle};
    if (SCREEN_WIDTH - right >= 1 && middle >= 1)
        out[n++] = {right, top, SCREEN_WIDTH - right, middle};
    return n;
}

CMovieScreen::CMovieScreen() : m_nX(0), m_nY(0), m_szFile()
{
}

CMovieScreen::~CMovieScreen()
{
    // The worker may still be held by SetActive(0), so it is let go before the player is stopped.
    m_Movie.SetActive(1);
    m_Movie.Stop();
}

int CMovieScreen::InitPlayer(HWND hwnd)
{
    m_WindowHandle.Attach(hwnd);
    m_Movie.Init(hwnd);
    m_Movie.SetActive(0);
    return 1;
}

int CMovieScreen::Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture, HWND hwnd,
                      CKeyManager* keys, CMessageListenerList* listeners, const char* file, int x,
                      int y)
{
    if (!Attach(display, hwnd, keys, listeners))
        return -1;
    MakeView(&m_View0, display);
    MakeView(&m_View1, picture);
    m_View1.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_View0, 0, 0);
    // A name that does not fit stays empty, so that no other file is opened in its place.
    m_szFile[0] = 0;
    // The strict comparison leaves room for the terminating zero. A null file also leaves the name
    // empty, but without a message.
    if (file && std::strlen(file) < sizeof(m_szFile))
        std::memcpy(m_szFile, file, std::strlen(file) + 1);
    else if (file) {
        std::string text = "ムービーの読み込みエラーです。\n";
        text += file;
        AppMessageBox(text.c_str(), 0);
    }
    m_nX = x;
    m_nY = y;
    if (m_szFile[0]) {
        Start();
        // A screen ended by the window's close still has its movie open.
        if (m_Movie.IsOpened() || m_Movie.IsActive()) {
            m_Movie.Close();
            m_Movie.SetActive(0);
        }
    } else {
        m_nResult = 0;
        m_bRunning = 0;
    }
    GetScreenLinks()->StopSoundChannel(SCREEN_CHANNEL_VOICE);
    m_View0.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_View1, 0, 0);
    PresentAll();
    return m_nResult;
}

void CMovieScreen::Init()
{
    m_bRunning = 1;
    m_nResult = 0;
    m_Movie.SetPosition(m_nX, m_nY);
    // A movie that cannot be opened ends the screen with the result still 0; -1 stands for a
    // failed Attach.
    if (m_Movie.Open(m_szFile) == -1) {
        m_bRunning = 0;
        return;
    }
    m_Movie.Play();
    m_Movie.SetActive(1);
}

void CMovieScreen::EndMovie()
{
    m_Movie.Close();
    m_Movie.SetActive(0);
    m_bRunning = 0;
}

void CMovieScreen::Frame()
{
    // A paused movie with no loop left counts as finished; otherwise it runs until cancel.
    if (m_Movie.IsPaused() && m_Movie.GetLoop() == 0)
        EndMovie();
    else if (IsKeyDown(KEY_CANCEL))
        EndMovie();
    GetScreenLinks()->Pause(1);
}

void CMovieScreen::Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc)
{
    // The worker copies frames into the same window: one drawing at a time.
    CLockGuard guard(m_Movie.GetDrawLock());
    if (!hdc)
        hdc = GetScreenLinks()->WindowDC();
    if (m_Movie.IsPaused() || !m_Movie.IsOpened()) {
        PresentWithMenuShift(sx, sy, w, h, dx, dy, hdc);
        return;
    }
    // A full-size movie leaves nothing around it to repaint.
    if (m_Movie.IsFullSize())
        return;
    RECT rc;
    m_Movie.GetRect(&rc);
    MovieStrip strips[4];
    int n = MovieStrips(rc, strips);
    // The strips replace the requested rectangle, which could cut into the movie. The base class
    // is named because a plain Present would call this override again.
    for (int i = 0; i < n; ++i)
        CScreen::Present(strips[i].x, strips[i].y, strips[i].w, strips[i].h, strips[i].x,
                         strips[i].y, hdc);
}
