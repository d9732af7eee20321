#pragma once
#include <windows.h>

#include "framework/WindowHandle.h"
#include "game/graphics/Surface.h"
#include "game/screens/Screen.h"
#include "game/sound/Movie.h"

// A part of the screen around the movie, repainted from the display buffer at its own place.
struct MovieStrip {
    int x, y, w, h;
};

// The strips around the movie rectangle (clipped to the screen) in the order top, bottom, left,
// right, each only when it has an area; their count.
int MovieStrips(const RECT& movie, MovieStrip out[4]);

// The modal screen around one movie: it plays the movie at its position, repaints only the
// screen around it and ends with the movie or on cancel.
class CMovieScreen : public CScreen {
public:
    CMovieScreen();
    ~CMovieScreen() override;

    // Starts the movie player for the main window, its worker held; 1.
    int InitPlayer(HWND hwnd);
    // Plays file at (x, y) to its end; the result, or -1 when the screen could not attach.
    int Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture, HWND hwnd,
            CKeyManager* keys, CMessageListenerList* listeners, const char* file, int x, int y);

    void Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc) override;
    void Init() override;
    void Frame() override;

    CMovie* GetPlayer() { return &m_Movie; }
    const char* GetFileName() const { return m_szFile; }

private:
    // Closes the movie, holds the worker and ends the screen.
    void EndMovie();

    CSurface m_View0;
    CSurface m_View1;
    CMovie m_Movie;
    int m_nX;
    int m_nY;
    CWindowHandle m_WindowHandle;
    char m_szFile[MOVIE_NAME_MAX];
};
