/*
 * Maps voice names to slots by prefix and ties those slots to the sound dialog's trackbars and
 * check boxes. A row's place in its table fixes its slot in the charVoiceOn and charVoiceLevel
 * arrays of g_settings, which the lookups, the dialog set-up and the edit handlers all rely on.
 * Several rows may name the same control, so one edit is written to each matching slot. The init
 * functions copy settings to the dialog; the enable functions change only which controls respond.
 */
#include "game/sound/VoiceTables.h"

#include <commctrl.h>

#include "framework/Sjis.h"
#include "game/core/Settings.h"

// Order matters: the first matching row wins, so "baa", "baf", "bag" and "bah" must stand before
// "ba". Moving a row also moves its slot.
const VoiceEntry g_femaleVoices[FEMALE_VOICE_COUNT] = {
    {"aa", 1040, 150},  {"baa", 1040, 150}, {"bmd", 1040, 150}, {"ab", 1041, 151},
    {"ac", 1042, 152},  {"ad", 1043, 153},  {"ae", 1044, 154},  {"yad", 1043, 153},
    {"yae", 1044, 154}, {"af", 1045, 155},  {"baf", 1045, 155}, {"ag", 1046, 156},
    {"bag", 1046, 156}, {"ai", 1047, 157},  {"ah", 1050, 160},  {"bah", 1050, 160},
    {"ba", 1050, 160},  {"bb", 1050, 160},  {"bc", 1050, 160},  {"bd", 1050, 160},
    {"be", 1050, 160},  {"bf", 1050, 160},  {"bg", 1050, 160},  {"bh", 1050, 160},
    {"ca", 1050, 160},  {"cb", 1050, 160},  {"cc", 1050, 160},  {"cd", 1050, 160},
    {"ce", 1050, 160},  {"ma", 1043, 153},  {"yma", 1043, 153}, {"mb", 1050, 160},
    {"mc", 1050, 160},
};

// Row 0 is slot 33 and row 43 is slot 76.
const VoiceEntry g_maleVoices[MALE_VOICE_COUNT] = {
    {"ga", 1048, 158},  {"bga", 1048, 158}, {"gb", 1049, 159},  {"bgb", 1049, 159},
    {"gc", 1050, 160},  {"bgc", 1050, 160}, {"ha", 1050, 160},  {"bha", 1050, 160},
    {"hb", 1050, 160},  {"bhb", 1050, 160}, {"hc", 1050, 160},  {"bhc", 1050, 160},
    {"hd", 1050, 160},  {"bhd", 1050, 160}, {"he", 1050, 160},  {"bhe", 1050, 160},
    {"hf", 1050, 160},  {"bhf", 1050, 160}, {"hg", 1050, 160},  {"bhg", 1050, 160},
    {"hh", 1050, 160},  {"bhh", 1050, 160}, {"hi", 1050, 160},  {"hj", 1050, 160},
    {"ia", 1050, 160},  {"ib", 1050, 160},  {"ic", 1050, 160},  {"id", 1050, 160},
    {"ie", 1050, 160},  {"if", 1050, 160},  {"ig", 1050, 160},  {"ih", 1050, 160},
    {"ii", 1050, 160},  {"ja", 1050, 160},  {"jb", 1050, 160},  {"jc", 1050, 160},
    {"jd", 1050, 160},  {"je", 1050, 160},  {"jf", 1050, 160},  {"jg", 1050, 160},
    {"jh", 1050, 160},  {"ji", 1050, 160},  {"jj", 1050, 160},  {"jk", 1050, 160},
};

namespace {
const int FEMALE_BIT = 2;
const int MALE_BIT = 1;

int FindIn(const VoiceEntry* table, int count, const char* name, int* index)
{
    // Set before the null check, so a failed lookup leaves 65535 whatever its cause.
    if (index)
        *index = 65535;
    if (!name)
        return 0;
    for (int i = 0; i < count; ++i) {
        if (SjisStartsWithNoCase(name, table[i].prefix)) {
            if (index)
                *index = i;
            return 1;
        }
    }
    return 0;
}

// Female rows keep their number and male rows follow them: male row 4 ("gc") is slot 37.
int SlotOf(bool male, int row)
{
    return male ? MALE_VOICE_FIRST_SLOT + row : row;
}

bool VoiceControlsUsable()
{
    return g_settings.voiceOn == 1 && (g_settings.voiceGenderBits & (FEMALE_BIT | MALE_BIT)) != 0;
}

// Walks both tables, female first, giving each row once; the shared "others" column only at its
// first row of both tables together.
template <typename Visit>
void ForEachColumnRow(bool female, bool male, Visit visit)
{
    // Lives outside the walk so that the female pass can silence the male one. With both tables
    // on, the shared column is visited at "ah", slot 14; with the male table alone, at "gc", slot
    // 37.
    bool othersSeen = false;
    auto walk = [&](const VoiceEntry* table, int count, bool isMale) {
        for (int i = 0; i < count; ++i) {
            if (table[i].trackbarId == VOICE_OTHERS_TRACKBAR) {
                if (othersSeen)
                    continue;
                othersSeen = true;
            }
            visit(table[i], SlotOf(isMale, i), isMale);
        }
    };
    if (female)
        walk(g_femaleVoices, FEMALE_VOICE_COUNT, false);
    if (male)
        walk(g_maleVoices, MALE_VOICE_COUNT, true);
}

bool GenderOn(bool male)
{
    return g_settings.voiceOn == 1 && (g_settings.voiceGenderBits & (male ? MALE_BIT : FEMALE_BIT)) != 0;
}

void EnableItem(HWND dialog, int id, bool on)
{
    if (HWND item = GetDlgItem(dialog, id))
        EnableWindow(item, on ? TRUE : FALSE);
}

// Keeps levels within 0 to 100, a trackbar's default range: -5 gives 0 and 130 gives 100.
int ClampLevel(int level)
{
    return level < 0 ? 0 : level > 100 ? 100 : level;
}
}

