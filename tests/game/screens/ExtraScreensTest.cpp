/*
 * Drives the music screen through its track and mode methods and checks the ending list's texts.
 * CMusicLinks stands in for the sound system: it logs each PlayMusic call and answers queries from
 * fields that a test sets, so a track "ends" when the test changes m_channelSound. FollowPlayMode
 * is called by hand in place of the screen's own loop and, depending on mode, link state and
 * earlier results, plays on, stops or leaves things alone. The navigation and ending tests need no
 * screen object and call free functions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScreenTestKit.h"
#include "game/core/Settings.h"
#include "game/screens/BgmScreen.h"
#include "game/screens/EndingScreen.h"
#include "game/screens/GlobalVars.h"

namespace {

// Links that also play music: what was played, and what the channels hold.
class CMusicLinks : public CFakeScreenLinks {
public:
    std::vector<std::string> m_played;
    std::vector<int> m_loops;
    // Handed back by PlayMusic; 0 stands for a track that could not be played.
    int m_nPlayResult = 1;
    std::string m_channelSound;
    int m_nLoopState = 0;
    bool m_bMusicOn = true;
    std::string m_bgmText;

    int PlayMusic(const char* name, int loop) override
    {
        m_played.push_back(name);
        m_loops.push_back(loop);
        return m_nPlayResult;
    }
    void GetChannelSound(int, char* out, size_t size) override
    {
        // The channel number is ignored, so the text is the same for whichever channel is asked.
        std::snprintf(out, size, "%s", m_channelSound.c_str());
    }
    int GetMusicLoopState() override { return m_nLoopState; }
    void SetMusicLoopState(int state) override { m_nLoopState = state; }
    bool MusicOn() override { return m_bMusicOn; }
    void GetBgmText(char* out, size_t size) override
    {
        std::snprintf(out, size, "%s", m_bgmText.c_str());
    }
};

class CTestBgmScreen : public CBgmScreen {
public:
    void SetRunning(int running) { m_bRunning = running; }
};

class BgmScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_pPrevious = SetScreenLinks(&m_links);
        // If this fails the test body is skipped, but TearDown still runs and restores the links.
        ASSERT_TRUE(m_screen.Attach(nullptr, m_window.m_hWnd, nullptr, &m_window.m_Listeners));
        m_screen.m_nPlayingTrack = SCREEN_NO_HOVER;
    }
    void TearDown() override
    {
        // Detached first, so that anything it asks of the links still reaches m_links.
        m_screen.Detach();
        SetScreenLinks(m_pPrevious);
    }

    CMusicLinks m_links;
    CScreenLinks* m_pPrevious = nullptr;
    CScreenTestWindow m_window;
    CTestBgmScreen m_screen;
};

} // namespace

TEST_F(BgmScreenTest, ModeButtonsToggle)
{
    // Choosing the active mode again switches back to 0; choosing the other one replaces it, as in
    // 1 + 2 = 2.
    const struct {
        int before, chosen, after;
    } cases[] = {{0, 1, 1}, {1, 1, 0}, {1, 2, 2}, {2, 2, 0}, {2, 1, 1}, {0, 2, 2}};
    for (const auto& c : cases) {
        m_screen.m_nPlayMode = c.before;
        m_screen.SetPlayMode(c.chosen);
        EXPECT_EQ(c.after, m_screen.m_nPlayMode) << c.before << " + " << c.chosen;
    }
}

TEST_F(BgmScreenTest, TracksPlayByNameAndModeAndPlayAllWraps)
{
    m_screen.m_nPlayMode = 2;
    m_screen.PlayTrack(0);
    m_screen.m_nPlayMode = 1;
    m_screen.PlayTrack(30);
    ASSERT_EQ(2u, m_links.m_played.size());
    // Track indices start at 0 and file names at 1: index 0 is bgm01 and index 30 is bgm31.
    EXPECT_EQ("bgm01", m_links.m_played[0]);
    // Mode 2 repeats one track and asks for a looping play; mode 1 must not loop, or the track
    // would never end and the next never start.
    EXPECT_EQ(1, m_links.m_loops[0]);
    EXPECT_EQ("bgm31", m_links.m_played[1]);
    EXPECT_EQ(0, m_links.m_loops[1]);
    EXPECT_EQ(1, m_screen.m_bPlaying);
    // bgm31 ended: play all goes on with bgm01.
    m_links.m_channelSound = "";
    m_screen.FollowPlayMode();
    ASSERT_EQ(3u, m_links.m_played.size());
    EXPECT_EQ("bgm01", m_links.m_played[2]);
    EXPECT_EQ(0, m_screen.m_nPlayingTrack);
    // While the track sounds nothing more happens.
    m_links.m_channelSound = "bgm01";
    m_screen.FollowPlayMode();
    EXPECT_EQ(3u, m_links.m_played.size());
    // After the last index, 30, comes 0.
    EXPECT_EQ(0, NextBgmTrack(30));
    EXPECT_EQ(16, NextBgmTrack(15));
}

TEST_F(BgmScreenTest, PlayOnceEndsTheTrack)
{
    m_screen.m_nPlayMode = 0;
    m_screen.PlayTrack(4);
    m_links.m_channelSound = "";
    // Drops any stop recorded by PlayTrack, so that the count below covers FollowPlayMode alone.
    m_links.m_stops.clear();
    m_screen.FollowPlayMode();
    EXPECT_EQ(SCREEN_NO_HOVER, m_screen.m_nPlayingTrack);
    EXPECT_EQ(0, m_screen.m_bPlaying);
    EXPECT_EQ(1u, m_links.m_played.size());
    ASSERT_EQ(1u, m_links.m_stops.size());
    EXPECT_EQ(SCREEN_CHANNEL_MUSIC, m_links.m_stops[0]);
}

TEST_F(BgmScreenTest, PlayAllOverMissingFilesStopsAfterOneCycle)
{
    m_links.m_nPlayResult = 0;
    m_screen.m_nPlayMode = 1;
    m_screen.PlayTrack(5);
    // PlayTrack makes the first attempt and each call here one more, until all 31 tracks have
    // failed once; the remaining calls do nothing. Without that limit, play all would go round for
    // as long as the screen is open.
    for (int i = 0; i < 100; ++i)
        m_screen.FollowPlayMode();
    EXPECT_EQ(static_cast<size_t>(BGM_TRACKS), m_links.m_played.size());
    EXPECT_EQ(SCREEN_NO_HOVER, m_screen.m_nPlayingTrack);
    EXPECT_EQ(0, m_screen.m_bPlaying);
    // One track that plays starts the count again.
    m_links.m_played.clear();
    m_links.m_nPlayResult = 1;
    m_screen.PlayTrack(0);
    m_links.m_nPlayResult = 0;
    for (int i = 0; i < 10; ++i)
        m_screen.FollowPlayMode();
    // One successful play and ten failed attempts make 11, still below a full cycle, so nothing
    // has stopped yet.
    EXPECT_EQ(11u, m_links.m_played.size());
}

TEST_F(BgmScreenTest, LoopStateFollowsTheMode)
{
    // A loop state other than 0 becomes 2 in mode 2 and 1 in the other modes; 0 is left as it is
    // in both modes tried.
    const struct {
        int mode, before, after;
    } cases[] = {{0, 2, 1}, {0, 1, 1}, {1, 2, 1}, {2, 1, 2}, {2, 2, 2}, {0, 0, 0}, {2, 0, 0}};
    // The channel keeps reporting a sound, so no case counts as the end of a track.
    m_links.m_channelSound = "bgm03";
    for (const auto& c : cases) {
        m_screen.m_nPlayMode = c.mode;
        m_links.m_nLoopState = c.before;
        m_screen.FollowPlayMode();
        EXPECT_EQ(c.after, m_links.m_nLoopState) << "mode " << c.mode << " state " << c.before;
    }
}

TEST_F(BgmScreenTest, MusicSwitchedOffStopsTheTrackAndTheMode)
{
    m_screen.m_nPlayMode = 2;
    m_screen.PlayTrack(7);
    // bgm08 is the name of index 7: the track is still sounding, so the stop comes from the switch
    // alone.
    m_links.m_channelSound = "bgm08";
    m_links.m_bMusicOn = false;
    m_screen.FollowPlayMode();
    EXPECT_EQ(SCREEN_NO_HOVER, m_screen.m_nPlayingTrack);
    EXPECT_EQ(0, m_screen.m_nPlayMode);
    EXPECT_EQ(0, m_screen.m_bPlaying);
}

TEST_F(BgmScreenTest, LeavingRestartsOnlyAGameMusicThatWasSet)
{
    for (const char* music : {"", "theme"}) {
        SCOPED_TRACE(music);
        m_links.m_played.clear();
        std::snprintf(m_screen.m_szGameMusic, sizeof(m_screen.m_szGameMusic), "%s", music);
        // OnCancel clears the flag, so each round has to set it again.
        m_screen.SetRunning(1);
        m_screen.OnCancel();
        EXPECT_EQ(0, m_screen.IsRunning());
        if (music[0]) {
            ASSERT_EQ(1u, m_links.m_played.size());
            EXPECT_EQ("theme", m_links.m_played[0]);
            // The game's own music comes back looping.
            EXPECT_EQ(1, m_links.m_loops[0]);
        } else {
            EXPECT_TRUE(m_links.m_played.empty());
        }
    }
}

TEST(BgmNavigation, Table)
{
    const int N = SCREEN_NO_HOVER;
    // Turns a track index into its index in the button table, where other buttons come first.
    auto T = [](int t) { return BGM_FIRST_TRACK + t; };
    // N as a result means that the key has no target. Tracks 0 to 15 form the left column and 16
    // to 30 the right, so left and right change the index by 16: track 1 pairs with 17. Track 15
    // has no partner, as 15 + 16 = 31 is past the last one, and down from it leads to the return
    // button, not to the top of the next column.
    const struct {
        int hover;
        int up, down, left, right;
    } rows[] = {
        {N, T(0), T(0), T(0), T(0)},
        {BGM_PLAY_ALL, N, T(0), N, BGM_REPEAT_ONE},
        {BGM_REPEAT_ONE, N, T(0), BGM_PLAY_ALL, BGM_STOP},
        {BGM_STOP, N, T(0), BGM_REPEAT_ONE, BGM_RETURN},
        {BGM_RETURN, T(30), N, N, N},
        {T(0), BGM_PLAY_ALL, T(1), N, T(16)},
        {T(16), BGM_PLAY_ALL, T(17), T(0), N},
        {T(1), T(0), T(2), N, T(17)},
        {T(14), T(13), T(15), N, T(30)},
        {T(15), T(14), BGM_RETURN, N, N},
        {T(17), T(16), T(18), T(1), N},
        {T(29), T(28), T(30), T(13), N},
        {T(30), T(29), BGM_RETURN, T(14), N},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.hover);
        EXPECT_EQ(r.up, BgmNavigationTarget(r.hover, KEY_UP));
        EXPECT_EQ(r.down, BgmNavigationTarget(r.hover, KEY_DOWN));
        EXPECT_EQ(r.left, BgmNavigationTarget(r.hover, KEY_LEFT));
        EXPECT_EQ(r.right, BgmNavigationTarget(r.hover, KEY_RIGHT));
    }
    // The button table: two columns of 16 and 15 tracks.
    EXPECT_EQ(30, kBgmButtons[T(0)].x);
    // Rows are 26 apart, so the sixteenth button sits at y = 497.
    EXPECT_EQ(107 + 26 * 15, kBgmButtons[T(15)].y);
    EXPECT_EQ(410, kBgmButtons[T(16)].x);
    EXPECT_EQ(107, kBgmButtons[T(16)].y);
    EXPECT_EQ(360, kBgmButtons[T(30)].normalX);
    // Track 30 is row 30 - 16 = 14 of its column; rows in the picture are 24 high although they
    // are 26 apart on screen.
    EXPECT_EQ(24 * 14, kBgmButtons[T(30)].normalY);
}

TEST(EndingRows, TextsByValue)
{
    // The list is global, so the test works on an empty one and restores the saved pointer at the
    // end.
    ScriptNode* saved = g_globalVars;
    g_globalVars = nullptr;
    int one = 1, two = 2;
    // Both spellings, END01 and end02, are found, so the lookup ignores case. Row 0 reads variable
    // 01, row 1 reads 02 and so on.
    NodeAppend(&g_globalVars, "END01", SIGIL_INT, &one);
    NodeAppend(&g_globalVars, "end02", SIGIL_INT, &two);
    // A string is not taken as a number, so row 3 gives 0 in spite of the "1".
    NodeAppend(&g_globalVars, "end04", SIGIL_STRING, "1");
    const struct {
        int row;
        // The title appears for a value of exactly 1; 2 is treated like 0 and gives the grey
        // Unknown.
        int value;
        const char* text;
        COLORREF colour;
    } cases[] = {
        {0, 1, "　純愛＆平和ＥＮＤ", 0xFFFFFF},
        {1, 2, "　Unknown", 0x808080},
        {2, 0, "　Unknown", 0x808080},
        {3, 0, "　Unknown", 0x808080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        int value = EndingRowValue(c.row);
        EXPECT_EQ(c.value, value);
        COLORREF colour = 0;
        EXPECT_STREQ(c.text, EndingRowText(c.row, value, &colour));
        EXPECT_EQ(c.colour, colour);
    }
    COLORREF colour = 0;
    EXPECT_STREQ("　鬼畜＆危機ＥＮＤ", EndingRowText(3, 1, &colour));
    EXPECT_STREQ("　Unknown", EndingRowText(7, 1, &colour));
    // A negative row gives 0.
    EXPECT_EQ(0, EndingRowValue(-1));
    NodeFreeList(&g_globalVars);
    g_globalVars = saved;
}
