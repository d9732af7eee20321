#pragma once
#include <windows.h>

struct Graphic;
struct VpkHandle;

// Holder of the current voice's timing data (the .cog file beside a voice) and the time it started.
class CCharaCheck {
public:
    // The one the application object owns registers itself; the pictures read it.
    CCharaCheck() : m_pVoiceData(nullptr), m_dwTriggerTime(0), m_dwDataSize(0) { s_pCurrent = this; }
    ~CCharaCheck()
    {
        FreeData();
        if (s_pCurrent == this)
            s_pCurrent = nullptr;
    }
    static CCharaCheck* Current() { return s_pCurrent; }

    // 1 loaded, 0 not. With an archive the entry of that name, else the file at path.
    int LoadVoiceData(VpkHandle* archive, const char* path, const char* entry);
    // A voice whose data name begins with "mwd" starts the voice-following sequences of the shown
    // parts sprites whose picture name begins with "T1" and no digit; the trigger time becomes now.
    void TriggerVoiceSprite(Graphic** sprites, const char* name, DWORD now);
    void FreeData();

    BYTE* m_pVoiceData;
    DWORD m_dwTriggerTime;
    DWORD m_dwDataSize; // bytes at m_pVoiceData

private:
    static CCharaCheck* s_pCurrent;
};
