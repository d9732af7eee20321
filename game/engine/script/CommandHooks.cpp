#include "game/engine/script/CommandHooks.h"

#include "game/engine/MovieLinks.h"

// Filled in by the backlog.
void ClearBacklog() {}

// Filled in by the backlog.
void SetLineVoice(const char*) {}

void RunMovieScreen(const char* path, int x, int y)
{
    RunCoreMovieScreen(path, x, y);
}

// Filled in by the effect engine.
void StartGaugeEffect(int, int, int, int, int) {}
