#include "game/sound/CharaCheck.h"

void CCharaCheck::FreeData()
{
    delete[] m_pVoiceData;
    m_pVoiceData = nullptr;
}
