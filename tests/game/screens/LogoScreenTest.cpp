/*
 * Plays CLogoScreen against a simulated clock and two solid bitmaps written to a temporary program
 * folder. SetUp points the program folder there, installs the fake links and gives the display and
 * the picture buffer different colours. Run plays the whole screen and detaches it, after which
 * the tests compare the time passed in m_now and the centre pixel from Shown. TearDown restores
 * the links and the folder, which are global.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ScreenTestKit.h"
#include "framework/ProgramFolder.h"
#include "game/graphics/DrawGraphic.h"
#include "game/screens/LogoScreen.h"
#include "support/TestBitmaps.h"
#include "support/TestFiles.h"

namespace {

// Links whose voice channel sounds until a given time.
class CLogoLinks : public CFakeScreenLinks {
public:
    DWORD m_voiceUntil = 0;
    void GetChannelSound(int channel, char* out, size_t size) override
    {
        // The voice channel has a sound name until the clock reaches m_voiceUntil; an empty name
        // means silence.
        const char* name = channel == SCREEN_CHANNEL_VOICE && m_now < m_voiceUntil ? "aa0001" : "";
        std::snprintf(out, size, "%s", name);
    }
};

class LogoScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(m_savedFolder, g_programFolder, sizeof(m_savedFolder));
        std::snprintf(g_programFolder, sizeof(g_programFolder), "%s", m_dir.Path().c_str());
        CreateDirectoryA(m_dir.File("grp").c_str(), NULL);
        ASSERT_TRUE(WriteFileBytes(m_dir.File("grp\\ld_logo.bmp"), SolidBmp(800, 600, 200, 100, 50)));
        ASSERT_TRUE(WriteFileBytes(m_dir.File("grp\\ld_logo2.bmp"), SolidBmp(800, 600, 10, 20, 30)));
        m_pPrevious = SetScreenLinks(&m_links);
        ASSERT_TRUE(m_probe.Open(&m_window));
        // Just the buffer is wanted: the probe is detached at once, and its view goes on serving
        // as the display.
        m_probe.Detach();
        ASSERT_EQ(SURFACE_OK, m_picture.Create(m_window.m_hWnd, SCREEN_WIDTH, SCREEN_HEIGHT, 32,
                                               SURFACE_DIB, nullptr, 0));
        FillBytes(&m_picture, 1, 2, 3, 0);
        // The 7s differ from the picture buffer and from both logos, so a pixel tells where it
        // came from.
        FillBytes(&m_probe.m_View, 7, 7, 7, 0);
        m_pictureDesc = {m_picture.GetDC(), m_picture.GetPixels(), SCREEN_WIDTH, SCREEN_HEIGHT, 32};
    }
    void TearDown() override
    {
        SetScreenLinks(m_pPrevious);
        std::memcpy(g_programFolder, m_savedFolder, sizeof(m_savedFolder));
    }
    int Run()
    {
        int result = m_logo.Run(&m_probe.m_Desc, &m_pictureDesc, m_window.m_hWnd, nullptr,
                                &m_window.m_Listeners);
        m_logo.Detach();
        return result;
    }
    const BYTE* Shown() const { return m_probe.m_View.PixelAt(400, 300); }

    CTempDir m_dir;
    char m_savedFolder[kProgramFolderSize];
    CLogoLinks m_links;
    CScreenLinks* m_pPrevious = nullptr;
    CScreenTestWindow m_window;
    CProbeScreen m_probe; // owns the display buffer
    CSurface m_picture;
    ScreenBufferDesc m_pictureDesc;
    CLogoScreen m_logo;
};

} // namespace

TEST_F(LogoScreenTest, WithoutInputBothLogosRunTheirWholeTimeline)
{
    DWORD start = m_links.m_now;
    EXPECT_EQ(0, Run());
    DWORD elapsed = m_links.m_now - start;
    // Fades in 31 steps and out 15 steps of 15 ms for each logo, holds of 500 and 1000 ms.
    const DWORD expected = 2 * (31 + 15) * 15 + 500 + 1000;
    EXPECT_GE(elapsed, expected);
    EXPECT_LT(elapsed, expected + 200);
    // What the display showed before the screen is kept in the picture buffer and put back.
    EXPECT_EQ(7, Shown()[0]);
    EXPECT_EQ(7, Shown()[2]);
    EXPECT_EQ(7, m_picture.PixelAt(400, 300)[0]);
}

TEST_F(LogoScreenTest, TheFirstHoldWaitsForTheVoiceToEnd)
{
    m_links.m_voiceUntil = m_links.m_now + 3000;
    DWORD start = m_links.m_now;
    EXPECT_EQ(0, Run());
    // The bound leaves the fades out. Its 4500 ms still lie well above the 2880 ms of a run
    // without a voice.
    EXPECT_GE(m_links.m_now - start, 3000u + 500u + 1000u);
}

TEST_F(LogoScreenTest, CtrlSkipsEveryFadeAndHold)
{
    m_links.m_down.insert(KEY_CTRL);
    DWORD start = m_links.m_now;
    EXPECT_EQ(0, Run());
    // Each fade ends after its first step, each hold at its first pass.
    EXPECT_LT(m_links.m_now - start, 200u);
}

TEST_F(LogoScreenTest, CancelEndsAtOnceWithoutTheLastFade)
{
    m_links.m_down.insert(KEY_CANCEL);
    DWORD start = m_links.m_now;
    EXPECT_EQ(0, Run());
    // One fade-out alone would take 15 * 15 = 225 ms.
    EXPECT_LT(m_links.m_now - start, 100u);
    EXPECT_EQ(0, m_logo.IsRunning());
}

TEST_F(LogoScreenTest, AMissingLogoEndsTheScreenWithMinusOne)
{
    DeleteFileA(m_dir.File("grp\\ld_logo.bmp").c_str());
    EXPECT_EQ(-1, Run());
    EXPECT_EQ(7, Shown()[0]);
}

TEST_F(LogoScreenTest, InitSeedsTheSpriteRandomGeneratorFromTheClock)
{
    // A known seed other than the mark, so that a screen which does not seed fails the comparison
    // below.
    SeedSpriteRandom(1);
    // Ctrl ends the first fade-in at its first poll, and the clock then reads a mark of the test.
    const DWORD mark = 777777;
    bool marked = false;
    m_links.m_keys = [&](unsigned code) {
        if (code != KEY_CTRL)
            return 0;
        // The clock is set at the first Ctrl poll only; later polls must not turn it back.
        if (!marked) {
            marked = true;
            m_links.m_now = mark;
        }
        return 1;
    };
    EXPECT_EQ(0, Run());
    // This matches the first number after seeding with mark if the screen seeded while the clock
    // read mark and drew nothing since. The last check rules out that seed 1 gives the same
    // number.
    int drawn = NextSpriteRandom();
    SeedSpriteRandom(mark);
    EXPECT_EQ(NextSpriteRandom(), drawn);
    SeedSpriteRandom(1);
    EXPECT_NE(NextSpriteRandom(), drawn);
}
