#include "game/sound/SoundByKind.h"

void OnSoundStreamEnd(HWND, WPARAM)
{
    // Restarting looped sounds and clearing channels arrive with playing sounds by kind.
}
