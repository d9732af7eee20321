#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"
#include "whole/SoundCapture.h"

// Loads from the menu while a sound fades out, judged against the same game without the load:
// a save taken part way through the fade keeps the sound as the fade leaves it (stopped), and a
// fade of the game before a load does not act on the loaded game. And a bad text line of the
// loaded script is named once per load.

namespace {

// The device's mix: 48,000 frames of two 32-bit floats a second.
const size_t kBytesPerSecond = 48000 * 8;

// The loudness of the capture between two of its sizes.
double Loudness(const CSoundCapture& capture, size_t from, size_t to)
{
    std::vector<float> s = capture.Samples(from, to);
    return Rms(s, 0, s.size());
}

// Waits until the capture holds seconds more after from; the size it had then.
size_t WaitForCaptured(const CSoundCapture& capture, size_t from, double seconds)
{
    size_t want = from + static_cast<size_t>(seconds * kBytesPerSecond);
    CProgramDriver::WaitUntil([&]() { return capture.Size() >= want; }, 20000);
    return capture.Size();
}

// True when the caption stays as it is for ms: the game waits there.
bool CaptionStays(HWND hwnd, const std::string& caption, DWORD ms)
{
    return !CProgramDriver::WaitUntil([&]() { return CProgramDriver::WindowText(hwnd) != caption; },
                                      ms);
}

struct FadingSound {
    const char* name;
    const char* play; // a looping sound of the sample game
    const char* fade; // its fade-out over 3 s
};

const FadingSound kFadingSounds[] = {
    {"Music", "bgmon(\"theme\", 0)", "bgmoff(0, 3000)"},
    {"AmbientSound", "envon(\"wind\", 0)", "envoff(0, 3000)"},
};

class SavedDuringASoundFade : public testing::TestWithParam<FadingSound> {};

// Saved while the sound fades out; the fade ends and the device falls silent. Loaded, the game
// stays silent as it was after the fade, instead of playing the sound again at its full level.
TEST_P(SavedDuringASoundFade, TheLoadedGameStaysSilent)
{
    const FadingSound& sound = GetParam();
    CSoundCapture capture("savedfade");
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartWithSounds(&game, dir,
                                Script({"saveenable", "loadenable", sound.play, "title(\"playing\")",
                                        "wait(1000)", "title(\"fading\")", sound.fade,
                                        "title(\"faded\")", "pause"}),
                                &capture);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "playing")) << CProgramDriver::WindowText(hwnd);
    ASSERT_TRUE(WaitForCaption(hwnd, "fading")) << CProgramDriver::WindowText(hwnd);
    size_t fading = capture.Size();
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_EQ("fading", CProgramDriver::WindowText(hwnd)) << "saved while the fade ran";
    ASSERT_GT(Loudness(capture, fading > kBytesPerSecond ? fading - kBytesPerSecond : 0, fading), 0.01)
        << "the sound was heard before its fade";

    // Without a load: the fade ends and nothing is heard any more.
    ASSERT_TRUE(WaitForCaption(hwnd, "faded")) << CProgramDriver::WindowText(hwnd);
    size_t faded = capture.Size();
    size_t later = WaitForCaptured(capture, faded, 2.0);
    double without = Loudness(capture, faded + kBytesPerSecond / 2, later);
    ASSERT_LT(without, 0.001) << "silent after the fade";

    size_t loaded = capture.Size();
    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    size_t after = WaitForCaptured(capture, loaded, 3.0);
    EXPECT_TRUE(game.FindDialogs().empty()) << "the load failed";
    EXPECT_LT(Loudness(capture, loaded, after), 0.001)
        << "the loaded game plays the sound its save was fading out";
    QuitGame(&game, hwnd);
}

INSTANTIATE_TEST_SUITE_P(Sounds, SavedDuringASoundFade, testing::ValuesIn(kFadingSounds),
                         [](const testing::TestParamInfo<FadingSound>& info) {
                             return std::string(info.param.name);
                         });

// A wait the game is saved at, and how the player passes it.
struct SavedWait {
    const char* name;
    const char* lines[2]; // the wait ("" for none)
    int passX, passY;     // the click that passes it: for a choice, on its first choice
};

// The window at (100, 380), text from 20, 20 inside it, lines 24 apart: the first choice's row
// lies at y 400 to 424.
const SavedWait kSavedWaits[] = {
    {"Pause", {"pause", ""}, 400, 100},
    {"ClickWait", {"あいうえおかきくけこ", "#"}, 400, 100},
    {"Choice", {"/いち/にい//", ""}, 130, 410},
};

class LoadedDuringTheRunningGamesFade : public testing::TestWithParam<SavedWait> {};

