#include "game/engine/events/EventMode.h"

// Shared with the message printer.
int g_promptFrame = 0;
