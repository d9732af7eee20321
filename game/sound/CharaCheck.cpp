/*
 * Keeps the timing data of the current voice and tells the picture code whether that voice is at
 * rest. LoadVoiceData fills the buffer from an archive entry or a file, and TriggerVoiceSprite
 * stamps the start time. CurrentVoiceAtRest, registered during static initialisation, reaches both
 * through CCharaCheck::Current and sets them against the clock.
 */
#include "game/sound/CharaCheck.h"

#include <new>

#include "framework/AppServices.h"
#include "framework/FileHandle.h"
#include "framework/Sjis.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/Vpk.h"
#include "game/sound/SoundByKind.h"
#include "game/sound/VoiceTables.h"

CCharaCheck* CCharaCheck::s_pCurrent = nullptr;

namespace {
bool CurrentVoiceAtRest()
{
    const CCharaCheck* voice = CCharaCheck::Current();
    // No holder or no data counts as not at rest. The unsigned difference survives a wrap of the
    // clock: started at 0xFFFFFFFB, now 5, gives 10.
    return voice && voice->m_pVoiceData &&
           VoiceSequenceAtRest(voice->m_pVoiceData, voice->m_dwDataSize, AppTime() - voice->m_dwTriggerTime);
}

// Registered before the program starts, so every picture drawn follows the current voice.
const bool s_bVoiceRestRegistered = (SetVoiceRestSource(&CurrentVoiceAtRest), true);
}

void CCharaCheck::FreeData()
{
    delete[] m_pVoiceData;
    m_pVoiceData = nullptr;
    m_dwDataSize = 0;
}

int CCharaCheck::LoadVoiceData(VpkHandle* archive, const char* path, const char* entry)
{
    // Old data goes first, so a failed load leaves none. When an archive lacks the entry the load
    // fails; path is not tried instead.
    FreeData();
    if (archive) {
        int size = entry ? VpkGetEntryInfo(entry, VPK_INFO_SIZE, archive) : -1;
        if (size <= 0)
            return 0;
        BYTE* data = new (std::nothrow) BYTE[size];
        if (!data)
            return 0;
        if (VpkReadEntry(entry, data, 0, archive) != static_cast<DWORD>(size)) {
            delete[] data;
            return 0;
        }
        m_pVoiceData = data;
        m_dwDataSize = static_cast<DWORD>(size);
        return 1;
    }
    if (!path)
        return 0;
    CFileHandle file;
    if (!file.Open(path, FILE_MODE_READ))
        return 0;
    bool ok = false;
    DWORD size = file.GetSize(&ok);
    if (!ok || size == 0)
        return 0;
    BYTE* data = new (std::nothrow) BYTE[size];
    if (!data)
        return 0;
    if (file.Read(data, size) != size) {
        delete[] data;
        return 0;
    }
    m_pVoiceData = data;
    m_dwDataSize = size;
    return 1;
}

void CCharaCheck::TriggerVoiceSprite(Graphic** sprites, const char* name, DWORD now)
{
    // The voice's own name, behind any folder of the voice folder prefix.
    if (sprites && name && SjisStartsWithNoCase(SoundNameFilePart(name), "mwd")) {
        for (size_t i = 0; sprites[i] != GRAPHIC_LIST_END(Graphic*); ++i) {
            Graphic* g = sprites[i];
            if (!g || !g->name[0] || g->kind != PIC_PARTS || !SjisStartsWithNoCase(g->name, "T1"))
                continue;
            // The third character decides: "T1A" and plain "T1" pass, "T12" is skipped.
            if (g->name[2] >= '0' && g->name[2] <= '9')
                continue;
            for (int s = 0; g->partStates && s < g->sequenceCount; ++s) {
                PartState* state = g->partStates[s];
                if (!state || state == GRAPHIC_LIST_END(PartState*))
                    break;
                if (GetGraphicSequenceType(g, s) == SEQUENCE_VOICE)
                    state->enabled = 1;
            }
        }
    }
    // Set even when no sprite matched, since CurrentVoiceAtRest measures from it.
    m_dwTriggerTime = now;
}
