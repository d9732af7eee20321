#pragma once
#include <windows.h>

#include <cstddef>

struct Graphic;
struct VpkHandle;
class CCharaCheck;

const int SOUND_STATE_NAME_SIZE = 16;

// What plays, kept in saved games: modes 0 none, 1 once, 2 loop; effects also 3 wait.
struct SoundState {
    int musicMode;
    int musicKeep; // set: the music-off command leaves the music alone
    char musicName[SOUND_STATE_NAME_SIZE];
    int seMode;
    char seName[SOUND_STATE_NAME_SIZE];
    int envMode;
    char envName[SOUND_STATE_NAME_SIZE];
};

struct SoundFade {
    int active;
    DWORD start;
    DWORD duration;
    int delta; // level change over the whole fade
};

extern SoundState g_soundState;
extern SoundFade g_soundFades[19];
extern VpkHandle* g_pCvArchive; // the voice archive while it is open
extern int g_currentVoiceSlot;

// What playing by kind needs of the engine: its clock, folders, text advance, pending state and
// pictures. The engine installs its own at start-up; the built-in one knows nothing.
class CSoundHost {
public:
    virtual ~CSoundHost() {}
    virtual DWORD Now() { return GetTickCount(); }
    virtual const char* GameFolder() { return ""; }
    virtual const char* VoiceArchivePath() { return ""; }
    virtual bool Skipping() { return false; }      // text is skipped (hold or to the next choice)
    virtual bool InBacklog() { return false; }     // the pending state is the backlog
    virtual void BeginEffectWait() {}              // the script waits for an effect sound
    virtual void EndEffectWait() {}
    virtual Graphic** Sprites() { return nullptr; } // ended by -1
    virtual CCharaCheck* CharaCheck() { return nullptr; }
};

// Null restores the built-in host; returns the previous one.
CSoundHost* SetSoundHost(CSoundHost* host);
CSoundHost* GetSoundHost();

// Kinds "bgm", "env", "cv", "se" (any case). 1 when the sound started, was only remembered or its
// kind is switched off; 0 for an unknown kind, a file found nowhere or a failed start.
int PlaySoundByKind(const char* name, const char* kind, int mode, int ignored, int slot);
void StopSoundChannel(int channel);
void StopAllSe();
void GetSoundName(int channel, char* destination);

// A stream thread reported (WM_USER+1) that channel wParam ran out.
void OnSoundStreamEnd(HWND hwnd, WPARAM channel);
// The voice channel stopped after its end had been posted: the voice-following sequences stop.
void OnVoiceChannelStopped(int channel);

// Whether the channel's stream loops by the kind's mode.
bool SoundChannelLoops(int channel);
void ClearSoundFade(int channel);
// Starts a fade-out of a channel from its level by delta over duration ms.
void StartSoundFade(int channel, int delta, DWORD duration, DWORD now);
// One step of the fades at now; true when a fade ended (its channel has been stopped).
bool RunSoundFadeStep(DWORD now);
// Forgets every fade without touching its channel: the game that started them is gone (a
// load, the return to the title), and their ends must not act on the game that follows.
void DropSoundFades();
// Ends every running fade at once, as its end would.
void StopSoundFades();
// The sound state as the running fades leave it when they end: every fade stops its sound.
SoundState SoundStateAfterFades();
// The level a fade has reached: delta * elapsed / duration + base, at most 100.
int SoundFadeLevel(int base, int delta, DWORD elapsed, DWORD duration);

void OpenVoiceArchive();
void CloseVoiceArchive();

// A sound name from a script names a file in the kind's folder or a folder below it: no drive
// or stream colon, no control character, no leading separator, no component of dots that climbs
// out. Saved games hold such names too, and their reader asks the same.
bool IsSoundNameInFolder(const char* name);
// The part of a sound name or path after its last separator (a trail byte 0x5C is none): the
// file's own name, which tells its extension and a voice's character.
const char* SoundNameFilePart(const char* name);

// Whether back-to-title stops the music: its keep flag is 0 and a music name is set.
bool MusicStopsOnTitle();
// The script variable `bgm` as text: a text as it is, an integer above 1 in decimal, else "".
// The engine, which keeps the script's variables, gives it.
void GetBgmVariableText(char* destination, size_t size);
