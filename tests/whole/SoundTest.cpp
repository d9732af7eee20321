#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"
#include "whole/SoundCapture.h"

namespace {

TEST(SoundWhole, MusicReachesTheDeviceUntilBgmoffEndsIt)
{
    CSoundCapture capture("bgm");
    CTempDir dir;
    CProgramDriver game;
    HWND window = StartWithSounds(&game, dir,
                                  Script({"bgmon(\"theme\", 0)", "title(\"playing\")", "wait(1500)",
                                          "bgmoff(1)", "title(\"stopped\")"}),
                                  &capture);
    ASSERT_TRUE(window != NULL);
    ASSERT_TRUE(WaitForCaption(window, "playing"));
    ASSERT_TRUE(WaitForCaption(window, "stopped"));
    size_t atStop = capture.Size();
    Sleep(800);
    size_t later = capture.Size();
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, window);

    ASSERT_GT(atStop, 48000u * 8 / 2) << "half a second at least was played";
    ASSERT_GT(later, atStop) << "the device goes on after the stop";
    // While the music played: loud frames whose left channel crosses zero at the tones' rate.
    std::vector<float> music = capture.Samples(0, atStop);
    size_t loudWindows = 0;
    size_t frames = music.size() / 2;
    for (size_t f = 0; f + 4800 <= frames; f += 4800) {
        // Only windows that are loud all through: the music's start and end are left out.
        bool loud = true;
        for (size_t part = f; part < f + 4800 && loud; part += 480)
            loud = Rms(music, 2 * part, 2 * 480) > 0.02;
        if (loud) {
            ++loudWindows;
            int crossings = ZeroCrossings(music, f, 4800); // a tenth of a second
            EXPECT_GT(crossings, 60) << f;
            EXPECT_LT(crossings, 200) << f;
        }
    }
    EXPECT_GE(loudWindows, 3u);
    // After bgmoff: silence (the last half of what came after the stop, past the mixer's lead).
    std::vector<float> after = capture.Samples(atStop + (later - atStop) / 2, later);
    ASSERT_GT(after.size(), 4800u);
    EXPECT_LT(Rms(after, 0, after.size()), 0.0005);
}

// The voice escape of a text line puts the cv prefix in front of its name: with "v\\" the voice
// comes from the voice folder's v folder, and nothing says it could not be opened.
TEST(SoundWhole, AVoiceUnderTheCvPrefixIsHeard)
{
    CSoundCapture capture("voice");
    CTempDir dir;
    CProgramDriver game;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(CopySampleSoundsTo(dir.Path()));
    // The voice only in cv\v: the prefix must be used to find it.
    ASSERT_TRUE(CreateDirectoryA(dir.File("cv\\v").c_str(), NULL));
    ASSERT_TRUE(MoveFileA(dir.File("cv\\aa0001.ogg").c_str(), dir.File("cv\\v\\aa0001.ogg").c_str()));
    DeleteFileA(dir.File("cv\\aa0001.cog").c_str());
    ASSERT_TRUE(PutGameScript(dir.Path(), "START",
                              Script({"wnd(1,NUM)", "wnd(0,POS,100,380)", "wnd(0,SIZE,600,200)",
                                      "wnd(0,CEL,0,0,600,200,0xFFFFFF)", "wnd(0,TXT,20,20,2,4,4,20)",
                                      "fnt(20,0x000080,0,0)", "cls(0)", "cv(\"v\\\\\")",
                                      "title(\"line\")", "\\caa0001あいうえお", "",
                                      "title(\"after\")"})));
    ASSERT_TRUE(capture.Start(&game, exe));
    HWND window = game.WaitForWindow("KVT", 20000);
    ASSERT_TRUE(window != NULL);
    ASSERT_TRUE(WaitForCaption(window, "line"));
    auto voiceWindows = [&]() { return VoicedTenths(capture); };
    size_t voiced = 0;
    CProgramDriver::WaitUntil([&]() { return (voiced = voiceWindows()) >= 5; }, 20000);
    EXPECT_GE(voiced, 5u);
    EXPECT_TRUE(game.FindDialogs().empty()) << "a message instead of the voice";
    QuitGame(&game, window);
}

TEST(SoundWhole, AnAviPlaysInAChildWindowOverTheClientArea)
{
    CTempDir dir;
    CProgramDriver game;
    HWND window = StartWithSounds(&game, dir, Script({"title(\"movie\")", "avi(\"clip\")"}));
    ASSERT_TRUE(window != NULL);
    ASSERT_TRUE(WaitForCaption(window, "movie"));
    HWND movie = NULL;
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() {
        movie = FindMovieWindow(window);
        return movie != NULL;
    }));
    ASSERT_TRUE(movie != NULL);
    RECT client, child;
    GetClientRect(window, &client);
    GetClientRect(movie, &child);
    EXPECT_EQ(client.right, child.right);
    EXPECT_EQ(client.bottom, child.bottom);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, window);
}

TEST(SoundWhole, TheSampleGamePlaysItsSoundsWithoutAMessage)
{
    CSoundCapture capture("sample");
    CTempDir dir;
    CProgramDriver game;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(CopySampleScriptsTo(dir.Path()));
    ASSERT_TRUE(CopySampleSoundsTo(dir.Path()));
    // The sample game shows its pictures before it plays.
    ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
    ASSERT_TRUE(capture.Start(&game, exe));
    HWND window = game.WaitForWindow("KVT", 20000);
    ASSERT_TRUE(window != NULL);
    // The sample plays its music, wind, chime and voice after its pictures and effects, before
    // its scene waits for the player. Only windows that read as plausible float samples count
    // (a movie's own sound would open the device too and write 16-bit samples into the file).
    auto loudWindows = [&]() {
        std::vector<float> all = capture.Samples(0, capture.Size());
        size_t loud = 0;
        for (size_t at = 0; at + 9600 <= all.size(); at += 9600) {
            bool plausible = true;
            for (size_t i = at; i < at + 9600 && plausible; ++i)
                plausible = std::isfinite(all[i]) && std::fabs(all[i]) <= 1.0f;
            if (plausible && Rms(all, at, 9600) > 0.02)
                ++loud;
        }
        return loud;
    };
    size_t loud = 0;
    CProgramDriver::WaitUntil([&]() { return (loud = loudWindows()) >= 3; }, 30000);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, window);
    EXPECT_GE(loud, 3u);
}

} // namespace