std::string WaitScript(const SavedWait& wait)
{
    std::string text = "::START\r\n";
    for (const char* line : {"saveenable", "loadenable", "wnd(1,NUM)", "wnd(0,POS,100,380)",
                             "wnd(0,SIZE,600,200)", "wnd(0,CEL,0,0,600,200,0x000000)",
                             "wnd(0,TXT,20,20,2,4,4,20)", "fnt(20,0xFFFFFF,0,0)", "cls(0)",
                             "title(\"game\")", "memo(\"waiting\")"})
        text += std::string(line) + "\r\n";
    for (const char* line : wait.lines)
        if (line[0])
            text += std::string(line) + "\r\n";
    // A pick clears the page at the next tick: a short wait lets that clear pass before the
    // music's fade begins.
    for (const char* line : {"wait(300)", "memo(\"passed\")", "bgmon(\"theme\", 0)",
                             "bgmoff(0, 3000)", "memo(\"faded\")", "wait(60000)"})
        text += std::string(line) + "\r\n";
    return text + "::END\r\n";
}

// Saved at the wait before any music; passed, the script starts music and fades it out over
// 3 s; loaded at the start of that fade. The loaded game waits at its wait until the player
// passes it, however the fade of the game before the load ends.
TEST_P(LoadedDuringTheRunningGamesFade, TheLoadedWaitWaitsForThePlayer)
{
    const SavedWait& wait = GetParam();
    const std::string waiting = "game － waiting", passed = "game － passed";
    // The music plays only into a sound device, and only music that plays fades.
    CSoundCapture capture("runningfade");
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartWithSounds(&game, dir, WaitScript(wait), &capture);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, waiting)) << CProgramDriver::WindowText(hwnd);
    // The cursor on no choice; the wait's text or choices typed whole.
    MoveMouseTo(hwnd, 400, 100);
    SettledClientPixels(hwnd, 100, 380, 600, 200);
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return game.FindDialogs().empty(); }, 10000));
    ASSERT_TRUE(CaptionStays(hwnd, waiting, 500)) << "the game waits";

    Click(hwnd, wait.passX, wait.passY);
    ASSERT_TRUE(WaitForCaption(hwnd, passed)) << CProgramDriver::WindowText(hwnd);
    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_TRUE(WaitForCaption(hwnd, waiting, 5000)) << CProgramDriver::WindowText(hwnd);
    // The fade before the load would have ended within 3 s.
    EXPECT_TRUE(CaptionStays(hwnd, waiting, 4000))
        << "the loaded game went on without the player: " << CProgramDriver::WindowText(hwnd);
    EXPECT_TRUE(game.FindDialogs().empty());

    MoveMouseTo(hwnd, 400, 100);
    Click(hwnd, wait.passX, wait.passY);
    EXPECT_TRUE(WaitForCaption(hwnd, passed)) << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

INSTANTIATE_TEST_SUITE_P(Waits, LoadedDuringTheRunningGamesFade, testing::ValuesIn(kSavedWaits),
                         [](const testing::TestParamInfo<SavedWait>& info) {
                             return std::string(info.param.name);
                         });

// A Shift-JIS script with a text line that holds a single-byte character names that line in
// one box each time it is read: at the start, and once at a load.
TEST(LoadedScriptWithABadTextLine, NamesTheLineOnce)
{
    const char kBadLine[] = "あいx";
    const char kCaption[] = "表示文字列が不正です。";
    CTempDir dir;
    CProgramDriver game;
    std::string exe = CopyGameTo(dir.Path());
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(PutGameScript(dir.Path(), "START",
                              Script({"saveenable", "loadenable", "title(\"saved\")", "pause",
                                      "title(\"end\")", "pause", "::UNUSED", kBadLine, ""})));
    ASSERT_TRUE(game.Start(exe));
    // Boxes answered with OK until none follows within a while; how many showed.
    auto answerBoxes = [&]() {
        int shown = 0;
        for (HWND box; (box = game.WaitForDialog(2000)) != NULL; ++shown) {
            EXPECT_EQ(kCaption, CProgramDriver::WindowText(box));
            EXPECT_EQ(kBadLine, CProgramDriver::DialogText(box));
            CProgramDriver::PressButton(box, IDOK);
            CProgramDriver::WaitUntil([&]() { return !IsWindow(box); }, 5000);
        }
        return shown;
    };
    // START is read while the game starts, before its window shows.
    EXPECT_EQ(1, answerBoxes()) << "at the start";
    HWND hwnd = game.WaitForWindow("KVT", 20000);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "saved")) << CProgramDriver::WindowText(hwnd);
    ASSERT_FALSE(SaveFromMenu(&game, hwnd, dir).empty()); // slot 0

    CProgramDriver::Post(hwnd, WM_COMMAND, 32881); // load slot 0
    EXPECT_EQ(1, answerBoxes()) << "at the load";
    EXPECT_TRUE(CaptionStays(hwnd, "saved", 1000)) << "the loaded game waits at its pause";
    Click(hwnd, 400, 300);
    EXPECT_TRUE(WaitForCaption(hwnd, "end")) << "the load was made: " << CProgramDriver::WindowText(hwnd);
    QuitGame(&game, hwnd);
}

} // namespace
