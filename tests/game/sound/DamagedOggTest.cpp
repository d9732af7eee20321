#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "game/sound/SoundReaders.h"
#include "support/MessageBoxRecorder.h"

namespace {

const char* const OPEN_FAILED = "PCMデータのオープンに失敗しました。";

// The page checksum of Ogg: CRC-32 with polynomial 0x04C11DB7, not reflected, over the page
// with its checksum field zero.
uint32_t OggCrc(const unsigned char* p, size_t n)
{
    static uint32_t table[256];
    if (!table[1]) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int j = 0; j < 8; ++j)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
            table[i] = r;
        }
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xFF];
    return crc;
}

// The offsets where the pages end, as far as the pages are whole.
std::vector<size_t> PageEnds(const std::string& bytes)
{
    std::vector<size_t> ends;
    const unsigned char* d = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t at = 0;
    while (at + 27 <= bytes.size() && std::memcmp(d + at, "OggS", 4) == 0) {
        size_t segments = d[at + 26];
        if (at + 27 + segments > bytes.size())
            break;
        size_t body = 0;
        for (size_t s = 0; s < segments; ++s)
            body += d[at + 27 + s];
        size_t end = at + 27 + segments + body;
        if (end > bytes.size())
            break;
        ends.push_back(end);
        at = end;
    }
    return ends;
}

// Makes every whole page's checksum right again, so that the damage reaches the decoder.
void RecomputePageChecksums(std::string* bytes)
{
    unsigned char* d = reinterpret_cast<unsigned char*>(&(*bytes)[0]);
    size_t at = 0;
    for (size_t end : PageEnds(*bytes)) {
        std::memset(d + at + 22, 0, 4);
        uint32_t crc = OggCrc(d + at, end - at);
        for (int i = 0; i < 4; ++i)
            d[at + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
        at = end;
    }
}

// The same pages under another stream serial number, to follow another stream as a chain's link.
std::string WithSerial(const std::string& bytes, uint32_t serial)
{
    std::string out = bytes;
    size_t at = 0;
    for (size_t end : PageEnds(bytes)) {
        for (int i = 0; i < 4; ++i)
            out[at + 14 + i] = static_cast<char>(serial >> (8 * i));
        at = end;
    }
    RecomputePageChecksums(&out);
    return out;
}

class CMutator {
public:
    explicit CMutator(unsigned seed) : m_state(seed * 7919ull + 1) {}
    unsigned Next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(m_state >> 33);
    }

    // One to eight bytes changed the same way (a bit flipped, a random value, 0 or 0xFF), half of
    // them inside the comment and setup headers, none in the first page's fixed head; then the
    // checksums are made right.
    std::string Damage(const std::string& original)
    {
        std::vector<size_t> ends = PageEnds(original);
        size_t headersEnd = ends.size() > 1 ? ends[1] : original.size();
        size_t firstEnd = ends.empty() ? 0 : ends[0];
        std::string d = original;
        unsigned kind = Next() % 4;
        unsigned count = 1 + Next() % 8;
        for (unsigned j = 0; j < count; ++j) {
            size_t at = Next() % 2 && headersEnd > firstEnd ? firstEnd + Next() % (headersEnd - firstEnd)
                                                            : Next() % d.size();
            if (at < 28)
                continue;
            unsigned char& b = reinterpret_cast<unsigned char&>(d[at]);
            switch (kind) {
            case 0: b = static_cast<unsigned char>(b ^ (1u << (Next() % 8))); break;
            case 1: b = static_cast<unsigned char>(Next()); break;
            case 2: b = 0; break;
            default: b = 0xFF; break;
            }
        }
        RecomputePageChecksums(&d);
        return d;
    }

private:
    unsigned long long m_state;
};

size_t ReadNothing(void*, size_t, size_t, void*)
{
    return 0;
}

// Every third one is a chain: the file whole, then a damaged copy as its second link.
std::string Mutant(CMutator* mutator, const std::string& original, unsigned k)
{
    if (k % 3 == 2)
        return original + mutator->Damage(WithSerial(original, 0x5EED0000u + k));
    return mutator->Damage(original);
}

bool IsReaderRefusal(const std::string& text)
{
    return text == OPEN_FAILED || text == "PCM情報が取得できませんでした。" ||
           text.find("は再生するチャンネルの形式と合いません。") != std::string::npos;
}

