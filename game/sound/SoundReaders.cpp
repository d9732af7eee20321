/*
 * Opens, reads, rewinds and closes the two kinds of source that the sound channels stream from.
 * Ogg Vorbis comes from a loose file or from an archive entry held whole in memory, and is decoded
 * up to a second at a time into the channel's decode buffer; WAV data is copied straight out of
 * the mmio buffer. A source is opened, then read and perhaps rewound, then closed, and the
 * channel's fields carry the position between the calls. The decoding calls take g_oggLock
 * themselves.
 */
#include "game/sound/SoundReaders.h"

#include <cstdio>
#include <cstring>

#include "framework/AppServices.h"
#include "framework/MessageBox.h"
#include "game/graphics/Vpk.h"

namespace {
const char* const CAPTION_ERROR = "エラー";

void ShowReaderError(const char* text)
{
    ShowSystemMessageBox(GetMainHwnd(), text, CAPTION_ERROR, MB_OK);
}

// Only the loose file's stream reaches these; the file is closed by OggClose.
size_t ReadFileStream(void* buffer, size_t size, size_t count, void* source)
{
    return std::fread(buffer, size, count, static_cast<FILE*>(source));
}

int SeekFileStream(void* source, ogg_int64_t offset, int origin)
{
    // fseek takes a long, which has 32 bits on Windows. A larger offset is refused, since the cast
    // would cut it to a wrong position.
    if (offset < -0x7FFFFFFFLL || offset > 0x7FFFFFFFLL)
        return -1;
    return std::fseek(static_cast<FILE*>(source), static_cast<long>(offset), origin);
}

long TellFileStream(void* source)
{
    return std::ftell(static_cast<FILE*>(source));
}

// The memory stream has all its bytes as initial data: there is nothing more to read.
size_t ReadNothing(void*, size_t, size_t, void*)
{
    return 0;
}

// There is no close callback, so ov_clear leaves the FILE open and its owner has to close it.
const ov_callbacks FILE_CALLBACKS = {ReadFileStream, SeekFileStream, nullptr, TellFileStream};
const ov_callbacks MEMORY_CALLBACKS = {ReadNothing, nullptr, nullptr, nullptr};

class CDecoderGuard {
public:
    CDecoderGuard() { EnterCriticalSection(&g_oggLock); }
    ~CDecoderGuard() { LeaveCriticalSection(&g_oggLock); }
};

void FreeImage(SoundChannel* channel)
{
    if (channel->pImage) {
        HeapFree(GetProcessHeap(), 0, channel->pImage);
        channel->pImage = nullptr;
    }
    channel->dwImageSize = 0;
}

// One second of the open stream's PCM, 0 when it has no usable information.
DWORD OneSecond(SoundChannel* channel)
{
    // Stereo at 44100 Hz gives 2 * 2 * 44100 = 176400 bytes, below the limit of 264600. Callers
    // take 0 as a stream that cannot be played.
    vorbis_info* info = ov_info(&channel->vorbis, -1);
    if (!info || info->channels < 1 || info->rate < 1)
        return 0;
    unsigned long long bytes = static_cast<unsigned long long>(info->channels) * 2 *
                               static_cast<unsigned long long>(info->rate);
    // Room for the second itself and a carry behind it.
    if (bytes > SOUND_DECODE_BUFFER_SIZE / 2)
        return 0;
    return static_cast<DWORD>(bytes);
}

// Decodes the stream's first sound now, as carry for the first read: a stream whose decoder
// cannot start (its setup is damaged) is refused at its opening, on the UI thread.
bool StartDecoding(SoundChannel* channel)
{
    DWORD second = OneSecond(channel);
    if (second == 0)
        return false;
    CDecoderGuard guard;
    // Starting from OV_HOLE lets the loop run at least once; 64 tries bound it on a stream that
    // consists of nothing but holes.
    long got = OV_HOLE;
    // A hole (a lost page) is passed over; the next packet follows it.
    for (int tries = 0; got == OV_HOLE && tries < 64; ++tries)
        got = ov_read(&channel->vorbis, reinterpret_cast<char*>(channel->decode + second),
                      static_cast<int>(second), 0, 2, 1, nullptr);
    if (got == OV_HOLE)
        got = 0;
    // Only an error refuses the stream. A result of 0 is an empty stream, which opens with no
    // carry.
    if (got < 0)
        return false;
    // The sound was decoded at decode + second, which is where OggReadPcm looks for the carry.
    channel->dwCarry = static_cast<DWORD>(got);
    return true;
}

// After the stream is open: its information must exist and match the channel's format, and
// its decoder must start.
int CheckOpenedStream(SoundChannel* channel, const char* name)
{
    // Each refusal goes through OggClose, which clears the decoder and lets go of the file or
    // image, so the caller has nothing to undo.
    vorbis_info* info = ov_info(&channel->vorbis, -1);
    if (!info) {
        ShowReaderError("PCM情報が取得できませんでした。");
        OggClose(channel);
        return -1;
    }
    // The upper bound comes before the cast to WORD, which would turn 65537 channels into 1. PCM
    // with 16 bits is passed because that is the form ov_read is asked for, whatever the file
    // holds.
    if (info->channels < 1 || info->channels > 0xFFFF || info->rate < 1 ||
        !channel->pFormat ||
        !FormatFitsChannel(*channel->pFormat, WAVE_FORMAT_PCM, static_cast<WORD>(info->channels),
                           static_cast<DWORD>(info->rate), 16)) {
        ReportSoundFormatMismatch(name);
        OggClose(channel);
        return -1;
    }
    channel->dwCarry = 0;
    if (!StartDecoding(channel)) {
        ShowReaderError("PCMデータのオープンに失敗しました。");
        OggClose(channel);
        return -1;
    }
    return 0;
}
}

