/*
 * Records what a game started by a test plays, and measures it. The constructor writes an ALSA
 * configuration that sends the default device to a raw file, Start launches the game with that
 * configuration, and Size and Samples read the file by byte offset, even while it still grows. The
 * free functions work on the interleaved floats from Samples, judging loudness and pitch.
 */
#include "whole/SoundCapture.h"

#include <cmath>
#include <cstring>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

CSoundCapture::CSoundCapture(const std::string& name)
{
    std::string unixDir = SessionUnixPath("sound-capture");
    CreateDirectoryA(HostPath(unixDir).c_str(), nullptr);
    m_strUnixRaw = unixDir + "/" + name + ".raw";
    m_strRaw = HostPath(m_strUnixRaw);
    // A recording left under the same name would otherwise count in Size before the game has
    // played anything.
    DeleteFileA(m_strRaw.c_str());
    m_strUnixConf = unixDir + "/" + name + ".conf";
    // The null slave discards the audio, so only the file receives it.
    std::string text = "pcm.!default { type file slave { pcm { type null } } file \"" + m_strUnixRaw +
                       "\" format \"raw\" }\nctl.!default { type hw card 0 }\n";
    WriteFileBytes(HostPath(m_strUnixConf), text);
}

CSoundCapture::~CSoundCapture()
{
    DeleteFileA(m_strRaw.c_str());
}

bool CSoundCapture::Start(CProgramDriver* game, const std::string& exe)
{
    std::string line = "env ALSA_CONFIG_PATH=" + m_strUnixConf + " /usr/bin/wine \"" + exe + "\"";
    // CreateProcessA takes the command line as a non-const pointer, hence the terminated, writable
    // copy.
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA("Z:\\usr\\bin\\env", text.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi))
        return false;
    // The process started here is env, not the game, so its handles are dropped and the game is
    // found by its window.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return game->AttachToWindowOf(exe, "KVT");
}

size_t CSoundCapture::Size() const
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(m_strRaw.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return data.nFileSizeLow;
}

std::vector<float> CSoundCapture::Samples(size_t from, size_t to) const
{
    std::string bytes;
    ReadFileBytes(m_strRaw, &bytes);
    if (to > bytes.size())
        to = bytes.size();
    // Offsets taken from Size can fall inside a float; 10 becomes 8, so decoding starts on a whole
    // sample.
    from -= from % 4;
    std::vector<float> out;
    for (size_t at = from; at + 4 <= to; at += 4) {
        float v;
        std::memcpy(&v, bytes.data() + at, 4);
        out.push_back(v);
    }
    return out;
}

double Rms(const std::vector<float>& s, size_t from, size_t count)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i, ++n)
        sum += static_cast<double>(s[i]) * s[i];
    // A window wholly past the end counts as silence instead of dividing by zero.
    return n ? std::sqrt(sum / n) : 0.0;
}

int ZeroCrossings(const std::vector<float>& s, size_t firstFrame, size_t frames)
{
    int crossings = 0;
    for (size_t f = firstFrame + 1; f < firstFrame + frames && 2 * f < s.size(); ++f)
        if ((s[2 * f] >= 0) != (s[2 * (f - 1)] >= 0))
            ++crossings;
    return crossings;
}

size_t VoicedTenths(const CSoundCapture& capture, size_t from)
{
    std::vector<float> all = capture.Samples(from, capture.Size());
    size_t frames = all.size() / 2, voiced = 0;
    for (size_t f = 0; f + 4800 <= frames; f += 4800) {
        // Rms takes sample indexes, two per frame, while ZeroCrossings takes frames; a last
        // stretch under 4800 frames is not judged.
        if (Rms(all, 2 * f, 2 * 4800) < 0.01)
            continue;
        int crossings = ZeroCrossings(all, f, 4800);
        voiced += crossings >= 35 && crossings <= 80 ? 1 : 0;
    }
    return voiced;
}

HWND StartWithSounds(CProgramDriver* game, const CTempDir& dir, const std::string& start,
                     CSoundCapture* capture)
{
    std::string exe = CopyGameTo(dir.Path());
    if (exe.empty() || !CopySampleSoundsTo(dir.Path()) || !PutGameScript(dir.Path(), "START", start))
        return NULL;
    if (!capture)
        return RunGame(game, exe);
    return capture->Start(game, exe) ? game->WaitForWindow("KVT", 20000) : NULL;
}
