#pragma once

class CSoundHost;

// The sound player's view of the running engine (clock, game folder, voice archive, text
// advance, pending state, sprites); StartSound installs it.
CSoundHost* GetEngineSoundHost();
