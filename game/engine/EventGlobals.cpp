#include "game/engine/EventMode.h"

// Shared with the main loop's tick and the message printer.
int g_frameGate = 0;
int g_promptFrame = 0;
