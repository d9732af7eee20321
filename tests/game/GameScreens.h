#pragma once
#include "game/graphics/VirtualScreen.h"

// The game's four 800 × 600 screens at 32 bits, without a window behind them, and the pointers
// to their bits; false when any could not be made.
inline bool MakeGameScreens()
{
    VsSetWindowDC(NULL);
    VsSetDepth(32);
    g_pVsLayer = VsCreate(800, 600);
    g_pVsScene = VsCreate(800, 600);
    g_pVsBackup = VsCreate(800, 600);
    g_pVsDisplay = VsCreate(800, 600);
    if (!g_pVsLayer || !g_pVsScene || !g_pVsBackup || !g_pVsDisplay)
        return false;
    g_pLayerBits = VsGetBits(g_pVsLayer);
    g_pSceneBits = VsGetBits(g_pVsScene);
    g_pBackupBits = VsGetBits(g_pVsBackup);
    g_pDisplayBits = VsGetBits(g_pVsDisplay);
    return true;
}

inline void FreeGameScreens()
{
    for (VirtualScreen** s : {&g_pVsLayer, &g_pVsScene, &g_pVsBackup, &g_pVsDisplay}) {
        VsRelease(*s);
        *s = nullptr;
    }
    g_pLayerBits = g_pSceneBits = g_pBackupBits = g_pDisplayBits = nullptr;
}
