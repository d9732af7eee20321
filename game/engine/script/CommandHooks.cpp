#include "game/engine/script/CommandHooks.h"

#include "game/engine/Backlog.h"
#include "game/engine/MessagePrinter.h"
#include "game/engine/MovieLinks.h"

void RunMovieScreen(const char* path, int x, int y)
{
    RunCoreMovieScreen(path, x, y);
}

// Filled in by the movie player.
void SetMovieVolume(int) {}
void ApplyMovieVolume() {}

void RedrawBacklogPage()
{
    DrawBacklogPage(1);
}

void RedrawPrintedMessage()
{
    // The page text holds what the printer has typed on this page so far.
    RedrawMessageWindow(1, 1, nullptr);
}

// Filled in by the scene replay.
void ResetReplayPage() {}
