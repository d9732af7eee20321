/*
 * Tests the Ogg and WAV readers on sample sounds and on files built byte by byte. The Ogg tests
 * share one zeroed channel record: a format is set, a file or a memory image is opened, and PCM is
 * pulled in pieces of up to a second until a read gives 0. The WAV tests go from WavOpen, which
 * fills the handle, format and RIFF chunk, to WavSeekData, which finds the data chunk, and then to
 * WavRead. The byte builders between the two fixtures nest: samples or format fields go into
 * chunks, and chunks into a RIFF form.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "SoundFixtures.h"
#include "game/sound/SoundReaders.h"
#include "support/MessageBoxRecorder.h"

namespace {

// A channel record of its own for the readers, in the given channel's format.
class OggReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateSoundLocks();
        m_pChannel.reset(new SoundChannel());
        std::memset(m_pChannel.get(), 0, sizeof(SoundChannel));
        // Has to follow the memset, which would wipe the pFormat pointer set here.
        UseFormatOf(SND_ENV);
    }
    void TearDown() override
    {
        OggClose(m_pChannel.get());
    }
    void UseFormatOf(int channel) { MakeChannelFormat(channel, &m_format); m_pChannel->pFormat = &m_format; }

    // Puts bytes into the channel's file image, as an archive entry would arrive.
    void SetImage(const std::string& bytes)
    {
        // The image comes from the process heap and passes to the record: the reader frees it on
        // close or on a failed open. An earlier pImage is overwritten without being freed, so call
        // this on a record that holds none. The extra byte is not counted in dwImageSize.
        m_pChannel->pImage = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, bytes.size() + 1));
        std::memcpy(m_pChannel->pImage, bytes.data(), bytes.size());
        m_pChannel->dwImageSize = static_cast<DWORD>(bytes.size());
    }

    // Every byte the stream gives, read second by second.
    std::string ReadAll()
    {
        std::string all;
        // The limit of 100 reads ends the loop even if a reader never gives 0. Passing 0 as the
        // bytes already held puts each second at the start of decode, so it must be appended
        // before the next read.
        for (int i = 0; i < 100; ++i) {
            DWORD n = OggReadPcm(m_pChannel.get(), 0);
            if (n == 0)
                break;
            all.append(reinterpret_cast<const char*>(m_pChannel->decode), n);
        }
        return all;
    }

    std::unique_ptr<SoundChannel> m_pChannel;
    WAVEFORMATEX m_format;
};

TEST_F(OggReaderTest, AStreamShorterThanASecondGivesItsBytesThenNothing)
{
    ASSERT_EQ(0, OggOpen(m_pChannel.get(), SoundData("s22_400.ogg").c_str()));
    // 0.4 seconds of 22050 Hz, 16-bit stereo: 0.4 * 22050 * 4 = 35280 bytes, below the 88200 of a
    // whole second.
    EXPECT_EQ(35280u, OggReadPcm(m_pChannel.get(), 0));
    EXPECT_EQ(0u, OggReadPcm(m_pChannel.get(), 0));
    EXPECT_EQ(0u, m_pChannel->dwCarry);
}

TEST_F(OggReaderTest, AfterASeekTheCountIncludesWhatTheHalfHolds)
{
    ASSERT_EQ(0, OggOpen(m_pChannel.get(), SoundData("s22_400.ogg").c_str()));
    std::string first = ReadAll();
    ASSERT_EQ(35280u, first.size());
    ASSERT_EQ(1, OggSeekPcm(m_pChannel.get(), 0));
    const DWORD have = 1000;
    // The second argument is how many bytes decode already holds. New sound goes behind them and
    // the result is the fill level, not the bytes added: 1000 + 35280 = 36280. The seek to 0 makes
    // the finished stream give the same bytes again.
    EXPECT_EQ(have + 35280, OggReadPcm(m_pChannel.get(), have));
    EXPECT_EQ(0, std::memcmp(m_pChannel->decode + have, first.data(), first.size()));
}

TEST_F(OggReaderTest, MusicGivesOneSecondPerRead)
{
    UseFormatOf(SND_BGM);
    ASSERT_EQ(0, OggOpen(m_pChannel.get(), SoundData("s44_1500.ogg").c_str()));
    // A second of music is 44100 * 4 = 176400 bytes, so a sound of 1.5 seconds takes one full
    // read, one of 88200 bytes, and a last one that gives 0.
    EXPECT_EQ(176400u, OggReadPcm(m_pChannel.get(), 0));
    EXPECT_EQ(88200u, OggReadPcm(m_pChannel.get(), 0));
    EXPECT_EQ(0u, OggReadPcm(m_pChannel.get(), 0));
}

TEST_F(OggReaderTest, AMemoryImageDecodesAsTheFileButCannotSeek)
{
    UseFormatOf(SND_CV);
    ASSERT_EQ(0, OggOpen(m_pChannel.get(), SoundData("m44_500.ogg").c_str()));
    std::string fromFile = ReadAll();
    OggClose(m_pChannel.get());
    ASSERT_EQ(44100u, fromFile.size());

    std::string bytes = FileBytes(SoundData("m44_500.ogg"));
    SetImage(bytes);
    CMessageBoxRecorder boxes;
    ASSERT_EQ(0, OggOpenMemory(m_pChannel.get(), static_cast<DWORD>(bytes.size())));
    EXPECT_EQ(fromFile, ReadAll());
    EXPECT_EQ(0, OggSeekPcm(m_pChannel.get(), 0));
    EXPECT_TRUE(boxes.Boxes().empty()) << "a stream thread reports nothing";
    // TearDown closes the same record once more, so OggClose must also accept one that is already
    // closed.
    EXPECT_EQ(1, OggClose(m_pChannel.get()));
    EXPECT_EQ(nullptr, m_pChannel->pImage) << "the closing reader frees the image";
}

TEST_F(OggReaderTest, TruncatedAndCorruptedImagesEndEarlyOrFailToOpen)
{
    // Headers in the first 3,665 bytes, then five pages of sound.
    std::string bytes = FileBytes(SoundData("s22_3000.ogg"));
    // Pins the sample file, because the cuts below depend on its layout: 14000 and the damaged
    // bytes 11696 to 11759 lie in the sound, behind the 3665 header bytes, while a cut at 100
    // falls inside the headers.
    ASSERT_EQ(23392u, bytes.size());
    struct Case {
        const char* what;
        std::string image;
        bool opens;
    };
    std::string corrupted = bytes;
    // XOR with a value other than zero changes all 64 bytes, whatever they held before.
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        corrupted[i] = static_cast<char>(corrupted[i] ^ 0xA5);
    std::string badHead = bytes;
    badHead[0] = 'X';
    const Case cases[] = {
        {"cut in its audio", bytes.substr(0, 14000), true},
        {"audio corrupted", corrupted, true},
        {"cut in its headers", bytes.substr(0, 100), false},
        {"no Ogg page", badHead.substr(0, 200), false},
    };
    for (const Case& c : cases) {
        // Close before SetUp replaces the record, since the record holds the only pointers to the
        // last case's stream and image.
        TearDown();
        SetUp();
        SetImage(c.image);
        CMessageBoxRecorder boxes;
        int opened = OggOpenMemory(m_pChannel.get(), static_cast<DWORD>(c.image.size()));
        if (!c.opens) {
            EXPECT_EQ(-1, opened) << c.what;
            ASSERT_EQ(1u, boxes.Boxes().size()) << c.what;
            EXPECT_EQ("PCMデータのオープンに失敗しました。", boxes.Boxes()[0].text);
            EXPECT_EQ(nullptr, m_pChannel->pImage) << c.what;
            continue;
        }
        ASSERT_EQ(0, opened) << c.what;
        std::string pcm = ReadAll();
        // 3 * 22050 * 4 = 264600 is the undamaged length, so damage must cost some sound. What
        // remains must still be whole frames of 4 bytes, or the left and right samples would slip.
        EXPECT_LT(pcm.size(), 264600u) << c.what; // three seconds
        EXPECT_EQ(0u, pcm.size() % 4) << c.what;
        EXPECT_GT(pcm.size(), 0u) << c.what;
        EXPECT_TRUE(boxes.Boxes().empty()) << c.what;
    }
}

TEST_F(OggReaderTest, AFileThatIsNoOggIsReported)
{
    CMessageBoxRecorder boxes;
    EXPECT_EQ(-1, OggOpen(m_pChannel.get(), SoundData("s22_300.wav").c_str()));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("PCMデータのオープンに失敗しました。", boxes.Boxes()[0].text);
    EXPECT_EQ("エラー", boxes.Boxes()[0].caption);
    EXPECT_EQ(nullptr, m_pChannel->pFile);
    EXPECT_EQ(-1, OggOpen(m_pChannel.get(), SoundData("absent.ogg").c_str()));
    // The recorder keeps the box from the first open, so a count still at 1 means the second open
    // added none.
    EXPECT_EQ(1u, boxes.Boxes().size()) << "a missing file says nothing";
}

// Little-endian words for hand-made files.
std::string U32(unsigned v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// Keeps the low two bytes, which come first in little-endian order; larger values lose their upper
// half.
std::string U16(unsigned v)
{
    return U32(v).substr(0, 2);
}

// The id must have four characters, so "fmt " needs its blank. The size field counts the body
// without padding, though an odd body gets a zero byte behind it: 5 bytes of body give 4 + 4 + 5 +
// 1 = 14 bytes, with 5 as the stored size.
std::string Chunk(const char* id, const std::string& body)
{
    std::string c = std::string(id, 4) + U32(static_cast<unsigned>(body.size())) + body;
    if (body.size() % 2)
        c += '\0';
    return c;
}

// The 16-byte PCM form of the format, without the extra-size word. The defaults give frames of 2 *
// 16 / 8 = 4 bytes and 22050 * 4 = 88200 bytes per second.
std::string PcmFormat(unsigned channels = 2, unsigned rate = 22050, unsigned bits = 16)
{
    unsigned align = channels * bits / 8;
    return U16(1) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
}

// The size counts the form type and the chunks but not the first 8 bytes: with just a default
// format chunk of 24 bytes it is 28, in a file of 36.
std::string Riff(const std::string& form, const std::string& chunks)
{
    return "RIFF" + U32(static_cast<unsigned>(4 + chunks.size())) + form + chunks;
}

// Bytes run 3, 10, 17 and so on, and repeat after 256, so lost or shifted data shows in a
// comparison unless the shift is a multiple of 256.
std::string Samples(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7 + 3);
    return s;
}

class WavReaderTest : public ::testing::Test {
protected:
    // Writes the bytes and opens them; the result of WavOpen, then of WavSeekData.
    HRESULT Open(const std::string& bytes)
    {
        // Lets a test call Open repeatedly without leaking the last handle and format.
        Close();
        m_strPath = m_dir.File("t.wav");
        WriteFileBytes(m_strPath, bytes);
        HRESULT hr = WavOpen(m_strPath.c_str(), &m_hMmio, &m_pFormat, &m_riff);
        if (FAILED(hr))
            return hr;
        return WavSeekData(m_hMmio, &m_data, &m_riff);
    }
    // Everything the data chunk gives, in reads of capacity bytes.
    std::string ReadAll(DWORD capacity)
    {
        std::string out;
        std::string buffer(capacity, '\0');
        for (int i = 0; i < 1000; ++i) {
            DWORD end = 0;
            // With offset 0, end equals the number of bytes read. A failed read ends the loop just
            // as the end of the data does, so callers must compare the result with what they
            // expect.
            if (FAILED(WavRead(m_hMmio, capacity, reinterpret_cast<BYTE*>(&buffer[0]), &m_data, &end, 0)) ||
                end == 0)
                break;
            out.append(buffer.data(), end);
        }
        return out;
    }
    void Close()
    {
        if (m_hMmio)
            WavClose(m_hMmio);
        m_hMmio = NULL;
        FreeWaveFormat(&m_pFormat);
    }
    // Runs before the members are destroyed, so the file is closed while m_dir still exists.
    void TearDown() override { Close(); }

    CTempDir m_dir;
    std::string m_strPath;
    HMMIO m_hMmio = NULL;
    WAVEFORMATEX* m_pFormat = nullptr;
    MMCKINFO m_riff = {};
    // WavRead counts cksize down as it reads, so it holds what is left of the data.
    MMCKINFO m_data = {};
};

TEST_F(WavReaderTest, BadFilesFailToOpenWithoutAFormat)
{
    std::string data = Chunk("data", Samples(400));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"not RIFF", "RIFX" + Riff("WAVE", Chunk("fmt ", PcmFormat()) + data).substr(4)},
        {"not WAVE", Riff("AVI ", Chunk("fmt ", PcmFormat()) + data)},
        {"short fmt", Riff("WAVE", Chunk("fmt ", PcmFormat().substr(0, 14)) + data)},
        {"no fmt", Riff("WAVE", data)},
        {"fmt cut by the file's end", Riff("WAVE", "fmt " + U32(16) + PcmFormat().substr(0, 8))},
        {"empty", ""},
        {"only a header", "RIFF"},
        {"non-PCM with its extra size cut", Riff("WAVE", Chunk("fmt ", U16(2) + PcmFormat().substr(2)) )},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(FAILED(Open(c.bytes))) << c.what;
        // Open also fails when just the data chunk is missing, as in the last case. The null
        // format shows that WavOpen itself refused the file.
        EXPECT_EQ(nullptr, m_pFormat) << c.what;
    }
}

TEST_F(WavReaderTest, AFileWithoutDataOpensButFindsNoData)
{
    std::string bytes = Riff("WAVE", Chunk("fmt ", PcmFormat()) + Chunk("LIST", "INFOxxxx"));
    m_strPath = m_dir.File("t.wav");
    WriteFileBytes(m_strPath, bytes);
    // Calls the two steps separately, because Open would not tell which of them failed.
    ASSERT_EQ(S_OK, WavOpen(m_strPath.c_str(), &m_hMmio, &m_pFormat, &m_riff));
    EXPECT_TRUE(FAILED(WavSeekData(m_hMmio, &m_data, &m_riff)));
}

TEST_F(WavReaderTest, AListChunkBeforeTheDataIsPassedOver)
{
    std::string pcm = Samples(1000);
    ASSERT_EQ(S_OK, Open(Riff("WAVE", Chunk("fmt ", PcmFormat()) + Chunk("LIST", "INFOISFT" + U32(4) + "abcd") +
                                          Chunk("data", pcm))));
    ASSERT_NE(nullptr, m_pFormat);
    EXPECT_EQ(2, m_pFormat->nChannels);
    EXPECT_EQ(22050u, m_pFormat->nSamplesPerSec);
    // The 16-byte chunk has no cbSize field, so the reader must supply the 0 itself.
    EXPECT_EQ(0, m_pFormat->cbSize);
    EXPECT_EQ(pcm, ReadAll(333));
}

TEST_F(WavReaderTest, TruncatedDataEndsWhereTheFileEnds)
{
    std::string pcm = Samples(300);
    // The chunk claims 100000 bytes but 300 follow. WavSeekData must cut cksize to what the file
    // holds, and reads of 128 then give 128, 128 and 44.
    std::string bytes = Riff("WAVE", Chunk("fmt ", PcmFormat()) + "data" + U32(100000) + pcm);
    ASSERT_EQ(S_OK, Open(bytes));
    EXPECT_EQ(300u, m_data.cksize);
    EXPECT_EQ(pcm, ReadAll(128));
    // Starts at 99 so that the 0 below must come from WavRead, which reports the end of the data
    // as success with nothing read.
    DWORD end = 99;
    BYTE b[16];
    EXPECT_EQ(S_OK, WavRead(m_hMmio, sizeof(b), b, &m_data, &end, 0));
    EXPECT_EQ(0u, end);
}

TEST_F(WavReaderTest, AReadAtAnOffsetFillsTheRestOfTheCapacity)
{
    std::string pcm = Samples(5000);
    ASSERT_EQ(S_OK, Open(Riff("WAVE", Chunk("fmt ", PcmFormat()) + Chunk("data", pcm))));
    std::string buffer(1000, '\x77');
    DWORD end = 0;
    // The capacity covers the whole buffer, including the 400 bytes in front, so 1000 - 400 = 600
    // bytes are read, end is the position 1000, and 5000 - 600 = 4400 remain.
    ASSERT_EQ(S_OK, WavRead(m_hMmio, 1000, reinterpret_cast<BYTE*>(&buffer[0]), &m_data, &end, 400));
    EXPECT_EQ(1000u, end);
    EXPECT_EQ(std::string(400, '\x77'), buffer.substr(0, 400)) << "the bytes in front stay";
    EXPECT_EQ(pcm.substr(0, 600), buffer.substr(400));
    EXPECT_EQ(4400u, m_data.cksize);
    // A seek back to the data starts over.
    ASSERT_EQ(S_OK, WavSeekData(m_hMmio, &m_data, &m_riff));
    EXPECT_EQ(pcm, ReadAll(4096));
}

TEST_F(WavReaderTest, FilesOfIndependentToolsOpen)
{
    struct Case {
        const char* file;
        WORD channels;
        DWORD rate;
        WORD bits;
        DWORD bytes;
    };
    // Bytes are seconds * rate * frame size: 0.3 * 22050 * 4 = 26460, and for the 8-bit file with
    // 2-byte frames 0.2 * 22050 * 2 = 8820.
    const Case cases[] = {
        {"s22_300.wav", 2, 22050, 16, 26460},
        {"s22_1200.wav", 2, 22050, 16, 105840},
        {"s22_8bit.wav", 2, 22050, 8, 8820},
    };
    for (const Case& c : cases) {
        Close();
        ASSERT_EQ(S_OK, WavOpen(SoundData(c.file).c_str(), &m_hMmio, &m_pFormat, &m_riff)) << c.file;
        ASSERT_EQ(S_OK, WavSeekData(m_hMmio, &m_data, &m_riff)) << c.file;
        EXPECT_EQ(c.channels, m_pFormat->nChannels) << c.file;
        EXPECT_EQ(c.rate, m_pFormat->nSamplesPerSec) << c.file;
        EXPECT_EQ(c.bits, m_pFormat->wBitsPerSample) << c.file;
        EXPECT_EQ(c.bytes, ReadAll(44100).size()) << c.file;
    }
}

TEST_F(WavReaderTest, OpeningAgainReplacesTheFormatRecord)
{
    ASSERT_EQ(S_OK, WavOpen(SoundData("s22_8bit.wav").c_str(), &m_hMmio, &m_pFormat, &m_riff));
    // Closes just the handle and leaves m_pFormat set, so the second WavOpen meets an old record
    // and has to replace it.
    WavClose(m_hMmio);
    m_hMmio = NULL;
    ASSERT_EQ(S_OK, WavOpen(SoundData("s22_300.wav").c_str(), &m_hMmio, &m_pFormat, &m_riff));
    ASSERT_NE(nullptr, m_pFormat);
    EXPECT_EQ(16, m_pFormat->wBitsPerSample);
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
}

} // namespace