void ReportSoundFormatMismatch(const char* path)
{
    char text[400];
    // A long name is cut to the buffer instead of running past it.
    std::snprintf(text, sizeof(text),
                  "サウンドファイル：%s は再生するチャンネルの形式と合いません。", path ? path : "");
    ShowReaderError(text);
}

int OggOpen(SoundChannel* channel, const char* name)
{
    if (!channel || !name)
        return -1;
    if (channel->pArchive) {
        // An archive entry is read whole into pImage and decoded from there. An empty entry or a
        // read of another length than announced fails the opening.
        int size = VpkGetEntryInfo(name, VPK_INFO_SIZE, channel->pArchive);
        if (size <= 0)
            return -1;
        FreeImage(channel);
        channel->pImage = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, size));
        if (!channel->pImage)
            return -1;
        channel->dwImageSize = static_cast<DWORD>(size);
        if (VpkReadEntry(name, channel->pImage, 0, channel->pArchive) != static_cast<DWORD>(size)) {
            FreeImage(channel);
            return -1;
        }
        return OggOpenMemory(channel, static_cast<DWORD>(size));
    }

    FILE* file = std::fopen(name, "rb");
    if (!file)
        return -1;
    int opened;
    {
        CDecoderGuard guard;
        opened = ov_open_callbacks(file, &channel->vorbis, nullptr, 0, FILE_CALLBACKS);
    }
    if (opened != 0) {
        // The decoder has not taken the file over when its opening fails, so it is closed here.
        std::fclose(file);
        ShowReaderError("PCMデータのオープンに失敗しました。");
        return -1;
    }
    // Both fields are set before the check, because OggClose relies on them to clean up a refused
    // stream.
    channel->pFile = file;
    channel->bVorbisOpen = 1;
    return CheckOpenedStream(channel, name);
}

int OggOpenMemory(SoundChannel* channel, DWORD size)
{
    // The size is handed on as a long, hence the upper limit, and it must not reach past the image
    // that was allocated.
    if (!channel || !channel->pImage || size == 0 || size > channel->dwImageSize ||
        size > 0x7FFFFFFF) {
        ShowReaderError("PCMデータのオープンに失敗しました。");
        return -1;
    }
    int opened;
    {
        CDecoderGuard guard;
        // A stream without data source: the image is its only data, so it cannot seek.
        opened = ov_open_callbacks(nullptr, &channel->vorbis, reinterpret_cast<char*>(channel->pImage),
                                   static_cast<long>(size), MEMORY_CALLBACKS);
    }
    if (opened != 0) {
        FreeImage(channel);
        ShowReaderError("PCMデータのオープンに失敗しました。");
        return -1;
    }
    channel->bVorbisOpen = 1;
    return CheckOpenedStream(channel, "");
}

