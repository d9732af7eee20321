/*
 * Holds the shared program folder text, empty until something fills it.
 */
#include "framework/ProgramFolder.h"

char g_programFolder[kProgramFolderSize];
