/*
 * Drives CSoundChannels through Play, FillHalf and Stop and checks the volumes, formats, stream
 * states and exact buffer bytes that result. The stream tests on in-memory buffers have no
 * threads: Play primes half 0, then FillHalf(c, h) stands for playback entering half h and refills
 * the other half, so the calls alternate 0, 1, 0 as notifications would. nStreamState is -1 while
 * data goes on and otherwise names the half that holds the last of it. The last fixture opens a
 * DirectSound device and lets the stream threads do the refills. Both kinds work on the global
 * g_sound record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "framework/AppServices.h"
#include "support/MessageBoxRecorder.h"

namespace {

// The attenuation is three tenths of the squared level, cut toward zero: 99 gives 9801 * 3 / 10 =
// 2940.3, so -2940. Level 100 leaves that curve, which would give -3000, and goes to -10000.
// Levels outside 0 to 100 are clamped to the nearer end.
TEST(SoundVolume, LevelsBecomeAttenuations)
{
    struct Case {
        int level;
        LONG volume;
    };
    const Case cases[] = {
        {0, 0}, {50, -750}, {99, -2940}, {100, -10000}, {-5, 0}, {150, -10000}, {10, -30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.volume, SoundVolumeFromLevel(c.level)) << c.level;
}

// The input is a squared level with its sign turned. -10000 passes through unscaled, because three
// tenths of it would be audible. -3 scales to -0.9 and has to become 0, where rounding down would
// give -1.
TEST(SoundVolume, ScaleKeepsSilenceAndTruncates)
{
    EXPECT_EQ(-10000, ScaleSoundVolume(-10000));
    EXPECT_EQ(-750, ScaleSoundVolume(-2500));
    EXPECT_EQ(-2940, ScaleSoundVolume(-9801));
    EXPECT_EQ(0, ScaleSoundVolume(-3));
}

TEST(SoundFormat, ChannelsHaveTheirRolesFormats)
{
    struct Case {
        int channel;
        WORD channels;
        DWORD rate;
    };
    const Case cases[] = {{SND_BGM, 2, 44100}, {SND_ENV, 2, 22050}, {SND_CV, 1, 44100},
                          {SND_SE0, 2, 22050}, {SND_SE15, 2, 22050}};
    for (const Case& c : cases) {
        WAVEFORMATEX f;
        MakeChannelFormat(c.channel, &f);
        EXPECT_EQ(WAVE_FORMAT_PCM, f.wFormatTag) << c.channel;
        EXPECT_EQ(c.channels, f.nChannels) << c.channel;
        EXPECT_EQ(c.rate, f.nSamplesPerSec) << c.channel;
        EXPECT_EQ(16, f.wBitsPerSample) << c.channel;
        EXPECT_EQ(c.channels * 2u, f.nBlockAlign) << c.channel;
        // SND_BGM gives 44100 * 2 * 2 = 176400 bytes a second, SND_SE0 and SND_CV give 88200.
        // Buffers are sized from this number, so an error here would move the boundary between the
        // halves.
        EXPECT_EQ(c.rate * c.channels * 2, f.nAvgBytesPerSec) << c.channel;
    }
}

class SoundChannelTest : public SoundRecordTest {
protected:
    std::string Path(const char* file) { return SoundData(file); }
};

// 0.3 s of 22050 Hz stereo is 26460 bytes, well inside the 88200 of one half, so priming alone
// reaches the end of the file.
TEST_F(SoundChannelTest, AFileThatEndsIsDrainedAndItsEndPostedOnce)
{
    const int c = 4; // an effect slot that never loops
    std::string pcm = WavData("s22_300.wav");
    ASSERT_EQ(26460u, pcm.size());
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, c, Path("s22_300.wav").c_str()));
    EXPECT_STREQ("s22_300.wav", g_sound.channels[c].szName);
    EXPECT_TRUE(m_buffers[c]->m_bPlaying);
    // The buffer loops even though the sound does not: it is a ring of two halves, and the end is
    // told by the stream state and the message.
    EXPECT_TRUE(m_buffers[c]->m_bLooping);

    // Priming wrote the first half: the data, then silence; the stream drains at notification 0.
    std::vector<BYTE> first = HalfBytes(c, 0);
    EXPECT_EQ(0, std::memcmp(first.data(), pcm.data(), pcm.size()));
    EXPECT_TRUE(AllZero(first, pcm.size(), first.size()));
    EXPECT_EQ(0, g_sound.channels[c].nStreamState);

    // Playback enters the first half: the idle second half is written silent.
    std::fill(m_buffers[c]->m_bytes.begin() + Half(c), m_buffers[c]->m_bytes.end(), 0x5A);
    // The 0x5A fill makes this check count: a fake buffer starts zeroed, so a call that wrote
    // nothing would otherwise pass for silence. No message may come yet, since the data in half 0
    // is just starting to play.
    EXPECT_EQ(1, CSoundChannels::FillHalf(&g_sound, c, 0));
    EXPECT_TRUE(AllZero(HalfBytes(c, 1), 0, Half(c)));
    EXPECT_TRUE(DrainEndMessages().empty());

    // Playback enters the silent half: the end is posted, once; nothing but silence follows.
    EXPECT_EQ(1, CSoundChannels::FillHalf(&g_sound, c, 1));
    EXPECT_TRUE(AllZero(m_buffers[c]->m_bytes, 0, m_buffers[c]->m_bytes.size()))
        << "the half with the last data is silenced, so it does not play again";
    EXPECT_EQ(std::vector<int>{c}, DrainEndMessages());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(1, CSoundChannels::FillHalf(&g_sound, c, i % 2));
    EXPECT_TRUE(DrainEndMessages().empty());
    EXPECT_TRUE(AllZero(m_buffers[c]->m_bytes, 0, m_buffers[c]->m_bytes.size()));
    EXPECT_EQ(1, g_sound.channels[c].bEndPosted);
    // The buffer goes on playing silence until the UI thread stops it.
    EXPECT_TRUE(m_buffers[c]->m_bPlaying);
}

TEST_F(SoundChannelTest, AShortWavOnALoopingChannelRepeatsInEveryHalf)
{
    const int c = SND_SE0;
    g_soundState.seMode = 2;
    std::string pcm = WavData("s22_300.wav");
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, c, Path("s22_300.wav").c_str()));
    // Round 0 looks at what Play primed. In later rounds playback enters the opposite half first,
    // hence 1 - half, and the refill lands in half.
    for (int round = 0; round < 4; ++round) {
        int half = round % 2;
        if (round > 0) {
            ASSERT_EQ(1, CSoundChannels::FillHalf(&g_sound, c, 1 - half));
        }
        std::vector<BYTE> bytes = HalfBytes(c, half);
        // The first half: the file, the file again from its start, silence. Each later half
        // finds the reader at the end: one more start from the beginning, then silence.
        size_t copies = round == 0 ? 2 : 1;
        // The primed half holds 2 * 26460 = 52920 bytes of sound and 35280 of silence, a later one
        // 26460 and 61740. One refill restarts the file once and does not pack the half with
        // repeats.
        for (size_t k = 0; k < copies; ++k)
            EXPECT_EQ(0, std::memcmp(bytes.data() + k * pcm.size(), pcm.data(), pcm.size()))
                << round << " " << k;
        EXPECT_TRUE(AllZero(bytes, copies * pcm.size(), bytes.size())) << round;
        EXPECT_EQ(-1, g_sound.channels[c].nStreamState) << round;
    }
    EXPECT_TRUE(DrainEndMessages().empty());
}

// A little-endian 32-bit field of a byte string.
unsigned Field32(const std::string& bytes, size_t at)
{
    // Starts at the highest byte, so 70 9D 01 00 builds up to 0x19D70 = 105840. The cast stops
    // bytes from 0x80 up from being sign-extended over those already gathered. at + 3 must lie
    // inside the string.
    unsigned v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Overwrites four bytes in place, lowest first, and does not grow the string, so the field must
// already exist.
void SetField32(std::string* bytes, size_t at, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST_F(SoundChannelTest, AWavOfOddSizeOrCutInsideAFrameRepeatsOnWholeFrames)
{
    // sox's 1.2 s of 22050 Hz stereo, longer than a half: each refill reads on where the last
    // one stopped and loops once. Every repeat must start on a frame of four bytes.
    const int c = SND_SE0;
    g_soundState.seMode = 2;
    const std::string original = FileBytes(SoundData("s22_1200.wav"));
    const size_t at = original.find("data");
    ASSERT_NE(std::string::npos, at);
    const unsigned size = Field32(original, at + 4);
    ASSERT_EQ(105840u, size);
    // Adding bytes to the file or cutting some off changes the sound data as planned only if no
    // other chunk follows it.
    ASSERT_EQ(original.size(), at + 8 + size) << "the data chunk ends the file";
    const std::string pcm = original.substr(at + 8, size);

    struct Case {
        const char* what;
        int change; // > 0: bytes added to the data chunk; < 0: bytes cut off the file
    };
    const Case cases[] = {
        {"data one byte longer", 1},
        {"data three bytes longer", 3},
        {"cut inside a sample", -1},
        {"cut between the samples of a frame", -2},
        {"cut inside the second sample", -3},
    };
    CTempDir dir;
    int n = 0;
    for (const Case& k : cases) {
        std::string file;
        if (k.change > 0) {
            file = original + std::string(static_cast<size_t>(k.change), '\x55');
            SetField32(&file, at + 4, size + k.change);
            if (k.change % 2)
                file += '\0'; // the pad byte of a chunk of odd size
            // The RIFF size counts what follows its own field, hence 8 bytes less than the file.
            SetField32(&file, 4, static_cast<unsigned>(file.size() - 8));
        } else {
            // A cut file keeps its old size fields, so the reader has to notice the end by running
            // out of bytes. Losing one to three bytes spoils the last frame, so 105836 of the
            // 105840 bytes repeat.
            file = original.substr(0, original.size() - static_cast<size_t>(-k.change));
        }
        // Whole frames only: a partial one at the end is left out.
        const std::string whole = k.change > 0 ? pcm : pcm.substr(0, size - 4);
        std::string path = dir.File("odd" + std::to_string(++n) + ".wav");
        ASSERT_TRUE(WriteFileBytes(path, file));
        ASSERT_EQ(1, CSoundChannels::Play(&g_sound, c, path.c_str())) << k.what;

        // Six halves in the order they play: the primed first half, then each refill.
        std::string heard;
        // Six halves are 529200 bytes, about five passes of the file, so the joins fall at
        // different places in the halves. A repeat that began off a frame would shift the bytes
        // after it.
        for (int round = 0; round < 6; ++round) {
            int half = round % 2;
            if (round > 0) {
                ASSERT_EQ(1, CSoundChannels::FillHalf(&g_sound, c, 1 - half)) << k.what;
            }
            std::vector<BYTE> bytes = HalfBytes(c, half);
            heard.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        std::string expected;
        while (expected.size() < heard.size())
            expected += whole;
        expected.resize(heard.size());
        // Finding the first difference by hand lets a failure name an offset instead of printing
        // half a megabyte of samples.
        size_t first = 0;
        while (first < heard.size() && heard[first] == expected[first])
            ++first;
        EXPECT_EQ(heard.size(), first) << k.what << ": the sound differs from byte " << first;
        EXPECT_EQ(-1, g_sound.channels[c].nStreamState) << k.what;
        EXPECT_TRUE(DrainEndMessages().empty()) << k.what;
        // Closes the reader and clears the name, so the next case starts on an idle channel.
        EXPECT_EQ(1, CSoundChannels::Stop(&g_sound, c));
    }
}

TEST_F(SoundChannelTest, AWavWithLessThanAFrameEndsOnALoopingChannel)
{
    // Nothing whole to repeat: the loop ends instead of streaming silence for ever.
    const int c = SND_SE0;
    g_soundState.seMode = 2;
    const std::string original = FileBytes(SoundData("s22_300.wav"));
    const size_t at = original.find("data");
    ASSERT_NE(std::string::npos, at);
    // Keeps the headers and three data bytes, one short of a stereo frame. The size fields and the
    // pad byte are then made to agree, so the missing frame is the one unusual thing about the
    // file.
    std::string file = original.substr(0, at + 8 + 3);
    SetField32(&file, at + 4, 3);
    file += '\0';
    SetField32(&file, 4, static_cast<unsigned>(file.size() - 8));
    CTempDir dir;
    std::string path = dir.File("tiny.wav");
    ASSERT_TRUE(WriteFileBytes(path, file));
    // Play still answers 1: the stream starts, silent, with its end already due after half 0.
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, c, path.c_str()));
    EXPECT_TRUE(AllZero(HalfBytes(c, 0), 0, Half(c)));
    EXPECT_EQ(0, g_sound.channels[c].nStreamState);
    // Notifications 0, 1, 0: the second posts the end and the third must not add another.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, CSoundChannels::FillHalf(&g_sound, c, i % 2));
    EXPECT_EQ(std::vector<int>{c}, DrainEndMessages());
}

TEST_F(SoundChannelTest, ABufferThatDoesNotPlayLeavesTheChannelIdle)
{
    const int c = SND_SE0 + 2;
    // A refused start must leave nothing behind: no open reader, no name, no primed sound. One WAV
    // and one Ogg file cover both readers.
    m_buffers[c]->m_hrPlay = DSERR_BUFFERLOST;
    for (const char* file : {"s22_300.wav", "s22_400.ogg"}) {
        EXPECT_EQ(0, CSoundChannels::Play(&g_sound, c, Path(file).c_str())) << file;
        const SoundChannel& ch = g_sound.channels[c];
        EXPECT_STREQ("", ch.szName) << file;
        EXPECT_EQ(SRK_NONE, ch.nReader) << file;
        EXPECT_EQ(nullptr, ch.hMmio) << file;
        EXPECT_EQ(nullptr, ch.pFileFormat) << file;
        EXPECT_EQ(0, ch.bVorbisOpen) << file;
        EXPECT_EQ(nullptr, ch.pFile) << file;
        EXPECT_FALSE(m_buffers[c]->m_bPlaying) << file;
        EXPECT_TRUE(AllZero(m_buffers[c]->m_bytes, 0, m_buffers[c]->m_bytes.size())) << file;
    }
    // Once the buffer plays again, the same file starts: the channel did not keep its name.
    m_buffers[c]->m_hrPlay = DS_OK;
    // A kept name would make this look like a request for the file already playing, which Play
    // answers with 0.
    EXPECT_EQ(1, CSoundChannels::Play(&g_sound, c, Path("s22_400.ogg").c_str()));
    EXPECT_STREQ("s22_400.ogg", g_sound.channels[c].szName);
    EXPECT_TRUE(m_buffers[c]->m_bPlaying);
    EXPECT_TRUE(DrainEndMessages().empty());
}

TEST_F(SoundChannelTest, AShortOggOnALoopingChannelRepeatsFromItsStart)
{
    const int c = SND_ENV;
    g_soundState.envMode = 2;
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, c, Path("s22_400.ogg").c_str()));
    std::vector<BYTE> bytes = HalfBytes(c, 0);
    const size_t once = 35280; // 0.4 s of 22050 Hz stereo 16-bit
    EXPECT_FALSE(AllZero(bytes, 0, once));
    // Two copies take 70560 bytes and leave 17640 of the 88200-byte half silent. They must match
    // byte for byte, so the decoder has to begin again at the first sample.
    EXPECT_EQ(0, std::memcmp(bytes.data(), bytes.data() + once, once));
    EXPECT_TRUE(AllZero(bytes, 2 * once, bytes.size()));
    EXPECT_EQ(-1, g_sound.channels[c].nStreamState);
}

TEST_F(SoundChannelTest, OggMusicFillsWholeSecondsAndEndsWithTheRest)
{
    const int c = SND_BGM;
    g_soundState.musicMode = 1;
    // A half on this channel is 176400 bytes, one second, so 1.5 s of music fills half 0 and
    // leaves 88200 bytes for the next refill.
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, c, Path("s44_1500.ogg").c_str()));
    EXPECT_EQ(-1, g_sound.channels[c].nStreamState) << "a whole second was there";
    std::vector<BYTE> first = HalfBytes(c, 0);
    EXPECT_FALSE(AllZero(first, first.size() - 4000, first.size()));
    ASSERT_EQ(1, CSoundChannels::FillHalf(&g_sound, c, 0));
    std::vector<BYTE> second = HalfBytes(c, 1);
    // Half a second remained.
    EXPECT_FALSE(AllZero(second, 80000, 88000));
    // The 2000 bytes past 88200 leave room for a decoded length that is not exactly half a second.
    EXPECT_TRUE(AllZero(second, 88200 + 2000, second.size()));
    // The last data went into half 1 this time, so the state is 1, not 0.
    EXPECT_EQ(1, g_sound.channels[c].nStreamState);
}

TEST_F(SoundChannelTest, TheSameFileAgainDoesNotRestart)
{
    std::string path = Path("s22_1200.wav");
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, 5, path.c_str()));
    // The answer 0 means that nothing was started: the running buffer sees neither a second Play
    // nor a Stop.
    EXPECT_EQ(0, CSoundChannels::Play(&g_sound, 5, path.c_str()));
    EXPECT_EQ(1, m_buffers[5]->m_nPlays);
    EXPECT_EQ(0, m_buffers[5]->m_nStops);
    EXPECT_STREQ("s22_1200.wav", g_sound.channels[5].szName);
}

TEST_F(SoundChannelTest, FilesOfAnotherFormatThanTheChannelsAreRefused)
{
    struct Case {
        int channel;
        const char* file;
    };
    const Case cases[] = {
        {SND_BGM, "s22_400.ogg"}, // rate
        {SND_BGM, "m44_500.ogg"}, // channel count
        {SND_CV, "s44_1500.ogg"}, // channel count
        {SND_SE0, "s22_8bit.wav"},     // sample size
        {SND_BGM, "s22_1200.wav"},   // rate
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so that the count below is the boxes of one file.
        CMessageBoxRecorder boxes;
        EXPECT_EQ(0, CSoundChannels::Play(&g_sound, c.channel, Path(c.file).c_str())) << c.file;
        EXPECT_STREQ("", g_sound.channels[c.channel].szName) << c.file;
        EXPECT_FALSE(m_buffers[c.channel]->m_bPlaying) << c.file;
        ASSERT_EQ(1u, boxes.Boxes().size()) << c.file;
        EXPECT_EQ("エラー", boxes.Boxes()[0].caption);
        EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find(c.file)) << boxes.Boxes()[0].text;
        EXPECT_EQ(nullptr, g_sound.channels[c.channel].pFileFormat) << c.file;
        EXPECT_EQ(0, g_sound.channels[c.channel].bVorbisOpen) << c.file;
    }
}

TEST_F(SoundChannelTest, NamesWithoutOrWithAnUnknownExtensionAreRefused)
{
    struct Case {
        const char* path;
        const char* caption;
        const char* text;
    };
    // The dot in the second path belongs to a folder. Taking the last dot of the whole path would
    // find an extension there and give the message of the third case instead.
    const Case cases[] = {
        {"C:\\x\\music", "デバッグ", "不正なBGMが指定されました。"},
        {"C:\\x.y\\music", "デバッグ", "不正なBGMが指定されました。"},
        {"C:\\x\\music.mp3", "デバッグ", "指定サウンドファイル：C:\\x\\music.mp3 は不正なファイルです。"},
    };
    for (const Case& c : cases) {
        CMessageBoxRecorder boxes;
        EXPECT_EQ(0, CSoundChannels::Play(&g_sound, SND_BGM, c.path)) << c.path;
        ASSERT_EQ(1u, boxes.Boxes().size()) << c.path;
        EXPECT_EQ(c.caption, boxes.Boxes()[0].caption);
        EXPECT_EQ(c.text, boxes.Boxes()[0].text);
    }
}

TEST_F(SoundChannelTest, AMissingFileFailsSilently)
{
    CMessageBoxRecorder boxes;
    // Ogg and WAV files go through different readers, so each is tried. The answer 0 alone tells
    // the caller.
    EXPECT_EQ(0, CSoundChannels::Play(&g_sound, SND_BGM, Path("absent.ogg").c_str()));
    EXPECT_EQ(0, CSoundChannels::Play(&g_sound, SND_SE0, Path("absent.wav").c_str()));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SoundChannelTest, StopClosesTheReaderAndClearsTheName)
{
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, SND_BGM, Path("s44_1500.ogg").c_str()));
    ASSERT_EQ(1, g_sound.channels[SND_BGM].bVorbisOpen);
    EXPECT_EQ(1, CSoundChannels::Stop(&g_sound, SND_BGM));
    EXPECT_FALSE(m_buffers[SND_BGM]->m_bPlaying);
    // Stop leaves the buffer at the volume of the music setting and, as checked below, silent in
    // both halves.
    EXPECT_EQ(SoundVolumeFromLevel(g_settings.musicLevel), m_buffers[SND_BGM]->m_lVolume);
    EXPECT_STREQ("", g_sound.channels[SND_BGM].szName);
    EXPECT_EQ(0, g_sound.channels[SND_BGM].bVorbisOpen);
    EXPECT_EQ(nullptr, g_sound.channels[SND_BGM].pFile);
    EXPECT_TRUE(AllZero(m_buffers[SND_BGM]->m_bytes, 0, m_buffers[SND_BGM]->m_bytes.size()));
    // Stopping an idle channel returns at once.
    EXPECT_EQ(1, CSoundChannels::Stop(&g_sound, SND_BGM));
}

TEST_F(SoundChannelTest, AnotherFileReplacesThePlayingOne)
{
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, SND_SE0, Path("s22_1200.wav").c_str()));
    // There is no Stop in between: Play itself has to shut down the WAV stream before the Ogg
    // reader takes over the channel.
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, SND_SE0, Path("s22_400.ogg").c_str()));
    EXPECT_STREQ("s22_400.ogg", g_sound.channels[SND_SE0].szName);
    EXPECT_EQ(SRK_OGG, g_sound.channels[SND_SE0].nReader);
    EXPECT_EQ(nullptr, g_sound.channels[SND_SE0].hMmio) << "the WAV reader was closed";
    EXPECT_EQ(nullptr, g_sound.channels[SND_SE0].pFileFormat);
}

TEST_F(SoundChannelTest, TheVoiceVolumeMixesInTheSpeakersLevel)
{
    g_settings.voiceLevel = 20;
    g_settings.charVoiceLevel[7] = 50;
    // The slot picks charVoiceLevel[7]. Its 50 moves the base level of 20 halfway to 100. Higher
    // levels are quieter, so a speaker's level can lower the voice below the general setting but
    // not raise it above.
    g_currentVoiceSlot = 7;
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, SND_CV, Path("m44_500.ogg").c_str()));
    // 20 + (100 - 20) * 50 / 100 = 60.
    EXPECT_EQ(SoundVolumeFromLevel(60), m_buffers[SND_CV]->m_lVolume);
    // The fixture resets g_settings but does not touch this global, so the test must not leave 7
    // in it.
    g_currentVoiceSlot = 127;
}

TEST_F(SoundChannelTest, AnUnusableRecordDoesNothing)
{
    g_sound.bUsable = 0;
    EXPECT_EQ(0, CSoundChannels::Play(&g_sound, SND_SE0, SoundData("s22_1200.wav").c_str()));
    EXPECT_EQ(0, CSoundChannels::Stop(&g_sound, SND_SE0));
    EXPECT_EQ(0, CSoundChannels::FillHalf(&g_sound, SND_SE0, 0));
    EXPECT_EQ(0, m_buffers[SND_SE0]->m_nPlays);
    EXPECT_EQ(0, m_buffers[SND_SE0]->m_nLocks);
    // The fixture's teardown stops each channel, and Stop does nothing on an unusable record.
    g_sound.bUsable = 1;
}

TEST_F(SoundChannelTest, SetVolumeRawTakesSquaredLevels)
{
    struct Case {
        int squared;
        LONG volume;
    };
    // The argument is a level already squared: 3600 is level 60 and gives 3600 * 3 / 10 = 1080.
    // From 10000 up the result is silence, and below 0 no attenuation.
    const Case cases[] = {{0, 0}, {3600, -1080}, {10000, -10000}, {20000, -10000}, {-4, 0}};
    for (const Case& c : cases) {
        CSoundChannels::SetVolumeRaw(&g_sound, SND_BGM, c.squared);
        EXPECT_EQ(c.volume, m_buffers[SND_BGM]->m_lVolume) << c.squared;
    }
}

// The real device: DirectSound on ALSA's null device, the 19 threads and their notifications.
class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateSoundLocks();
        DefaultSystemSettings(&g_settings, 3);
        g_soundState = SoundState();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SoundDeviceTestWindow";
        // The result is ignored: when the test is repeated in one process the class already
        // exists, and the window can still be created from it.
        RegisterClassA(&wc);
        m_hWnd = CreateWindowA("SoundDeviceTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                               nullptr, nullptr, wc.hInstance, nullptr);
        // TearDown releases the record even if Init failed or was not reached, so its pointers and
        // handles must start as null.
        std::memset(&g_sound, 0, sizeof(g_sound));
    }
    void TearDown() override
    {
        // Goes first, while the window that the stream threads post to still exists. After a
        // complete run the test has already released the record, so Release has to accept a second
        // call.
        CSoundChannels::Release(&g_sound);
        SetAppServices(nullptr, nullptr);
        DestroyWindow(m_hWnd);
    }
    // Static because the lambda given to SetAppServices captures nothing and so cannot reach
    // m_hWnd.
    static HWND s_hMain;
    HWND m_hWnd = NULL;
};

HWND SoundDeviceTest::s_hMain = NULL;

TEST_F(SoundDeviceTest, AStreamPlaysToItsEndOnItsOwnThread)
{
    ASSERT_TRUE(m_hWnd != NULL);
    ASSERT_EQ(1, CSoundChannels::Init(m_hWnd, &g_sound));
    // The stream threads post the end to the main window.
    s_hMain = m_hWnd;
    SetAppServices([]() { return s_hMain; }, nullptr);
    // Play answers 0 while this is 0, so it is set once Init has succeeded.
    g_sound.bUsable = 1;
    for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c) {
        EXPECT_TRUE(g_sound.channels[c].pBuffer != nullptr) << c;
        EXPECT_TRUE(g_sound.channels[c].hThread != NULL) << c;
        EXPECT_EQ(2 * g_sound.channels[c].pFormat->nAvgBytesPerSec,
                  g_sound.channels[c].desc.dwBufferBytes) << c;
    }
    MSG msg;
    PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, 6, SoundData("s22_300.wav").c_str()));
    // The thread posts the end once the silent half plays (about two seconds in); none follows.
    int ends = 0;
    DWORD start = GetTickCount();
    DWORD firstEnd = 0;
    // The unsigned difference stays right if the tick count wraps. Twenty seconds bounds the wait
    // if no end arrives.
    while (GetTickCount() - start < 20000) {
        while (PeekMessageA(&msg, m_hWnd, WM_SOUND_STREAM_END, WM_SOUND_STREAM_END, PM_REMOVE)) {
            EXPECT_EQ(6u, msg.wParam);
            if (++ends == 1)
                firstEnd = GetTickCount();
        }
        // 1500 ms is longer than the one second of a half, so another notification falls inside
        // the wait and a second message would be counted.
        if (ends && GetTickCount() - firstEnd > 1500)
            break;
        Sleep(20);
    }
    EXPECT_EQ(1, ends);
    EXPECT_EQ(1, CSoundChannels::Stop(&g_sound, 6));
    EXPECT_STREQ("", g_sound.channels[6].szName);
    CSoundChannels::Release(&g_sound);
    for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c) {
        EXPECT_EQ(NULL, g_sound.channels[c].hThread) << c;
        EXPECT_EQ(nullptr, g_sound.channels[c].pBuffer) << c;
    }
    EXPECT_EQ(nullptr, g_sound.pDirectSound);
}

} // namespace
