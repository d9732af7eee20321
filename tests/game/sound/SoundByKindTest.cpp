/*
 * Plays sounds by name and kind from a temporary game folder, then reads the outcome from the
 * channel's name, the recorded buffers, the remembered sound state and the message boxes that came
 * up. The fake host supplies clock, folder and skip state, so no test depends on real time or on a
 * running engine. Where the end of a stream matters, the test does the stream thread's work by
 * calling FillHalf or OnSoundStreamEnd itself. Channels, settings and the voice archive are
 * globals. The later tests cover the voice tables, the sprite sequences that follow a voice and
 * the voice controls of the sound dialog.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "game/graphics/Graphic.h"
#include "game/sound/CharaCheck.h"
#include "game/sound/VoiceTables.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestArchive.h"

namespace {

// The engine as the sound player sees it: a game folder, a clock and the waits it was told of.
class CFakeSoundHost : public CSoundHost {
public:
    DWORD Now() override { return now; }
    const char* GameFolder() override { return folder.c_str(); }
    const char* VoiceArchivePath() override { return voiceArchive.c_str(); }
    bool Skipping() override { return skipping; }
    bool InBacklog() override { return backlog; }
    void BeginEffectWait() override { log.push_back("begin wait"); }
    void EndEffectWait() override { log.push_back("end wait"); }
    Graphic** Sprites() override { return sprites; }
    CCharaCheck* CharaCheck() override { return chara; }

    // The clock moves when a test writes this field, so a time such as 777 can be compared
    // exactly.
    DWORD now = 0;
    std::string folder;
    std::string voiceArchive;
    bool skipping = false;
    bool backlog = false;
    // Borrowed, as is chara below: both point to objects local to the test that sets them, and
    // null stands for no sprites shown.
    Graphic** sprites = nullptr;
    CCharaCheck* chara = nullptr;
    // Begin and end of a wait go into one list, so a test can check their order as well as their
    // number.
    std::vector<std::string> log;
};

// Gives each test its own game folder and puts the fake host in front of the player. The base
// fixture supplies the recorded buffers, one per channel, in m_buffers.
class SoundByKindTest : public SoundRecordTest {
protected:
    void SetUp() override
    {
        SoundRecordTest::SetUp();
        m_host.folder = m_dir.Path();
        // Tests change m_host after this point, for example to set skipping or the archive path,
        // and count on the player seeing it, so the host is installed by address.
        SetSoundHost(&m_host);
        // There are three folders for four kinds, because ambient sounds are looked up in se
        // together with the effects.
        for (const char* sub : {"bgm", "se", "cv"})
            CreateDirectoryA(m_dir.File(sub).c_str(), nullptr);
    }
    // Copies a test file into the game folder as sub\name.
    void Put(const char* sub, const std::string& name, const char* file)
    {
        // FALSE lets the copy replace an existing file. CopyFileA makes no folders, so a name such
        // as sub\e1.ogg needs its folder created first. A failing ASSERT here leaves Put, while
        // the calling test runs on.
        ASSERT_TRUE(CopyFileA(SoundData(file).c_str(), m_dir.File(std::string(sub) + "\\" + name).c_str(), FALSE))
            << name;
    }
    // An empty result is how the tests recognise a channel with nothing on it. Returning a
    // std::string makes EXPECT_EQ compare the text and not the pointers.
    static std::string Name(int channel) { return g_sound.channels[channel].szName; }
    // Joins caption and text so that one vector comparison checks the wording, the order and the
    // number of boxes at once.
    static std::vector<std::string> Texts(const CMessageBoxRecorder& boxes)
    {
        std::vector<std::string> out;
        for (const auto& b : boxes.Boxes())
            out.push_back(b.caption + ": " + b.text);
        return out;
    }

    CTempDir m_dir;
    CFakeSoundHost m_host;
};

TEST_F(SoundByKindTest, EachKindPlaysOnItsChannelFromItsFolder)
{
    Put("bgm", "m1.ogg", "s44_1500.ogg");
    Put("se", "e1.ogg", "s22_400.ogg");
    Put("se", "s1.wav", "s22_300.wav");
    Put("cv", "zz01.ogg", "m44_500.ogg");
    struct Case {
        const char* name;
        const char* kind;
        int mode;
        int slot;
        int channel;
        const char* playing;
    };
    // The kind is matched whatever its case, as "ENV" and "Se" show. An effect slot out of range
    // is clamped and not refused: 99 lands on SND_SE15 and -3 on SND_SE0.
    const Case cases[] = {
        {"m1", "bgm", 0, 0, SND_BGM, "m1.ogg"},
        {"e1", "ENV", 0, 0, SND_ENV, "e1.ogg"},
        {"zz01", "cv", 1, 0, SND_CV, "zz01.ogg"},
        {"s1", "se", 0, 5, SND_SE0 + 5, "s1.wav"},
        {"s1.wav", "Se", 0, 99, SND_SE15, "s1.wav"},
        {"s1", "se", 0, -3, SND_SE0, "s1.wav"},
    };
    for (const Case& c : cases) {
        CMessageBoxRecorder boxes;
        EXPECT_EQ(1, PlaySoundByKind(c.name, c.kind, c.mode, 0, c.slot)) << c.name << " " << c.kind;
        EXPECT_EQ(c.playing, Name(c.channel)) << c.kind;
        EXPECT_TRUE(m_buffers[c.channel]->m_bPlaying) << c.kind;
        EXPECT_TRUE(boxes.Boxes().empty()) << c.kind;
    }
    // The state keeps the candidate that was found, extension included: "m1" was asked for and
    // "m1.ogg" is remembered.
    EXPECT_STREQ("m1.ogg", g_soundState.musicName);
    EXPECT_STREQ("e1.ogg", g_soundState.envName);
    EXPECT_STREQ("s1.wav", g_soundState.seName);
}

TEST_F(SoundByKindTest, AnUnknownKindAndAMissingFileAreReported)
{
    CMessageBoxRecorder boxes;
    EXPECT_EQ(0, PlaySoundByKind("m1", "voice", 0, 0, 0));
    EXPECT_EQ(0, PlaySoundByKind("none", "bgm", 0, 0, 0));
    // Comparing the whole list shows that each failed call raises one box, and that the unknown
    // kind is reported without a second warning about the file.
    EXPECT_EQ((std::vector<std::string>{"デバッグ: サウンドのディレクトリ指定が間違っています。",
                                        "警告: 「 none 」　サウンドファイルオープンに失敗しました。"}),
              Texts(boxes));
    EXPECT_STREQ("", g_soundState.musicName) << "the name of a sound found nowhere is not kept";
    // Mode 0 was asked for and 2 is stored, although no file was found. The mode is therefore set
    // independently of the search, while the name is not.
    EXPECT_EQ(2, g_soundState.musicMode) << "the mode is";
}

TEST_F(SoundByKindTest, TheOggCandidateComesBeforeTheWav)
{
    // The two files share a base name but differ in extension, so the channel's name tells which
    // candidate won.
    Put("se", "both.ogg", "s22_400.ogg");
    Put("se", "both.wav", "s22_300.wav");
    Put("se", "wavonly.wav", "s22_300.wav");
    EXPECT_EQ(1, PlaySoundByKind("both", "se", 0, 0, 1));
    EXPECT_EQ("both.ogg", Name(SND_SE0 + 1));
    EXPECT_EQ(1, PlaySoundByKind("wavonly", "se", 0, 0, 2));
    EXPECT_EQ("wavonly.wav", Name(SND_SE0 + 2));
    // A name with a dot is both candidates.
    EXPECT_EQ(1, PlaySoundByKind("both.wav", "se", 0, 0, 3));
    EXPECT_EQ("both.wav", Name(SND_SE0 + 3));
}

TEST_F(SoundByKindTest, LongNamesAreReportedAndCut)
{
    Put("se", "abcdefghijk.ogg", "s22_400.ogg");
    // One letter shorter than the cut should leave. If the name were cut at ten characters, this
    // file would play and the check of the channel's name would fail.
    Put("se", "abcdefghij.wav", "s22_300.wav");
    struct Case {
        const char* name;
        int slot;
        const char* playing;
    };
    // Both limits come to a file name of 15 characters: 11 plus a four-character extension, or 15
    // with the extension already in it.
    const Case cases[] = {
        {"abcdefghijkl", 1, "abcdefghijk.ogg"},         // 12 without a dot: 11
        {"abcdefghijk.oggxyz", 2, "abcdefghijk.ogg"},   // 18 with a dot: 15
    };
    for (const Case& c : cases) {
        CMessageBoxRecorder boxes;
        EXPECT_EQ(1, PlaySoundByKind(c.name, "se", 0, 0, c.slot)) << c.name;
        EXPECT_EQ(c.playing, Name(SND_SE0 + c.slot)) << c.name;
        ASSERT_EQ(1u, boxes.Boxes().size()) << c.name;
        // The box quotes the name as it was passed in, not the cut one. It is the single box
        // because the cut name does lead to a file.
        EXPECT_EQ(std::string("ファイル名の指定が長すぎます\n「 ") + c.name + " 」", boxes.Boxes()[0].text);
    }
    // A name that fits says nothing.
    CMessageBoxRecorder boxes;
    EXPECT_EQ(1, PlaySoundByKind("abcdefghijk", "se", 0, 0, 4));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SoundByKindTest, NamesCutForTheStateFitIt)
{
    // With music off the call returns 1 before any file is looked for, which is why a name without
    // a file succeeds here.
    g_settings.musicOn = 0;
    EXPECT_EQ(1, PlaySoundByKind("a_very_long_music_name_indeed", "bgm", 0, 0, 0));
    // Fifteen characters are kept. The 11-character rule for names without a dot has not been
    // applied, and no extension has been added.
    EXPECT_STREQ("a_very_long_mus", g_soundState.musicName);
    EXPECT_EQ(2, g_soundState.musicMode);
    EXPECT_EQ("", Name(SND_BGM));
}

TEST_F(SoundByKindTest, NamesThatLeaveTheKindsFolderAreRefused)
{
    Put("bgm", "m1.ogg", "s44_1500.ogg");
    CreateDirectoryA(m_dir.File("bgm\\sub").c_str(), nullptr);
    Put("bgm", "sub\\m1.ogg", "s44_1500.ogg");
    // A real file one level above bgm. Without it, "..\m1" would fail simply because nothing is
    // there, and the test would not show that the name itself is refused.
    ASSERT_TRUE(CopyFileA(SoundData("s44_1500.ogg").c_str(), m_dir.File("m1.ogg").c_str(), FALSE));
    // Each of these would reach the game folder's m1.ogg, another drive or a stream.
    const char* names[] = {"..\\m1",  "sub\\..\\..\\m1", "../m1",    "sub/../../m1",
                           "C:m1",     "Z:\\x\\m1.ogg",    "\\m1",    "/m1",
                           "m1.ogg:x", ".. \\m1",          "...\\m1"};
    for (const char* name : names) {
        CMessageBoxRecorder boxes;
        EXPECT_EQ(0, PlaySoundByKind(name, "bgm", 0, 0, 0)) << name;
        EXPECT_EQ("", Name(SND_BGM)) << name;
        // A refused name gives the same warning as a missing file, quoting the name as it was
        // passed.
        EXPECT_EQ(std::vector<std::string>{std::string("警告: 「 ") + name +
                                           " 」　サウンドファイルオープンに失敗しました。"},
                  Texts(boxes));
    }
    // A name that the length rule cuts to a last component of dots.
    CMessageBoxRecorder boxes;
    // The name has 16 characters and a dot in its last component, so it is cut to 15: twelve
    // letters, the separator and "..". Uncut, "..x" would be an ordinary file name, so the folder
    // check has to look at the name after the cut. That accounts for two boxes, first the length
    // and then the failed open.
    EXPECT_EQ(0, PlaySoundByKind("aaaaaaaaaaaa\\..x", "bgm", 0, 0, 0));
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("「 aaaaaaaaaaaa\\..x 」　サウンドファイルオープンに失敗しました。", boxes.Boxes()[1].text);
    EXPECT_STREQ("", g_soundState.musicName);
}

TEST_F(SoundByKindTest, NamesMayNameAFolderBelowTheKindsFolder)
{
    CreateDirectoryA(m_dir.File("se\\sub").c_str(), nullptr);
    // CreateDirectoryA makes one level at a time, so se\sub has to exist before this call.
    CreateDirectoryA(m_dir.File("se\\sub\\in").c_str(), nullptr);
    Put("se", "sub\\e1.ogg", "s22_400.ogg");
    Put("se", "sub\\in\\e2.wav", "s22_300.wav");
    Put("se", "..e3.ogg", "s22_400.ogg");
    // None of the files lies in the folder itself. The channel carries the file's own name, the
    // sound state the candidate as it was asked for.
    struct Case {
        const char* name;
        int slot;
        const char* file;
        const char* remembered;
    };
    // The remembered name keeps the caller's spelling, slashes and "." included, with the
    // extension added where there was none. A single dot as a component is accepted because it
    // stays in the same folder.
    const Case cases[] = {
        {"sub\\e1", 1, "e1.ogg", "sub\\e1.ogg"},
        {"sub/e1", 2, "e1.ogg", "sub/e1.ogg"},
        {"sub\\in\\e2", 3, "e2.wav", "sub\\in\\e2.wav"},
        {"sub\\.\\e1.ogg", 4, "e1.ogg", "sub\\.\\e1.ogg"},
        {"..e3.ogg", 5, "..e3.ogg", "..e3.ogg"}, // a file name, not a way out
    };
    for (const Case& c : cases) {
        CMessageBoxRecorder boxes;
        EXPECT_EQ(1, PlaySoundByKind(c.name, "se", 0, 0, c.slot)) << c.name;
        EXPECT_EQ(c.file, Name(SND_SE0 + c.slot)) << c.name;
        EXPECT_TRUE(m_buffers[SND_SE0 + c.slot]->m_bPlaying) << c.name;
        EXPECT_STREQ(c.remembered, g_soundState.seName) << c.name;
        EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
    }
}

// Only real separators part a name: the trail byte of a two-byte character may be 0x5C.
TEST(SoundNames, ComponentsArePartedAtRealSeparatorsOnly)
{
    // The cases below mean something only if the literal is compiled to a two-byte encoding whose
    // second byte is 0x5C, as in code page 932. In UTF-8 this byte would differ, and the test
    // stops here instead of passing for the wrong reason.
    ASSERT_EQ('\\', "表"[1]);
    struct Case {
        const char* name;
        bool inFolder;
    };
    // "表.." is one component that merely ends in dots, while in "表\.." a real separator follows
    // the character and leaves ".." on its own. Empty components, as in "a\" and "a\\b", are
    // accepted, but an empty or null name is not. ". ." counts as a way out, since it consists of
    // dots and spaces.
    const Case cases[] = {
        {"表..", true},        {"表\\..", false},  {"v\\表..\\a", true}, {"表\\..\\a", false},
        {"表", true},          {"a\\", true},      {"", false},          {nullptr, false},
        {"a\\\\b", true},      {"a\\. .\\b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inFolder, IsSoundNameInFolder(c.name)) << (c.name ? c.name : "null");
}

TEST_F(SoundByKindTest, AVoiceFolderPrefixIsPartOfTheNameAndOfItsLength)
{
    CreateDirectoryA(m_dir.File("cv\\v").c_str(), nullptr);
    Put("cv", "v\\zz05.ogg", "m44_500.ogg");
    Put("cv", "v\\zz0123456.ogg", "m44_500.ogg");
    // The archive holds an unrelated voice, so the sounds played below can come only from the
    // loose files under cv\v.
    m_host.voiceArchive = m_dir.File("CV.VPK");
    ASSERT_TRUE(WriteFileBytes(m_host.voiceArchive, Archive({{"zz09.ogg", FileBytes(SoundData("m44_500.ogg"))}})));
    {
        CMessageBoxRecorder boxes;
        EXPECT_EQ(1, PlaySoundByKind("v\\zz05", "cv", 1, 0, 0));
        EXPECT_EQ("zz05.ogg", Name(SND_CV)) << "found only in cv\\v";
        EXPECT_TRUE(m_buffers[SND_CV]->m_bPlaying);
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    {
        // Twelve characters with the prefix: reported, then cut to eleven.
        CMessageBoxRecorder boxes;
        // The prefix "v\" takes two characters and the name ten, twelve in all. Cut to eleven, it
        // is v\zz0123456, which exists.
        EXPECT_EQ(1, PlaySoundByKind("v\\zz01234567", "cv", 1, 0, 0));
        EXPECT_EQ("zz0123456.ogg", Name(SND_CV));
        ASSERT_EQ(1u, boxes.Boxes().size());
        EXPECT_EQ("ファイル名の指定が長すぎます\n「 v\\zz01234567 」", boxes.Boxes()[0].text);
    }
    StopSoundChannel(SND_CV);
    // The next block checks that a refused name does not open the archive. That says something
    // only if the archive is closed beforehand.
    ASSERT_EQ(nullptr, g_pCvArchive);
    {
        // Out of the voice folder: refused before anything, the voice archive included, opens.
        CMessageBoxRecorder boxes;
        EXPECT_EQ(0, PlaySoundByKind("..\\x", "cv", 1, 0, 0));
        EXPECT_EQ("", Name(SND_CV));
        EXPECT_EQ(nullptr, g_pCvArchive);
        EXPECT_EQ(std::vector<std::string>{"警告: 「 ..\\x 」　サウンドファイルオープンに失敗しました。"},
                  Texts(boxes));
    }
    CloseVoiceArchive();
}

// A voice under a folder prefix belongs to the character its own name tells, so that the
// character's switch and level and the gender switches act on it; the folders before it, and a
// trail byte 0x5C, part nothing.
TEST_F(SoundByKindTest, AVoiceUnderAFolderIsToldByItsOwnName)
{
    CreateDirectoryA(m_dir.File("cv\\v").c_str(), nullptr);
    CreateDirectoryA(m_dir.File("cv\\bga").c_str(), nullptr);
    Put("cv", "v\\bga001.ogg", "m44_500.ogg");
    Put("cv", "v\\aa0001.ogg", "m44_500.ogg");
    Put("cv", "bga\\zz01.ogg", "m44_500.ogg");
    ASSERT_EQ('\\', "表"[1]);
    struct Case {
        const char* name;
        int slot;
        bool playsWhenItsSlotIsOff;
    };
    // Slot 127 is the answer for a name that matches no row of either table. "bga\zz01" gets it
    // although its folder looks like a prefix, and "表bga001" gets it because the 0x5C inside the
    // character does not begin a new name.
    const Case cases[] = {
        {"v\\bga001", 34, false},
        {"v/bga001", 34, false},
        {"v\\aa0001.ogg", 0, false},
        {"bga\\zz01", 127, false},   // a folder is no character
        {"表bga001", 127, false},    // one name, no folder: found nowhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageBoxRecorder boxes;
        // A value that no case expects, so a slot left over from the previous case cannot pass as
        // the answer.
        g_currentVoiceSlot = -1;
        g_settings.charVoiceOn[c.slot] = 0;
        // The character's switch is checked before the file search: even the last name, which has
        // no file, returns 1 without a box.
        EXPECT_EQ(1, PlaySoundByKind(c.name, "cv", 1, 0, 0));
        EXPECT_EQ(c.slot, g_currentVoiceSlot);
        EXPECT_EQ("", Name(SND_CV)) << "its character is switched off";
        EXPECT_TRUE(boxes.Boxes().empty());
        g_settings.charVoiceOn[c.slot] = 1;
        // The result is left unchecked because the last name has no file. What counts is that the
        // slot is worked out the same way with the switch on.
        PlaySoundByKind(c.name, "cv", 1, 0, 0);
        EXPECT_EQ(c.slot, g_currentVoiceSlot);
        StopSoundChannel(SND_CV);
    }
    // Female voices only: the male voice under the folder stays silent, the female one plays.
    g_settings.voiceGenderBits = 2;
    EXPECT_EQ(1, PlaySoundByKind("v\\bga001", "cv", 1, 0, 0));
    EXPECT_EQ("", Name(SND_CV));
    EXPECT_EQ(1, PlaySoundByKind("v\\aa0001", "cv", 1, 0, 0));
    EXPECT_EQ("aa0001.ogg", Name(SND_CV));
    StopSoundChannel(SND_CV);
}

// Only a dot of the file's own name makes it a name with an extension.
TEST_F(SoundByKindTest, ADotInAFolderIsNoExtension)
{
    CreateDirectoryA(m_dir.File("se\\sub.d").c_str(), nullptr);
    Put("se", "sub.d\\e1.ogg", "s22_400.ogg");
    Put("se", "sub.d\\e2.wav", "s22_300.wav");
    struct Case {
        const char* name;
        int slot;
        const char* file;
        const char* remembered;
    };
    // All three names have a dot in the folder, but the first two still go through the .ogg and
    // then the .wav candidate, as names without an extension do.
    const Case cases[] = {
        {"sub.d\\e1", 1, "e1.ogg", "sub.d\\e1.ogg"},
        {"sub.d\\e2", 2, "e2.wav", "sub.d\\e2.wav"},
        {"sub.d\\e1.ogg", 3, "e1.ogg", "sub.d\\e1.ogg"},
    };
    for (const Case& c : cases) {
        CMessageBoxRecorder boxes;
        EXPECT_EQ(1, PlaySoundByKind(c.name, "se", 0, 0, c.slot)) << c.name;
        EXPECT_EQ(c.file, Name(SND_SE0 + c.slot)) << c.name;
        EXPECT_STREQ(c.remembered, g_soundState.seName) << c.name;
        EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
    }
    // Without a dot the name is cut at 11 characters, the folder's included.
    Put("se", "sub.d\\e1xxx.ogg", "s22_400.ogg");
    CMessageBoxRecorder boxes;
    // "sub.d\e1xxxy" has 12 characters and is cut to the 11 of "sub.d\e1xxx". Had the folder's dot
    // counted, the limit would be 15, the name would stay whole and no file would match it.
    EXPECT_EQ(1, PlaySoundByKind("sub.d\\e1xxxy", "se", 0, 0, 4));
    EXPECT_EQ("e1xxx.ogg", Name(SND_SE0 + 4)) << "cut, not taken as a dotted name";
    EXPECT_EQ(1u, boxes.Boxes().size());
}

TEST_F(SoundByKindTest, SwitchedOffKindsRememberButDoNotPlay)
{
    Put("bgm", "m1.ogg", "s44_1500.ogg");
    Put("se", "e1.ogg", "s22_400.ogg");
    g_settings.musicOn = 0;
    g_settings.seOn = 0;
    EXPECT_EQ(1, PlaySoundByKind("m1", "bgm", 0, 0, 0));
    EXPECT_EQ(1, PlaySoundByKind("e1", "env", 1, 0, 0));
    // The name is kept as given, without ".ogg", because a switched-off kind returns before the
    // candidates are tried.
    EXPECT_STREQ("m1", g_soundState.musicName);
    EXPECT_EQ(2, g_soundState.musicMode);
    EXPECT_STREQ("e1", g_soundState.envName);
    EXPECT_EQ(1, g_soundState.envMode);
    EXPECT_EQ("", Name(SND_BGM));
    EXPECT_EQ("", Name(SND_ENV));
    // Switched on again, the remembered name starts it.
    g_settings.musicOn = 1;
    // The argument is the remembered name itself, which a successful start rewrites with the
    // extension added. The player has to cope with its input and its state being the same text.
    EXPECT_EQ(1, PlaySoundByKind(g_soundState.musicName, "bgm", 0, 0, 0));
    EXPECT_EQ("m1.ogg", Name(SND_BGM));
}

TEST_F(SoundByKindTest, AnEffectInWaitModeStopsTheOthersAndHoldsTheScript)
{
    Put("se", "s1.wav", "s22_300.wav");
    // Mode 2 plays on the requested slot without a wait, as the log below shows by holding a
    // single entry.
    for (int slot : {2, 7})
        ASSERT_EQ(1, PlaySoundByKind("s1", "se", 2, 0, slot));
    // Mode 1 is the wait mode. The requested slot 9 is ignored, the effect goes to SND_SE0 and the
    // other effect channels are emptied.
    EXPECT_EQ(1, PlaySoundByKind("s1", "se", 1, 0, 9));
    EXPECT_EQ("s1.wav", Name(SND_SE0));
    EXPECT_EQ("", Name(SND_SE0 + 2));
    EXPECT_EQ("", Name(SND_SE0 + 7));
    EXPECT_EQ("", Name(SND_SE0 + 9));
    // The state holds 3 for an effect being waited for, not the 1 that was passed in.
    EXPECT_EQ(3, g_soundState.seMode);
    EXPECT_EQ(std::vector<std::string>{"begin wait"}, m_host.log);

    // Its end, as the stream thread posts it, ends the wait and does not restart it.
    for (int i = 0; i < 3; ++i)
        CSoundChannels::FillHalf(&g_sound, SND_SE0, i % 2);
    EXPECT_EQ(std::vector<int>{SND_SE0}, DrainEndMessages());
    // The end is only a posted message until this handler runs. Calling it by hand stands in for
    // the window's message loop.
    OnSoundStreamEnd(NULL, SND_SE0);
    EXPECT_EQ((std::vector<std::string>{"begin wait", "end wait"}), m_host.log);
    EXPECT_EQ("", Name(SND_SE0));
}

TEST_F(SoundByKindTest, TheEndOfALoopRestartsItAndOfAOnceOnlySoundDoesNot)
{
    Put("se", "e1.ogg", "s22_400.ogg");
    ASSERT_EQ(1, PlaySoundByKind("e1", "env", 1, 0, 0));
    // Marks the end as already posted, so the handler can be tested without streaming the whole
    // file.
    g_sound.channels[SND_ENV].bEndPosted = 1;
    OnSoundStreamEnd(NULL, SND_ENV);
    EXPECT_EQ("", Name(SND_ENV)) << "played once";
    ASSERT_EQ(1, PlaySoundByKind("e1", "env", 0, 0, 0));
    // The name alone would also still be there if the end had been ignored. One more Play call on
    // the buffer is what proves the restart.
    int plays = m_buffers[SND_ENV]->m_nPlays;
    g_sound.channels[SND_ENV].bEndPosted = 1;
    OnSoundStreamEnd(NULL, SND_ENV);
    EXPECT_EQ("e1.ogg", Name(SND_ENV));
    EXPECT_EQ(plays + 1, m_buffers[SND_ENV]->m_nPlays);
}

TEST_F(SoundByKindTest, AFailedLoopSeekIsReportedOnceAndNotRestarted)
{
    Put("bgm", "m1.ogg", "s44_1500.ogg");
    ASSERT_EQ(1, PlaySoundByKind("m1", "bgm", 0, 0, 0));
    // Sets the fault that a failed seek back to the start would leave, since a loose file on disk
    // can seek.
    g_sound.channels[SND_BGM].nFault = SSF_OGG_SEEK;
    g_sound.channels[SND_BGM].bEndPosted = 1;
    CMessageBoxRecorder boxes;
    OnSoundStreamEnd(NULL, SND_BGM);
    // A second end for the same channel has to be silent: the first one reported the fault,
    // emptied the channel and set the music mode to 0.
    OnSoundStreamEnd(NULL, SND_BGM);
    EXPECT_EQ(std::vector<std::string>{"エラー: oggデータのシークに失敗しました。"}, Texts(boxes));
    EXPECT_EQ("", Name(SND_BGM));
    EXPECT_EQ(0, g_soundState.musicMode);
}

TEST_F(SoundByKindTest, ALoopingSoundFromTheVoiceArchiveCannotSeekAndSaysSo)
{
    // Music found only in the voice archive plays from memory, which cannot seek: at its end
    // the loop fails once, with its message, and is not started again.
    m_host.voiceArchive = m_dir.File("CV.VPK");
    ASSERT_TRUE(WriteFileBytes(m_host.voiceArchive,
                               Archive({{"zz02.ogg", FileBytes(SoundData("m44_500.ogg"))},
                                        {"am1.ogg", FileBytes(SoundData("s44_1500.ogg"))}})));
    // Music does not take part in opening the archive here, so a voice has to be played first for
    // "am1" to be found in it.
    ASSERT_EQ(1, PlaySoundByKind("zz02", "cv", 1, 0, 0)) << "the voice opens the archive";
    CMessageBoxRecorder boxes;
    ASSERT_EQ(1, PlaySoundByKind("am1", "bgm", 0, 0, 0));
    // An image pointer on the channel shows that the sound plays from memory and not from a loose
    // file.
    ASSERT_NE(nullptr, g_sound.channels[SND_BGM].pImage);
    EXPECT_EQ(2, g_soundState.musicMode);
    // The second half holds the last half second, then the loop fails; the silent halves follow.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, CSoundChannels::FillHalf(&g_sound, SND_BGM, i % 2));
    // The fault stays on the channel for the end handler to report. FillHalf itself still returns
    // 1 and fills silence, and only one end is posted for the three fills.
    EXPECT_EQ(SSF_OGG_SEEK, g_sound.channels[SND_BGM].nFault);
    std::vector<int> ends = DrainEndMessages();
    ASSERT_EQ(std::vector<int>{SND_BGM}, ends);
    int plays = m_buffers[SND_BGM]->m_nPlays;
    OnSoundStreamEnd(NULL, SND_BGM);
    EXPECT_EQ(std::vector<std::string>{"エラー: oggデータのシークに失敗しました。"}, Texts(boxes));
    EXPECT_EQ("", Name(SND_BGM));
    EXPECT_EQ(0, g_soundState.musicMode);
    EXPECT_EQ(plays, m_buffers[SND_BGM]->m_nPlays) << "not started again";
    // The voice that opened the archive is still on its channel, so it is stopped before the
    // archive is closed.
    StopSoundChannel(SND_CV);
    CloseVoiceArchive();
}

TEST_F(SoundByKindTest, AnEffectWhoseBufferDoesNotPlayDoesNotHoldTheScript)
{
    Put("se", "s1.wav", "s22_300.wav");
    // Makes the buffer refuse to play. The wait may begin only after Play has succeeded, otherwise
    // the script would wait for an end message that no stream will post.
    m_buffers[SND_SE0]->m_hrPlay = DSERR_BUFFERLOST;
    EXPECT_EQ(0, PlaySoundByKind("s1", "se", 1, 0, 0));
    EXPECT_TRUE(m_host.log.empty()) << "no wait for an end that never comes";
    char name[SOUND_NAME_SIZE];
    GetSoundName(SND_SE0, name);
    EXPECT_STREQ("", name);
}

TEST_F(SoundByKindTest, SkippingHoldsBackAmbientAndEffectsButRemembersThem)
{
    Put("se", "e1.ogg", "s22_400.ogg");
    Put("bgm", "m1.ogg", "s44_1500.ogg");
    m_host.skipping = true;
    // A held-back sound still returns 1, so the caller cannot tell it from one that plays.
    EXPECT_EQ(1, PlaySoundByKind("e1", "env", 0, 0, 0));
    EXPECT_EQ(1, PlaySoundByKind("e1", "se", 0, 0, 4));
    EXPECT_EQ(1, PlaySoundByKind("m1", "bgm", 0, 0, 0));
    EXPECT_EQ("", Name(SND_ENV));
    EXPECT_EQ("", Name(SND_SE0 + 4));
    EXPECT_EQ("m1.ogg", Name(SND_BGM)) << "music is not held back";
    // Remembered with its extension, unlike a switched-off sound: the candidates have been
    // searched by the time skipping is looked at.
    EXPECT_STREQ("e1.ogg", g_soundState.envName);
    EXPECT_STREQ("e1.ogg", g_soundState.seName);
}

TEST_F(SoundByKindTest, SkippingStartsEffectsOfLaterSlotsFoundFirstInTheVoiceArchive)
{
    m_host.voiceArchive = m_dir.File("CV.VPK");
    ASSERT_TRUE(WriteFileBytes(m_host.voiceArchive,
                               Archive({{"zz02.ogg", FileBytes(SoundData("m44_500.ogg"))},
                                        {"a1.ogg", FileBytes(SoundData("s22_400.ogg"))},
                                        {"a2.wav", FileBytes(SoundData("s22_300.wav"))}})));
    ASSERT_EQ(1, PlaySoundByKind("zz02", "cv", 1, 0, 0)) << "the voice opens the archive";
    ASSERT_NE(nullptr, g_pCvArchive);
    m_host.skipping = true;
    struct Case {
        const char* name;
        const char* kind;
        int slot;
        int channel;
        const char* playing; // "" when held back
    };
    // While skipping, a sound from the archive starts only if it is an effect on a slot other than
    // 0 and its first candidate is the one found. "a1" tries a1.ogg first and plays on slot 4,
    // while "a2" is found as its second candidate, a2.wav, and stays silent on slot 5.
    const Case cases[] = {
        {"a1", "env", 0, SND_ENV, ""},
        {"a1", "se", 0, SND_SE0, ""},
        {"a1", "se", 4, SND_SE0 + 4, "a1.ogg"},
        {"a1.ogg", "se", 15, SND_SE15, "a1.ogg"},
        // The second candidate found in the archive is held back on every slot.
        {"a2", "se", 5, SND_SE0 + 5, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(1, PlaySoundByKind(c.name, c.kind, 0, 0, c.slot)) << c.name << " " << c.slot;
        EXPECT_EQ(c.playing, Name(c.channel)) << c.name << " " << c.slot;
    }
    EXPECT_STREQ("a1.ogg", g_soundState.envName);
    EXPECT_STREQ("a2.wav", g_soundState.seName) << "remembered all the same";
    // Channels that play from the archive are emptied before it is closed.
    for (int channel = SOUND_CHANNEL_COUNT - 1; channel >= SND_ENV; --channel)
        StopSoundChannel(channel);
    CloseVoiceArchive();
}

TEST_F(SoundByKindTest, FadesStepOnTheClockAndStopAtTheirEnd)
{
    Put("bgm", "m1.ogg", "s44_1500.ogg");
    g_settings.musicLevel = 20;
    ASSERT_EQ(1, PlaySoundByKind("m1", "bgm", 0, 0, 0));
    // The fade adds up to 80 to the level over 1200 ms, counted from 5000. The change is relative,
    // so it starts from the music level of 20.
    StartSoundFade(SND_BGM, 80, 1200, 5000);
    struct Step {
        DWORD now;
        LONG volume;
        bool ended;
    };
    // At 5600 half the time has passed: 80 * 600 / 1200 + 20 = 60. At 6200 the full 1200 ms are
    // over, so the sound stops and the buffer's volume returns to the setting instead of staying
    // at the fade's end.
    const Step steps[] = {
        {5000, SoundVolumeFromLevel(20), false},
        {5600, SoundVolumeFromLevel(60), false},
        {6100, SoundVolumeFromLevel(93), false}, // 80 * 1100 / 1200 + 20 = 93
        {6200, SoundVolumeFromLevel(20), true},  // stopped; the level is back for the next sound
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.ended, RunSoundFadeStep(s.now)) << s.now;
        EXPECT_EQ(s.volume, m_buffers[SND_BGM]->m_lVolume) << s.now;
    }
    // The end of the fade also clears the remembered name and mode, so the stopped music is not
    // taken for the current one.
    EXPECT_EQ("", Name(SND_BGM));
    EXPECT_STREQ("", g_soundState.musicName);
    EXPECT_EQ(0, g_soundState.musicMode);
    EXPECT_FALSE(RunSoundFadeStep(7000)) << "nothing fades any more";
}

TEST_F(SoundByKindTest, ANewSoundOnAFadingChannelPlaysAtItsLevel)
{
    Put("bgm", "m1.ogg", "s44_1500.ogg");
    Put("bgm", "m2.ogg", "s44_1500.ogg");
    ASSERT_EQ(1, PlaySoundByKind("m1", "bgm", 0, 0, 0));
    StartSoundFade(SND_BGM, 100, 1000, 0);
    ASSERT_EQ(1, PlaySoundByKind("m2", "bgm", 0, 0, 0));
    // Starting a sound cancels the fade on its channel. If it were left active, the step at 2000,
    // past the fade's 1000 ms, would stop the new music.
    EXPECT_EQ(0, g_soundFades[SND_BGM].active);
    EXPECT_FALSE(RunSoundFadeStep(2000));
    EXPECT_EQ("m2.ogg", Name(SND_BGM));
}

TEST(SoundFadeLevel, ProductsBeyond32BitsStayRight)
{
    struct Case {
        int base, delta;
        DWORD elapsed, duration;
        int level;
    };
    // 100 * 50000000 is 5000000000, more than 32 bits hold, so the product needs a wider type
    // before the division. The second case comes to 49.99 and is cut to 49. 90 + 40 is capped at
    // 100, and a duration of 0 gives the full change, 10 + 50 = 60, without dividing.
    const Case cases[] = {
        {20, 80, 600, 1200, 60},
        {0, 100, 0x7FFFFFFFu, 0xFFFFFFFFu, 49},
        {0, 100, 50000000u, 100000000u, 50},
        {90, 80, 600, 1200, 100},
        {10, 50, 0, 0, 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.level, SoundFadeLevel(c.base, c.delta, c.elapsed, c.duration)) << c.elapsed;
}

TEST_F(SoundByKindTest, AVoiceOfASwitchedOffCharacterStopsThePreviousAndPlaysNothing)
{
    Put("cv", "aa0001.ogg", "m44_500.ogg");
    Put("cv", "bga001.ogg", "m44_500.ogg");
    ASSERT_EQ(1, PlaySoundByKind("aa0001", "cv", 1, 0, 0));
    EXPECT_EQ(0, g_currentVoiceSlot);
    g_settings.charVoiceOn[34] = 0;
    // Returns 1 although nothing plays. The earlier voice is stopped all the same, so one
    // character's line does not run on into another's.
    EXPECT_EQ(1, PlaySoundByKind("bga001", "cv", 1, 0, 0));
    EXPECT_EQ(34, g_currentVoiceSlot) << "the male table answers first";
    EXPECT_EQ("", Name(SND_CV));
    // Male voices switched off: nothing plays, whatever the slot.
    g_settings.charVoiceOn[34] = 1;
    // Bit value 2 lets female voices through and 1 male ones. Slot 34 is switched on again first,
    // so the silence can come only from the gender.
    g_settings.voiceGenderBits = 2;
    EXPECT_EQ(1, PlaySoundByKind("bga001", "cv", 1, 0, 0));
    EXPECT_EQ("", Name(SND_CV));
    EXPECT_EQ(1, PlaySoundByKind("aa0001", "cv", 1, 0, 0));
    EXPECT_EQ("aa0001.ogg", Name(SND_CV));
}

TEST_F(SoundByKindTest, AVoiceFoundOnlyInTheVoiceArchivePlaysFromMemory)
{
    std::string ogg = FileBytes(SoundData("m44_500.ogg"));
    m_host.voiceArchive = m_dir.File("CV.VPK");
    ASSERT_TRUE(WriteFileBytes(m_host.voiceArchive,
                               Archive({{"zz02.ogg", ogg}, {"zz03.wav", FileBytes(SoundData("s22_300.wav"))}})));
    CMessageBoxRecorder boxes;
    ASSERT_EQ(1, PlaySoundByKind("zz02", "cv", 1, 0, 0));
    EXPECT_EQ("zz02.ogg", Name(SND_CV));
    ASSERT_NE(nullptr, g_pCvArchive) << "opened by the voice";
    ASSERT_NE(nullptr, g_sound.channels[SND_CV].pImage);
    // The channel holds the whole file in memory, not just the part being played.
    EXPECT_EQ(ogg.size(), g_sound.channels[SND_CV].dwImageSize);
    // The buffer has to contain sound before Play is called, otherwise playback would begin with
    // silence.
    EXPECT_FALSE(AllZero(HalfBytes(SND_CV, 0), 0, 40000)) << "the first half was primed";
    // The stop frees the image and closes the archive, both on this thread.
    StopSoundChannel(SND_CV);
    EXPECT_EQ("", Name(SND_CV));
    EXPECT_EQ(nullptr, g_sound.channels[SND_CV].pImage);
    EXPECT_EQ(nullptr, g_sound.channels[SND_CV].pArchive);
    EXPECT_EQ(nullptr, g_pCvArchive);
    // A WAV is only read as a loose file.
    EXPECT_EQ(0, PlaySoundByKind("zz03", "cv", 1, 0, 0));
    EXPECT_EQ("", Name(SND_CV));
    EXPECT_EQ(nullptr, g_sound.channels[SND_CV].pArchive);
    EXPECT_TRUE(boxes.Boxes().empty());
    CloseVoiceArchive();
}

TEST(VoiceTables, PrefixesGiveRowsSlotsAndColumns)
{
    struct Case {
        const char* name;
        int slot;
        int trackbar;
    };
    // Prefixes are matched whatever their case, and the longer one wins: "BAA0012" is slot 1 and
    // not slot 16, which belongs to "ba". A trackbar of 0 marks names that match no row, so there
    // is no column to check.
    const Case cases[] = {
        {"BAA0012", 1, 1040},  {"bga001", 34, 1048}, {"zz01", 127, 0},   {"aa01", 0, 1040},
        {"ba01", 16, 1050},    {"yad7", 7, 1043},    {"jk99", 76, 1050}, {"GB1", 35, 1049},
        {"mc", 32, 1050},      {"", 127, 0},
    };
    for (const Case& c : cases) {
        int slot = VoiceSlotOf(c.name);
        EXPECT_EQ(c.slot, slot) << c.name;
        if (c.trackbar == 0)
            continue;
        // Both tables share one numbering of slots. The male rows start at MALE_VOICE_FIRST_SLOT,
        // which has to be subtracted to index their table.
        const VoiceEntry& e = slot >= MALE_VOICE_FIRST_SLOT ? g_maleVoices[slot - MALE_VOICE_FIRST_SLOT]
                                                            : g_femaleVoices[slot];
        EXPECT_EQ(c.trackbar, e.trackbarId) << c.name;
    }
    int index = 0;
    EXPECT_EQ(0, FindFemaleVoice("zz", &index));
    // A miss writes 65535 to the index as well as returning 0, so the old value must not be relied
    // on afterwards. The calls below show that a null name is a miss and that the index pointer
    // may be null.
    EXPECT_EQ(65535, index);
    EXPECT_EQ(0, FindMaleVoice(nullptr, &index));
    EXPECT_EQ(1, FindMaleVoice("bga", nullptr));
}

TEST(VoiceTables, TheOthersTrackbarSetsEverySlotOfItsColumn)
{
    // This test runs without a fixture, so it saves and restores the global settings itself.
    SystemSettings saved = g_settings;
    DefaultSystemSettings(&g_settings, 3);
    SetVoiceVolume(NULL, 40, VOICE_OTHERS_TRACKBAR);
    int changed = 0;
    // Counting the slots that changed also catches one set by mistake. The levels start at 0 here,
    // so 40 can only come from the call.
    for (int slot = 0; slot < VOICE_SLOT_COUNT; ++slot)
        changed += g_settings.charVoiceLevel[slot] == 40;
    // 17 female and 40 male rows share the column; slot 127 is in none.
    EXPECT_EQ(57, changed);
    EXPECT_EQ(0, g_settings.charVoiceLevel[127]);
    EXPECT_EQ(40, g_settings.charVoiceLevel[14]);
    EXPECT_EQ(0, g_settings.charVoiceLevel[0]);
    g_settings = saved;
}

// A kind-2 sprite named name whose sequence 1 follows the voice and sequence 2 blinks.
struct PartsSprite {
    // Fills g with pointers into this same object. It must not be copied, since the copy's
    // pointers would still lead to the first object.
    explicit PartsSprite(const char* name)
    {
        std::memset(&g, 0, sizeof(g));
        std::snprintf(g.name, sizeof(g.name), "%s", name);
        g.kind = PIC_PARTS;
        g.sequenceCount = 3;
        g.animTable = table;
        g.partStates = states;
        for (int i = 0; i < 3; ++i)
            states[i] = &parts[i];
        // The list of parts is walked up to this end mark, which is why states has one entry more
        // than parts.
        states[3] = GRAPHIC_LIST_END(PartState*);
    }
    Graphic g;
    // Four bytes for each sequence, with its type in the second: byte 5 belongs to sequence 1 and
    // byte 9 to sequence 2.
    BYTE table[12] = {0, 0, 0, 0, 0, SEQUENCE_VOICE, 0, 0, 0, SEQUENCE_BLINK, 0, 0};
    PartState parts[3] = {};
    PartState* states[4];
};

TEST(CharaCheck, MwdVoicesStartTheVoiceSequencesOfT1Sprites)
{
    // The sprite name has to begin with T1, in either case, and no further digit may follow: "T12"
    // is a different number and "T2a" a different sprite.
    PartsSprite a("T1a.pxl"), dot("t1.pxl"), digit("T12.pxl"), other("T2a.pxl");
    Graphic* sprites[] = {&a.g, &dot.g, &digit.g, &other.g, GRAPHIC_LIST_END(Graphic*)};
    CCharaCheck chara;
    chara.TriggerVoiceSprite(sprites, "abc.cog", 10);
    EXPECT_EQ(0u, a.parts[1].enabled);
    // The time is recorded even for a voice that starts nothing.
    EXPECT_EQ(10u, chara.m_dwTriggerTime);
    chara.TriggerVoiceSprite(sprites, "MWD001.cog", 250);
    EXPECT_EQ(1u, a.parts[1].enabled);
    EXPECT_EQ(1u, dot.parts[1].enabled);
    EXPECT_EQ(0u, digit.parts[1].enabled);
    EXPECT_EQ(0u, other.parts[1].enabled);
    EXPECT_EQ(0u, a.parts[2].enabled) << "only voice-following sequences";
    EXPECT_EQ(250u, chara.m_dwTriggerTime);
}

// A voice under a folder prefix is tested for "mwd" by its own name.
TEST(CharaCheck, TheMwdTestLooksAtTheVoicesOwnName)
{
    ASSERT_EQ('\\', "表"[1]);
    struct Case {
        const char* name;
        bool starts;
    };
    // The folder "mwd" does not count, the 0x5C inside "表" does not begin a new name, and "v\"
    // leaves an empty name that matches nothing.
    const Case cases[] = {
        {"v\\mwd001.cog", true}, {"a/b\\MWD1.cog", true}, {"mwd\\aa01.cog", false},
        {"表mwd001.cog", false}, {"v\\", false},
    };
    for (const Case& c : cases) {
        PartsSprite a("T1a.pxl");
        Graphic* sprites[] = {&a.g, GRAPHIC_LIST_END(Graphic*)};
        CCharaCheck chara;
        chara.TriggerVoiceSprite(sprites, c.name, 5);
        EXPECT_EQ(c.starts ? 1u : 0u, a.parts[1].enabled) << c.name;
        EXPECT_EQ(5u, chara.m_dwTriggerTime) << c.name;
    }
}

TEST_F(SoundByKindTest, StoppingTheVoiceStopsTheVoiceSequences)
{
    Put("cv", "zz01.ogg", "m44_500.ogg");
    PartsSprite a("T1a.pxl");
    // The sequences are switched on by hand, so the test sees the stop clear them whether or not
    // this voice would have started them. The blinking one has to survive, as it does not depend
    // on the voice.
    a.parts[1].enabled = 1;
    a.parts[2].enabled = 1;
    Graphic* sprites[] = {&a.g, GRAPHIC_LIST_END(Graphic*)};
    m_host.sprites = sprites;
    ASSERT_EQ(1, PlaySoundByKind("zz01", "cv", 1, 0, 0));
    StopSoundChannel(SND_CV);
    EXPECT_EQ(0u, a.parts[1].enabled);
    EXPECT_EQ(1u, a.parts[2].enabled);
    EXPECT_EQ("", Name(SND_CV));
}

TEST_F(SoundByKindTest, AVoiceLoadsItsTimingFileWhenAPartsSpriteIsShown)
{
    Put("cv", "mwd01.ogg", "m44_500.ogg");
    std::string cog(20, '\0');
    // The length of 8 is needed because the literal contains zero bytes. Without it the string
    // would end after the first byte and the file would be 21 bytes long instead of 28.
    cog += std::string("\x10\0\0\0\x20\0\0\0", 8);
    ASSERT_TRUE(WriteFileBytes(m_dir.File("cv\\mwd01.cog"), cog));
    PartsSprite a("T1a.pxl");
    Graphic* sprites[] = {&a.g, GRAPHIC_LIST_END(Graphic*)};
    CCharaCheck chara;
    m_host.sprites = sprites;
    m_host.chara = &chara;
    m_host.now = 777;
    ASSERT_EQ(1, PlaySoundByKind("mwd01", "cv", 1, 0, 0));
    ASSERT_NE(nullptr, chara.m_pVoiceData);
    // The whole file and its size: nothing reads past its end.
    EXPECT_EQ(cog.size(), chara.m_dwDataSize);
    EXPECT_EQ(1u, a.parts[1].enabled);
    EXPECT_EQ(777u, chara.m_dwTriggerTime);
    // In the backlog the data is loaded but the sequences are not started.
    a.parts[1].enabled = 0;
    m_host.backlog = true;
    ASSERT_EQ(1, PlaySoundByKind("mwd01", "cv", 1, 0, 0));
    EXPECT_EQ(0u, a.parts[1].enabled);
}

TEST_F(SoundByKindTest, AVoiceUnderAFolderStartsTheVoiceSequencesFromItsTimingFile)
{
    CreateDirectoryA(m_dir.File("cv\\v").c_str(), nullptr);
    Put("cv", "v\\mwd01.ogg", "m44_500.ogg");
    std::string cog(20, '\0');
    cog += std::string("\x10\0\0\0\x20\0\0\0", 8);
    // The timing file is expected in the same folder as the sound, under the voice's name with the
    // extension .cog.
    ASSERT_TRUE(WriteFileBytes(m_dir.File("cv\\v\\mwd01.cog"), cog));
    PartsSprite a("T1a.pxl");
    Graphic* sprites[] = {&a.g, GRAPHIC_LIST_END(Graphic*)};
    CCharaCheck chara;
    m_host.sprites = sprites;
    m_host.chara = &chara;
    m_host.now = 900;
    ASSERT_EQ(1, PlaySoundByKind("v\\mwd01", "cv", 1, 0, 0));
    EXPECT_EQ("mwd01.ogg", Name(SND_CV));
    ASSERT_NE(nullptr, chara.m_pVoiceData) << "the timing file beside the voice";
    EXPECT_EQ(cog.size(), chara.m_dwDataSize);
    EXPECT_EQ(1u, a.parts[1].enabled);
    EXPECT_EQ(900u, chara.m_dwTriggerTime);
    StopSoundChannel(SND_CV);
}

TEST(CharaCheck, LoadVoiceDataReadsTheWholeFileOrNothing)
{
    CTempDir dir;
    std::string bytes(24, '\x11');
    ASSERT_TRUE(WriteFileBytes(dir.File("v.cog"), bytes));
    CCharaCheck chara;
    EXPECT_EQ(1, chara.LoadVoiceData(nullptr, dir.File("v.cog").c_str(), "v.cog"));
    EXPECT_EQ(24u, chara.m_dwDataSize);
    EXPECT_EQ(0, std::memcmp(chara.m_pVoiceData, bytes.data(), 24));
    // A failed load also drops what was loaded before. If the old data stayed, the new voice would
    // move the sprites by the previous voice's timing.
    EXPECT_EQ(0, chara.LoadVoiceData(nullptr, dir.File("none.cog").c_str(), "none.cog"));
    EXPECT_EQ(nullptr, chara.m_pVoiceData);
    EXPECT_EQ(0u, chara.m_dwDataSize);
}

} // namespace

namespace {

// The voice controls of the sound dialog, as plain child windows of a test window.
class VoiceControlsTest : public ::testing::Test {
protected:
    // Builds eleven rows, each with a trackbar 1040 + i and a check box 150 + i, so a column's two
    // controls are found from the same index. The settings are saved first because the defaults
    // overwrite them.
    void SetUp() override
    {
        m_saved = g_settings;
        DefaultSystemSettings(&g_settings, 3);
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
        // Registers the trackbar window class. Without it the CreateWindowA calls for the
        // trackbars would have no class to create from.
        InitCommonControlsEx(&icc);
        m_hDialog = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        for (int i = 0; i <= 10; ++i) {
            // For a child window the menu argument carries the control's id, hence the cast.
            // GetDlgItem finds the control by that number later.
            CreateWindowA(TRACKBAR_CLASSA, "", WS_CHILD, 0, 20 * i, 100, 20, m_hDialog,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(1040 + i)), nullptr, nullptr);
            CreateWindowA("BUTTON", "", WS_CHILD | BS_CHECKBOX, 120, 20 * i, 20, 20, m_hDialog,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(150 + i)), nullptr, nullptr);
        }
    }
    void TearDown() override
    {
        // Destroying the parent destroys its child controls too, so none of them needs a handle of
        // its own.
        DestroyWindow(m_hDialog);
        g_settings = m_saved;
    }
    // A control that does not exist gives a null handle and reads as disabled, so an expected
    // false does not prove the control is there.
    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(m_hDialog, id)) != FALSE; }
    bool Checked(int id) { return IsDlgButtonChecked(m_hDialog, id) == BST_CHECKED; }
    LRESULT Position(int id) { return SendDlgItemMessageA(m_hDialog, id, TBM_GETPOS, 0, 0); }

    HWND m_hDialog = NULL;
    SystemSettings m_saved;
};

TEST_F(VoiceControlsTest, OnlyTheSwitchedOnGenderIsEnabledAndOthersStaysUsable)
{
    ASSERT_TRUE(m_hDialog != NULL);
    g_settings.voiceGenderBits = 1; // male voices only
    // Both slots of the column get the same level, so the expected position does not depend on
    // which of them the dialog reads.
    g_settings.charVoiceLevel[33] = 30; // "ga" and "bga", column 1048
    g_settings.charVoiceLevel[34] = 30;
    InitVoiceControls(m_hDialog);
    InitVoiceChecks(m_hDialog);
    for (int id = 1040; id <= 1047; ++id)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(1048));
    EXPECT_TRUE(Enabled(1049));
    // The last column stays usable with either gender switched off, because it holds both female
    // and male rows. Box 160 is its check box.
    EXPECT_TRUE(Enabled(1050));
    EXPECT_TRUE(Enabled(160));
    EXPECT_FALSE(Enabled(150));
    EXPECT_EQ(30, Position(1048));
    // Box 158 belongs to trackbar 1048: both are number 8 of their row of controls.
    EXPECT_TRUE(Checked(158));
    // Voices off: nothing is usable.
    g_settings.voiceOn = 0;
    InitVoiceControls(m_hDialog);
    EXPECT_FALSE(Enabled(1048));
    EXPECT_FALSE(Enabled(1050));
}

TEST_F(VoiceControlsTest, ACheckBoxFlipsEverySlotOfItsColumn)
{
    InitVoiceChecks(m_hDialog);
    // With the default settings the voices are switched on, so the first toggle has to switch them
    // off.
    ASSERT_TRUE(Checked(150));
    ToggleVoiceCheck(m_hDialog, 150);
    // aa, baa and bmd share the first column.
    EXPECT_EQ(0, g_settings.charVoiceOn[0]);
    EXPECT_EQ(0, g_settings.charVoiceOn[1]);
    EXPECT_EQ(0, g_settings.charVoiceOn[2]);
    // Slot 3 belongs to the next column and shows that the toggle stops at its own.
    EXPECT_EQ(1, g_settings.charVoiceOn[3]);
    EXPECT_FALSE(Checked(150));
    ToggleVoiceCheck(m_hDialog, 150);
    EXPECT_EQ(1, g_settings.charVoiceOn[1]);
    EXPECT_TRUE(Checked(150));
}

} // namespace
