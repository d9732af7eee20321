/*
 * Starts the extra screens from one bundle of arguments. Each entry point passes its screen to one
 * of two templates, which differ in whether the third buffer is required and passed on; both check
 * the pointers, call Run, detach the screen and return Run's result.
 */
#include "game/screens/ExtraScreenLinks.h"

#include "game/screens/AlbumScreen.h"
#include "game/screens/BgmScreen.h"
#include "game/screens/EndingScreen.h"
#include "game/screens/LogoScreen.h"
#include "game/screens/ReplayScreen.h"

namespace {

// The screens that draw over the backup screen get it as their third buffer.
template <typename Screen>
int RunWithThird(Screen* screen, const ScreenRunArgs& args)
{
    // A null screen or buffer gives -1 before Run, and Detach is then skipped.
    if (!screen || !args.display || !args.picture || !args.third)
        return -1;
    int result = screen->Run(args.display, args.picture, args.third, args.hwnd, args.keys,
                             args.listeners);
    // Detach also follows a Run that returned -1, so no result leaves the screen attached.
    screen->Detach();
    return result;
}

template <typename Screen>
int RunWithoutThird(Screen* screen, const ScreenRunArgs& args)
{
    // args.third is not looked at here and may be null.
    if (!screen || !args.display || !args.picture)
        return -1;
    int result = screen->Run(args.display, args.picture, args.hwnd, args.keys, args.listeners);
    screen->Detach();
    return result;
}

} // namespace

int RunAlbumScreen(CAlbumScreen* screen, const ScreenRunArgs& args)
{
    return RunWithThird(screen, args);
}

int RunBgmScreen(CBgmScreen* screen, const ScreenRunArgs& args)
{
    return RunWithThird(screen, args);
}

int RunReplayScreen(CReplayScreen* screen, const ScreenRunArgs& args)
{
    return RunWithThird(screen, args);
}

int RunEndingScreen(CEndingScreen* screen, const ScreenRunArgs& args)
{
    return RunWithoutThird(screen, args);
}

int RunLogoScreen(CLogoScreen* screen, const ScreenRunArgs& args)
{
    return RunWithoutThird(screen, args);
}
