#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/TestBitmaps.h"
#include "support/TestFiles.h"
#include "tests/game/graphics/PxlFixtures.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"
#include "whole/SoundCapture.h"

// Sounds from folders below their kind's folder, kept across a save and a load from the menu,
// and a voice under the cv prefix told by its own name: judged by what the game plays into its
// sound device and by what it shows.

namespace {

// A sine tone as a 16-bit PCM WAV file, at half the full level.
std::string ToneWav(int rate, int channels, double hz, double seconds)
{
    const double kPi = 3.14159265358979323846;
    int frames = static_cast<int>(rate * seconds);
    std::string data;
    for (int f = 0; f < frames; ++f) {
        short v = static_cast<short>(16000 * std::sin(2 * kPi * hz * f / rate));
        for (int c = 0; c < channels; ++c) {
            data += static_cast<char>(v & 0xFF);
            data += static_cast<char>((v >> 8) & 0xFF);
        }
    }
    auto word = [](unsigned v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    std::string fmt = word(1, 2) + word(channels, 2) + word(rate, 4) + word(rate * channels * 2, 4) +
                      word(channels * 2, 2) + word(16, 2);
    std::string body = "WAVE" + std::string("fmt ") + word(16, 4) + fmt + "data" +
                       word(static_cast<unsigned>(data.size()), 4) + data;
    return "RIFF" + word(static_cast<unsigned>(body.size()), 4) + body;
}

// Each kind's tone, by its rate of zero crossings in a tenth of a second of the device's
// 48 kHz mix (twice the frequency over ten).
struct Tone {
    const char* file;    // under the game folder
    int rate;
    int channels;
    double hz;
    double seconds;
};
const Tone kMusic = {"bgm\\sub\\tone.wav", 44100, 2, 500, 2.0};
const Tone kAmbient = {"se\\sub\\wind.wav", 22050, 2, 1000, 2.0};
const Tone kEffect = {"se\\sub\\ding.wav", 22050, 2, 1500, 1.5};
const Tone kVoiceA = {"cv\\v\\aa0001.wav", 44100, 1, 250, 1.5};   // the first female character
const Tone kVoiceB = {"cv\\v\\ab0001.wav", 44100, 1, 350, 1.5};   // the second

const char kTextWindow[] =
    "wnd(1,NUM)\r\nwnd(0,POS,100,380)\r\nwnd(0,SIZE,600,200)\r\n"
    "wnd(0,CEL,0,0,600,200,0xFFFFFF)\r\nwnd(0,TXT,20,20,2,4,4,20)\r\n"
    "fnt(20,0x000080,0,0)\r\ncls(0)\r\n";

class SoundSaveWhole : public testing::Test {
protected:
    SoundSaveWhole() : m_capture("soundsave") {}

    HWND Start(const std::string& start)
    {
        std::string exe = CopyGameTo(m_dir.Path());
        if (exe.empty() || !PutGameScript(m_dir.Path(), "START", start))
            return NULL;
        for (const char* folder : {"save", "bgm", "bgm\\sub", "se", "se\\sub", "cv", "cv\\v"})
            CreateDirectoryA(m_dir.File(folder).c_str(), NULL);
        for (const Tone* t : {&kMusic, &kAmbient, &kEffect, &kVoiceA, &kVoiceB})
            if (!WriteFileBytes(m_dir.File(t->file), ToneWav(t->rate, t->channels, t->hz, t->seconds)))
                return NULL;
        if (!m_capture.Start(&m_game, exe))
            return NULL;
        HWND hwnd = m_game.WaitForWindow("KVT", 20000);
        if (hwnd)
            SetForegroundWindow(hwnd);
        return hwnd;
    }

    // Tenths of a second after the byte from of the capture that are loud and cross zero at
    // the tone's rate.
    size_t Heard(const Tone& tone, size_t from) const
    {
        std::vector<float> all = m_capture.Samples(from, m_capture.Size());
        int want = static_cast<int>(tone.hz / 5);
        size_t frames = all.size() / 2, windows = 0;
        for (size_t f = 0; f + 4800 <= frames; f += 4800) {
            if (Rms(all, 2 * f, 2 * 4800) < 0.01)
                continue;
            int crossings = ZeroCrossings(all, f, 4800);
            windows += crossings >= want * 9 / 10 && crossings <= want * 11 / 10 ? 1 : 0;
        }
        return windows;
    }
    // Waits until the tone has been heard for half a second after from, or a message shows.
    bool WaitToHear(const Tone& tone, size_t from, DWORD timeoutMs = 15000)
    {
        CProgramDriver::WaitUntil([&]() { return Heard(tone, from) >= 5 || !m_game.FindDialogs().empty(); },
                                  timeoutMs);
        return Heard(tone, from) >= 5;
    }
    // Waits until the last half second of the device is silent; the capture's size then.
    size_t WaitForSilence()
    {
        size_t at = 0;
        CProgramDriver::WaitUntil([&]() {
            at = m_capture.Size();
            if (at < 48000 * 8)
                return false;
            std::vector<float> tail = m_capture.Samples(at - 48000 * 4, at);
            return Rms(tail, 0, tail.size()) < 0.001;
        });
        return at;
    }

    // The menu's save item of slot 0, answered with OK; the file it wrote.
    std::string SaveFromMenu(HWND hwnd) { return ::SaveFromMenu(&m_game, hwnd, m_dir); }
    // The menu's load item of slot 0; the capture's size when it was chosen.
    size_t LoadFromMenu(HWND hwnd)
    {
        size_t at = m_capture.Size();
        CProgramDriver::Post(hwnd, WM_COMMAND, 32881, 0);
        return at;
    }
    // What a message box that showed says (and closes it), else "".
    std::string Message()
    {
        std::vector<HWND> boxes = m_game.FindDialogs();
        if (boxes.empty())
            return "";
        std::string text = CProgramDriver::DialogText(boxes[0]);
        CProgramDriver::PressButton(boxes[0], IDOK);
        CProgramDriver::WaitUntil([&]() { return !IsWindow(boxes[0]); });
        return text;
    }
    void Quit(HWND hwnd)
    {
        Message();
        QuitGame(&m_game, hwnd);
    }

    CTempDir m_dir;
    CProgramDriver m_game;
    CSoundCapture m_capture;
};

// Music and ambient sound from a sub-folder: saved at a pause, stopped, loaded: the load plays
// them again.
class LoopsAfterALoad : public SoundSaveWhole {
public:
    void Run(const char* play, const char* stop, const Tone& tone, const std::string& stored)
    {
        HWND hwnd = Start(std::string("::START\r\n") + play + "\r\ntitle(\"playing\")\r\npause\r\n" + stop +
                          "\r\ntitle(\"stopped\")\r\npause\r\n::END\r\n");
        ASSERT_TRUE(hwnd != NULL);
        ASSERT_TRUE(WaitForCaption(hwnd, "playing"));
        ASSERT_TRUE(WaitToHear(tone, 0)) << Message();
        std::string saved = SaveFromMenu(hwnd);
        EXPECT_NE(std::string::npos, saved.find(stored + '\0')) << "the save names the file as played";
        Click(hwnd, 400, 300);
        ASSERT_TRUE(WaitForCaption(hwnd, "stopped"));
        size_t silent = WaitForSilence();
        ASSERT_GT(silent, 0u) << "the sound stops";
        size_t loaded = LoadFromMenu(hwnd);
        EXPECT_TRUE(WaitToHear(tone, loaded)) << "not heard after the load";
        EXPECT_EQ("", Message());
        Quit(hwnd);
    }
};

TEST_F(LoopsAfterALoad, MusicFromASubFolderPlaysAgain)
{
    Run("bgmon(\"sub\\\\tone\", 0)", "bgmoff(1)", kMusic, "sub\\tone.wav");
}

TEST_F(LoopsAfterALoad, AmbientSoundFromASubFolderPlaysAgain)
{
    Run("envon(\"sub\\\\wind\", 0)", "envoff(1)", kAmbient, "sub\\wind.wav");
}

// An effect is not started by the load: the loaded game, back at the pause of the save, plays
// it again when the player goes on.
TEST_F(SoundSaveWhole, AnEffectFromASubFolderPlaysAgainInTheLoadedGame)
{
    HWND hwnd = Start(Script({"seon(\"sub\\\\ding\", 0, 0)", "title(\"playing\")", "pause",
                              "seon(\"sub\\\\ding\", 0, 0)", "title(\"again\")", "pause", "title(\"end\")",
                              "pause"}));
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "playing"));
    ASSERT_TRUE(WaitToHear(kEffect, 0)) << Message();
    std::string saved = SaveFromMenu(hwnd);
    EXPECT_NE(std::string::npos, saved.find(std::string("sub\\ding.wav") + '\0'));
    Click(hwnd, 400, 300);
    ASSERT_TRUE(WaitForCaption(hwnd, "again"));
    Click(hwnd, 400, 300);
    ASSERT_TRUE(WaitForCaption(hwnd, "end"));
    size_t loaded = LoadFromMenu(hwnd);
    // The load settles at the first pause; the click there plays the effect again.
    CProgramDriver::WaitUntil([&]() { return !m_game.FindDialogs().empty(); }, 1500);
    ASSERT_EQ("", Message()) << "the load failed";
    Click(hwnd, 400, 300);
    EXPECT_TRUE(WaitForCaption(hwnd, "again")) << "the loaded game goes on from its pause";
    EXPECT_TRUE(WaitToHear(kEffect, loaded)) << "not heard after the load";
    EXPECT_EQ("", Message());
    Quit(hwnd);
}

