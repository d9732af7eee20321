#include "game/engine/script/ScriptHooks.h"

// The text lines, choices and window selection live with the message printer (TextLines.cpp).
