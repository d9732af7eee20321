#pragma once
#include <windows.h>

// Every message box of the programs goes through ShowSystemMessageBox, so that a test can record
// the boxes and answer them instead of a person.
typedef int (*MessageBoxSink)(HWND owner, const char* text, const char* caption, UINT flags);

// Replaces the sink (null restores MessageBoxA); returns the previous one.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);
int ShowSystemMessageBox(HWND owner, const char* text, const char* caption, UINT flags);
