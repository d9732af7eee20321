#pragma once
#include <windows.h>

// Holder of the current voice's timing data (the .cog file beside a voice) and the time it started.
class CCharaCheck {
public:
    // The one the application object owns registers itself; the pictures read it.
    CCharaCheck() : m_pVoiceData(nullptr), m_dwTriggerTime(0) { s_pCurrent = this; }
    ~CCharaCheck()
    {
        FreeData();
        if (s_pCurrent == this)
            s_pCurrent = nullptr;
    }
    static CCharaCheck* Current() { return s_pCurrent; }

    void FreeData();

    BYTE* m_pVoiceData;
    DWORD m_dwTriggerTime;

private:
    static CCharaCheck* s_pCurrent;
};
