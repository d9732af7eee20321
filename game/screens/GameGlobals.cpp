/*
 * Defines the script state shared between modules, empty until it is filled.
 */
#include "game/screens/GameGlobals.h"

char g_programFolder[1024] = ".";
char g_curSection[32] = "";
char g_curLabel[32] = "";
ScriptContext g_rootContext = {};
