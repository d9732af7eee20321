/*
 * Answers the dialog requests without showing anything: the settings dialog reports -1 and the
 * filter level comes back unchanged.
 */
#include "game/screens/DialogLinks.h"

INT_PTR RunSettingsDialog(int, HWND, HINSTANCE)
{
    return -1;
}

CFilterDialog* CreateFilterDialog(HWND, const ScreenBufferDesc*)
{
    return nullptr;
}

void DestroyFilterDialog(CFilterDialog*) {}

int RunFilterDialog(CFilterDialog*, int level)
{
    return level;
}

void SetFilterDialogCell(CFilterDialog*, int, CSurface*) {}
