#include "game/engine/script/CommandHooks.h"

// Filled in by the movie screen.
void RunMovieScreen(const char*, int, int) {}
