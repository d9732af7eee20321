#pragma once
#include <windows.h>

// A row of the voice-prefix tables: the prefix of the voice names of one character and the
// controls of the sound dialog that edit its slot.
struct VoiceEntry {
    const char* prefix;
    int trackbarId;
    int checkBoxId;
};

const int VOICE_SLOT_COUNT = 128;
const int FEMALE_VOICE_COUNT = 33;
const int MALE_VOICE_COUNT = 44;
const int MALE_VOICE_FIRST_SLOT = 33;
const int OTHER_VOICE_SLOT = 127;
const int VOICE_OTHERS_TRACKBAR = 1050;
const int VOICE_OTHERS_CHECKBOX = 160;

extern const VoiceEntry g_femaleVoices[FEMALE_VOICE_COUNT];
extern const VoiceEntry g_maleVoices[MALE_VOICE_COUNT];

// 1 when a row's prefix begins the name (without regard to case); *index (when given) is the
// row, 65535 when none matches.
int FindFemaleVoice(const char* name, int* index);
int FindMaleVoice(const char* name, int* index);
// The voice slot of a name: the male table first, then the female one, else 127.
int VoiceSlotOf(const char* name);

// The sound dialog's voice controls.
void InitVoiceControls(HWND dialog);
void InitVoiceChecks(HWND dialog);
void EnableFemaleVoiceControls(HWND dialog, int on);
void EnableMaleVoiceControls(HWND dialog, int on);
void EnableVoiceControls(HWND dialog, int on);
void ToggleVoiceCheck(HWND dialog, int checkBoxId);
void SetVoiceVolume(HWND dialog, int level, int trackbarId);
