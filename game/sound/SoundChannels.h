#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdio>

#include <vorbis/vorbisfile.h>

struct VpkHandle;

// The channel numbers; the role decides folder, format, volume level and looping.
enum SoundChannelId {
    SND_BGM = 0,
    SND_ENV = 1,
    SND_CV = 2,
    SND_SE0 = 3,
    SND_SE15 = 18,
};

const int SOUND_CHANNEL_COUNT = 19;
const int SOUND_NAME_SIZE = 16;                // 15 characters and the NUL
const DWORD SOUND_DECODE_BUFFER_SIZE = 529200; // three seconds of 44100 Hz stereo 16-bit
// Posted to the main window when a stream has been heard to its end; wParam the channel.
const UINT WM_SOUND_STREAM_END = WM_USER + 1;
const LONG SOUND_VOLUME_SILENT = -10000;

// Why a looping stream ended early; the UI thread reports it once at the end message.
enum SoundStreamFault {
    SSF_NONE = 0,
    SSF_OGG_SEEK = 1,
    SSF_WAV_SEEK = 2,
};

enum SoundReaderKind {
    SRK_NONE = 0,
    SRK_OGG = 1,
    SRK_WAV = 2,
};

struct SoundChannel {
    IDirectSoundBuffer* pBuffer;
    DSBUFFERDESC desc;
    IDirectSoundNotify* pNotify;
    DSBPOSITIONNOTIFY notify[3];
    DWORD dwThreadId;
    HANDLE hThread;
    HANDLE hEvents[4]; // half 0, half 1, stop, exit
    HANDLE hStopped;
    WAVEFORMATEX* pFormat;     // the channel's own format; the buffer description points to it
    WAVEFORMATEX* pFileFormat; // an open WAV file's format record, null otherwise
    char szName[SOUND_NAME_SIZE];
    int nStreamState;          // -1 streaming, else the notification at which it is drained
    int bEndPosted;
    int nFault;                // SoundStreamFault of the stream that ended
    int nReader;               // SoundReaderKind of the open file
    // WAV reader.
    HMMIO hMmio;
    MMCKINFO dataChunk;
    MMCKINFO riffChunk;
    // Ogg Vorbis reader.
    FILE* pFile;
    OggVorbis_File vorbis;
    int bVorbisOpen;
    VpkHandle* pArchive;       // set while the file comes from the voice archive
    BYTE* pImage;              // a whole archive entry, decoded from memory
    DWORD dwImageSize;
    DWORD dwCarry;
    BYTE decode[SOUND_DECODE_BUFFER_SIZE];
};

// The record of the 19 channels; g_sound is the program's one instance.
struct CSoundChannels {
    GUID device;
    IDirectSound* pDirectSound;
    SoundChannel channels[SOUND_CHANNEL_COUNT];
    int bUsable; // Init's result: every operation but Init does nothing while it is 0

    static int Init(HWND window, CSoundChannels* record);
    static void Release(CSoundChannels* record);
    static int CreateChannel(CSoundChannels* record, int channel);
    static int Play(CSoundChannels* record, int channel, const char* path);
    static int Stop(CSoundChannels* record, int channel);
    static int FillHalf(CSoundChannels* record, int channel, int notification);
    static void GetName(CSoundChannels* record, int channel, char* destination);
    static HRESULT SetVolume(CSoundChannels* record, int channel, int level);
    static HRESULT SetVolumeRaw(CSoundChannels* record, int channel, int squaredLevel);
};

extern CSoundChannels g_sound;
extern CRITICAL_SECTION g_channelLocks[SOUND_CHANNEL_COUNT];
extern CRITICAL_SECTION g_oggLock;

// Made by the game-system start-up before Init, deleted by its shut-down after Release.
void CreateSoundLocks();
void DeleteSoundLocks();

// The buffer volume (hundredths of a decibel) of a level 0..100 (0 loudest).
LONG SoundVolumeFromLevel(int level);
// -10000 stays; any other value v becomes v * 0.3 truncated.
LONG ScaleSoundVolume(LONG value);
// The channel's level from the settings (music, voice or effects).
int ChannelBaseLevel(int channel);

// Fills a channel's format record for its role: PCM 16-bit, 44100 Hz for music and voices,
// 22050 Hz otherwise; the voice is mono.
void MakeChannelFormat(int channel, WAVEFORMATEX* format);
// Whether a file's format is the channel's own (nothing is converted).
bool FormatFitsChannel(const WAVEFORMATEX& channelFormat, WORD tag, WORD channels, DWORD rate,
                       WORD bits);

typedef DWORD(WINAPI* SoundThreadProc)(LPVOID);
// One procedure per channel, ended by a null entry.
extern const SoundThreadProc g_soundStreamThreads[SOUND_CHANNEL_COUNT + 1];