// The newest backlog entry's voice lies under the cv prefix: the save keeps it, and after the
// load the backlog plays it again.
TEST_F(SoundSaveWhole, AVoiceUnderTheCvPrefixPlaysAgainFromTheLoadedBacklog)
{
    HWND hwnd = Start(std::string("::START\r\n") + kTextWindow +
                      "cv(\"v\\\\\")\r\ntitle(\"line\")\r\n\\caa0001あいうえお\r\n\r\ncvoff()\r\n"
                      "title(\"stopped\")\r\npause\r\n::END\r\n");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "line"));
    ASSERT_TRUE(WaitToHear(kVoiceA, 0)) << Message();
    std::string saved = SaveFromMenu(hwnd);
    EXPECT_EQ(std::string("v\\aa0001\0", 9), saved.substr(112, 9)) << "the voice of the newest entry";
    Click(hwnd, 400, 300);
    ASSERT_TRUE(WaitForCaption(hwnd, "stopped"));
    WaitForSilence();
    LoadFromMenu(hwnd);
    CProgramDriver::WaitUntil([&]() { return !m_game.FindDialogs().empty(); }, 1500);
    ASSERT_EQ("", Message()) << "the load failed";
    size_t settled = WaitForSilence();
    // The backlog shows the loaded page from its top; a click on the entry plays its voice.
    CProgramDriver::Post(hwnd, WM_MOUSEWHEEL, 120u << 16, 0);
    Sleep(1000);
    Click(hwnd, 60, 36);
    EXPECT_TRUE(WaitToHear(kVoiceA, settled)) << "the entry's voice is not heard";
    EXPECT_EQ("", Message());
    Quit(hwnd);
}

