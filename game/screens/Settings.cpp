/*
 * Defines the live settings with their starting values: windowed, filter level 44.
 */
#include "game/screens/Settings.h"

SystemSettings g_settings = {1, 44};