// Fills decode up to one second and returns the bytes now in it; less than a second means that the
// stream has ended or failed. The first have bytes are kept. FillHalf passes a have above 0 only
// right after OggSeekPcm, which has set the carry to 0, so the two do not compete for the front of
// the buffer.
DWORD OggReadPcm(SoundChannel* channel, DWORD have)
{
    if (!channel || !channel->bVorbisOpen)
        return 0;
    CDecoderGuard guard;
    DWORD second = OneSecond(channel);
    if (second == 0)
        return 0;
    DWORD carry = channel->dwCarry;
    if (carry > SOUND_DECODE_BUFFER_SIZE - second)
        carry = 0;
    if (have > second)
        have = second;
    // Sound decoded ahead moves to the front: a carry of 4096 bytes fills decode[0..4095], and
    // decoding goes on at 4096.
    if (carry != 0)
        std::memmove(channel->decode, channel->decode + second, carry);
    DWORD p = carry + have;
    channel->dwCarry = 0;
    // One ov_read call usually gives far less than was asked for, so the second is gathered in
    // pieces.
    while (p < second) {
        long got = ov_read(&channel->vorbis, reinterpret_cast<char*>(channel->decode + p),
                           static_cast<int>(second - p), 0, 2, 1, nullptr);
        if (got <= 0)
            break;
        p += static_cast<DWORD>(got);
    }
    channel->dwCarry = p > second ? p - second : 0;
    return p;
}

int OggSeekPcm(SoundChannel* channel, long long sample)
{
    if (!channel || !channel->bVorbisOpen)
        return 0;
    CDecoderGuard guard;
    // A stream from memory has no seek callback and ends here, which FillHalf records as
    // SSF_OGG_SEEK.
    if (!ov_seekable(&channel->vorbis))
        return 0;
    if (ov_pcm_seek(&channel->vorbis, sample) != 0)
        return 0;
    // Sound decoded before the seek is not what follows it.
    channel->dwCarry = 0;
    return 1;
}

int OggClose(SoundChannel* channel)
{
    if (!channel)
        return 0;
    // The decoder goes before the file it reads from. The flag also lets this be called for a
    // stream that was never opened.
    if (channel->bVorbisOpen) {
        int cleared;
        {
            CDecoderGuard guard;
            cleared = ov_clear(&channel->vorbis);
        }
        channel->bVorbisOpen = 0;
        if (cleared != 0) {
            ShowReaderError("PCMデータのクローズに失敗しました。");
            return 0;
        }
    }
    if (channel->pArchive)
        channel->pArchive = nullptr;
    if (channel->pFile) {
        std::fclose(channel->pFile);
        channel->pFile = nullptr;
    }
    FreeImage(channel);
    channel->dwCarry = 0;
    std::memset(channel->decode, 0, sizeof(channel->decode));
    return 1;
}

void FreeWaveFormat(WAVEFORMATEX** format)
{
    if (format && *format) {
        HeapFree(GetProcessHeap(), 0, *format);
        *format = nullptr;
    }
}

HRESULT WavOpen(const char* path, HMMIO* handle, WAVEFORMATEX** format, MMCKINFO* riff)
{
    if (!path || !handle || !format || !riff)
        return E_FAIL;
    FreeWaveFormat(format);
    // The name is copied because mmioOpenA takes a writable string. The array holds MAX_PATH
    // characters and the NUL, and longer paths are refused beforehand.
    char name[MAX_PATH + 1];
    if (std::strlen(path) > MAX_PATH)
        return E_FAIL;
    std::strcpy(name, path);
    // MMIO_ALLOCBUF gives the file the buffer that WavRead copies from directly.
    HMMIO file = mmioOpenA(name, nullptr, MMIO_READ | MMIO_ALLOCBUF);
    if (!file)
        return E_FAIL;
    HRESULT result = WavReadFormat(file, riff, format);
    if (FAILED(result)) {
        mmioClose(file, 0);
        return result;
    }
    *handle = file;
    return S_OK;
}