// A channel record of its own, in the format of the given channel, with canary bytes behind it.
class DamagedOggTest : public ::testing::Test {
protected:
    static const size_t CANARY = 256;
    void SetUp() override
    {
        CreateSoundLocks();
        m_block.assign(sizeof(SoundChannel) + CANARY, 0);
        std::memset(&m_block[sizeof(SoundChannel)], 0xCD, CANARY);
        m_pChannel = reinterpret_cast<SoundChannel*>(m_block.data());
    }
    void TearDown() override { OggClose(m_pChannel); }
    void UseFormatOf(int channel)
    {
        MakeChannelFormat(channel, &m_format);
        m_pChannel->pFormat = &m_format;
    }
    bool CanaryWhole() const
    {
        for (size_t i = 0; i < CANARY; ++i)
            if (m_block[sizeof(SoundChannel) + i] != 0xCD)
                return false;
        return true;
    }
    void SetImage(const std::string& bytes)
    {
        m_pChannel->pImage = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, bytes.size() + 1));
        std::memcpy(m_pChannel->pImage, bytes.data(), bytes.size());
        m_pChannel->dwImageSize = static_cast<DWORD>(bytes.size());
    }
    // The bytes of at most a minute of reads.
    size_t ReadAll()
    {
        size_t total = 0;
        for (int i = 0; i < 60; ++i) {
            DWORD n = OggReadPcm(m_pChannel, 0);
            if (n == 0)
                break;
            total += n;
        }
        return total;
    }

    std::vector<BYTE> m_block;
    SoundChannel* m_pChannel = nullptr;
    WAVEFORMATEX m_format;
};

TEST(OggPageChecksum, RecomputingLeavesAnEncodersFileAsItWas)
{
    // oggenc's own checksums: recomputed over unchanged pages they come out the same.
    for (const char* file : {"s22_3000.ogg", "s44_1500.ogg"}) {
        std::string bytes = FileBytes(SoundData(file));
        ASSERT_GE(PageEnds(bytes).size(), 3u) << file;
        EXPECT_EQ(bytes.size(), PageEnds(bytes).back()) << file;
        std::string again = bytes;
        RecomputePageChecksums(&again);
        EXPECT_EQ(bytes, again) << file;
    }
}

TEST_F(DamagedOggTest, AStreamWhoseDecoderCannotStartIsRefusedAtItsOpening)
{
    // Right page checksums, damaged codebooks in the setup header.
    UseFormatOf(SND_BGM);
    std::string path = SoundData("s44_badbooks.ogg");
    std::string bytes = FileBytes(path);
    ASSERT_EQ(5169u, bytes.size());
    {
        CMessageBoxRecorder boxes;
        EXPECT_EQ(-1, OggOpen(m_pChannel, path.c_str()));
        ASSERT_EQ(1u, boxes.Boxes().size());
        EXPECT_EQ(OPEN_FAILED, boxes.Boxes()[0].text);
        EXPECT_EQ("エラー", boxes.Boxes()[0].caption);
        EXPECT_EQ(0, m_pChannel->bVorbisOpen);
        EXPECT_EQ(nullptr, m_pChannel->pFile);
    }
    {
        CMessageBoxRecorder boxes;
        SetImage(bytes);
        EXPECT_EQ(-1, OggOpenMemory(m_pChannel, static_cast<DWORD>(bytes.size())));
        ASSERT_EQ(1u, boxes.Boxes().size());
        EXPECT_EQ(OPEN_FAILED, boxes.Boxes()[0].text);
        EXPECT_EQ(nullptr, m_pChannel->pImage);
        EXPECT_EQ(0, m_pChannel->bVorbisOpen);
    }
    // A sound stream after it decodes as ever.
    ASSERT_EQ(0, OggOpen(m_pChannel, SoundData("s44_1500.ogg").c_str()));
    EXPECT_EQ(176400u, OggReadPcm(m_pChannel, 0));
    EXPECT_TRUE(CanaryWhole());
}

TEST(DamagedOggDecoder, ADecoderThatCannotStartFailsOnEveryRead)
{
    // vorbisfile makes the decoder ready at the first read and tries again at each later one:
    // the codebooks that could not be built must not be taken as built the second time.
    std::string bytes = FileBytes(SoundData("s44_badbooks.ogg"));
    ASSERT_FALSE(bytes.empty());
    OggVorbis_File file;
    ASSERT_EQ(0, ov_open_callbacks(nullptr, &file, &bytes[0], static_cast<long>(bytes.size()),
                                   ov_callbacks{ReadNothing, nullptr, nullptr, nullptr}));
    char pcm[4096];
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(OV_EBADLINK, ov_read(&file, pcm, sizeof(pcm), 0, 2, 1, nullptr)) << i;
    EXPECT_EQ(0, ov_clear(&file));
}

