/*
 * Plays named sounds by kind, remembers what plays in g_soundState, and fades channels out.
 * PlaySoundByKind picks a channel, stops what it held, finds a loose file or a voice archive entry
 * and hands it to CSoundChannels. When a stream runs out, OnSoundStreamEnd comes back here and
 * starts looping kinds again from the remembered name and mode. Fades are armed by StartSoundFade
 * and moved on by repeated RunSoundFadeStep calls. Game-side facts such as the clock, folders and
 * sprites come through the installed CSoundHost.
 */
#include "game/sound/SoundByKind.h"

#include <cstdio>
#include <cstring>

#include "framework/AppServices.h"
#include "framework/MessageBox.h"
#include "framework/Sjis.h"
#include "game/core/Settings.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/PictureFile.h"
#include "game/graphics/Vpk.h"
#include "game/sound/CharaCheck.h"
#include "game/sound/SoundChannels.h"
#include "game/sound/VoiceTables.h"

SoundState g_soundState = {};
SoundFade g_soundFades[SOUND_CHANNEL_COUNT] = {};
VpkHandle* g_pCvArchive = nullptr;
// Index into g_settings.charVoiceOn, set by PlaySoundByKind for a voice that passes the gender
// switches.
int g_currentVoiceSlot = OTHER_VOICE_SLOT;

