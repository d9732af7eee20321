#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"
#include "whole/SoundCapture.h"

namespace {

void SetField32(std::string* bytes, size_t at, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// sox's 1.2 s of a 700 Hz tone (22050 Hz stereo) with one byte more in its data chunk: a data
// size that is no whole number of frames.
std::string OddSizedTone()
{
    std::string bytes;
    if (!ReadFileBytes(SourcePath("tests/game/sound/data/s22_1200.wav"), &bytes))
        return "";
    size_t at = bytes.find("data");
    if (at == std::string::npos || at + 8 + 105840 != bytes.size())
        return "";
    bytes += '\x01';
    SetField32(&bytes, at + 4, 105841);
    bytes += '\0'; // the pad byte behind a chunk of odd size
    SetField32(&bytes, 4, static_cast<unsigned>(bytes.size() - 8));
    return bytes;
}

TEST(SoundLoopWhole, ALoopingWavOfOddSizeRepeatsAsItsToneNotAsNoise)
{
    std::string tone = OddSizedTone();
    ASSERT_FALSE(tone.empty());
    CSoundCapture capture("oddloop");
    CTempDir dir;
    CProgramDriver game;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(CopySampleSoundsTo(dir.Path()));
    ASSERT_TRUE(WriteFileBytes(dir.Path() + "\\se\\odd.wav", tone));
    ASSERT_TRUE(PutGameScript(dir.Path(), "START",
                              Script({"envon(\"odd\", 0)", "title(\"playing\")", "wait(4000)",
                                      "envoff(1)", "title(\"stopped\")"})));
    ASSERT_TRUE(capture.Start(&game, exe));
    HWND window = game.WaitForWindow("KVT", 20000);
    ASSERT_TRUE(window != NULL);
    ASSERT_TRUE(WaitForCaption(window, "playing"));
    ASSERT_TRUE(WaitForCaption(window, "stopped"));
    size_t atStop = capture.Size();
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, window);

    // Every tenth of a second with sound in it crosses zero at the tone's rate (140 times); a
    // repeat that starts off the frames plays as noise, crossing zero thousands of times.
    std::vector<float> heard = capture.Samples(0, atStop);
    size_t frames = heard.size() / 2;
    size_t loud = 0, noisy = 0;
    for (size_t f = 0; f + 4800 <= frames; f += 4800) {
        if (Rms(heard, 2 * f, 2 * 4800) < 0.02)
            continue;
        ++loud;
        int crossings = ZeroCrossings(heard, f, 4800);
        if (crossings > 250) {
            ++noisy;
            ADD_FAILURE() << "noise at frame " << f << ": " << crossings << " zero crossings";
        }
    }
    // More than the file's own 1.2 s: its repeats were heard.
    EXPECT_GE(loud, 25u);
    EXPECT_EQ(0u, noisy);
}

} // namespace
