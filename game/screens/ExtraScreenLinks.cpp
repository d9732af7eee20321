#include "game/screens/ExtraScreenLinks.h"

int RunAlbumScreen(CAlbumScreen*, const ScreenRunArgs&)
{
    return -1;
}

int RunBgmScreen(CBgmScreen*, const ScreenRunArgs&)
{
    return -1;
}

int RunReplayScreen(CReplayScreen*, const ScreenRunArgs&)
{
    return -1;
}

int RunEndingScreen(CEndingScreen*, const ScreenRunArgs&)
{
    return -1;
}

int RunLogoScreen(CLogoScreen*, const ScreenRunArgs&)
{
    return -1;
}