// The sound dialog's switch of the first female character silences her voice under the cv
// prefix; the second character's voice there is heard.
TEST_F(SoundSaveWhole, ACharactersSwitchActsOnHerVoiceUnderTheCvPrefix)
{
    HWND hwnd = Start(std::string("::START\r\n") + kTextWindow +
                      "cv(\"v\\\\\")\r\ntitle(\"ready\")\r\npause\r\ntitle(\"first\")\r\n\\caa0001あいうえお\r\n\r\n"
                      "title(\"second\")\r\n\\cab0001かきくけこ\r\n\r\ntitle(\"end\")\r\npause\r\n::END\r\n");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "ready"));
    CProgramDriver::Post(hwnd, WM_COMMAND, 108, 0);
    HWND dialog = NULL;
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() {
        for (HWND d : m_game.FindDialogs())
            if (CProgramDriver::WindowText(d) == "サウンド設定")
                dialog = d;
        return dialog != NULL;
    }));
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return IsDlgButtonChecked(dialog, 150) == BST_CHECKED; }));
    CProgramDriver::PressButton(dialog, 150);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return IsDlgButtonChecked(dialog, 150) != BST_CHECKED; }));
    CProgramDriver::PressButton(dialog, 1010);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));

    size_t before = m_capture.Size();
    Click(hwnd, 400, 300);
    ASSERT_TRUE(WaitForCaption(hwnd, "first"));
    // Her line waits for a click: two seconds in which her voice would have played whole.
    Sleep(2500);
    EXPECT_EQ(0u, Heard(kVoiceA, before)) << "her switch is off";
    size_t second = m_capture.Size();
    Click(hwnd, 400, 300);
    ASSERT_TRUE(WaitForCaption(hwnd, "second"));
    EXPECT_TRUE(WaitToHear(kVoiceB, second)) << "the other character's voice plays";
    EXPECT_EQ("", Message());
    Quit(hwnd);
}

