#pragma once
#include <windows.h>

// A stream thread reported (WM_USER+1) that channel wParam ran out.
void OnSoundStreamEnd(HWND hwnd, WPARAM channel);