int FindFemaleVoice(const char* name, int* index)
{
    return FindIn(g_femaleVoices, FEMALE_VOICE_COUNT, name, index);
}

int FindMaleVoice(const char* name, int* index)
{
    return FindIn(g_maleVoices, MALE_VOICE_COUNT, name, index);
}

// The male table must go first: "bga" also begins with the female prefix "bg", and would get slot
// 22 instead of 34. A null name matches neither table and gets 127, which lies past the last row's
// slot.
int VoiceSlotOf(const char* name)
{
    int row = 0;
    if (FindMaleVoice(name, &row))
        return MALE_VOICE_FIRST_SLOT + row;
    if (FindFemaleVoice(name, &row))
        return row;
    return OTHER_VOICE_SLOT;
}

void InitVoiceControls(HWND dialog)
{
    // Rows that share a trackbar set it in turn, so the last one's level stays: 1040 ends with
    // that of "bmd", slot 2.
    ForEachColumnRow(true, true, [&](const VoiceEntry& e, int slot, bool male) {
        SendDlgItemMessageA(dialog, e.trackbarId, TBM_SETTICFREQ, 10, 0);
        SendDlgItemMessageA(dialog, e.trackbarId, TBM_SETPOS, TRUE,
                            ClampLevel(g_settings.charVoiceLevel[slot]));
        EnableItem(dialog, e.trackbarId, GenderOn(male));
    });
    // The walk reached the shared trackbar through a female row and so enabled it by the female
    // bit alone. It must also work when only male voices are on.
    if (VoiceControlsUsable())
        EnableItem(dialog, VOICE_OTHERS_TRACKBAR, true);
}

void InitVoiceChecks(HWND dialog)
{
    ForEachColumnRow(true, true, [&](const VoiceEntry& e, int slot, bool male) {
        EnableItem(dialog, e.checkBoxId, GenderOn(male));
        CheckDlgButton(dialog, e.checkBoxId,
                       g_settings.charVoiceOn[slot] == 1 ? BST_CHECKED : BST_UNCHECKED);
    });
    if (VoiceControlsUsable())
        EnableItem(dialog, VOICE_OTHERS_CHECKBOX, true);
}

void EnableFemaleVoiceControls(HWND dialog, int on)
{
    ForEachColumnRow(true, false, [&](const VoiceEntry& e, int, bool) {
        EnableItem(dialog, e.trackbarId, on != 0);
        EnableItem(dialog, e.checkBoxId, on != 0);
    });
    // The walk gave the shared controls the value of on, but they serve both genders. They are
    // turned on again from g_settings, so a caller must store a changed voice setting before
    // calling.
    if (VoiceControlsUsable()) {
        EnableItem(dialog, VOICE_OTHERS_TRACKBAR, true);
        EnableItem(dialog, VOICE_OTHERS_CHECKBOX, true);
    }
}

void EnableMaleVoiceControls(HWND dialog, int on)
{
    ForEachColumnRow(false, true, [&](const VoiceEntry& e, int, bool) {
        EnableItem(dialog, e.trackbarId, on != 0);
        EnableItem(dialog, e.checkBoxId, on != 0);
    });
    if (VoiceControlsUsable()) {
        EnableItem(dialog, VOICE_OTHERS_TRACKBAR, true);
        EnableItem(dialog, VOICE_OTHERS_CHECKBOX, true);
    }
}

void EnableVoiceControls(HWND dialog, int on)
{
    EnableFemaleVoiceControls(dialog, on);
    EnableMaleVoiceControls(dialog, on);
}

// Flips each matching slot from its own value, where anything but 1 counts as off. Box 150, for
// example, flips slots 0, 1 and 2.
void ToggleVoiceCheck(HWND dialog, int checkBoxId)
{
    bool boxSet = false;
    auto flip = [&](const VoiceEntry* table, int count, bool male) {
        for (int i = 0; i < count; ++i) {
            if (table[i].checkBoxId != checkBoxId)
                continue;
            int slot = SlotOf(male, i);
            int now = g_settings.charVoiceOn[slot] == 1 ? 0 : 1;
            g_settings.charVoiceOn[slot] = now;
            // The box shows the new state of the first matching row; later rows change only their
            // slots.
            if (!boxSet) {
                CheckDlgButton(dialog, checkBoxId, now ? BST_CHECKED : BST_UNCHECKED);
                boxSet = true;
            }
        }
    };
    flip(g_femaleVoices, FEMALE_VOICE_COUNT, false);
    flip(g_maleVoices, MALE_VOICE_COUNT, true);
}

// Stores the level only; the trackbar is not moved. For 1050 the level goes to matching rows of
// both tables.
void SetVoiceVolume(HWND, int level, int trackbarId)
{
    level = ClampLevel(level);
    for (int i = 0; i < FEMALE_VOICE_COUNT; ++i)
        if (g_femaleVoices[i].trackbarId == trackbarId)
            g_settings.charVoiceLevel[SlotOf(false, i)] = level;
    for (int i = 0; i < MALE_VOICE_COUNT; ++i)
        if (g_maleVoices[i].trackbarId == trackbarId)
            g_settings.charVoiceLevel[SlotOf(true, i)] = level;
}
