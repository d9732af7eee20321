/*
 * Plays music, voices and effects as streams, with one looping DirectSound buffer per channel.
 * Play opens a reader, fills the first half of the buffer and starts it; position notifications
 * then wake the channel's own thread, which calls FillHalf for the half that is not being heard.
 * When the source runs dry, FillHalf posts WM_SOUND_STREAM_END to the main window, and the buffer
 * runs on silently until it is stopped. Callers and stream threads share the SoundChannel record
 * under that channel's lock, and an empty szName marks a channel as idle.
 */
#include "game/sound/SoundChannels.h"

#include <cstring>

#include "framework/AppServices.h"
#include "framework/MessageBox.h"
#include "framework/Sjis.h"
#include "game/core/Settings.h"
#include "game/sound/SoundByKind.h"
#include "game/sound/SoundReaders.h"

CSoundChannels g_sound;
// FillHalf runs under a channel lock while the Ogg reader takes g_oggLock inside it. Code that
// already holds g_oggLock must therefore not ask for a channel lock, or two threads could wait for
// each other.
CRITICAL_SECTION g_channelLocks[SOUND_CHANNEL_COUNT];
CRITICAL_SECTION g_oggLock;

namespace {
bool s_bLocksMade = false;

const char* const CAPTION_WARNING = "警告";
const char* const CAPTION_DEBUG = "デバッグ";
const char* const CAPTION_ERROR = "エラー";

// A stop whose stream thread does not answer must not hang the game.
const DWORD STOP_WAIT_MS = 2000;
const DWORD THREAD_EXIT_WAIT_MS = 5000;

// The values are indices into hEvents and wait results at once. WaitForMultipleObjects reports the
// lowest signalled index, so a refill that is due is served before a stop, and a stop before the
// exit.
enum ThreadEvent {
    EV_HALF0 = 0,
    EV_HALF1 = 1,
    EV_STOP = 2,
    EV_EXIT = 3,
};

// Holds one channel's lock for a scope. The index is not checked here, so the caller must already
// know that it is valid.
class CChannelGuard {
public:
    explicit CChannelGuard(int channel) : m_pLock(&g_channelLocks[channel])
    {
        EnterCriticalSection(m_pLock);
    }
    ~CChannelGuard() { LeaveCriticalSection(m_pLock); }

private:
    CRITICAL_SECTION* m_pLock;
};

bool ValidChannel(int channel)
{
    return channel >= 0 && channel < SOUND_CHANNEL_COUNT;
}

// The extension from the last dot of the base name, or null.
const char* Extension(const char* path)
{
    // The last dot wins: bgm.01.ogg gives .ogg.
    const char* dot = nullptr;
    for (const char* p = SoundNameFilePart(path); *p; ++p) {
        // A lead byte takes its trail byte along, so the second half of a character is not
        // examined on its own. The test of p[1] keeps the walk from stepping over the terminating
        // NUL.
        if (IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
            ++p;
            continue;
        }
        if (*p == '.')
            dot = p;
    }
    return dot;
}

// 8-bit PCM is unsigned with its rest position at 0x80, while 16-bit PCM is signed and rests at 0.
BYTE SilenceByte(const SoundChannel& ch)
{
    return ch.pFormat && ch.pFormat->wBitsPerSample == 8 ? 0x80 : 0;
}

// Locks a range of the buffer; a lost buffer is restored once.
bool LockRange(SoundChannel* ch, DWORD offset, DWORD bytes, BYTE** data, DWORD* size)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    HRESULT hr = ch->pBuffer->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0);
    // Restore brings back the buffer's memory but not its contents. That is enough here, because
    // the callers overwrite the whole range they lock.
    if (hr == DSERR_BUFFERLOST) {
        ch->pBuffer->Restore();
        hr = ch->pBuffer->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0);
    }
    if (FAILED(hr) || !p1)
        return false;
    // The ranges asked for never wrap, so the second part stays empty.
    *data = static_cast<BYTE*>(p1);
    *size = n1;
    return true;
}

