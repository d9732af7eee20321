#pragma once
#include <cstddef>

// The player's settings; g_settings holds the live values, system.dat keeps them between runs.
struct SystemSettings {
    int windowed;      // 1 windowed; any other value full screen
    int musicOn;
    int voiceOn;
    int seOn;
    int effectsOff;    // 1 skips transitions and fades
    int musicLevel;    // volume levels 0-100, 0 loudest
    int voiceLevel;
    int seLevel;
    int textSpeed;     // 0 slow, 1 normal, 2 fast, 3 instant, 4 whole page
    int textAntialias;
    int skipReadOnly;  // 1: skipping stops at unread text
    char fontFace[32]; // message font face, at most 31 bytes
    int fontSize;      // message font height in pixels
    int bgmFadeOut;
    int voiceGenderBits; // bit 0 male voices, bit 1 female voices
    int autoText;
    int msPerChar;     // auto-advance: ms per character (0-1000)
    int extraSeconds;  // auto-advance: seconds after the page (0-10)
    int minSeconds;    // auto-advance: shortest wait in seconds (0-100)
    int noWaitWithoutVoice;
    int filterLevel;   // message-window brightness filter 0-100
    int battleEasy;
    int charVoiceLevel[128];
    int charVoiceOn[128];
};

extern SystemSettings g_settings;
// Advance of one message character in pixels; not stored, follows the font.
extern int g_charWidth;

// system.dat holds one record of this many bytes.
const size_t SYSTEM_RECORD_SIZE = 1280;

// Reads system.dat into g_settings, or writes it with the defaults when it is missing.
void LoadSystemSettings();
// Writes the whole record from g_settings.
void SaveSystemSettings();
// Rewrites only the window-mode word of an existing system.dat; bytes written, 0 on failure.
int SaveWindowModeSetting();

// The defaults; voiceGenderBits is the given value with both voice kinds switched on.
void DefaultSystemSettings(SystemSettings* settings, int voiceGenderBits);
// The 1,280-byte record; the fields behind the face name move with its length.
void EncodeSystemSettings(const SystemSettings& settings, unsigned char* record);
// Takes the fields from a record of size bytes (fields past the end read as 0). Values that
// the program indexes or divides with take their default when they are out of range.
void DecodeSystemSettings(const unsigned char* data, size_t size, SystemSettings* settings);
