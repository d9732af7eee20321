#include "game/engine/script/CommandHooks.h"

// Filled in by the movie screen.
void RunMovieScreen(const char*, int, int) {}

// Filled in by the effect engine.
void StartGaugeEffect(int, int, int, int, int) {}

// Filled in by the backlog.
void RedrawBacklogPage() {}

// Filled in by the message printer.
void RedrawPrintedMessage() {}

// Filled in by the scene replay.
void ResetReplayPage() {}
