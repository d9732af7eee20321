/*
 * Ties the sound player to the running engine in both directions. The host object answers the
 * player from the engine's globals, while the links classes let the game system and the event mode
 * start, stop and step sound. StartSound installs the host before it initialises the channels and
 * ReleaseSound removes it only after releasing them, so the channels have a host throughout.
 */
#include "game/engine/links/SoundLinks.h"

#include "framework/AppServices.h"
#include "game/core/NodeList.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/GameSystem.h"
#include "game/engine/KVT.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/graphics/SceneGlobals.h"
#include "game/sound/Avi.h"
#include "game/sound/SoundByKind.h"
#include "game/sound/SoundChannels.h"

#include <cstdio>
#include <cstring>

namespace {
// What the sound player reads of the running engine.
class CEngineSoundHost : public CSoundHost {
public:
    DWORD Now() override
    {
        return AppTime();
    }
    const char* GameFolder() override { return g_programFolder; }
    const char* VoiceArchivePath() override
    {
        CKVT* core = GetCore();
        return core ? core->m_szVoiceArchive : "";
    }
    bool Skipping() override
    {
        return g_advanceMode == ADV_SKIP_HOLD || g_advanceMode == ADV_SKIP_CHOICE;
    }
    bool InBacklog() override { return g_pending == PND_BACKLOG; }
    void BeginEffectWait() override { g_pending = PND_EFFECT; }
    void EndEffectWait() override
    {
        // A held effect wait outlasts the end of an effect, and an open backlog stays open;
        // another state becomes PND_NONE, even when it was not PND_EFFECT.
        if (g_pending == PND_HOLD_EFFECT)
            return;
        g_pending = g_pending == PND_BACKLOG ? PND_BACKLOG : PND_NONE;
    }
    Graphic** Sprites() override { return g_ppSprites; }
    CCharaCheck* CharaCheck() override { return GetAppLinks()->CharaCheck(); }
};

CEngineSoundHost s_engineSoundHost;
}

CSoundHost* GetEngineSoundHost()
{
    return &s_engineSoundHost;
}

void CGameSystemLinks::CreateLocks()
{
    CreateSoundLocks();
}

void CGameSystemLinks::DeleteLocks()
{
    DeleteSoundLocks();
}

int CGameSystemLinks::StartSound(HWND hwnd)
{
    SetSoundHost(&s_engineSoundHost);
    g_sound.bUsable = CSoundChannels::Init(hwnd, &g_sound);
    return g_sound.bUsable;
}

void CGameSystemLinks::ReleaseSound()
{
    CSoundChannels::Release(&g_sound);
    SetSoundHost(nullptr);
}

void CGameSystemLinks::StopAvi()
{
    ::StopAvi();
}

bool CEventModeLinks::VoicePlaying()
{
    // The voice channel counts as playing for as long as it has a name.
    return g_sound.channels[SND_CV].szName[0] != '\0';
}

bool CEventModeLinks::RunFadeStep()
{
    return RunSoundFadeStep(Now());
}

void CEventModeLinks::StopFades()
{
    StopSoundFades();
}

void GetBgmVariableText(char* destination, size_t size)
{
    if (!destination || size == 0)
        return;
    // Emptied first, so a missing variable, another sigil or a number below 2 gives empty text;
    // the number 7 gives "7".
    destination[0] = '\0';
    ScriptNode* node = NodeFind("bgm", g_scriptVars);
    if (!node || !node->value)
        return;
    if (node->sigil == SIGIL_STRING) {
        std::snprintf(destination, size, "%s", static_cast<const char*>(node->value));
    } else if (node->sigil == SIGIL_INT) {
        int value;
        // The value is an untyped block, so the number is copied out rather than read through a
        // cast pointer.
        std::memcpy(&value, node->value, sizeof(value));
        if (value > 1)
            std::snprintf(destination, size, "%d", value);
    }
}
