#include "game/engine/MessageWindow.h"

int g_curWindow = -1;

int AnyMessageWindowShown()
{
    // No window exists until the script's window commands make them.
    return 0;
}
