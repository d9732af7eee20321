/*
 * Saving and loading both return 0 here, leaving g_saveComment alone.
 */
#include "game/screens/SaveGameLinks.h"

char g_saveComment[SAVE_COMMENT_SIZE] = {0};

int SaveGame(int, const BYTE*, int, int)
{
    return 0;
}

int LoadGame(int, int)
{
    return 0;
}