// Reads WAV data into destination + start up to capacity; the bytes now there. Only whole
// sample frames count: a data chunk of odd size, or one cut inside a frame, ends in a part of a
// frame, and the next repeat behind it would be shifted off the frames and play as noise.
DWORD ReadWavFrames(SoundChannel* ch, DWORD capacity, BYTE* destination, DWORD start)
{
    DWORD end = 0;
    // On failure the bytes already in front of start still count, so the caller sees a short read
    // and not an error.
    if (FAILED(WavRead(ch->hMmio, capacity, destination, &ch->dataChunk, &end, start)) || end < start)
        return start;
    DWORD frame = ch->pFormat && ch->pFormat->nBlockAlign ? ch->pFormat->nBlockAlign : 1;
    DWORD got = end - start;
    if (got % frame != 0) {
        // Only the data's end holds a part of a frame: the halves hold whole frames.
        got -= got % frame;
        // The bytes cut off have already been consumed, so the chunk is marked empty. With 4-byte
        // frames, a last read of 10 bytes yields 8 and the next one 0.
        ch->dataChunk.cksize = 0;
    }
    return start + got;
}

void ClearWholeBuffer(SoundChannel* ch)
{
    if (!ch->pBuffer)
        return;
    BYTE* data;
    DWORD size;
    if (LockRange(ch, 0, ch->desc.dwBufferBytes, &data, &size)) {
        std::memset(data, SilenceByte(*ch), size);
        ch->pBuffer->Unlock(data, size, nullptr, 0);
    }
}

// Levels are attenuations: 0 is loudest and 100 is silent. For a voice, the slot's own level takes
// its share of what the base leaves up to 100: base 40 and own 50 give 40 + 60 * 50 / 100 = 70.
// Own 0 keeps the base, own 100 gives silence.
int ChannelPlayLevel(int channel)
{
    if (channel != SND_CV)
        return ChannelBaseLevel(channel);
    int slot = g_currentVoiceSlot;
    // A slot outside 0..127 falls back to the last entry, so that the table is not read beyond its
    // ends.
    if (slot < 0 || slot >= 128)
        slot = 127;
    int base = g_settings.voiceLevel;
    int own = g_settings.charVoiceLevel[slot];
    base = base < 0 ? 0 : base > 100 ? 100 : base;
    own = own < 0 ? 0 : own > 100 ? 100 : own;
    return base + (100 - base) * own / 100;
}

// The readers of a stopped channel are closed and its name cleared, under its lock.
void CloseReader(SoundChannel* ch)
{
    // By the reader that was opened: a name cut to its 15 characters may have lost its extension.
    if (ch->nReader == SRK_WAV) {
        WavClose(ch->hMmio);
        ch->hMmio = NULL;
        FreeWaveFormat(&ch->pFileFormat);
    } else if (ch->nReader == SRK_OGG) {
        OggClose(ch);
    }
    // With SRK_NONE set, a second call finds no reader to close.
    ch->nReader = SRK_NONE;
    ch->pArchive = nullptr;
    ch->szName[0] = '\0';
}

