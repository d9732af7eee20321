#pragma once
#include <windows.h>

#include "framework/MessageListener.h"
#include "setup/common/Window.h"

// The state both installer programs reach when their main window is destroyed.
const int kInstallerQuit = 2;

// Makes the hidden main window of setup and uninst into *window: class and title name,
// WS_POPUP, position and size 0, app its first listener; *cs is the creation block it used.
// false after the failure's message (the object, when it was made, stays in *window).
bool CreateInstallerWindow(CWindow** window, HINSTANCE instance, const char* name,
                           IMessageListener* app, CREATESTRUCTA* cs);
// Sizes the window for the block's client rectangle (with a menu only when it has one) and
// places it at the centre of the work area, not topmost: x = max(free width, 1) / 2, y likewise.
void CentreInstallerWindow(CWindow* window, const CREATESTRUCTA& cs);
// The main window's messages, as both programs answer them, but WM_CLOSE (each program's own):
// WM_DESTROY retires the window and sets *state to kInstallerQuit; a click or double click on
// the system-menu icon, maximising and the screen saver are swallowed (1).
LRESULT AnswerInstallerWindow(HWND hwnd, UINT msg, WPARAM wParam, int* state);
