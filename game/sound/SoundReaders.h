#pragma once
#include <windows.h>
#include <mmsystem.h>

#include "game/sound/SoundChannels.h"

// The readers behind the channels: each read delivers at most one second of 16-bit PCM.

// Ogg Vorbis. Opens a loose file, or, while the channel's archive handle is set, the archive
// entry of that name read whole into memory. A file not in the channel's own format is refused.
// 0 ok, -1 failure (reported, but for a loose file that does not open).
int OggOpen(SoundChannel* channel, const char* name);
// Decodes the channel's file image of size bytes (not seekable).
int OggOpenMemory(SoundChannel* channel, DWORD size);
// Bytes now at the start of the decode buffer: one second of the stream's format at most, with
// have bytes already counted in front of the new data.
DWORD OggReadPcm(SoundChannel* channel, DWORD have);
// 1 ok, 0 failure (a stream from memory cannot seek). Reports nothing: it runs on a stream
// thread, and the UI thread reports a failed loop once.
int OggSeekPcm(SoundChannel* channel, long long sample);
// 1 ok, 0 failure (reported). Frees the file image.
int OggClose(SoundChannel* channel);

// WAV through the multimedia-file services. 0 or E_FAIL.
// *format is freed when it holds a record already, then set to the file's own.
HRESULT WavOpen(const char* path, HMMIO* handle, WAVEFORMATEX** format, MMCKINFO* riff);
HRESULT WavReadFormat(HMMIO handle, MMCKINFO* riff, WAVEFORMATEX** format);
// Positions on the data chunk; its size is cut to what the file holds.
HRESULT WavSeekData(HMMIO handle, MMCKINFO* data, MMCKINFO* riff);
// Reads up to capacity - start bytes to destination + start; *end = start + bytes read. A file
// that ends before its data chunk ends the stream there.
HRESULT WavRead(HMMIO handle, DWORD capacity, BYTE* destination, MMCKINFO* data, DWORD* end,
                DWORD start);
HRESULT WavClose(HMMIO handle);
void FreeWaveFormat(WAVEFORMATEX** format);

// "The sound file does not suit its channel" with the path, under "エラー".
void ReportSoundFormatMismatch(const char* path);