// closeVoiceArchive: a stop of the voice channel also closes the voice archive, except while Play
// replaces one voice with the next from that archive.
int StopChannel(CSoundChannels* record, int channel, bool closeVoiceArchive)
{
    // The result is 0 only for an unusable record or a bad channel. A channel with nothing to stop
    // also gives 1.
    if (!record->bUsable || !ValidChannel(channel))
        return 0;
    SoundChannel* ch = &record->channels[channel];
    if (!ch->pBuffer)
        return 1;
    DWORD status = 0;
    // Only a playing buffer signals the stop event, so waiting on an idle one would cost the full
    // STOP_WAIT_MS.
    if (SUCCEEDED(ch->pBuffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) {
        // Muted first, so that what Stop cuts off 25 ms later is silence.
        ch->pBuffer->SetVolume(SOUND_VOLUME_SILENT);
        Sleep(25);
        ch->pBuffer->Stop();
        // The thread has seen the stop once it sets the event; a refill it had begun holds the
        // lock taken below, so it ends first.
        if (ch->hStopped) {
            WaitForSingleObject(ch->hStopped, STOP_WAIT_MS);
            ResetEvent(ch->hStopped);
        }
        // The mute is undone to the base level only; Play sets the level of the next sound itself.
        ch->pBuffer->SetVolume(SoundVolumeFromLevel(ChannelBaseLevel(channel)));
    }
    {
        // Buffer, state, reader and name change together under the lock, so a refill meets either
        // a whole stream or none.
        CChannelGuard guard(channel);
        ClearWholeBuffer(ch);
        ch->nStreamState = -1;
        CloseReader(ch);
        if (channel == SND_CV && closeVoiceArchive)
            CloseVoiceArchive();
    }
    // The flag means that FillHalf has posted the end message. It is cleared before the call, so a
    // repeated stop does not report again, and the channel lock is already released here.
    if (ch->bEndPosted == 1) {
        ch->bEndPosted = 0;
        OnVoiceChannelStopped(channel);
    }
    return 1;
}

void CloseEvents(SoundChannel* ch)
{
    for (HANDLE& e : ch->hEvents) {
        if (e) {
            CloseHandle(e);
            e = NULL;
        }
    }
    if (ch->hStopped) {
        CloseHandle(ch->hStopped);
        ch->hStopped = NULL;
    }
}

void ReleaseInterfaces(SoundChannel* ch)
{
    if (ch->pNotify) {
        ch->pNotify->Release();
        ch->pNotify = nullptr;
    }
    if (ch->pBuffer) {
        ch->pBuffer->Release();
        ch->pBuffer = nullptr;
    }
}

// The buffer description points to the same block as pFormat, so both pointers are cleared
// together.
void FreeChannelFormat(SoundChannel* ch)
{
    if (ch->pFormat) {
        HeapFree(GetProcessHeap(), 0, ch->pFormat);
        ch->pFormat = nullptr;
    }
    ch->desc.lpwfxFormat = nullptr;
    FreeWaveFormat(&ch->pFileFormat);
}

// Wakes the thread through its exit event and waits up to five seconds for it. This has to come
// before CloseEvents, because the thread waits on those handles.
void EndThread(SoundChannel* ch)
{
    if (!ch->hThread)
        return;
    if (ch->hEvents[EV_EXIT])
        SetEvent(ch->hEvents[EV_EXIT]);
    WaitForSingleObject(ch->hThread, THREAD_EXIT_WAIT_MS);
    CloseHandle(ch->hThread);
    ch->hThread = NULL;
    ch->dwThreadId = 0;
}

// Everything CreateChannel made, in reverse.
void DismantleChannel(SoundChannel* ch)
{
    // The buffer goes first, so that DirectSound no longer signals events whose handles are about
    // to be closed. Each step tests its own pointers, so a channel that CreateChannel left half
    // made is taken down in the same way.
    ReleaseInterfaces(ch);
    EndThread(ch);
    CloseEvents(ch);
    FreeChannelFormat(ch);
}

// The channel number is a template argument because the thread's single parameter already carries
// the record. The thread sleeps between events and returns only on EV_EXIT.
template <int N>
DWORD WINAPI SoundStreamThread(LPVOID parameter)
{
    CSoundChannels* record = static_cast<CSoundChannels*>(parameter);
    SoundChannel* ch = &record->channels[N];
    for (;;) {
        DWORD result = WaitForMultipleObjects(4, ch->hEvents, FALSE, INFINITE);
        switch (result - WAIT_OBJECT_0) {
        case EV_HALF0:
        case EV_HALF1: {
            // The name is tested under the lock: a refill signalled just before a stop then finds
            // it empty and leaves the closed reader alone.
            CChannelGuard guard(N);
            if (ch->szName[0])
                CSoundChannels::FillHalf(record, N, static_cast<int>(result - WAIT_OBJECT_0));
            break;
        }
        case EV_STOP:
            // The UI thread closes the reader, frees the file image and closes the voice
            // archive once it has seen this.
            SetEvent(ch->hStopped);
            break;
        case EV_EXIT:
            return 0;
        default:
            // A failed wait returns at once. Without the pause the loop would spin at the thread's
            // high priority.
            Sleep(1);
            break;
        }
    }
}
}

