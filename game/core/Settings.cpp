#include "game/core/Settings.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/Sjis.h"
#include "game/core/SaveFile.h"

namespace {

const char kLoadFailed[] = "システム情報のロードに失敗しました。";
const char kSaveFailed[] = "システム情報のセーブに失敗しました。";
const char kLoadCaption[] = "エラー";
const char kSaveCaption[] = "確認";
const size_t kFaceOffset = 44;
const size_t kMaxFaceLength = 31;

// Set when system.dat exists but could not be read: the shut-down then leaves it alone rather
// than replace the player's settings with the defaults.
bool s_bFileUnread = false;

SystemSettings MakeDefaults()
{
    SystemSettings s;
    DefaultSystemSettings(&s, 0);
    return s;
}

// The words of the record in front of the face name, and those behind it up to the voice tables.
int SystemSettings::* const kHeadFields[] = {
    &SystemSettings::windowed,     &SystemSettings::musicOn,    &SystemSettings::voiceOn,
    &SystemSettings::seOn,         &SystemSettings::effectsOff, &SystemSettings::musicLevel,
    &SystemSettings::voiceLevel,   &SystemSettings::seLevel,    &SystemSettings::textSpeed,
    &SystemSettings::textAntialias, &SystemSettings::skipReadOnly,
};
int SystemSettings::* const kTailFields[] = {
    &SystemSettings::fontSize,   &SystemSettings::bgmFadeOut,   &SystemSettings::voiceGenderBits,
    &SystemSettings::autoText,   &SystemSettings::msPerChar,    &SystemSettings::extraSeconds,
    &SystemSettings::minSeconds, &SystemSettings::noWaitWithoutVoice,
    &SystemSettings::filterLevel, &SystemSettings::battleEasy,
};
const size_t kHeadWords = sizeof(kHeadFields) / sizeof(kHeadFields[0]);
static_assert(kHeadWords * 4 == kFaceOffset, "the face name follows the head words");

// Dwords of the face name in the record: its text, the NUL and padding.
size_t FaceWords(size_t length) { return (length + 4) / 4; }

int ClampOrDefault(int value, int low, int high, int fallback)
{
    return (value < low || value > high) ? fallback : value;
}

void ApplySettings(const SystemSettings& settings)
{
    g_settings = settings;
    g_charWidth = g_settings.fontSize;
}

} // namespace

SystemSettings g_settings = MakeDefaults();
int g_charWidth = 20;

void DefaultSystemSettings(SystemSettings* s, int voiceGenderBits)
{
    std::memset(s, 0, sizeof(*s));
    s->windowed = 1;
    s->musicOn = 1;
    s->voiceOn = 1;
    s->seOn = 1;
    s->effectsOff = 0;
    s->musicLevel = 55;
    s->voiceLevel = 0;
    s->seLevel = 20;
    s->textSpeed = 3;
    s->textAntialias = 1;
    s->skipReadOnly = 0;
    SjisCopy(s->fontFace, sizeof(s->fontFace), "ＭＳ ゴシック");
    s->fontSize = 20;
    s->bgmFadeOut = 1;
    s->voiceGenderBits = voiceGenderBits | 3;
    s->autoText = 0;
    s->msPerChar = 50;
    s->extraSeconds = 1;
    s->minSeconds = 0;
    s->noWaitWithoutVoice = 0;
    s->filterLevel = 44;
    s->battleEasy = 0;
    for (int i = 0; i < 128; ++i) {
        s->charVoiceLevel[i] = 0;
        s->charVoiceOn[i] = 1;
    }
}

void EncodeSystemSettings(const SystemSettings& s, unsigned char* record)
{
    std::memset(record, 0, SYSTEM_RECORD_SIZE);
    size_t word = 0;
    for (int SystemSettings::*field : kHeadFields)
        PutLE32(record + 4 * word++, static_cast<unsigned>(s.*field));

    size_t length = strnlen(s.fontFace, kMaxFaceLength);
    std::memcpy(record + kFaceOffset, s.fontFace, length);
    word = kHeadWords + FaceWords(length);

    for (int SystemSettings::*field : kTailFields)
        PutLE32(record + 4 * word++, static_cast<unsigned>(s.*field));
    for (int value : s.charVoiceLevel)
        PutLE32(record + 4 * word++, static_cast<unsigned>(value));
    for (int value : s.charVoiceOn)
        PutLE32(record + 4 * word++, static_cast<unsigned>(value));
}

