#include "game/engine/MenuDispatch.h"

#include "game/engine/KVT.h"

void CKVT::StartUp()
{
    // The filter dialog and the brand-logo screen arrive with the menu dispatch and the screens.
    CreateWindowParts();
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

void CallMusicRoom()
{
    // The music room arrives with the screen launchers.
}

void CallEndingList()
{
    // The ending list arrives with the screen launchers.
}
