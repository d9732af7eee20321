#pragma once
#include <windows.h>

// The caption of every message of the installer programs: "インストール" unless the program
// sets its own ("アンインストール").
void SetInstallerCaption(const char* caption);
const char* GetInstallerCaption();

// The programs' message box: an OK box without icon gets the exclamation icon, and the owner
// (when there is one) comes to the front with the focus first.
int InstallerMessageBox(HWND owner, const char* text, UINT flags);
// The same box under another caption, flags as given.
int InstallerMessageBox(HWND owner, const char* text, const char* caption, UINT flags);
