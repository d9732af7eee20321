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

// The CG album, music room, scene replay, ending list and brand logo are built on their own;
// until they land each of these runs nothing and answers -1, the result of a screen that could
// not start. Arguments: the display, the game picture, the third buffer (or null), the main
// window, the key manager and the main window's listeners.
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