// Fills riff, which WavSeekData needs later to find the start of the chunks, and allocates the
// format record, which the caller frees with FreeWaveFormat. On failure the format stays null.
HRESULT WavReadFormat(HMMIO handle, MMCKINFO* riff, WAVEFORMATEX** format)
{
    *format = nullptr;
    if (mmioDescend(handle, riff, nullptr, 0) != MMSYSERR_NOERROR)
        return E_FAIL;
    if (riff->ckid != FOURCC_RIFF || riff->fccType != mmioFOURCC('W', 'A', 'V', 'E'))
        return E_FAIL;
    MMCKINFO chunk = {};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(handle, &chunk, riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return E_FAIL;
    // PCMWAVEFORMAT has 16 bytes; a shorter chunk would make the read run into whatever follows
    // it.
    if (chunk.cksize < 16)
        return E_FAIL;
    PCMWAVEFORMAT pcm;
    if (mmioRead(handle, reinterpret_cast<HPSTR>(&pcm), sizeof(pcm)) != sizeof(pcm))
        return E_FAIL;
    WAVEFORMATEX* record;
    if (pcm.wf.wFormatTag == WAVE_FORMAT_PCM) {
        record = static_cast<WAVEFORMATEX*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(WAVEFORMATEX)));
        if (!record)
            return E_FAIL;
        std::memcpy(record, &pcm, sizeof(pcm));
        record->cbSize = 0;
    } else {
        // Other formats carry a count and that many extra bytes, which are stored directly behind
        // the record. Play then refuses them, because their tag is not PCM.
        WORD extra = 0;
        if (mmioRead(handle, reinterpret_cast<HPSTR>(&extra), sizeof(extra)) != sizeof(extra))
            return E_FAIL;
        record = static_cast<WAVEFORMATEX*>(
            HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(WAVEFORMATEX) + extra));
        if (!record)
            return E_FAIL;
        std::memcpy(record, &pcm, sizeof(pcm));
        record->cbSize = extra;
        if (extra != 0 &&
            mmioRead(handle, reinterpret_cast<HPSTR>(record + 1), extra) != static_cast<LONG>(extra)) {
            FreeWaveFormat(&record);
            return E_FAIL;
        }
    }
    // Leaves the format chunk, so that the file stands at the next chunk whatever length this one
    // had.
    if (mmioAscend(handle, &chunk, 0) != MMSYSERR_NOERROR) {
        FreeWaveFormat(&record);
        return E_FAIL;
    }
    *format = record;
    return S_OK;
}

// Goes to the first data byte, both at the opening and at each loop. Descending again also
// restores cksize, which WavRead counts down.
HRESULT WavSeekData(HMMIO handle, MMCKINFO* data, MMCKINFO* riff)
{
    if (!handle || !data || !riff)
        return E_FAIL;
    // The RIFF data begins with the four bytes of the form type, and the chunks follow: with
    // dwDataOffset 8, the search starts at 12.
    if (mmioSeek(handle, static_cast<LONG>(riff->dwDataOffset + 4), SEEK_SET) == -1)
        return E_FAIL;
    data->ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(handle, data, riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return E_FAIL;
    // A data chunk that claims more than the file holds ends where the file ends.
    LONG end = mmioSeek(handle, 0, SEEK_END);
    if (end == -1 || mmioSeek(handle, static_cast<LONG>(data->dwDataOffset), SEEK_SET) == -1)
        return E_FAIL;
    // With data at offset 44 in a file of 1044 bytes, a claimed size of 2000 becomes 1000. Data
    // that starts at or beyond the end of the file counts as 0 bytes.
    DWORD held = static_cast<DWORD>(end) > data->dwDataOffset ? static_cast<DWORD>(end) - data->dwDataOffset : 0;
    if (data->cksize > held)
        data->cksize = held;
    return S_OK;
}

// Copies behind the first start bytes of destination, where capacity counts from its beginning,
// and sets end to the total now there. A drained chunk is no failure: end then equals start.
HRESULT WavRead(HMMIO handle, DWORD capacity, BYTE* destination, MMCKINFO* data, DWORD* end,
                DWORD start)
{
    *end = 0;
    if (!handle || !destination || !data || start > capacity)
        return E_FAIL;
    MMIOINFO info;
    if (mmioGetInfo(handle, &info, 0) != MMSYSERR_NOERROR)
        return E_FAIL;
    DWORD n = capacity - start;
    if (n > data->cksize)
        n = data->cksize;
    DWORD copied = 0;
    while (copied < n) {
        // The mmio buffer is used up, so the next piece is loaded. An advance that brings nothing
        // means the end of the file.
        if (info.pchNext == info.pchEndRead) {
            if (mmioAdvance(handle, &info, MMIO_READ) != MMSYSERR_NOERROR ||
                info.pchNext == info.pchEndRead) {
                // The file ended inside its data chunk: the stream ends here.
                data->cksize = copied;
                break;
            }
        }
        DWORD run = static_cast<DWORD>(info.pchEndRead - info.pchNext);
        if (run > n - copied)
            run = n - copied;
        std::memcpy(destination + start + copied, info.pchNext, run);
        info.pchNext += run;
        copied += run;
    }
    // What remains of the chunk is kept here between calls. After an early end of the file the
    // line above has set it to copied, so it becomes 0.
    data->cksize -= copied;
    // Hands the moved pchNext back to mmio; without it the next read would deliver the same bytes
    // again.
    if (mmioSetInfo(handle, &info, 0) != MMSYSERR_NOERROR)
        return E_FAIL;
    *end = start + copied;
    return S_OK;
}

HRESULT WavClose(HMMIO handle)
{
    if (handle)
        mmioClose(handle, 0);
    return S_OK;
}
