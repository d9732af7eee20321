/*
 * Feeds script lines for music, ambient sound, effects, voices and movies through Run, then checks
 * the channel names, fades, script variables and g_pending they leave behind. Fake buffers count
 * plays and stops, while small files copied under the game folder let names resolve through the
 * engine's own host. Run hands back the message boxes a batch raised, so an empty result means no
 * complaint. Inside a test, channels, settings and g_pending carry over from one Run to the next,
 * so the order of the lines matters. The movie path builder is tested without the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandTestState.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/links/SoundLinks.h"
#include "game/engine/script/Commands.h"
#include "game/sound/Avi.h"
#include "game/sound/SoundByKind.h"
#include "game/sound/SoundChannels.h"
#include "game/sound/SoundFixtures.h"

namespace {

// The sound commands on the engine's record with fake buffers, finding their files in the game
// folder through the engine's own sound host.
class SoundCommandTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        m_pRecord = new CFakeSoundRecord;
        SetSoundHost(GetEngineSoundHost());
        // Both are globals that outlive a test. A skip mode left behind would make bgmoff stop at
        // once and keep cvon silent.
        g_pending = PND_NONE;
        g_advanceMode = ADV_NORMAL;
        // CopyFileA creates no missing folder, so these must exist before the Put calls below. If
        // one is already there, the call just fails and the result is ignored.
        for (const char* sub : {"bgm", "se", "cv"})
            CreateDirectoryA((std::string(g_programFolder) + "\\" + sub).c_str(), nullptr);
        Put("bgm\\m1.ogg", "s44_1500.ogg");
        Put("bgm\\m2.ogg", "s44_1500.ogg");
        Put("se\\e1.ogg", "s22_400.ogg");
        Put("se\\s1.wav", "s22_300.wav");
        Put("cv\\zz01.ogg", "m44_500.ogg");
    }
    void TearDown() override
    {
        delete m_pRecord;
        m_pRecord = nullptr;
        SetSoundHost(nullptr);
        g_pending = PND_NONE;
        g_advanceMode = ADV_NORMAL;
        CommandTest::TearDown();
    }
    // The target is relative to the game folder, and FALSE allows an existing file to be
    // overwritten. A failed copy is not reported here; it shows in the test that plays the file.
    void Put(const std::string& target, const char* file)
    {
        CopyFileA(SoundData(file).c_str(), (std::string(g_programFolder) + "\\" + target).c_str(), FALSE);
    }
    // The channel holds the file name with its extension, where the script gave none. An empty
    // name is how the tests recognise a stopped channel.
    static std::string Name(int channel) { return g_sound.channels[channel].szName; }
    CFakeSoundBuffer* Buffer(int channel) { return m_pRecord->m_buffers[channel]; }

    CFakeSoundRecord* m_pRecord = nullptr;
};

// The second bgmon finds its music already playing, so the counters stay at one play and no stop.
TEST_F(SoundCommandTest, BgmonOfThePlayingMusicDoesNotRestartIt)
{
    EXPECT_TRUE(Run({"bgmon(\"m1\", 0)", "bgmon(\"m1\", 0)"}).empty());
    EXPECT_EQ("m1.ogg", Name(SND_BGM));
    EXPECT_EQ(1, Buffer(SND_BGM)->m_nPlays);
    EXPECT_EQ(0, Buffer(SND_BGM)->m_nStops);
    EXPECT_EQ("m1", TextValue(Var("bgm")));
    // The second argument decides the mode: 0 leaves 2 here, and the 1 passed below leaves 1.
    // After bgmoff it is 0.
    EXPECT_EQ(2, g_soundState.musicMode);
    // Another name switches at once, without a fade.
    EXPECT_TRUE(Run({"bgmon(\"m2\", 1)"}).empty());
    EXPECT_EQ("m2.ogg", Name(SND_BGM));
    EXPECT_EQ(1, g_soundState.musicMode);
    EXPECT_EQ(0, g_soundFades[SND_BGM].active);
}

// The variable takes the type of the argument, so it is read with IntValue here and with TextValue
// after a name. No channel starts and no box appears.
TEST_F(SoundCommandTest, BgmonWithANumberOnlySetsTheVariable)
{
    EXPECT_TRUE(Run({"bgmon(5)"}).empty());
    EXPECT_EQ(5, IntValue(Var("bgm")));
    EXPECT_EQ("", Name(SND_BGM));
    // bgmoff empties it as the integer it is.
    EXPECT_TRUE(Run({"bgmoff(1)"}).empty());
    EXPECT_EQ(0, IntValue(Var("bgm")));
}

// A fade needs a first argument of 0, the bgmFadeOut setting on and no skipping. Each row that
// does not fade breaks just one of these.
TEST_F(SoundCommandTest, BgmoffStopsAtOnceOrFades)
{
    struct Case {
        const char* line;
        AdvanceMode advance;
        int fadeSetting;
        bool fades;
    };
    const Case cases[] = {
        {"bgmoff(1)", ADV_NORMAL, 1, false},
        {"bgmoff(0, 0)", ADV_NORMAL, 1, true},
        {"bgmoff(0, 500)", ADV_NORMAL, 0, false},
        {"bgmoff(0, 0)", ADV_SKIP_HOLD, 1, false},
        {"bgmoff(0, 0)", ADV_SKIP_CHOICE, 1, false},
    };
    for (const Case& c : cases) {
        g_pending = PND_NONE;
        g_soundFades[SND_BGM].active = 0;
        g_settings.bgmFadeOut = c.fadeSetting;
        g_settings.musicLevel = 30;
        // The music starts in normal mode in each row. The row's own mode is set after that, so it
        // acts on bgmoff alone.
        g_advanceMode = ADV_NORMAL;
        ASSERT_TRUE(Run({"bgmon(\"m1\", 0)"}).empty()) << c.line;
        ASSERT_EQ("m1.ogg", Name(SND_BGM));
        g_advanceMode = c.advance;
        EXPECT_TRUE(Run({c.line}).empty()) << c.line;
        EXPECT_EQ("", TextValue(Var("bgm"))) << c.line;
        if (c.fades) {
            EXPECT_EQ(PND_FADE, g_pending) << c.line;
            EXPECT_EQ(1, g_soundFades[SND_BGM].active) << c.line;
            // A duration of 0 on the line stands for the default, 1200.
            EXPECT_EQ(1200u, g_soundFades[SND_BGM].duration) << c.line;
            // The delta is 100 less the level: 100 - 30 = 70.
            EXPECT_EQ(70, g_soundFades[SND_BGM].delta) << c.line;
            EXPECT_EQ("m1.ogg", Name(SND_BGM)) << "it plays on while it fades";
            // The fade's end stops it.
            EXPECT_TRUE(RunSoundFadeStep(g_soundFades[SND_BGM].start + 1200));
        } else {
            EXPECT_NE(PND_FADE, g_pending) << c.line;
            EXPECT_EQ(0, g_soundFades[SND_BGM].active) << c.line;
        }
        // Both paths meet here: the last fade step and the instant stop must leave the same empty
        // channel, name and mode.
        EXPECT_EQ("", Name(SND_BGM)) << c.line;
        EXPECT_STREQ("", g_soundState.musicName) << c.line;
        EXPECT_EQ(0, g_soundState.musicMode) << c.line;
    }
}

// The flag protects the sound but not the variable: bgm is emptied although the channel plays on.
TEST_F(SoundCommandTest, KeptMusicOutlastsBgmoff)
{
    ASSERT_TRUE(Run({"bgmon(\"m1\", 0)"}).empty());
    g_soundState.musicKeep = 1;
    EXPECT_TRUE(Run({"bgmoff(1)"}).empty());
    EXPECT_EQ("m1.ogg", Name(SND_BGM));
    EXPECT_EQ("", TextValue(Var("bgm")));
    EXPECT_FALSE(MusicStopsOnTitle());
}

TEST_F(SoundCommandTest, EnvoffFadesOnlyWhileMusicIsOn)
{
    g_settings.seLevel = 10;
    ASSERT_TRUE(Run({"envon(\"e1\", 0)"}).empty());
    ASSERT_EQ("e1.ogg", Name(SND_ENV));
    g_settings.musicOn = 0;
    EXPECT_TRUE(Run({"envoff(0, 0)"}).empty());
    EXPECT_EQ("", Name(SND_ENV));
    EXPECT_STREQ("", g_soundState.envName);
    EXPECT_EQ(PND_NONE, g_pending);

    g_settings.musicOn = 1;
    ASSERT_TRUE(Run({"envon(\"e1\", 0)"}).empty());
    EXPECT_TRUE(Run({"envoff(0, 300)"}).empty());
    EXPECT_EQ(PND_FADE, g_pending);
    // An ambient fade starts from seLevel, not musicLevel: 100 - 10 = 90.
    EXPECT_EQ(90, g_soundFades[SND_ENV].delta);
    EXPECT_EQ(300u, g_soundFades[SND_ENV].duration);
    // Without an ambient sound there is nothing to end.
    g_pending = PND_NONE;
    g_soundState.envName[0] = '\0';
    g_soundFades[SND_ENV].active = 0;
    EXPECT_TRUE(Run({"envoff(0, 0)"}).empty());
    EXPECT_EQ(PND_NONE, g_pending);
}

TEST_F(SoundCommandTest, SeoffStopsOneSlotOrAllAndChecksTheSlot)
{
    std::vector<std::string> lines;
    // In mode 2 the third argument is the slot, and slot n plays on channel SND_SE0 + n.
    for (int slot = 0; slot < 16; ++slot)
        lines.push_back("seon(\"s1\", 2, " + std::to_string(slot) + ")");
    ASSERT_TRUE(Run(lines).empty());
    for (int c = SND_SE0; c <= SND_SE15; ++c)
        ASSERT_EQ("s1.wav", Name(c)) << c;
    EXPECT_TRUE(Run({"seoff(3)"}).empty());
    EXPECT_EQ("", Name(SND_SE0 + 3));
    EXPECT_EQ("s1.wav", Name(SND_SE0 + 4));
    // Slots run from 0 to 15 and -1 means all of them. 16 and -2 lie just outside, so each gives
    // one box and stops nothing.
    EXPECT_EQ((std::vector<std::string>{"デバッグ: seoffコマンドの引数が不正です。",
                                        "デバッグ: seoffコマンドの引数が不正です。"}),
              Run({"seoff(16)", "seoff(-2)"}));
    EXPECT_EQ("s1.wav", Name(SND_SE0 + 4));
    EXPECT_TRUE(Run({"seoff(-1)"}).empty());
    for (int c = SND_SE0; c <= SND_SE15; ++c)
        EXPECT_EQ("", Name(c)) << c;
}

TEST_F(SoundCommandTest, AnEffectInWaitModeHoldsTheScriptUntilItsEnd)
{
    EXPECT_TRUE(Run({"seon(\"s1\", 1, 5)"}).empty());
    // In mode 1 the sound goes to the first effect channel although the third argument is 5.
    EXPECT_EQ("s1.wav", Name(SND_SE0));
    EXPECT_EQ(PND_EFFECT, g_pending);
    // The end is acted out by hand: the flag marks it as posted, then the handler is called
    // directly.
    g_sound.channels[SND_SE0].bEndPosted = 1;
    OnSoundStreamEnd(NULL, SND_SE0);
    EXPECT_EQ(PND_NONE, g_pending);
    // Stopped in the backlog, the backlog stays.
    EXPECT_TRUE(Run({"seon(\"s1\", 1, 0)"}).empty());
    g_pending = PND_BACKLOG;
    // A stop that cleared g_pending without looking at it would close the backlog here.
    StopSoundChannel(SND_SE0);
    EXPECT_EQ(PND_BACKLOG, g_pending);
}

// The two obstacles are tried one at a time: speed 4 in normal mode, then speed 1 while skipping.
// Neither raises a box.
TEST_F(SoundCommandTest, CvonPlaysOnlyAtTextSpeedsBelowFour)
{
    g_settings.textSpeed = 4;
    EXPECT_TRUE(Run({"cvon(\"zz01\")"}).empty());
    EXPECT_EQ("", Name(SND_CV));
    g_settings.textSpeed = 1;
    g_advanceMode = ADV_SKIP_HOLD;
    EXPECT_TRUE(Run({"cvon(\"zz01\")"}).empty());
    EXPECT_EQ("", Name(SND_CV));
    g_advanceMode = ADV_NORMAL;
    EXPECT_TRUE(Run({"cvon(\"zz01\")"}).empty());
    EXPECT_EQ("zz01.ogg", Name(SND_CV));
    EXPECT_TRUE(Run({"cvoff"}).empty());
    EXPECT_EQ("", Name(SND_CV));
}

TEST_F(SoundCommandTest, CvSetsThePrefixAsAText)
{
    // The variable starts as an integer, so cv has to replace its type along with its value.
    EXPECT_TRUE(Run({"var %cv", "%cv=3", "cv(\"other\")"}).empty());
    EXPECT_EQ("other", TextValue(Var("cv")));
    // Escaped twice: C++ leaves two backslashes in the line, and the script's text turns them into
    // one.
    EXPECT_TRUE(Run({"cv(\"voice\\\\\")"}).empty());
    EXPECT_EQ("voice\\", TextValue(Var("cv")));
}

// A container under the name would hide the prefix from the voices and lose it in a saved game:
// it becomes the text, its elements freed.
TEST_F(SoundCommandTest, CvMakesAContainerOfItsNameTheText)
{
    ASSERT_TRUE(Run({"que(\"cv\",5)", "enque(\"cv\",6)"}).empty());
    // Makes sure that a list really stands under the name, or the replacement below would prove
    // nothing.
    ASSERT_EQ(SIGIL_LIST, Var("cv")->sigil);
    EXPECT_TRUE(Run({"cv(\"v\\\\\")"}).empty());
    EXPECT_EQ("v\\", TextValue(Var("cv")));
}

// A missing movie still starts the wait, with no device open. A refused name gives a box and
// starts no wait.
TEST_F(SoundCommandTest, AviWaitsForTheClickAndRefusesPathsItCannotHold)
{
    EXPECT_TRUE(Run({"avi(\"absent\")"}).empty());
    EXPECT_EQ(PND_MOVIE, g_pending);
    EXPECT_EQ(0u, g_aviDevice);
    g_pending = PND_NONE;
    std::string longName(250, 'a');
    EXPECT_EQ(std::vector<std::string>{"デバッグ: aviコマンドの引数が不正です。"},
              Run({"avi(\"" + longName + "\")"}));
    EXPECT_EQ(PND_NONE, g_pending);
}

// A name that has an extension keeps it, case included.
TEST(MoviePath, TheMovieFolderAndMpgWhenNoExtension)
{
    struct Case {
        const char* name;
        const char* suffix;
    };
    const Case cases[] = {
        {"op", "\\movie\\op.mpg"},
        {"op.avi", "\\movie\\op.avi"},
        {"ed.MPG", "\\movie\\ed.MPG"},
    };
    for (const Case& c : cases) {
        char path[300];
        ASSERT_TRUE(MoviePath(c.name, path, sizeof(path))) << c.name;
        EXPECT_EQ(std::string(g_programFolder) + c.suffix, path) << c.name;
    }
    char path[300];
    EXPECT_FALSE(MoviePath(std::string(300, 'x').c_str(), path, sizeof(path)));
    // "\movie\op.mpg" alone takes 13 characters, so 8 bytes cannot hold it. The answer is false,
    // not a shortened path.
    EXPECT_FALSE(MoviePath("op", path, 8)) << "the destination is too small";
}

} // namespace