// The index is the channel number. Template arguments must be constants, so the entries are
// written out, and a larger SOUND_CHANNEL_COUNT needs further entries here; otherwise CreateThread
// would be given a null procedure.
const SoundThreadProc g_soundStreamThreads[SOUND_CHANNEL_COUNT + 1] = {
    SoundStreamThread<0>,  SoundStreamThread<1>,  SoundStreamThread<2>,  SoundStreamThread<3>,
    SoundStreamThread<4>,  SoundStreamThread<5>,  SoundStreamThread<6>,  SoundStreamThread<7>,
    SoundStreamThread<8>,  SoundStreamThread<9>,  SoundStreamThread<10>, SoundStreamThread<11>,
    SoundStreamThread<12>, SoundStreamThread<13>, SoundStreamThread<14>, SoundStreamThread<15>,
    SoundStreamThread<16>, SoundStreamThread<17>, SoundStreamThread<18>, nullptr,
};

void CreateSoundLocks()
{
    // A repeated call must not reach InitializeCriticalSection again, as that would overwrite
    // locks that may be in use.
    if (s_bLocksMade)
        return;
    for (CRITICAL_SECTION& lock : g_channelLocks)
        InitializeCriticalSection(&lock);
    InitializeCriticalSection(&g_oggLock);
    s_bLocksMade = true;
}

void DeleteSoundLocks()
{
    if (!s_bLocksMade)
        return;
    for (CRITICAL_SECTION& lock : g_channelLocks)
        DeleteCriticalSection(&lock);
    DeleteCriticalSection(&g_oggLock);
    s_bLocksMade = false;
}

LONG ScaleSoundVolume(LONG value)
{
    // Scaling the mute value would turn -10000 into -3000, which can still be heard.
    if (value == SOUND_VOLUME_SILENT)
        return value;
    return static_cast<LONG>(static_cast<float>(value) * 0.3f);
}

LONG SoundVolumeFromLevel(int level)
{
    // Level 50 gives -2500, scaled to -750, which is 7.5 dB down. Level 99 gives -9801 and so
    // -2940, while 100 gives exactly -10000 and stays mute.
    level = level < 0 ? 0 : level > 100 ? 100 : level;
    return ScaleSoundVolume(-(level * level));
}

int ChannelBaseLevel(int channel)
{
    if (channel == SND_BGM)
        return g_settings.musicLevel;
    if (channel == SND_CV)
        return g_settings.voiceLevel;
    // SND_ENV has no setting of its own and follows the effects level.
    return g_settings.seLevel;
}

void MakeChannelFormat(int channel, WAVEFORMATEX* format)
{
    std::memset(format, 0, sizeof(*format));
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->nChannels = channel == SND_CV ? 1 : 2;
    format->nSamplesPerSec = channel == SND_BGM || channel == SND_CV ? 44100 : 22050;
    format->wBitsPerSample = 16;
    // Two bytes per sample go with the 16 bits above. Music comes to 4 * 44100 = 176400 bytes a
    // second, a voice to 88200 and the other channels to 88200 as well.
    format->nBlockAlign = static_cast<WORD>(format->nChannels * 2);
    format->nAvgBytesPerSec = format->nBlockAlign * format->nSamplesPerSec;
    format->cbSize = 0;
}

bool FormatFitsChannel(const WAVEFORMATEX& channelFormat, WORD tag, WORD channels, DWORD rate,
                       WORD bits)
{
    return tag == WAVE_FORMAT_PCM && channels == channelFormat.nChannels &&
           rate == channelFormat.nSamplesPerSec && bits == channelFormat.wBitsPerSample;
}