namespace {
CSoundHost s_builtInHost;
// Never null: SetSoundHost puts the built-in host back for null, so callers use it untested.
CSoundHost* s_pHost = &s_builtInHost;

const char* const CAPTION_WARNING = "警告";
const char* const CAPTION_DEBUG = "デバッグ";
const char* const CAPTION_ERROR = "エラー";
const size_t PATH_SIZE = 1040;

bool ValidChannel(int channel)
{
    return channel >= 0 && channel < SOUND_CHANNEL_COUNT;
}

// A non-empty szName is what counts as "in use" throughout this code.
bool ChannelHasFile(int channel)
{
    return ValidChannel(channel) && g_sound.channels[channel].szName[0] != '\0';
}

// Null is stored as an empty name.
void StoreName(char* destination, const char* name)
{
    SjisCopy(destination, SOUND_STATE_NAME_SIZE, name ? name : "");
}

bool HasDot(const char* name)
{
    for (const char* p = name; *p; ++p) {
        // Steps over a double-byte pair as one character; the p[1] test keeps a lone lead byte at
        // the end from skipping the terminator.
        if (IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
            ++p;
            continue;
        }
        if (*p == '.')
            return true;
    }
    return false;
}

bool LooseFileExists(const char* path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    // A directory of that name does not count, so the search goes on to the next candidate.
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool ArchiveHolds(const char* entry)
{
    // False while the archive is closed. The entry is looked up by its bare name, without the
    // kind's folder.
    return g_pCvArchive && VpkGetEntryInfo(entry, VPK_INFO_SIZE, g_pCvArchive) > 0;
}

// Builds folder\sub\name; false when it does not fit a path.
bool BuildPath(char* out, const char* folder, const char* sub, const char* name)
{
    // snprintf returns the length the whole path needs, even when it cuts the text, so a cut path
    // is refused too. The longest path accepted has 259 characters.
    int n = std::snprintf(out, PATH_SIZE, "%s\\%s\\%s", folder, sub, name);
    return n > 0 && static_cast<size_t>(n) < MAX_PATH;
}

void ShowNotFound(const char* name)
{
    char text[300];
    std::snprintf(text, sizeof(text), "「 %s 」　サウンドファイルオープンに失敗しました。", name);
    ShowSystemMessageBox(GetMainHwnd(), text, CAPTION_WARNING, MB_OK);
}

// What the end of a fade or a failed loop leaves of the kind that the channel plays.
void ClearKindState(SoundState* state, int channel)
{
    // Only music, ambient sound and effect slot 0 have remembered state; for the voice and slots 1
    // to 15 this does nothing. Taking the state as a parameter lets SoundStateAfterFades work on a
    // copy.
    if (channel == SND_BGM) {
        state->musicMode = 0;
        state->musicName[0] = '\0';
    } else if (channel == SND_ENV) {
        state->envMode = 0;
        state->envName[0] = '\0';
    } else if (channel == SND_SE0) {
        state->seMode = 0;
        state->seName[0] = '\0';
    }
}

void ClearKindState(int channel)
{
    ClearKindState(&g_soundState, channel);
}

bool InEffectWait(int channel)
{
    return channel == SND_SE0 && g_soundState.seMode == 3;
}

void ShowStreamFault(int fault)
{
    if (fault == SSF_OGG_SEEK)
        ShowSystemMessageBox(GetMainHwnd(), "oggデータのシークに失敗しました。", CAPTION_ERROR, MB_OK);
    else if (fault == SSF_WAV_SEEK)
        ShowSystemMessageBox(GetMainHwnd(), "wavデータのシークに失敗しました。", CAPTION_ERROR, MB_OK);
}

void StopVoiceSequences()
{
    Graphic** sprites = s_pHost->Sprites();
    if (!sprites)
        return;
    // The list ends at the GRAPHIC_LIST_END marker, not at null; a null entry is a gap and is
    // skipped.
    for (size_t i = 0; sprites[i] != GRAPHIC_LIST_END(Graphic*); ++i) {
        Graphic* g = sprites[i];
        if (!g || !g->name[0] || g->kind != PIC_PARTS || !g->partStates)
            continue;
        for (int s = 0; s < g->sequenceCount; ++s) {
            PartState* state = g->partStates[s];
            // Here a null ends the walk as the marker does, unlike in the sprite list above.
            if (!state || state == GRAPHIC_LIST_END(PartState*))
                break;
            if (GetGraphicSequenceType(g, s) == SEQUENCE_VOICE)
                state->enabled = 0;
        }
    }
}

// Lets PlaySoundByKind skip loading voice data when no parts picture is there to follow it.
bool PartsSpriteShown()
{
    Graphic** sprites = s_pHost->Sprites();
    if (!sprites)
        return false;
    for (size_t i = 0; sprites[i] != GRAPHIC_LIST_END(Graphic*); ++i)
        if (sprites[i] && sprites[i]->name[0] && sprites[i]->kind == PIC_PARTS)
            return true;
    return false;
}
}

CSoundHost* SetSoundHost(CSoundHost* host)
{
    // The host is only pointed to, never deleted here, so it must outlive its installation.
    CSoundHost* previous = s_pHost;
    s_pHost = host ? host : &s_builtInHost;
    return previous;
}

CSoundHost* GetSoundHost()
{
    return s_pHost;
}

// The result points into the argument. "a\b.ogg" gives "b.ogg", and a name ending in a separator
// gives an empty string.
const char* SoundNameFilePart(const char* name)
{
    const char* part = name;
    for (const char* p = name; *p; ++p) {
        if (IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
            ++p;
            continue;
        }
        if (*p == '\\' || *p == '/')
            part = p + 1;
    }
    return part;
}

bool IsSoundNameInFolder(const char* name)
{
    if (!name || !name[0] || name[0] == '\\' || name[0] == '/')
        return false;
    // Each component between real separators (a trail byte may be 0x5C): none may climb out.
    size_t dots = 0;
    // True while the component holds nothing but dots and spaces. "..\x" and ". .\x" are refused
    // at the separator with dots at 2; "a..\x" passes because the letter clears the flag.
    bool onlyDots = true;
    for (const char* p = name;; ++p) {
        char c = *p;
        if (c == '\0' || c == '\\' || c == '/') {
            if (onlyDots && dots >= 2)
                return false;
            if (c == '\0')
                return true;
            dots = 0;
            onlyDots = true;
            continue;
        }
        // No file name holds a control character; a stream colon or a drive leaves the folder.
        if (c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
        if (IsSjisLeadByte(static_cast<unsigned char>(c)) && p[1]) {
            onlyDots = false;
            ++p;
            continue;
        }
        // Windows drops a component's trailing dots and spaces: one of only those, with two dots
        // or more, is refused as ".." is.
        if (c == '.')
            ++dots;
        else if (c != ' ')
            onlyDots = false;
    }
}

void OpenVoiceArchive()
{
    // Opening twice is harmless; while the pointer is null, each voice played tries again.
    if (g_pCvArchive)
        return;
    const char* path = s_pHost->VoiceArchivePath();
    if (path && path[0])
        g_pCvArchive = VpkOpen(path);
}

void CloseVoiceArchive()
{
    if (g_pCvArchive) {
        VpkClose(g_pCvArchive);
        // Null makes ArchiveHolds answer false and lets OpenVoiceArchive open it anew. The
        // pArchive of a channel started from the archive is not touched here.
        g_pCvArchive = nullptr;
    }
}

// Works in stages: choose channel and folder and stop the old sound, check and shorten the name,
// apply the voice switches, find the file, start it, then remember its name. The old sound is
// stopped before the kind's switch and the name are checked, so even a call that plays nothing
// silences the channel.
int PlaySoundByKind(const char* name, const char* kind, int mode, int, int slot)
{
    if (!name || !kind)
        return 0;
    int channel;
    const char* folder;
    if (lstrcmpiA(kind, "bgm") == 0) {
        channel = SND_BGM;
        folder = "bgm";
        if (ChannelHasFile(channel))
            CSoundChannels::Stop(&g_sound, channel);
        // For music and ambient sound, mode 0 means loop (stored as 2) and any other value means
        // once (stored as 1).
        g_soundState.musicMode = mode == 0 ? 2 : 1;
        if (g_settings.musicOn != 1) {
            // Music that is switched off is still remembered by name and mode.
            StoreName(g_soundState.musicName, name);
            return 1;
        }
    } else if (lstrcmpiA(kind, "env") == 0) {
        channel = SND_ENV;
        folder = "se";
        if (ChannelHasFile(channel))
            CSoundChannels::Stop(&g_sound, channel);
        g_soundState.envMode = mode == 0 ? 2 : 1;
        if (g_settings.seOn != 1) {
            StoreName(g_soundState.envName, name);
            return 1;
        }
    } else if (lstrcmpiA(kind, "cv") == 0) {
        channel = SND_CV;
        folder = "cv";
        if (ChannelHasFile(channel)) {
            // Set before Stop, so that the voice counts as ended and the sequences following it
            // stop as well.
            g_sound.channels[channel].bEndPosted = 1;
            CSoundChannels::Stop(&g_sound, channel);
        }
        if (g_settings.voiceOn != 1)
            return 1;
    } else if (lstrcmpiA(kind, "se") == 0) {
        folder = "se";
        // Clamped to the sixteen effect channels: -1 becomes slot 0 and 20 becomes slot 15.
        slot = slot < 0 ? 0 : slot > 15 ? 15 : slot;
        channel = SND_SE0 + slot;
        // Goes through StopSoundChannel, not straight to CSoundChannels, so that a script waiting
        // on slot 0 is released.
        if (ChannelHasFile(channel))
            StopSoundChannel(channel);
        if (mode == 0) {
            g_soundState.seMode = 1;
        } else if (mode == 1) {
            // The old effects stop while seMode still has its former value. Setting 3 first would
            // make the stop of an ordinary slot 0 sound end a wait that never began. A waited
            // effect always plays in slot 0, whatever slot was asked for.
            StopAllSe();
            g_soundState.seMode = 3;
            channel = SND_SE0;
        } else if (mode == 2) {
            g_soundState.seMode = 2;
        }
        if (g_settings.seOn != 1)
            return 1;
    } else {
        ShowSystemMessageBox(GetMainHwnd(), "サウンドのディレクトリ指定が間違っています。",
                             CAPTION_DEBUG, MB_OK);
        return 0;
    }

    // The name comes from a script: it names a file in the kind's folder or below it.
    if (!IsSoundNameInFolder(name)) {
        ShowNotFound(name);
        return 0;
    }
    // A dot in a folder of the name is no extension.
    bool dotted = HasDot(SoundNameFilePart(name));
    // Leaves room in the 16-byte name: 11 characters plus ".ogg" and the terminator make 16, as do
    // 15 characters that already hold their extension.
    size_t limit = dotted ? 15 : 11;
    char base[SOUND_STATE_NAME_SIZE];
    if (std::strlen(name) > limit) {
        char text[300];
        std::snprintf(text, sizeof(text), "ファイル名の指定が長すぎます\n「 %s 」", name);
        AppMessageBox(text, MB_OK);
    }
    // Play goes on with the shortened name after the message. The second check is needed because
    // "abcdefghijkl\..name.ogg" passes the first but is cut at 15 to "abcdefghijkl\..".
    SjisCopy(base, limit + 1, name);
    // Cutting may leave a last component of dots.
    if (!IsSoundNameInFolder(base)) {
        ShowNotFound(name);
        return 0;
    }
    char first[SOUND_STATE_NAME_SIZE];
    char second[SOUND_STATE_NAME_SIZE];
    char voiceData[SOUND_STATE_NAME_SIZE];
    if (dotted) {
        // A name with its own extension gives two equal candidates and no voice data.
        SjisCopy(first, sizeof(first), base);
        SjisCopy(second, sizeof(second), base);
        voiceData[0] = '\0';
    } else {
        std::snprintf(first, sizeof(first), "%s.ogg", base);
        std::snprintf(second, sizeof(second), "%s.wav", base);
        std::snprintf(voiceData, sizeof(voiceData), "%s.cog", base);
    }
    const char* gameFolder = s_pHost->GameFolder();
    if (!gameFolder)
        gameFolder = "";
    char firstPath[PATH_SIZE];
    char secondPath[PATH_SIZE];
    bool firstFits = BuildPath(firstPath, gameFolder, folder, first);
    bool secondFits = BuildPath(secondPath, gameFolder, folder, second);

    if (channel == SND_CV) {
        // The character is told by the file's own name, not by the folders before it.
        const char* file = SoundNameFilePart(first);
        int row = 0;
        // The male table is asked first, so a name found in both counts as male. Bit 1 of
        // voiceGenderBits allows male voices and bit 2 female ones; a voice in neither table
        // passes this test.
        bool male = FindMaleVoice(file, &row) == 1;
        bool female = !male && FindFemaleVoice(file, &row) == 1;
        if ((male && (g_settings.voiceGenderBits & 1) == 0) ||
            (female && (g_settings.voiceGenderBits & 2) == 0))
            return 1;
        g_currentVoiceSlot = male ? MALE_VOICE_FIRST_SLOT + row : female ? row : OTHER_VOICE_SLOT;
        if (g_settings.charVoiceOn[g_currentVoiceSlot] == 0)
            return 1;
        // Must come before the search below, which reads g_pCvArchive. Only voices open the
        // archive, but once open it is searched for the other kinds too.
        OpenVoiceArchive();
        CCharaCheck* chara = s_pHost->CharaCheck();
        if (chara && !dotted && PartsSpriteShown()) {
            char dataPath[PATH_SIZE];
            bool fits = BuildPath(dataPath, gameFolder, "cv", voiceData);
            // The data is loaded even in the backlog; only the sprite's movement is held back
            // there. A path that does not fit is passed as null, leaving the archive as the
            // source.
            if ((g_pCvArchive || fits) &&
                chara->LoadVoiceData(g_pCvArchive, fits ? dataPath : nullptr, voiceData) > 0 &&
                !s_pHost->InBacklog())
                chara->TriggerVoiceSprite(s_pHost->Sprites(), voiceData, s_pHost->Now());
        }
    }

    const char* path = nullptr;
    const char* used = nullptr;
    bool fromArchive = false;
    bool firstInArchive = false;
    // Loose files win over the archive, and within each the first candidate wins. For a name
    // without extension the order is loose .ogg, loose .wav, archive .ogg, archive .wav.
    if (firstFits && LooseFileExists(firstPath)) {
        path = firstPath;
        used = first;
    } else if (secondFits && LooseFileExists(secondPath)) {
        path = secondPath;
        used = second;
    } else if (ArchiveHolds(first)) {
        path = used = first;
        fromArchive = true;
        firstInArchive = true;
    } else if (ArchiveHolds(second)) {
        path = used = second;
        fromArchive = true;
    }
    if (!path) {
        ShowNotFound(name);
        return 0;
    }

    // Skipping holds back ambient sound and effects; of the first candidate found in the voice
    // archive only the ambient sound and effect slot 0.
    bool heldBack = s_pHost->Skipping() &&
                    (channel == SND_ENV || (firstInArchive ? channel == SND_SE0 : channel >= SND_SE0));
    // A sound held back still falls through to the lines that remember its name, and the call
    // returns 1.
    if (!heldBack) {
        SoundChannel* ch = &g_sound.channels[channel];
        // Set before Play, which receives only a path and has to know whether that names an
        // archive entry or a file on disk.
        ch->pArchive = fromArchive ? g_pCvArchive : nullptr;
        if (CSoundChannels::Play(&g_sound, channel, path) != 1) {
            ch->pArchive = nullptr;
            return 0;
        }
    }
    if (channel == SND_BGM)
        StoreName(g_soundState.musicName, used);
    else if (channel == SND_ENV)
        StoreName(g_soundState.envName, used);
    else if (channel >= SND_SE0)
        StoreName(g_soundState.seName, used);
    // A held-back effect leaves the channel without a file, so no wait begins; otherwise the
    // script would wait for an end that no stream reports.
    if (channel == SND_SE0 && g_soundState.seMode == 3 && ChannelHasFile(channel))
        s_pHost->BeginEffectWait();
    return 1;
}

void StopSoundChannel(int channel)
{
    if (!ValidChannel(channel))
        return;
    if (channel == SND_CV && ChannelHasFile(channel)) {
        g_sound.channels[channel].bEndPosted = 1;
    } else if (InEffectWait(channel) && ChannelHasFile(channel)) {
        // The file test matters because seMode stays 3 after the stop: an empty slot 0 must not
        // end the wait again.
        s_pHost->EndEffectWait();
    }
    CSoundChannels::Stop(&g_sound, channel);
}

void StopAllSe()
{
    for (int channel = SND_SE0; channel <= SND_SE15; ++channel)
        StopSoundChannel(channel);
}

void GetSoundName(int channel, char* destination)
{
    CSoundChannels::GetName(&g_sound, channel, destination);
}

void OnSoundStreamEnd(HWND, WPARAM wParam)
{
    int channel = LOWORD(wParam);
    if (!ValidChannel(channel))
        return;
    SoundChannel* ch = &g_sound.channels[channel];
    if (ch->nFault != SSF_NONE) {
        // A loop that could not seek back: said once, and not started again.
        int fault = ch->nFault;
        ch->nFault = SSF_NONE;
        // Read before ClearKindState, which resets the seMode that InEffectWait looks at.
        bool waited = InEffectWait(channel);
        CSoundChannels::Stop(&g_sound, channel);
        ClearKindState(channel);
        if (waited)
            s_pHost->EndEffectWait();
        // Shown last, when the channel is stopped and the state cleared, since the message box
        // holds this call until it is closed.
        ShowStreamFault(fault);
        return;
    }
    if (ch->bEndPosted) {
        CSoundChannels::Stop(&g_sound, channel);
        // Cleared only after Stop, so the flag is still set while the channel is being stopped.
        ch->bEndPosted = 0;
        if (InEffectWait(channel)) {
            s_pHost->EndEffectWait();
            return;
        }
    }
    if (channel == SND_BGM && g_soundState.musicMode == 2) {
        char name[SOUND_STATE_NAME_SIZE];
        // Works from a copy, because PlaySoundByKind writes to musicName itself. The remembered
        // name usually has its extension by now and is at most 15 characters, so it passes the
        // length check.
        StoreName(name, g_soundState.musicName);
        PlaySoundByKind(name, "bgm", 0, 0, 0);
    } else if (channel == SND_ENV && g_soundState.envMode == 2) {
        char name[SOUND_STATE_NAME_SIZE];
        StoreName(name, g_soundState.envName);
        PlaySoundByKind(name, "env", 0, 0, 0);
    } else if (channel == SND_SE0 && g_soundState.seMode == 2) {
        char name[SOUND_STATE_NAME_SIZE];
        StoreName(name, g_soundState.seName);
        // Effects loop with mode 2, where music and ambient sound loop with mode 0.
        PlaySoundByKind(name, "se", 2, 0, 0);
    }
}

void OnVoiceChannelStopped(int channel)
{
    if (channel == SND_CV)
        StopVoiceSequences();
}

bool SoundChannelLoops(int channel)
{
    if (channel == SND_BGM)
        return g_soundState.musicMode == 2;
    if (channel == SND_ENV)
        return g_soundState.envMode == 2;
    if (channel == SND_SE0)
        return g_soundState.seMode == 2;
    return false;
}

void ClearSoundFade(int channel)
{
    if (ValidChannel(channel))
        g_soundFades[channel].active = 0;
}

// Replaces a fade already running on the channel. The sound itself changes only at the next
// RunSoundFadeStep.
void StartSoundFade(int channel, int delta, DWORD duration, DWORD now)
{
    if (!ValidChannel(channel))
        return;
    SoundFade& fade = g_soundFades[channel];
    fade.active = 1;
    fade.start = now;
    fade.duration = duration;
    fade.delta = delta;
}

int SoundFadeLevel(int base, int delta, DWORD elapsed, DWORD duration)
{
    // Also keeps a zero duration away from the division below.
    if (duration == 0 || elapsed >= duration)
        return base + delta > 100 ? 100 : base + delta;
    // Base 80 and delta -80 at 500 of 1000 ms give -40 + 80 = 40. The 64-bit cast keeps the
    // product signed; int times DWORD would be unsigned and spoil a negative delta.
    long long level = static_cast<long long>(delta) * elapsed / duration + base;
    if (level > 100)
        level = 100;
    if (level < 0)
        level = 0;
    return static_cast<int>(level);
}

bool RunSoundFadeStep(DWORD now)
{
    bool ended = false;
    for (int channel = 0; channel < SOUND_CHANNEL_COUNT; ++channel) {
        SoundFade& fade = g_soundFades[channel];
        if (!fade.active)
            continue;
        // Unsigned subtraction stays right when the tick count wraps: start 0xFFFFFFF0 and now
        // 0x10 give 32 ms.
        DWORD elapsed = now - fade.start;
        if (elapsed >= fade.duration) {
            ClearKindState(channel);
            StopSoundChannel(channel);
            fade.active = 0;
            ended = true;
        } else {
            int level = SoundFadeLevel(ChannelBaseLevel(channel), fade.delta, elapsed, fade.duration);
            // The raw volume is the square of the level: 100 gives 10000, 50 gives 2500.
            CSoundChannels::SetVolumeRaw(&g_sound, channel, level * level);
        }
    }
    return ended;
}

SoundState SoundStateAfterFades()
{
    // Changes only the copy; the live state is cleared when each fade really ends.
    SoundState state = g_soundState;
    for (int channel = 0; channel < SOUND_CHANNEL_COUNT; ++channel)
        if (g_soundFades[channel].active)
            ClearKindState(&state, channel);
    return state;
}

void DropSoundFades()
{
    // The channels keep whatever volume the last fade step gave them.
    for (int channel = 0; channel < SOUND_CHANNEL_COUNT; ++channel)
        ClearSoundFade(channel);
}

void StopSoundFades()
{
    for (int channel = 0; channel < SOUND_CHANNEL_COUNT; ++channel) {
        if (!g_soundFades[channel].active)
            continue;
        // The same steps as the end of a fade in RunSoundFadeStep; keep the two alike.
        ClearKindState(channel);
        StopSoundChannel(channel);
        g_soundFades[channel].active = 0;
    }
}

bool MusicStopsOnTitle()
{
    return g_soundState.musicKeep == 0 && g_soundState.musicName[0] != '\0';
}