TEST_F(DamagedOggTest, AChainWhoseSecondLinkCannotStartPlaysItsFirstAndEnds)
{
    // The first link decodes; the second one's decoder fails at every read that reaches it.
    UseFormatOf(SND_ENV);
    std::string first = FileBytes(SoundData("s22_3000.ogg"));
    std::string chain = first + FileBytes(SoundData("s44_badbooks.ogg"));
    CTempDir dir;
    std::string path = dir.File("chain.ogg");
    ASSERT_TRUE(WriteFileBytes(path, chain));
    CMessageBoxRecorder boxes;
    for (int fromMemory = 0; fromMemory < 2; ++fromMemory) {
        if (fromMemory) {
            SetImage(chain);
            ASSERT_EQ(0, OggOpenMemory(m_pChannel, static_cast<DWORD>(chain.size())));
        } else {
            ASSERT_EQ(0, OggOpen(m_pChannel, path.c_str()));
        }
        EXPECT_EQ(264600u, ReadAll()) << fromMemory; // three seconds of the first link
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(0u, OggReadPcm(m_pChannel, 0)) << fromMemory << " " << i;
        if (!fromMemory) {
            // A loop goes back to the first link and hears it again.
            ASSERT_EQ(1, OggSeekPcm(m_pChannel, 0));
            EXPECT_EQ(264600u, ReadAll());
        }
        EXPECT_EQ(1, OggClose(m_pChannel));
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(CanaryWhole());
}

TEST_F(DamagedOggTest, DamagedEncoderFilesFromMemoryPlayOrAreRefused)
{
    struct Case {
        const char* file;
        int channel;
    };
    const Case cases[] = {{"s22_3000.ogg", SND_ENV}, {"s44_1500.ogg", SND_BGM}};
    const unsigned MUTANTS = 1000;
    for (const Case& c : cases) {
        std::string original = FileBytes(SoundData(c.file));
        ASSERT_FALSE(original.empty()) << c.file;
        unsigned played = 0, refused = 0, refusedAtDecoding = 0;
        for (unsigned k = 0; k < MUTANTS; ++k) {
            CMutator mutator(k);
            std::string image = Mutant(&mutator, original, k);
            UseFormatOf(c.channel);
            SetImage(image);
            CMessageBoxRecorder boxes;
            if (OggOpenMemory(m_pChannel, static_cast<DWORD>(image.size())) == 0) {
                ++played;
                size_t bytes = ReadAll();
                EXPECT_EQ(0u, bytes % m_format.nBlockAlign) << c.file << " " << k;
                EXPECT_EQ(0, OggSeekPcm(m_pChannel, 0)) << "from memory: not seekable";
                EXPECT_TRUE(boxes.Boxes().empty()) << c.file << " " << k;
                EXPECT_EQ(1, OggClose(m_pChannel)) << c.file << " " << k;
            } else {
                ++refused;
                ASSERT_EQ(1u, boxes.Boxes().size()) << c.file << " " << k;
                EXPECT_TRUE(IsReaderRefusal(boxes.Boxes()[0].text)) << boxes.Boxes()[0].text;
                EXPECT_EQ(nullptr, m_pChannel->pImage) << c.file << " " << k;
                EXPECT_EQ(0, m_pChannel->bVorbisOpen) << c.file << " " << k;
            }
            // The pages whose headers still open but whose decoder does not start.
            if (boxes.Boxes().size() == 1 && boxes.Boxes()[0].text == OPEN_FAILED) {
                OggVorbis_File probe;
                if (ov_open_callbacks(nullptr, &probe, &image[0], static_cast<long>(image.size()),
                                      ov_callbacks{ReadNothing, nullptr, nullptr, nullptr}) == 0) {
                    ++refusedAtDecoding;
                    ov_clear(&probe);
                }
            }
        }
        EXPECT_EQ(MUTANTS, played + refused) << c.file;
        EXPECT_GT(played, 0u) << c.file;
        EXPECT_GT(refused, 0u) << c.file;
        EXPECT_GT(refusedAtDecoding, 0u) << c.file << ": the damage reached the codebooks";
        EXPECT_TRUE(CanaryWhole()) << c.file;
    }
}

TEST_F(DamagedOggTest, DamagedEncoderFilesOnDiskPlaySeekAndPlayAgainOrAreRefused)
{
    // A loose file is seekable: opening it walks its pages from the end, a loop seeks back.
    UseFormatOf(SND_ENV);
    std::string original = FileBytes(SoundData("s22_3000.ogg"));
    CTempDir dir;
    const unsigned MUTANTS = 300;
    unsigned played = 0, refused = 0;
    for (unsigned k = 0; k < MUTANTS; ++k) {
        CMutator mutator(1000 + k);
        std::string path = dir.File("m.ogg");
        ASSERT_TRUE(WriteFileBytes(path, Mutant(&mutator, original, k)));
        CMessageBoxRecorder boxes;
        if (OggOpen(m_pChannel, path.c_str()) == 0) {
            ++played;
            size_t first = ReadAll();
            if (OggSeekPcm(m_pChannel, 0) == 1) {
                EXPECT_EQ(0u, ReadAll() % 4) << k;
            }
            EXPECT_EQ(0u, first % 4) << k;
            EXPECT_TRUE(boxes.Boxes().empty()) << k;
            EXPECT_EQ(1, OggClose(m_pChannel)) << k;
        } else {
            ++refused;
            ASSERT_EQ(1u, boxes.Boxes().size()) << k;
            EXPECT_TRUE(IsReaderRefusal(boxes.Boxes()[0].text)) << boxes.Boxes()[0].text;
            EXPECT_EQ(nullptr, m_pChannel->pFile) << k;
        }
    }
    EXPECT_EQ(MUTANTS, played + refused);
    EXPECT_GT(played, 0u);
    EXPECT_GT(refused, 0u);
    EXPECT_TRUE(CanaryWhole());
}

class DamagedOggChannelTest : public SoundRecordTest {};

TEST_F(DamagedOggChannelTest, TheChannelRefusesAStreamWhoseDecoderCannotStartAndGoesOn)
{
    const int c = SND_BGM;
    g_soundState.musicMode = 2;
    CMessageBoxRecorder boxes;
    EXPECT_EQ(0, CSoundChannels::Play(&g_sound, c, SoundData("s44_badbooks.ogg").c_str()));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ(OPEN_FAILED, boxes.Boxes()[0].text);
    EXPECT_STREQ("", g_sound.channels[c].szName);
    EXPECT_EQ(0, g_sound.channels[c].bVorbisOpen);
    EXPECT_FALSE(m_buffers[c]->m_bPlaying);
    EXPECT_EQ(0, m_buffers[c]->m_nPlays);
    // The next sound plays.
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, c, SoundData("s44_1500.ogg").c_str()));
    EXPECT_FALSE(AllZero(HalfBytes(c, 0), 0, 176400));
    EXPECT_TRUE(DrainEndMessages().empty());
}