// A voice whose own name begins with "mwd", under the cv prefix, starts the voice-following
// sequence of a shown character picture named T1...: its mouth moves while the voice plays.
TEST_F(SoundSaveWhole, AnMwdVoiceUnderTheCvPrefixMovesTheCharactersMouth)
{
    using namespace pxl;
    // 40 × 40 grey; its mouth, the top half, red and green in turn while it follows the voice.
    std::vector<Part> parts = {{0, 0, 40, 40, 0, ByteRuns(Solid(1600, {128, 128, 128, 255}))},
                               {0, 0, 40, 20, 1, ByteRuns(Solid(800, {0, 0, 255, 255}))},
                               {0, 0, 40, 20, 1, ByteRuns(Solid(800, {0, 255, 0, 255}))}};
    std::string picture = Parts(40, 40, 2, parts, Sequence(0, {0}) + Sequence(2, {1, 2}));
    // The timing file: no rest until a minute has passed.
    std::string timing(20, '\0');
    timing += std::string("\x60\xEA\0\0\x61\xEA\0\0", 8) + std::string(8, '\xFF');
    CreateDirectoryA(m_dir.File("grp").c_str(), NULL);
    CreateDirectoryA(m_dir.File("cv").c_str(), NULL);
    CreateDirectoryA(m_dir.File("cv\\v").c_str(), NULL);
    ASSERT_TRUE(WriteFileBytes(m_dir.File("grp\\T1a.pxl"), picture));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("grp\\plain.bmp"), SolidBmp(800, 600, 0, 0, 0)));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("cv\\v\\mwd0001.wav"), ToneWav(44100, 1, 250, 3.0)));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("cv\\v\\mwd0001.cog"), timing));
    HWND hwnd = Start(std::string("::START\r\nspr(2)\r\nbgon(\"plain\", 0, 0)\r\nchon(1, \"T1a\", 100, 100, 0, 0)\r\n"
                                  "ud(OL_RGB, 200)\r\n") +
                      kTextWindow + "cv(\"v\\\\\")\r\ntitle(\"shown\")\r\npause\r\ntitle(\"voice\")\r\n"
                                    "\\cmwd0001あいうえお\r\n\r\ntitle(\"end\")\r\npause\r\n::END\r\n");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "shown"));
    ASSERT_TRUE(WaitForPixel(hwnd, 120, 130, 128, 128, 128, 8)) << "the picture shows";
    EXPECT_TRUE(Near(ClientPixel(hwnd, 120, 110), 128, 128, 128, 8)) << "its mouth at rest";
    Click(hwnd, 400, 300);
    ASSERT_TRUE(WaitForCaption(hwnd, "voice"));
    // The mouth shows both of its pictures while the voice plays.
    bool red = false, green = false;
    CProgramDriver::WaitUntil([&]() {
        COLORREF c = ClientPixel(hwnd, 120, 110);
        red = red || Near(c, 255, 0, 0, 8);
        green = green || Near(c, 0, 255, 0, 8);
        return red && green;
    }, 5000);
    EXPECT_TRUE(red && green) << "the mouth does not move";
    EXPECT_TRUE(WaitToHear(Tone{"", 44100, 1, 250, 3.0}, 0));
    EXPECT_EQ("", Message());
    Quit(hwnd);
}

} // namespace
