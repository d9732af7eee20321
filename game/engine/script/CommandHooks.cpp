#include "game/engine/script/CommandHooks.h"

// Filled in by the backlog.
void ClearBacklog() {}

// Filled in by sound by kind.
void StopSoundChannel(int) {}
bool MusicStopsOnTitle()
{
    return false;
}

// Filled in by AVI playback.
void StopAvi() {}

// Filled in by the effect engine.
void StartGaugeEffect(int, int, int, int, int) {}
