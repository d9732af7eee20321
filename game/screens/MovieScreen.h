#pragma once
#include <windows.h>

// The movie screen with its player.
class CMovieScreen {
public:
    // Starts the movie player for the main window, its worker suspended; 1.
    int InitPlayer(HWND hwnd);
};
