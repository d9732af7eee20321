#include "game/engine/script/CommandHooks.h"

#include "game/engine/Backlog.h"
#include "game/engine/MessagePrinter.h"

// Filled in by the movie screen.
void RunMovieScreen(const char*, int, int) {}

// Filled in by the effect engine.
void StartGaugeEffect(int, int, int, int, int) {}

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