void DecodeSystemSettings(const unsigned char* data, size_t size, SystemSettings* s)
{
    unsigned char record[SYSTEM_RECORD_SIZE] = {};
    if (size > SYSTEM_RECORD_SIZE)
        size = SYSTEM_RECORD_SIZE;
    if (size)
        std::memcpy(record, data, size);

    auto word = [&record](size_t index) { return static_cast<int>(GetLE32(record + 4 * index)); };
    size_t at = 0;
    for (int SystemSettings::*field : kHeadFields)
        s->*field = word(at++);

    // The writer placed the later fields by the stored length, so they are found by it too;
    // the kept name is cut at a whole character.
    const char* face = reinterpret_cast<const char*>(record + kFaceOffset);
    size_t stored = strnlen(face, kMaxFaceLength + 1);
    size_t kept = SjisCutLength(face, stored, kMaxFaceLength);
    if (stored > kMaxFaceLength)
        stored = kMaxFaceLength;
    std::memset(s->fontFace, 0, sizeof(s->fontFace));
    std::memcpy(s->fontFace, face, kept);
    at = kHeadWords + FaceWords(stored);

    for (int SystemSettings::*field : kTailFields)
        s->*field = word(at++);
    for (int& value : s->charVoiceLevel)
        value = word(at++);
    for (int& value : s->charVoiceOn)
        value = word(at++);

    // The text printer indexes by the speed, the window layout divides by the font height (and
    // the glyph cache takes at most 64), and the auto-advance wait multiplies the timings.
    // Only 1 means windowed; any other stored value is full screen. Start-up, activation and the
    // menu bar each ask "full screen?" in their own way, so the live flag is kept to 0 or 1.
    s->windowed = s->windowed == 1 ? 1 : 0;
    s->textSpeed = ClampOrDefault(s->textSpeed, 0, 4, 3);
    s->fontSize = ClampOrDefault(s->fontSize, 1, 64, 20);
    s->msPerChar = ClampOrDefault(s->msPerChar, 0, 1000, 50);
    s->extraSeconds = ClampOrDefault(s->extraSeconds, 0, 10, 1);
    s->minSeconds = ClampOrDefault(s->minSeconds, 0, 100, 0);
}

void LoadSystemSettings()
{
    std::string path = SaveFolderPath("system.dat");
    std::vector<unsigned char> data;
    SaveReadResult result = ReadSaveFile(path.c_str(), &data, SYSTEM_RECORD_SIZE);
    s_bFileUnread = false;

    if (result != SAVEREAD_OK) {
        SystemSettings defaults;
        DefaultSystemSettings(&defaults, g_settings.voiceGenderBits);
        ApplySettings(defaults);
    }
    if (result == SAVEREAD_MISSING) {
        unsigned char record[SYSTEM_RECORD_SIZE];
        EncodeSystemSettings(g_settings, record);
        if (!CreateSaveFile(path.c_str(), record, SYSTEM_RECORD_SIZE))
            ShowSaveFileMessage(kLoadFailed, kLoadCaption);
        return;
    }
    if (result != SAVEREAD_OK) {
        // Play goes on with the defaults; the unread file is kept for the next run.
        s_bFileUnread = true;
        ShowSaveFileMessage(kLoadFailed, kLoadCaption);
        return;
    }

    SystemSettings loaded;
    DecodeSystemSettings(data.data(), data.size(), &loaded);
    ApplySettings(loaded);
}

void SaveSystemSettings()
{
    if (s_bFileUnread)
        return;
    unsigned char record[SYSTEM_RECORD_SIZE];
    EncodeSystemSettings(g_settings, record);
    std::string path = SaveFolderPath("system.dat");
    if (!WriteSaveFile(path.c_str(), record, SYSTEM_RECORD_SIZE))
        ShowSaveFileMessage(kSaveFailed, kSaveCaption);
}

int SaveWindowModeSetting()
{
    std::string path = SaveFolderPath("system.dat");
    std::vector<unsigned char> data;
    {
        CSaveFile file;
        if (!file.Open(path.c_str(), CSaveFile::SAVEFILE_READ))
            return 0;
        bool ok = false;
        DWORD size = file.GetSize(&ok);
        // The whole file is read to be written back; one too large to hold is left alone.
        if (!ok || size > kMaxSaveFileSize)
            return 0;
        if (!file.Lock(size) || !file.ReadAll(&data, size))
            return 0;
    }
    if (data.size() < 4)
        data.resize(4, 0);
    PutLE32(data.data(), static_cast<unsigned>(g_settings.windowed));
    DWORD length = static_cast<DWORD>(data.size());
    if (!WriteSaveFile(path.c_str(), data.data(), length))
        return 0;
    return static_cast<int>(length);
}
