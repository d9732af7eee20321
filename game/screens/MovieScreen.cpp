#include "game/screens/MovieScreen.h"

int CMovieScreen::InitPlayer(HWND)
{
    // The player arrives with the movie screen.
    return 1;
}
