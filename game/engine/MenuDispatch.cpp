#include "game/engine/MenuDispatch.h"

#include "game/engine/KVT.h"

void CKVT::StartUp()
{
    // The filter dialog arrives with the menu dispatch.
    CreateWindowParts();
    RunBrandLogo();
}

void CKVT::OnCommand(HWND, UINT, LPARAM, UINT)
{
    // Menu commands arrive with the menu dispatch.
}

void CKVT::SyncBattleEasy()
{
    // The check mark and btl_easy_g arrive with the menu dispatch.
}

void CallSaveScreen()
{
    // The save screen arrives with the screen launchers.
}

void CallLoadScreen()
{
    // The load screen arrives with the screen launchers.
}

