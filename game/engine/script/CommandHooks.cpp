#include "game/engine/script/CommandHooks.h"

#include "game/engine/MovieLinks.h"

void RunMovieScreen(const char* path, int x, int y)
{
    RunCoreMovieScreen(path, x, y);
}

// Filled in by the movie player.
void SetMovieVolume(int) {}
void ApplyMovieVolume() {}
