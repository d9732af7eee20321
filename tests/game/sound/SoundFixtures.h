/*
 * Lets sound tests run without a device or threads. CFakeSoundRecord puts an in-memory buffer on
 * each channel of the global g_sound, so what the engine writes through Lock lands in m_bytes,
 * where SoundRecordTest reads it back by halves. End messages are read from the test thread's own
 * queue. The record owns the buffers and the fixture copies their pointers, so these are valid
 * from SetUp to TearDown. Because the state is global, two records must not exist at once.
 */
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/Settings.h"
#include "game/sound/SoundByKind.h"
#include "game/sound/SoundChannels.h"
#include "support/TestFiles.h"

// A secondary buffer in memory: Lock hands out its bytes, the rest records what was asked.
class CFakeSoundBuffer : public IDirectSoundBuffer {
public:
    explicit CFakeSoundBuffer(DWORD bytes) : m_bytes(bytes, 0) {}
    virtual ~CFakeSoundBuffer() {}

    // Sized once in the constructor and not resized by the class, so pointers handed out by Lock
    // stay valid.
    std::vector<BYTE> m_bytes;
    LONG m_lVolume = 0;
    bool m_bPlaying = false;
    bool m_bLooping = false;
    int m_nPlays = 0;
    int m_nStops = 0;
    int m_nLocks = 0;
    // Moves when SetCurrentPosition is called; no time passes in a fake buffer, so playing does
    // not advance it.
    DWORD m_dwPosition = 0;
    HRESULT m_hrPlay = DS_OK; // what Play answers

    STDMETHOD(QueryInterface)(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is constant: a Release by the engine does not destroy the object, which
    // CFakeSoundRecord deletes itself.
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetCaps)(LPDSBCAPS) override { return E_NOTIMPL; }
    STDMETHOD(GetCurrentPosition)(LPDWORD play, LPDWORD write) override
    {
        if (play)
            *play = m_dwPosition;
        if (write)
            *write = m_dwPosition;
        return DS_OK;
    }
    STDMETHOD(GetFormat)(LPWAVEFORMATEX, DWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetVolume)(LPLONG volume) override
    {
        *volume = m_lVolume;
        return DS_OK;
    }
    STDMETHOD(GetPan)(LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetFrequency)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetStatus)(LPDWORD status) override
    {
        *status = m_bPlaying ? (DSBSTATUS_PLAYING | (m_bLooping ? DSBSTATUS_LOOPING : 0)) : 0;
        return DS_OK;
    }
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return E_NOTIMPL; }
    // Gives the range in one piece and does not wrap, unlike a real buffer. In 176400 bytes,
    // offset 88200 with 88200 bytes just fits; four bytes further is refused and not counted. The
    // flags are ignored.
    STDMETHOD(Lock)(DWORD offset, DWORD bytes, LPVOID* p1, LPDWORD n1, LPVOID* p2, LPDWORD n2,
                    DWORD) override
    {
        if (offset + bytes > m_bytes.size())
            return DSERR_INVALIDPARAM;
        ++m_nLocks;
        *p1 = m_bytes.data() + offset;
        *n1 = bytes;
        if (p2)
            *p2 = nullptr;
        if (n2)
            *n2 = 0;
        return DS_OK;
    }
    // A failing m_hrPlay returns before any state changes, so m_nPlays counts successful starts.
    STDMETHOD(Play)(DWORD, DWORD, DWORD flags) override
    {
        if (FAILED(m_hrPlay))
            return m_hrPlay;
        m_bPlaying = true;
        m_bLooping = (flags & DSBPLAY_LOOPING) != 0;
        ++m_nPlays;
        return DS_OK;
    }
    STDMETHOD(SetCurrentPosition)(DWORD position) override
    {
        m_dwPosition = position;
        return DS_OK;
    }
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX) override { return E_NOTIMPL; }
    STDMETHOD(SetVolume)(LONG volume) override
    {
        m_lVolume = volume;
        return DS_OK;
    }
    STDMETHOD(SetPan)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(SetFrequency)(DWORD) override { return E_NOTIMPL; }
    // Counts calls on an idle buffer too. m_bLooping keeps its value, which GetStatus hides while
    // nothing plays.
    STDMETHOD(Stop)() override
    {
        m_bPlaying = false;
        ++m_nStops;
        return DS_OK;
    }
    STDMETHOD(Unlock)(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }
    STDMETHOD(Restore)() override { return DS_OK; }
};

// The reader test files, made by sox, ffmpeg and oggenc (tools/make-sounds).
inline std::string SoundData(const std::string& name)
{
    return HostPath(std::string(VELMORA_SOURCE_DIR "/tests/game/sound/data/") + name);
}

inline std::string FileBytes(const std::string& path)
{
    // The result of the read is dropped, so callers have to check the content, for example by
    // looking for the data chunk.
    std::string bytes;
    ReadFileBytes(path, &bytes);
    return bytes;
}

