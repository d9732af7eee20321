#pragma once
#include <windows.h>

// The player's input turned into changes of the event mode; called after a key or button is
// released (Ctrl also on its press), the wheel and hover on every tick.
void EventDecide(int fromKey);
void EventCancel();
void EventInput(unsigned code);
void EventKeyUp(unsigned code);
void EventWheel(unsigned wParam);
void EventHover(HWND hwnd);