int CSoundChannels::Init(HWND window, CSoundChannels* record)
{
    record->bUsable = 0;
    if (FAILED(DirectSoundCreate(&record->device, &record->pDirectSound, nullptr)) ||
        !record->pDirectSound) {
        record->pDirectSound = nullptr;
        ShowSystemMessageBox(window, "DirectSoundが使用できません。", CAPTION_WARNING, MB_OK);
        return 0;
    }
    if (FAILED(record->pDirectSound->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        ShowSystemMessageBox(window, "DirectSoundオブジェクトに協調レベルを設定できませんでした。",
                             CAPTION_DEBUG, MB_OK);
        record->pDirectSound->Release();
        record->pDirectSound = nullptr;
        return 0;
    }
    for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c) {
        if (!CreateChannel(record, c)) {
            ShowSystemMessageBox(GetMainHwnd(), "DirectSoundのセカンダリバッファ生成に失敗しました。",
                                 CAPTION_DEBUG, MB_OK);
            // Release does nothing for an unusable record, so the channels made so far go here.
            for (int made = 0; made < c; ++made)
                DismantleChannel(&record->channels[made]);
            record->pDirectSound->Release();
            record->pDirectSound = nullptr;
            return 0;
        }
    }
    // Set last, once every channel exists, because Play, Stop and FillHalf refuse to work before
    // it.
    record->bUsable = 1;
    return 1;
}

void CSoundChannels::Release(CSoundChannels* record)
{
    if (!record->bUsable)
        return;
    // Stopping needs bUsable still at 1 and the buffer still alive. So each channel is stopped,
    // then dismantled, and the flag falls only at the very end.
    for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c) {
        Stop(record, c);
        DismantleChannel(&record->channels[c]);
    }
    if (record->pDirectSound) {
        record->pDirectSound->Release();
        record->pDirectSound = nullptr;
    }
    record->bUsable = 0;
}

// Builds format, buffer, notification, events and thread in that order, each resting on earlier
// ones. The channel's pointers must be null on entry, as they are in the zero-initialised g_sound,
// because a failure hands the channel to DismantleChannel, which releases whatever is not null.
int CSoundChannels::CreateChannel(CSoundChannels* record, int channel)
{
    if (!ValidChannel(channel) || !record->pDirectSound)
        return 0;
    SoundChannel* ch = &record->channels[channel];
    ch->pFormat = static_cast<WAVEFORMATEX*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(WAVEFORMATEX)));
    if (!ch->pFormat)
        return 0;
    MakeChannelFormat(channel, ch->pFormat);
    std::memset(&ch->desc, 0, sizeof(ch->desc));
    ch->desc.dwSize = sizeof(DSBUFFERDESC);
    // Position notification is what wakes the stream thread, volume control is needed by
    // SetVolume, and global focus keeps the sound going while another window is in front.
    ch->desc.dwFlags = DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2 |
                       DSBCAPS_GLOBALFOCUS | DSBCAPS_LOCSOFTWARE;
    // Two seconds of sound, so each half is one second: for music 352800 bytes in halves of
    // 176400. The Ogg reader delivers at most one second a call and relies on this match.
    ch->desc.dwBufferBytes = 2 * ch->pFormat->nAvgBytesPerSec;
    ch->desc.lpwfxFormat = ch->pFormat;
    ch->pImage = nullptr;
    ch->nStreamState = -1;

    if (FAILED(record->pDirectSound->CreateSoundBuffer(&ch->desc, &ch->pBuffer, nullptr)) ||
        !ch->pBuffer) {
        ch->pBuffer = nullptr;
        ShowSystemMessageBox(GetMainHwnd(), "セカンダリ DirectSoundBuffer オブジェクトの生成に失敗しました。",
                             CAPTION_WARNING, MB_OK);
        DismantleChannel(ch);
        return 0;
    }
    SetVolume(record, channel, ChannelBaseLevel(channel));
    ClearWholeBuffer(ch);

    if (FAILED(ch->pBuffer->QueryInterface(IID_IDirectSoundNotify,
                                           reinterpret_cast<void**>(&ch->pNotify))) ||
        !ch->pNotify) {
        ch->pNotify = nullptr;
        ShowSystemMessageBox(GetMainHwnd(), "DirectSoundNotify オブジェクトの生成に失敗しました。",
                             CAPTION_WARNING, MB_OK);
        DismantleChannel(ch);
        return 0;
    }
    // These are auto-reset events: the wait that reports one also clears it, so the thread never
    // resets them itself.
    for (HANDLE& e : ch->hEvents) {
        e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!e) {
            ShowSystemMessageBox(GetMainHwnd(),
                                 "DirectSoundNotify オブジェクトの通知イベント生成に失敗しました。",
                                 CAPTION_WARNING, MB_OK);
            DismantleChannel(ch);
            return 0;
        }
    }
    // Offset 0 signals that the first half begins to play, the middle offset that the second does.
    // The stop entry has to stand last in the list. EV_EXIT has no entry, since EndThread sets it.
    ch->notify[0].dwOffset = 0;
    ch->notify[0].hEventNotify = ch->hEvents[EV_HALF0];
    ch->notify[1].dwOffset = ch->desc.dwBufferBytes / 2;
    ch->notify[1].hEventNotify = ch->hEvents[EV_HALF1];
    ch->notify[2].dwOffset = DSBPN_OFFSETSTOP;
    ch->notify[2].hEventNotify = ch->hEvents[EV_STOP];
    if (FAILED(ch->pNotify->SetNotificationPositions(3, ch->notify))) {
        ShowSystemMessageBox(GetMainHwnd(), "DirectSoundNotify オブジェクトの通知設定に失敗しました。",
                             CAPTION_WARNING, MB_OK);
        DismantleChannel(ch);
        return 0;
    }
    ch->hStopped = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!ch->hStopped) {
        DismantleChannel(ch);
        return 0;
    }
    // Created suspended, so that the raised priority applies from the thread's first instruction.
    // A refill has about a second before its half is heard.
    ch->hThread = CreateThread(nullptr, 0, g_soundStreamThreads[channel], record, CREATE_SUSPENDED,
                               &ch->dwThreadId);
    if (!ch->hThread) {
        DismantleChannel(ch);
        return 0;
    }
    SetThreadPriority(ch->hThread, THREAD_PRIORITY_TIME_CRITICAL);
    ResumeThread(ch->hThread);
    return 1;
}

