/*
 * Greys or enables the menu's save and load slot items and sets the matching permission flag in
 * the core, so that the two agree; nothing changes while g_textMode is nonzero.
 */
#include "game/screens/SaveMenu.h"

#include <windows.h>

#include "game/engine/KVT.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/screens/MainMenu.h"
#include "game/shell/GameApp.h"

namespace {
void SetSlotItems(unsigned first, bool enable)
{
    // Only the items are skipped here; the callers still set the core's flag when there is no
    // menu.
    if (!g_hMenu)
        return;
    UINT flags = MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED);
    for (unsigned i = 0; i < SLOT_MENU_COUNT; ++i)
        EnableMenuItem(g_hMenu, first + i, flags);
}

void SetSave(bool enable)
{
    if (g_textMode != 0)
        return;
    SetSlotItems(SAVE_MENU_FIRST, enable);
    if (CKVT* core = GetCore())
        core->m_bSaveAllowed = enable ? 1 : 0;
}

void SetLoad(bool enable)
{
    if (g_textMode != 0)
        return;
    SetSlotItems(LOAD_MENU_FIRST, enable);
    if (CKVT* core = GetCore())
        core->m_bLoadAllowed = enable ? 1 : 0;
}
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
