#pragma once
#include <windows.h>

#include <string>
#include <vector>

class CProgramDriver;
class CTempDir;

// Points ALSA's default device of a game this test starts at a file: everything the game plays
// lands there (DirectSound's mix: 32-bit float, stereo, 48 kHz). A Windows program's sound
// driver reads the Unix environment, which a child only inherits from a Unix parent: the game is
// started through env(1) with the variable set.
class CSoundCapture {
public:
    explicit CSoundCapture(const std::string& name);
    ~CSoundCapture();
    // Starts exe with the capture as its sound device and drives it.
    bool Start(CProgramDriver* game, const std::string& exe);
    size_t Size() const;
    // The samples (both channels interleaved) of the bytes [from, to).
    std::vector<float> Samples(size_t from, size_t to) const;

private:
    std::string m_strUnixRaw;
    std::string m_strUnixConf;
    std::string m_strRaw;
};

// The loudness of count samples from from.
double Rms(const std::vector<float>& s, size_t from, size_t count);
// Sign changes of the left channel in a window of frames.
int ZeroCrossings(const std::vector<float>& s, size_t firstFrame, size_t frames);

// Tenths of a second of the capture from byte from on that are loud and cross zero at the rate
// of the sample voice (1.2 s of a tone gliding from 220 to 330 Hz: 44 to 66 crossings a tenth).
size_t VoicedTenths(const CSoundCapture& capture, size_t from = 0);

// A copy of the game in dir with the sample's sounds, running the given START script, its sound
// going to capture when one is given; its main window, NULL when any of that fails.
HWND StartWithSounds(CProgramDriver* game, const CTempDir& dir, const std::string& start,
                     CSoundCapture* capture = nullptr);