int CSoundChannels::Play(CSoundChannels* record, int channel, const char* path)
{
    if (!record->bUsable || !ValidChannel(channel) || !path)
        return 0;
    SoundChannel* ch = &record->channels[channel];
    if (!ch->pBuffer)
        return 0;
    if (ch->szName[0]) {
        char base[SOUND_NAME_SIZE];
        // Both names are cut to 15 characters, so two files that agree in those count as the same
        // one, and the stream already there goes on.
        SjisCopy(base, sizeof(base), SoundNameFilePart(path));
        if (std::strcmp(base, ch->szName) == 0)
            return 0;
        // The stop nulls pArchive, but here it already stands for the source of the new file, so
        // it is carried across. Passing false keeps that archive open.
        VpkHandle* archive = ch->pArchive;
        StopChannel(record, channel, false);
        ch->pArchive = archive;
    }

    const char* ext = Extension(path);
    if (!ext) {
        ShowSystemMessageBox(GetMainHwnd(), "不正なBGMが指定されました。", CAPTION_DEBUG, MB_OK);
        ch->pArchive = nullptr;
        return 0;
    }
    // Noted now, because the WAV branch clears pArchive and the stored name depends on the source.
    bool fromArchive = ch->pArchive != nullptr;
    if (lstrcmpiA(ext, ".ogg") == 0) {
        if (OggOpen(ch, path) < 0) {
            // A leftover archive pointer would make the next loose file look like an archive
            // entry.
            ch->pArchive = nullptr;
            return 0;
        }
        ch->nReader = SRK_OGG;
    } else if (lstrcmpiA(ext, ".wav") == 0) {
        ch->pArchive = nullptr;
        if (fromArchive)
            return 0; // a WAV is only read as a loose file
        if (FAILED(WavOpen(path, &ch->hMmio, &ch->pFileFormat, &ch->riffChunk)))
            return 0;
        // Samples reach the buffer unconverted, so a file of another rate or width would play at
        // the wrong speed or as noise.
        const WAVEFORMATEX* f = ch->pFileFormat;
        if (!ch->pFormat || !f ||
            !FormatFitsChannel(*ch->pFormat, f->wFormatTag, f->nChannels, f->nSamplesPerSec,
                               f->wBitsPerSample) ||
            f->nBlockAlign != ch->pFormat->nBlockAlign) {
            ReportSoundFormatMismatch(path);
            WavClose(ch->hMmio);
            ch->hMmio = NULL;
            FreeWaveFormat(&ch->pFileFormat);
            return 0;
        }
        if (FAILED(WavSeekData(ch->hMmio, &ch->dataChunk, &ch->riffChunk))) {
            WavClose(ch->hMmio);
            ch->hMmio = NULL;
            FreeWaveFormat(&ch->pFileFormat);
            return 0;
        }
        ch->nReader = SRK_WAV;
    } else {
        char text[400];
        // wsprintfA takes no buffer size; the precision of 300 is what keeps a long path inside
        // the 400 bytes.
        wsprintfA(text, "指定サウンドファイル：%.300s は不正なファイルです。", path);
        ShowSystemMessageBox(GetMainHwnd(), text, CAPTION_DEBUG, MB_OK);
        ch->pArchive = nullptr;
        return 0;
    }

    {
        // Until the name is set below, the stream thread passes over this channel, which is why
        // the reader could be opened without the lock.
        CChannelGuard guard(channel);
        ClearWholeBuffer(ch);
        SjisCopy(ch->szName, sizeof(ch->szName), fromArchive ? path : SoundNameFilePart(path));
        ch->pBuffer->SetCurrentPosition(0);
        ch->nStreamState = -1;
        ch->bEndPosted = 0;
        ch->nFault = SSF_NONE;
        // Notification 1 writes the first half, where playing starts. The second half is left to
        // the event at offset 0.
        FillHalf(record, channel, 1);
        ch->pBuffer->SetCurrentPosition(0);
    }
    SetVolume(record, channel, ChannelPlayLevel(channel));
    ClearSoundFade(channel);
    // The buffer loops even for a sound that is played once; its end is found by FillHalf, not by
    // the buffer stopping.
    if (FAILED(ch->pBuffer->Play(0, 0, DSBPLAY_LOOPING))) {
        // Nothing will be heard and no end will come: the channel goes back to idle, so that
        // nobody waits for it.
        StopChannel(record, channel, false);
        return 0;
    }
    return 1;
}

