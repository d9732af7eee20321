#pragma once
#include <windows.h>

struct ScreenBufferDesc;
class CSurface;

// The settings dialogs, built above this floor (game/engine) and called from it through these.

// Runs dialog id (128 about, 129 script, 130 sound, 133 auto text) modally over owner; its
// DialogBox result, or -1 when it could not be shown.
INT_PTR RunSettingsDialog(int id, HWND owner, HINSTANCE instance);

// The filter dialog: made at the start of the main loop over the backup screen (null: none).
class CFilterDialog;
CFilterDialog* CreateFilterDialog(HWND owner, const ScreenBufferDesc* backup);
void DestroyFilterDialog(CFilterDialog* dialog);
// Runs it with the level; the level chosen (the given one when nothing changed).
int RunFilterDialog(CFilterDialog* dialog, int level);
// Whether the message cell is loaded, and its picture for the preview.
void SetFilterDialogCell(CFilterDialog* dialog, int loaded, CSurface* cell);
