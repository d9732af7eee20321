#pragma once
#include <windows.h>

// The modal settings dialogs of game: the about box (128), the script-run dialog (129), the
// sound settings (130) and the auto-advance timing (133).
INT_PTR CALLBACK AboutDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ScriptRunDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SoundDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AutoTextDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The auto-advance fields as the dialog reads them: 1 and the value when text is an unsigned
// number not above maximum, else 0.
int ReadAutoTextBound(const char* text, unsigned maximum, unsigned* value);