int CSoundChannels::Stop(CSoundChannels* record, int channel)
{
    return StopChannel(record, channel, true);
}

// Writes the half that the play cursor is not in. It takes no lock itself: the caller must hold
// the channel's, as Play and the stream thread do. A result of 1 does not promise that data was
// written; 0 means that the channel cannot be used.
int CSoundChannels::FillHalf(CSoundChannels* record, int channel, int notification)
{
    if (!record->bUsable || !ValidChannel(channel))
        return 0;
    SoundChannel* ch = &record->channels[channel];
    if (!ch->pBuffer)
        return 0;
    int i = notification == 0 ? 0 : 1;
    DWORD half = ch->desc.dwBufferBytes / 2;
    // On notification 0 the first half is being heard, so the second is written; on notification 1
    // it is the other way round.
    DWORD offset = i == 1 ? 0 : half;

    BYTE* data;
    DWORD size;
    BYTE silence = SilenceByte(*ch);
    if (ch->nStreamState != -1 && ch->nStreamState != i) {
        // Drained: the last data has been heard. Its half is silenced, so that the buffer plays
        // silence until the UI thread stops it, however late that is.
        if (!ch->bEndPosted) {
            ch->bEndPosted = 1;
            if (LockRange(ch, offset, half, &data, &size)) {
                std::memset(data, silence, size);
                ch->pBuffer->Unlock(data, size, nullptr, 0);
            }
            PostMessageA(GetMainHwnd(), WM_SOUND_STREAM_END, static_cast<WPARAM>(channel), 0);
        }
        return 1;
    }

    // Nothing has been read from the source yet, so a failed lock loses no sound data.
    if (!LockRange(ch, offset, half, &data, &size))
        return 1;
    // The last data is playing from the other half at this moment, so silence has to follow it.
    if (ch->nStreamState == i) {
        std::memset(data, silence, size);
        ch->pBuffer->Unlock(data, size, nullptr, 0);
        return 1;
    }

    bool wav = ch->nReader == SRK_WAV;
    DWORD n = 0;
    if (wav) {
        n = ReadWavFrames(ch, size, data, 0);
    } else {
        DWORD got = OggReadPcm(ch, 0);
        n = got < size ? got : size;
        std::memcpy(data, ch->decode, n);
    }
    bool ended = n < size;
    if (ended && SoundChannelLoops(channel)) {
        bool sought;
        if (wav) {
            sought = SUCCEEDED(WavSeekData(ch->hMmio, &ch->dataChunk, &ch->riffChunk));
            if (!sought)
                ch->nFault = SSF_WAV_SEEK;
        } else {
            // A stream from memory (an archive entry) cannot seek: the loop ends as a failed one.
            sought = OggSeekPcm(ch, 0) == 1;
            if (!sought)
                ch->nFault = SSF_OGG_SEEK;
        }
        if (sought) {
            // The restart goes on directly behind the old end: with 100000 of 176400 bytes read,
            // the other 76400 come from the start of the file, and no gap is heard.
            DWORD before = n;
            if (wav) {
                n = ReadWavFrames(ch, size, data, n);
            } else {
                // OggReadPcm leaves the first n bytes of decode alone and decodes behind them, so
                // only the part from n on is copied.
                DWORD got = OggReadPcm(ch, n);
                DWORD upto = got < size ? got : size;
                if (upto > n) {
                    std::memcpy(data + n, ch->decode + n, upto - n);
                    n = upto;
                }
            }
            // A loop that delivers nothing at all would stream silence for ever.
            ended = before == 0 && n == 0;
        }
    }
    if (n < size)
        std::memset(data + n, silence, size - n);
    // The state is the notification at which the half just written starts to play. Last data
    // written on 1 gives state 0: event 0 then silences the other half, and the following event 1
    // posts the end. A 0.4 second effect is thus reported about one second after its start.
    if (ended)
        ch->nStreamState = 1 - i;
    ch->pBuffer->Unlock(data, size, nullptr, 0);
    return 1;
}

