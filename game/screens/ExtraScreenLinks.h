#pragma once
#include <windows.h>

#include "framework/MessageListener.h"

class CAlbumScreen;
class CBgmScreen;
class CReplayScreen;
class CEndingScreen;
class CLogoScreen;
class CKeyManager;
struct ScreenBufferDesc;

// Runs the CG album, music room, scene replay, ending list or brand logo and detaches it; -1 when
// it could not start. Arguments: the display, the game picture, the third buffer (the backup
// screen of the album, music room and replay; else null), the main window, the key manager and
// the main window's listeners.
struct ScreenRunArgs {
    const ScreenBufferDesc* display;
    const ScreenBufferDesc* picture;
    const ScreenBufferDesc* third;
    HWND hwnd;
    CKeyManager* keys;
    CMessageListenerList* listeners;
};
int RunAlbumScreen(CAlbumScreen* screen, const ScreenRunArgs& args);
int RunBgmScreen(CBgmScreen* screen, const ScreenRunArgs& args);
int RunReplayScreen(CReplayScreen* screen, const ScreenRunArgs& args);
int RunEndingScreen(CEndingScreen* screen, const ScreenRunArgs& args);
int RunLogoScreen(CLogoScreen* screen, const ScreenRunArgs& args);
