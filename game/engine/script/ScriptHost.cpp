/*
 * Keeps one set of flag pointers that SetRerun and GetRerun dereference unchecked.
 */
#include "game/engine/script/ScriptHost.h"

namespace {
int s_rerun = 0;
int s_sceneChanged = 0;
int s_fadedOut = 0;
ScriptHost s_host = {&s_rerun, &s_sceneChanged, &s_fadedOut};
}

void SetScriptHost(const ScriptHost& host)
{
    // Null returns the flag to its own cell, dropping any earlier pointer.
    s_host.pRerun = host.pRerun ? host.pRerun : &s_rerun;
    s_host.pSceneChanged = host.pSceneChanged ? host.pSceneChanged : &s_sceneChanged;
    s_host.pFadedOut = host.pFadedOut ? host.pFadedOut : &s_fadedOut;
}

const ScriptHost& GetScriptHost()
{
    return s_host;
}