// The engine's record with a fake buffer on every channel and no stream threads: the tests call
// FillHalf themselves, as the threads would.
class CFakeSoundRecord {
public:
    CFakeSoundRecord()
    {
        CreateSoundLocks();
        DefaultSystemSettings(&g_settings, 3);
        g_soundState = SoundState();
        std::memset(g_soundFades, 0, sizeof(SoundFade) * SOUND_CHANNEL_COUNT);
        for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c) {
            SoundChannel* ch = &g_sound.channels[c];
            // Taken from the process heap and given back with HeapFree in the destructor, so the
            // two must stay paired.
            ch->pFormat = static_cast<WAVEFORMATEX*>(
                HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(WAVEFORMATEX)));
            MakeChannelFormat(c, ch->pFormat);
            ch->desc.dwSize = sizeof(DSBUFFERDESC);
            // Two seconds, one per half: 176400 bytes for an effect, 352800 for music. The format
            // must be filled in before this line.
            ch->desc.dwBufferBytes = 2 * ch->pFormat->nAvgBytesPerSec;
            ch->desc.lpwfxFormat = ch->pFormat;
            ch->nStreamState = -1;
            m_buffers[c] = new CFakeSoundBuffer(ch->desc.dwBufferBytes);
            ch->pBuffer = m_buffers[c];
        }
        g_sound.bUsable = 1;
    }
    ~CFakeSoundRecord()
    {
        // Stops come first, while buffers and formats still exist and bUsable is still 1;
        // otherwise Stop would return without closing the readers.
        for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c)
            CSoundChannels::Stop(&g_sound, c);
        for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c) {
            SoundChannel* ch = &g_sound.channels[c];
            HeapFree(GetProcessHeap(), 0, ch->pFormat);
            ch->pFormat = nullptr;
            ch->pBuffer = nullptr;
            delete m_buffers[c];
        }
        g_sound.bUsable = 0;
        g_soundState = SoundState();
        std::memset(g_soundFades, 0, sizeof(SoundFade) * SOUND_CHANNEL_COUNT);
    }
    CFakeSoundBuffer* m_buffers[SOUND_CHANNEL_COUNT] = {};
};

class SoundRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pRecord = new CFakeSoundRecord;
        for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c)
            m_buffers[c] = m_pRecord->m_buffers[c];
        // The end message goes to the thread's own queue while there is no main window.
        MSG msg;
        // Peeking makes the system create this thread's message queue; a thread message posted
        // before that would be lost.
        PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
        DrainEndMessages();
    }

    void TearDown() override
    {
        delete m_pRecord;
        m_pRecord = nullptr;
        // Removes what the test or the record's last Stop calls left, so the next test starts with
        // an empty queue.
        DrainEndMessages();
        SetSoundHost(nullptr);
    }

    // The channels of the end messages waiting in the queue, taken out of it.
    static std::vector<int> DrainEndMessages()
    {
        // The window handle -1 limits the search to messages posted to the thread and not to a
        // window. They come out in posting order, and a repeated end shows as a repeated channel.
        std::vector<int> channels;
        MSG msg;
        while (PeekMessageA(&msg, reinterpret_cast<HWND>(-1), WM_SOUND_STREAM_END,
                            WM_SOUND_STREAM_END, PM_REMOVE))
            channels.push_back(static_cast<int>(msg.wParam));
        return channels;
    }

    static DWORD Half(int channel) { return g_sound.channels[channel].desc.dwBufferBytes / 2; }

    // The bytes of one half of a channel's buffer.
    std::vector<BYTE> HalfBytes(int channel, int half) const
    {
        // half must be 0 or 1. The result is a copy, so a later refill does not change it.
        const std::vector<BYTE>& all = m_buffers[channel]->m_bytes;
        DWORD size = Half(channel);
        return std::vector<BYTE>(all.begin() + half * size, all.begin() + (half + 1) * size);
    }

    static bool AllZero(const std::vector<BYTE>& bytes, size_t from, size_t to)
    {
        // to is capped at the size, and an empty range counts as all zero.
        for (size_t i = from; i < to && i < bytes.size(); ++i)
            if (bytes[i] != 0)
                return false;
        return true;
    }

    // The PCM bytes of a WAV test file's data chunk (the files are simple enough to search).
    static std::string WavData(const std::string& file)
    {
        // Skips the chunk name and its size field, 8 bytes, and takes the rest of the file. The
        // size field is not consulted, so the data chunk must come last.
        std::string bytes = FileBytes(SoundData(file));
        size_t at = bytes.find("data");
        if (at == std::string::npos || at + 8 > bytes.size())
            return "";
        return bytes.substr(at + 8);
    }

    CFakeSoundRecord* m_pRecord = nullptr;
    CFakeSoundBuffer* m_buffers[SOUND_CHANNEL_COUNT] = {};
};