TEST_F(DamagedOggChannelTest, DamagedFilesOnALoopingChannelPlayOrAreRefusedAndTheChannelGoesOn)
{
    // The way the game meets them: a loose file on a looping channel, refilled as the stream
    // thread would, then stopped.
    const int c = SND_ENV;
    g_soundState.envMode = 2;
    std::string original = FileBytes(SoundData("s22_3000.ogg"));
    CTempDir dir;
    const unsigned MUTANTS = 150;
    unsigned played = 0, refused = 0;
    for (unsigned k = 0; k < MUTANTS; ++k) {
        CMutator mutator(5000 + k);
        // A name of its own each time: the same name again would not restart.
        std::string path = dir.File("d" + std::to_string(k) + ".ogg");
        ASSERT_TRUE(WriteFileBytes(path, Mutant(&mutator, original, k)));
        CMessageBoxRecorder boxes;
        if (CSoundChannels::Play(&g_sound, c, path.c_str()) == 1) {
            ++played;
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(1, CSoundChannels::FillHalf(&g_sound, c, i % 2)) << k;
            EXPECT_EQ(1, CSoundChannels::Stop(&g_sound, c));
        } else {
            ++refused;
            EXPECT_EQ(1u, boxes.Boxes().size()) << k;
        }
        EXPECT_STREQ("", g_sound.channels[c].szName) << k;
        EXPECT_EQ(0, g_sound.channels[c].bVorbisOpen) << k;
        DrainEndMessages();
    }
    EXPECT_EQ(MUTANTS, played + refused);
    EXPECT_GT(played, 0u);
    EXPECT_GT(refused, 0u);
    ASSERT_EQ(1, CSoundChannels::Play(&g_sound, c, SoundData("s22_400.ogg").c_str()));
    EXPECT_FALSE(AllZero(HalfBytes(c, 0), 0, 35280));
}

} // namespace
