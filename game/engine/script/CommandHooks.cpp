#include "game/engine/script/CommandHooks.h"


// Filled in by sound by kind.
void StopSoundChannel(int) {}
bool MusicStopsOnTitle()
{
    return false;
}
int PlaySoundByKind(const char*, const char*, int, int, int)
{
    return 0;
}

// Filled in by AVI playback.
void StopAvi() {}

// Filled in by the effect engine.
void StartGaugeEffect(int, int, int, int, int) {}
