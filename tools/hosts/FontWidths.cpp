// Prints the advance of one message character at each font size, as the game's fnt command and
// font menu set it: the widest character of the settings' font face at that height.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "game/core/Settings.h"
#include "game/graphics/AntiFont.h"
#include "game/graphics/VirtualScreen.h"

int main(int argc, char** argv)
{
    SystemSettings defaults = {};
    DefaultSystemSettings(&defaults, 3);
    VsSetWindowDC(NULL);
    VsSetDepth(32);
    VirtualScreen* screen = VsCreate(800, 600);
    if (!screen) {
        std::fprintf(stderr, "cannot create a screen\n");
        return 1;
    }
    int from = argc > 1 ? std::atoi(argv[1]) : 12;
    int to = argc > 2 ? std::atoi(argv[2]) : 40;
    for (int size = from; size <= to; ++size) {
        VsCreateFont(screen, defaults.fontFace, size);
        std::printf("%d %d\n", size, VsGetCharWidth());
        VsDeleteFont(screen);
    }
    VsRelease(screen);
    return 0;
}
