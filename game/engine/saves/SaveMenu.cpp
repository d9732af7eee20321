/*
 * Enables or greys the menu's save and load items and sets the matching flag through a borrowed
 * pointer, so the two agree. The pointers may be null; otherwise what they point to must outlive
 * their use here.
 */
#include "game/engine/saves/SaveMenu.h"

#include <windows.h>

#include "game/engine/script/ScriptGlobals.h"
#include "game/screens/MainMenu.h"

namespace {
int* s_pSaveAllowed = nullptr;
int* s_pLoadAllowed = nullptr;

void SetSlotItems(unsigned first, bool enable)
{
    if (!g_hMenu)
        return;
    UINT flags = MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED);
    // The ids are consecutive: 32781 to 32880 for saving, 32881 to 32980 for loading.
    for (unsigned i = 0; i < SLOT_MENU_COUNT; ++i)
        EnableMenuItem(g_hMenu, first + i, flags);
}

void SetSave(bool enable)
{
    if (g_textMode != 0)
        return;
    SetSlotItems(SAVE_MENU_FIRST, enable);
    if (s_pSaveAllowed)
        *s_pSaveAllowed = enable ? 1 : 0;
}

void SetLoad(bool enable)
{
    if (g_textMode != 0)
        return;
    SetSlotItems(LOAD_MENU_FIRST, enable);
    if (s_pLoadAllowed)
        *s_pLoadAllowed = enable ? 1 : 0;
}
}

void SetSaveLoadFlags(int* saveAllowed, int* loadAllowed)
{
    s_pSaveAllowed = saveAllowed;
    s_pLoadAllowed = loadAllowed;
}

void GetSaveLoadFlags(int** saveAllowed, int** loadAllowed)
{
    *saveAllowed = s_pSaveAllowed;
    *loadAllowed = s_pLoadAllowed;
}

void EnableSaveMenu()
{
    SetSave(true);
}

void DisableSaveMenu()
{
    SetSave(false);
}

void EnableLoadMenu()
{
    SetLoad(true);
}

void DisableLoadMenu()
{
    SetLoad(false);
}