void CSoundChannels::GetName(CSoundChannels* record, int channel, char* destination)
{
    if (!destination)
        return;
    // The destination needs room for SOUND_NAME_SIZE bytes however short the name is. A bad
    // channel gives an empty string.
    destination[0] = '\0';
    if (!ValidChannel(channel))
        return;
    std::memcpy(destination, record->channels[channel].szName, SOUND_NAME_SIZE);
    destination[SOUND_NAME_SIZE - 1] = '\0';
}

HRESULT CSoundChannels::SetVolume(CSoundChannels* record, int channel, int level)
{
    if (!ValidChannel(channel) || !record->channels[channel].pBuffer)
        return 0;
    HRESULT hr = record->channels[channel].pBuffer->SetVolume(SoundVolumeFromLevel(level));
    if (FAILED(hr))
        ShowSystemMessageBox(GetMainHwnd(), "ボリュームを変更できませんでした。", CAPTION_ERROR, MB_OK);
    return hr;
}

HRESULT CSoundChannels::SetVolumeRaw(CSoundChannels* record, int channel, int squaredLevel)
{
    if (!ValidChannel(channel) || !record->channels[channel].pBuffer)
        return 0;
    // The level arrives already squared, which allows finer steps than 0..100: 2500 sounds like
    // level 50, and 10000 is mute.
    squaredLevel = squaredLevel < 0 ? 0 : squaredLevel > 10000 ? 10000 : squaredLevel;
    return record->channels[channel].pBuffer->SetVolume(ScaleSoundVolume(-squaredLevel));
}
