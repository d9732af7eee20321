#pragma once
#include <windows.h>

// Holder of the current voice's timing data (the .cog file beside a voice) and the time it started.
class CCharaCheck {
public:
    CCharaCheck() : m_pVoiceData(nullptr), m_dwTriggerTime(0) {}
    ~CCharaCheck() { FreeData(); }

    void FreeData();

    BYTE* m_pVoiceData;
    DWORD m_dwTriggerTime;
};
