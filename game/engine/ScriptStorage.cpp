/*
 * Defines two counters shared by the script engine, both starting at zero.
 */
#include "game/engine/ScriptStorage.h"

int g_quoteDepth = 0;
int g_backlogCount = 0;
