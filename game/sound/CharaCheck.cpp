#include "game/sound/CharaCheck.h"

CCharaCheck* CCharaCheck::s_pCurrent = nullptr;

void CCharaCheck::FreeData()
{
    delete[] m_pVoiceData;
    m_pVoiceData = nullptr;
}
