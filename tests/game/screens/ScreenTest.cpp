/*
 * Tests the base of the game's screens: fade tables and fades, the event loop, presenting,
 * buttons, work surfaces and the screen font. A probe screen is opened on a test window and
 * records its presented frames, drawn buttons and handler calls, while fake links supply keys,
 * cursor and clock and record volumes and music stops. Tests steer a running fade or loop from
 * inside it, through the key function or the hook called on each present. Expected pixels are
 * computed again from the formulas or given as literals. The fixture restores the global settings
 * and the links after each test, so the order of tests does not matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ScreenTestKit.h"
#include "game/core/Settings.h"
#include "game/screens/MainMenu.h"
#include "support/MessageBoxRecorder.h"

namespace {

class ScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Globals are saved before they are changed, and TearDown puts them back. The music level
        // of 20 is the starting volume that the fade tests use in their formula.
        m_savedSettings = g_settings;
        m_savedMenuBar = g_menuBarShown;
        g_settings.effectsOff = 0;
        g_settings.windowed = 1;
        g_settings.musicLevel = 20;
        m_pPrevious = SetScreenLinks(&m_links);
        ASSERT_TRUE(IsWindow(m_window.m_hWnd));
        ASSERT_TRUE(m_screen.Open(&m_window));
    }
    void TearDown() override
    {
        // The screen leaves the window while the fake links are still in place; the former links
        // return only afterwards.
        m_screen.Detach();
        SetScreenLinks(m_pPrevious);
        g_settings = m_savedSettings;
        g_menuBarShown = m_savedMenuBar;
    }

    // A work surface of the screen's size filled with one pixel value.
    static std::unique_ptr<CSurface> Picture(BYTE b, BYTE g, BYTE r, BYTE a, int height = SCREEN_HEIGHT)
    {
        // Bytes are in the order blue, green, red and alpha. The height may differ from the
        // screen's, which the scroll test uses for a picture of 900 rows and one of 300.
        std::unique_ptr<CSurface> s(new CSurface);
        s->Create(NULL, SCREEN_WIDTH, height, 32, SURFACE_HEAP, nullptr, 0);
        FillBytes(s.get(), b, g, r, a);
        return s;
    }
    static const CCrossFadeTable& Cross()
    {
        // Built on first use and then shared by the tests that cross-fade. The table outlives t,
        // so Build has to take what it needs from t before it returns.
        static CCrossFadeTable table;
        if (!table.IsBuilt()) {
            BYTE t[256 * 256];
            BuildFadeTable(t);
            table.Build(t);
        }
        return table;
    }

    CFakeScreenLinks m_links;
    CScreenLinks* m_pPrevious = nullptr;
    CScreenTestWindow m_window;
    CProbeScreen m_screen;
    SystemSettings m_savedSettings;
    int m_savedMenuBar = 0;
};

// ---- The fade and cross-fade tables.

struct TableSpot {
    // The row of the fade table, or the plane of the cross-fade table.
    int level;
    int a; // T: unused; X: the incoming byte
    int b;
    int expected;
};

// An entry is b * (level + 1) / 256, rounded down. Level 240 turns 100 into 24100 / 256 = 94. The
// + 1 lets level 255 keep each byte as it is, while level 0 turns even 255 into 0.
TEST(ScreenTables, FadeTableAtTheRowsTheVariantsUse)
{
    BYTE t[256 * 256];
    BuildFadeTable(t);
    // First and last rows of every variant, and the two ends of the table.
    const TableSpot spots[] = {
        {255, 0, 0, 0},     {255, 0, 173, 173}, {255, 0, 255, 255}, {0, 0, 255, 0},
        {0, 0, 1, 0},       {224, 0, 255, 224}, {32, 0, 255, 32},   {8, 0, 255, 8},
        {248, 0, 255, 248}, {240, 0, 100, 94},  {16, 0, 100, 6},    {252, 0, 200, 197},
        {4, 0, 200, 3},     {127, 0, 255, 127}, {31, 0, 200, 25},
    };
    for (const TableSpot& s : spots) {
        SCOPED_TRACE(testing::Message() << "T[" << s.level << "][" << s.b << "]");
        EXPECT_EQ(s.expected, t[s.level * 256 + s.b]);
    }
}

// An entry is a * (level + 1) / 256 + b * (256 - level) / 256, each part rounded down by itself.
// At level 32, 200 over 100 gives 25 + 87 = 112. Equal bytes must come out unchanged: without that
// exception 100 over 100 would give 12 + 87 = 99, and areas common to both pictures would flicker.
TEST(ScreenTables, CrossFadeTableAtThePlanesTheVariantsUse)
{
    BYTE t[256 * 256];
    BuildFadeTable(t);
    CCrossFadeTable x;
    EXPECT_FALSE(x.IsBuilt());
    // A plane asked for before Build is null, which is why the Build below is asserted before any
    // plane is indexed.
    EXPECT_TRUE(x.Plane(32) == nullptr);
    ASSERT_TRUE(x.Build(t));
    const TableSpot spots[] = {
        {32, 200, 100, 112},  {224, 200, 100, 187}, {8, 255, 255, 255}, {248, 255, 0, 248},
        {128, 255, 255, 255}, {240, 10, 250, 24},   {16, 250, 10, 25},  {0, 0, 255, 255},
        {255, 255, 0, 255},   {255, 0, 255, 0},     {128, 0, 0, 0},     {32, 0, 255, 223},
    };
    for (const TableSpot& s : spots) {
        SCOPED_TRACE(testing::Message() << "X[" << s.level << "][" << s.a << "][" << s.b << "]");
        EXPECT_EQ(s.expected, x.Plane(s.level)[s.a * 256 + s.b]);
    }
}

// The level is first limited to 0 to 100, then rises towards 100 with k: level + (100 - level) * k
// / 255. From 20 with k 31 this is 20 + 2480 / 255 = 29. A level of -5 behaves as 0 and one of 150
// as 100, so k changes nothing there.
TEST(ScreenTables, MusicVolumeFollowsTheFadeFromThePlayersLevel)
{
    struct Case {
        int level;
        int k;
        int volume;
    };
    const Case cases[] = {
        {0, 0, 0},      {0, 255, 100},  {20, 31, 29},  {20, 223, 89}, {50, 127, 74},
        {100, 31, 100}, {-5, 255, 100}, {-5, 0, 0},    {150, 0, 100}, {20, 3, 20},
        {20, 251, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "L " << c.level << " k " << c.k);
        EXPECT_EQ(c.volume, MusicFadeVolume(c.level, c.k));
    }
}

// ---- The fades.

struct VariantCase {
    const char* name;
    const FadeVariant* variant;
    // The flags this variant is run with. The same fade can appear twice, as the 32-step fade-out
    // does with and without its step time.
    unsigned flags;
};

const VariantCase kVariants[] = {
    {"fade-in 32", &FADE_IN_32, 0},
    {"fade-out 32", &FADE_OUT_32, 0},
    {"fade-out 32 without step time", &FADE_OUT_32, FADE_NO_STEP_TIME},
    {"fade-out with music 32", &FADE_OUT_MUSIC_32, FADE_STOP_MUSIC},
    {"cross-fade 32", &CROSS_FADE_32, FADE_NO_STEP_TIME},
    {"logo fade-in 8", &LOGO_FADE_IN_8, FADE_POLL_CANCEL},
    {"logo fade-out 16", &LOGO_FADE_OUT_16, FADE_POLL_CANCEL},
    {"staff-roll cross-fade in", &STAFF_CROSS_FADE_IN_8, 0},
    {"staff-roll cross-fade out", &STAFF_CROSS_FADE_OUT_16, 0},
    {"staff-roll fade-out with music", &STAFF_FADE_OUT_MUSIC_4, 0},
};

// Four different bytes per pixel, so a fade that mixes up the channels or leaves out the fourth
// byte is noticed.
const BYTE kSource[4] = {255, 200, 100, 37};
const BYTE kBefore[4] = {10, 250, 0, 128};

TEST_F(ScreenTest, EveryFadeVariantStepsThroughItsLevelsAndEndsInItsEndState)
{
    for (const VariantCase& c : kVariants) {
        SCOPED_TRACE(c.name);
        const FadeVariant& v = *c.variant;
        // The recorders live as long as the fixture, so each variant starts with empty ones;
        // otherwise the counts would add up.
        m_screen.m_shown.clear();
        m_links.m_volumes.clear();
        m_links.m_stops.clear();
        m_links.m_polls.clear();
        FillBytes(&m_screen.m_View, kBefore[0], kBefore[1], kBefore[2], kBefore[3]);
        std::unique_ptr<CSurface> picture = Picture(kSource[0], kSource[1], kSource[2], kSource[3]);

        FadeResult result = m_screen.RunFade(v, c.flags, &m_screen.m_View, picture.get(), 0, 0, &Cross());
        EXPECT_EQ(FADE_DONE, result);
        // One frame for each step and one for the end state.
        ASSERT_EQ(static_cast<size_t>(v.steps + 1), m_screen.m_shown.size());

        // Each step from the formula, the cross-fades blending into what the display shows.
        int current[4] = {kBefore[0], kBefore[1], kBefore[2], kBefore[3]};
        int level = v.firstLevel;
        // The flag takes away the waiting but not the steps, so the number of frames stays the
        // same.
        DWORD stepMs = (c.flags & FADE_NO_STEP_TIME) ? 0 : v.stepMs;
        for (int i = 0; i < v.steps; ++i, level += v.levelStep) {
            SCOPED_TRACE(testing::Message() << "step " << i << " level " << level);
            for (int byte = 0; byte < 4; ++byte) {
                int s = kSource[byte];
                int expected;
                if (v.kind == FADE_CROSS) {
                    // The blend reads what the previous step left on the display, not the first
                    // picture. For the first byte, 255 over 10, level 32 gives 32 + 8 = 40, and
                    // level 64 then starts from that 40: 64 + 30 = 94. That is why current is
                    // carried from step to step here, while the other fades start from the source
                    // each time.
                    int mixed = s * (level + 1) / 256 + current[byte] * (256 - level) / 256;
                    expected = s == current[byte] ? s : (mixed > 255 ? 255 : mixed);
                    current[byte] = expected;
                } else {
                    expected = s * (level + 1) / 256;
                }
                EXPECT_EQ(expected, m_screen.m_shown[i].pixel[byte]) << "byte " << byte;
            }
            if (i + 1 < v.steps) {
                EXPECT_EQ(stepMs + 1, m_screen.m_shown[i + 1].time - m_screen.m_shown[i].time);
            }
        }
        // The steps do not have to reach the exact picture, so the frame after them sets it: black
        // in all four bytes for a fade-out, the source itself otherwise.
        const CProbeScreen::Shown& end = m_screen.m_shown.back();
        for (int byte = 0; byte < 4; ++byte)
            EXPECT_EQ(v.kind == FADE_OUT ? 0 : kSource[byte], end.pixel[byte]);

        if (v.musicFade) {
            ASSERT_EQ(static_cast<size_t>(v.steps), m_links.m_volumes.size());
            int l = v.firstLevel;
            for (int i = 0; i < v.steps; ++i, l += v.levelStep) {
                // The volume is computed from how far the level is from 255 and sent as its
                // square. At level 224, k is 31 and vol is 29, so 841 is recorded.
                int k = 255 - l;
                int vol = 20 + 80 * k / 255;
                EXPECT_EQ(vol * vol, m_links.m_volumes[i]) << "step " << i;
            }
        } else {
            EXPECT_TRUE(m_links.m_volumes.empty());
        }
        EXPECT_EQ((c.flags & FADE_STOP_MUSIC) ? 1u : 0u, m_links.m_stops.size());
        // OK and Ctrl are polled after every step, cancel only where the fade asks for it.
        size_t cancels = 0, oks = 0;
        for (unsigned code : m_links.m_polls) {
            cancels += code == KEY_CANCEL;
            oks += code == KEY_OK;
        }
        EXPECT_EQ(static_cast<size_t>(v.steps), oks);
        EXPECT_EQ((c.flags & FADE_POLL_CANCEL) ? static_cast<size_t>(v.steps) : 0u, cancels);
    }
}

// The setting drops the steps just for variants marked effectsOffApplies; the others still show
// all their frames. Music is stopped in both cases when the flag asks for it, since skipping the
// picture effect must not leave the music playing.
TEST_F(ScreenTest, EffectsOffShowsTheEndStateAtOnceOnlyForTheVariantsItApplies)
{
    g_settings.effectsOff = 1;
    for (const VariantCase& c : kVariants) {
        SCOPED_TRACE(c.name);
        const FadeVariant& v = *c.variant;
        m_screen.m_shown.clear();
        m_links.m_stops.clear();
        m_links.m_volumes.clear();
        // The counter runs on through the test, so the check below compares it with this value.
        int nowCalls = m_links.m_nNowCalls;
        FillBytes(&m_screen.m_View, kBefore[0], kBefore[1], kBefore[2], kBefore[3]);
        std::unique_ptr<CSurface> picture = Picture(kSource[0], kSource[1], kSource[2], kSource[3]);
        m_screen.RunFade(v, c.flags, &m_screen.m_View, picture.get(), 0, 0, &Cross());
        size_t frames = v.effectsOffApplies ? 1u : static_cast<size_t>(v.steps + 1);
        EXPECT_EQ(frames, m_screen.m_shown.size());
        if (v.effectsOffApplies) {
            // No step is timed: the clock is read only for the one frame's record.
            EXPECT_EQ(nowCalls + 1, m_links.m_nNowCalls);
            EXPECT_TRUE(m_links.m_volumes.empty());
        }
        EXPECT_EQ(v.kind == FADE_OUT ? 0 : kSource[0], m_screen.m_shown.back().pixel[0]);
        EXPECT_EQ((c.flags & FADE_STOP_MUSIC) ? 1u : 0u, m_links.m_stops.size());
    }
}

TEST_F(ScreenTest, CtrlEndsAFadeAtItsStepAndCancelEndsTheScreenWhereAsked)
{
    struct Case {
        unsigned key;
        unsigned flags;
        FadeResult result;
        size_t frames; // steps shown, then the end state
        int running;
    };
    // The key is seen at the poll after the third step. A skipped or cancelled fade still shows
    // its end state, hence 3 + 1 frames; FADE_NO_END_STATE leaves the third step as the last.
    // Cancel without its flag is not looked at, and the 31 steps run through.
    const Case cases[] = {
        {KEY_CTRL, 0, FADE_SKIPPED, 3 + 1, 1},
        {KEY_CANCEL, FADE_POLL_CANCEL, FADE_CANCELLED, 3 + 1, 0},
        {KEY_CANCEL, 0, FADE_DONE, 31 + 1, 1},
        {KEY_CTRL, FADE_NO_END_STATE, FADE_SKIPPED, 3, 1},
    };
    std::unique_ptr<CSurface> picture = Picture(kSource[0], kSource[1], kSource[2], kSource[3]);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " flags " << c.flags);
        // A cancelled case has ended the screen, so it is set running again for the next one.
        m_screen.SetRunning(1);
        m_screen.m_shown.clear();
        FillBytes(&m_screen.m_View, 0, 0, 0, 0);
        // The key goes down once the third step is on screen.
        m_links.m_keys = [&](unsigned code) {
            return code == c.key && m_screen.m_shown.size() >= 3 ? 1 : 0;
        };
        FadeResult result = m_screen.RunFade(LOGO_FADE_IN_8, c.flags, &m_screen.m_View,
                                             picture.get(), 0, 0, nullptr);
        // The function refers to this pass's case, so it must not stay installed after the pass.
        m_links.m_keys = nullptr;
        EXPECT_EQ(c.result, result);
        ASSERT_EQ(c.frames, m_screen.m_shown.size());
        EXPECT_EQ(c.running, m_screen.IsRunning());
        BYTE last = m_screen.m_shown.back().pixel[0];
        // The third step is at level 24, and 255 * 25 / 256 is 24; with the end state the byte is
        // the full 255.
        EXPECT_EQ((c.flags & FADE_NO_END_STATE) ? 255 * 25 / 256 : 255, last);
    }
}

// The posted message waits in the queue until the fade pumps messages after the second step, so no
// third frame appears. Leaving this way also skips the music stop that the flag asked for, and the
// screen ends with -1.
TEST_F(ScreenTest, ClosingTheWindowDuringAFadeLeavesItWithoutDrawingMore)
{
    std::unique_ptr<CSurface> picture = Picture(kSource[0], kSource[1], kSource[2], kSource[3]);
    // The player's confirmed close arrives while the second step is shown.
    m_screen.m_onPresent = [&]() {
        if (m_screen.m_shown.size() == 2)
            PostMessageA(m_window.m_hWnd, WM_CLOSE, 0, 0);
    };
    FadeResult result =
        m_screen.FadeOutWithMusic(&m_screen.m_View, picture.get(), FADE_OUT_MUSIC_32, FADE_STOP_MUSIC);
    EXPECT_EQ(FADE_LEFT, result);
    EXPECT_EQ(2u, m_screen.m_shown.size());
    EXPECT_EQ(-1, m_screen.GetResult());
    EXPECT_EQ(1, m_screen.IsClosing());
    EXPECT_EQ(0, m_screen.IsRunning());
    EXPECT_TRUE(m_links.m_stops.empty());
}

TEST_F(ScreenTest, ADestroyedWindowEndsTheScreenAndNothingIsDrawnIntoIt)
{
    std::unique_ptr<CSurface> picture = Picture(kSource[0], kSource[1], kSource[2], kSource[3]);
    m_screen.m_onPresent = [&]() {
        if (m_screen.m_shown.size() == 1)
            DestroyWindow(m_window.m_hWnd);
    };
    FadeResult result = m_screen.FadeInFromBlack(&m_screen.m_View, picture.get());
    EXPECT_EQ(FADE_LEFT, result);
    EXPECT_EQ(1u, m_screen.m_shown.size());
    EXPECT_EQ(-1, m_screen.GetResult());
    EXPECT_EQ(0, m_screen.PumpMessages());
    // EventLoop returns -1 here; adding 1 makes that 0.
    EXPECT_EQ(0, m_screen.EventLoop() + 1);
}

// An unbuilt table has no planes to blend with, so the fade goes straight to its end state in a
// single frame.
TEST_F(ScreenTest, CrossFadeWithoutItsTableShowsTheNewPictureAtOnce)
{
    CCrossFadeTable none;
    std::unique_ptr<CSurface> picture = Picture(kSource[0], kSource[1], kSource[2], kSource[3]);
    FillBytes(&m_screen.m_View, 0, 0, 0, 0);
    m_screen.CrossFade(&m_screen.m_View, picture.get(), 0, 0, &none);
    ASSERT_EQ(1u, m_screen.m_shown.size());
    EXPECT_EQ(0, std::memcmp(kSource, m_screen.m_shown[0].pixel, 4));
}

TEST_F(ScreenTest, FadesOfATallPictureUseItsScrollOffset)
{
    // Rows 0-99 of the tall picture differ from the rest; at offset 100 they are not shown.
    std::unique_ptr<CSurface> tall = Picture(kSource[0], kSource[1], kSource[2], kSource[3], 900);
    for (int y = 0; y < 100; ++y)
        std::memset(tall->PixelAt(0, y), 7, SCREEN_WIDTH * 4);
    // Display row 0 comes from picture row 100. A fade that ignored the offset would show the 7s
    // there.
    m_screen.m_nProbeY = 0;
    FillBytes(&m_screen.m_View, kBefore[0], kBefore[1], kBefore[2], kBefore[3]);
    m_screen.CrossFade(&m_screen.m_View, tall.get(), 0, 100, &Cross());
    EXPECT_EQ(0, std::memcmp(kSource, m_screen.m_shown.back().pixel, 4));
    EXPECT_EQ(0, std::memcmp(kSource, m_screen.m_View.PixelAt(799, 599), 4));
    // A source shorter than the display fades in black below its end.
    std::unique_ptr<CSurface> shortPicture = Picture(kSource[0], kSource[1], kSource[2], kSource[3], 300);
    m_screen.m_nProbeY = 450;
    m_screen.m_shown.clear();
    m_screen.FadeInFromBlack(&m_screen.m_View, shortPicture.get(), FADE_IN_32, FADE_NO_END_STATE);
    // The seven steps alone, as the end state is switched off. The last is at level 224, so row
    // 299, the last one the short picture has, holds 255 * 225 / 256 = 224, while the probe at row
    // 450 stays black.
    ASSERT_EQ(7u, m_screen.m_shown.size());
    for (const CProbeScreen::Shown& s : m_screen.m_shown)
        EXPECT_EQ(0, s.pixel[0] | s.pixel[1] | s.pixel[2] | s.pixel[3]);
    EXPECT_EQ(255 * 225 / 256, m_screen.m_View.PixelAt(0, 299)[0]);
}

// ---- The loop, keys and messages.

TEST_F(ScreenTest, OnlyTheFirstHeldKeyInTheOrderActs)
{
    struct Case {
        std::set<unsigned> held;
        const char* handler; // null: none
        // The pass stops at the first held key: with up and down held, OK, cancel and up are
        // polled and down is not. With none of the seven held, all are polled, and Shift and Z are
        // no part of the order.
        size_t polls;        // codes polled in the pass
    };
    const Case cases[] = {
        {{KEY_OK, KEY_CANCEL}, "decide", 1},
        {{KEY_CANCEL, KEY_UP}, "cancel", 2},
        {{KEY_DOWN, KEY_UP}, "up", 3},
        {{KEY_DOWN, KEY_LEFT}, "down", 4},
        {{KEY_RIGHT, KEY_LEFT, KEY_CTRL}, "left", 5},
        {{KEY_RIGHT, KEY_CTRL}, "right", 6},
        {{KEY_CTRL}, "ctrl", 7},
        {{KEY_SHIFT, KEY_Z}, nullptr, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler ? c.handler : "none");
        m_screen.m_calls.clear();
        m_links.m_polls.clear();
        m_links.m_down = c.held;
        int passes = 0;
        // Without a handler to end it, the pass after the first ends the loop.
        m_screen.SetRunning(1);
        // Each held key is released after its first poll, so a handler's wait for it ends.
        std::set<unsigned> polled;
        m_links.m_keys = [&](unsigned code) {
            // OK is the first code of a pass, so its second poll marks the next pass or a handler
            // waiting for OK to be released. Either way the loop may end.
            if (code == KEY_OK && ++passes > 1)
                m_screen.SetRunning(0);
            bool down = c.held.count(code) && !polled.count(code);
            polled.insert(code);
            return down ? 1 : 0;
        };
        EXPECT_EQ(0, m_screen.EventLoop());
        m_links.m_keys = nullptr;
        ASSERT_GE(m_screen.m_calls.size(), 1u);
        EXPECT_EQ("frame", m_screen.m_calls[0]);
        if (c.handler) {
            ASSERT_EQ(2u, m_screen.m_calls.size());
            EXPECT_EQ(c.handler, m_screen.m_calls[1]);
        } else {
            EXPECT_EQ(2u, m_screen.m_calls.size()); // two frames, no handler
        }
        // At least, not exactly, because release waits and a second pass add polls behind the
        // first ones.
        ASSERT_GE(m_links.m_polls.size(), c.polls);
        const unsigned kOrder[] = {KEY_OK, KEY_CANCEL, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_CTRL};
        for (size_t i = 0; i < c.polls; ++i)
            EXPECT_EQ(kOrder[i], m_links.m_polls[i]) << "poll " << i;
    }
    m_links.m_down.clear();
}

// The three calls are init, one frame and the cancel handler, so one pass of the loop is enough to
// end the screen.
TEST_F(ScreenTest, StartZeroesTheMouseRunsInitAndReturnsTheResult)
{
    m_links.m_cursor.x = 30;
    m_links.m_cursor.y = 40;
    m_links.m_down = {KEY_CANCEL};
    EXPECT_EQ(0, m_screen.Start());
    ASSERT_EQ(3u, m_screen.m_calls.size());
    EXPECT_EQ("init", m_screen.m_calls[0]);
    EXPECT_EQ("cancel", m_screen.m_calls[2]);
    // The poll refreshed the mouse point.
    EXPECT_EQ(30, m_screen.GetMouseX());
    EXPECT_EQ(40, m_screen.GetMouseY());
}

TEST_F(ScreenTest, WaitKeyReleaseWaitsForTheKeyOrTheEndOfTheScreen)
{
    struct Case {
        int heldPolls;
        int running;
        int pumps;
    };
    // The wait pumps once for each poll that finds the key down: four held polls, four pumps. A
    // screen that is not running still pumps once before the wait gives up, so a key that stays
    // down cannot hold it forever.
    const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {4, 1, 4}, {100, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heldPolls);
        m_screen.SetRunning(c.running);
        int held = c.heldPolls;
        // The count falls only when OK is polled, because && skips the second part for other
        // codes.
        m_links.m_keys = [&](unsigned code) { return code == KEY_OK && held-- > 0 ? 1 : 0; };
        int before = m_links.m_nPauses;
        m_screen.WaitKeyRelease(KEY_OK);
        EXPECT_EQ(c.pumps, m_links.m_nPauses - before);
        m_links.m_keys = nullptr;
    }
}

TEST_F(ScreenTest, WindowCloseEndsTheScreenWithMinusOneAndIsPostedAgainOnDetach)
{
    m_links.m_down.clear();
    PostMessageA(m_window.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(-1, m_screen.EventLoop());
    EXPECT_EQ(1, m_screen.IsClosing());
    // The test window's default procedure destroyed itself on WM_CLOSE, as the game's does after
    // the player confirmed; make a fresh one to see the message posted again.
    CScreenTestWindow second;
    CProbeScreen screen;
    ASSERT_TRUE(screen.Open(&second));
    // Called directly, so the window survives. The screen swallows the close and ends itself, but
    // stays among the listeners until Detach, which posts the message again for the window to act
    // on.
    EXPECT_EQ(0, screen.OnMessage(second.m_hWnd, WM_CLOSE, 0, 0));
    EXPECT_EQ(-1, screen.GetResult());
    EXPECT_EQ(0, screen.IsRunning());
    EXPECT_EQ(1u, second.m_Listeners.GetCount());
    screen.Detach();
    EXPECT_EQ(0u, second.m_Listeners.GetCount());
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, second.m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    // A closed screen refuses to attach again, and does not join the listeners.
    EXPECT_EQ(0, screen.Attach(&screen.m_Desc, second.m_hWnd, nullptr, &second.m_Listeners));
    EXPECT_EQ(0u, second.m_Listeners.GetCount());
}

TEST_F(ScreenTest, DetachWithoutCloseRemovesTheScreenOnly)
{
    EXPECT_EQ(1u, m_window.m_Listeners.GetCount());
    // TearDown calls Detach once more, so a second call has to be harmless.
    m_screen.Detach();
    EXPECT_EQ(0u, m_window.m_Listeners.GetCount());
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, m_window.m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

// ---- Presentation.

class PresentTest : public ScreenTest {
protected:
    // Three values tell the results apart: 1 where nothing was drawn, 0 where the empty background
    // was copied, 255 inside the marked block.
    void SetUp() override
    {
        ScreenTest::SetUp();
        ASSERT_EQ(SURFACE_OK, m_target.Create(NULL, SCREEN_WIDTH, SCREEN_HEIGHT, 32, SURFACE_DIB, nullptr, 0));
        FillBytes(&m_target, 1, 1, 1, 0);
        FillBytes(&m_screen.m_View, 0, 0, 0, 0);
        // A marked block at (100, 200), 20×10.
        m_screen.m_View.Fill(100, 200, 20, 10, RGB(255, 0, 0));
        // GDI may still hold the fill in its batch, and the tests read pixel memory directly; the
        // flush makes the drawing complete first.
        GdiFlush();
    }
    // The target's red byte at (x, y).
    int Red(int x, int y)
    {
        GdiFlush();
        return m_target.PixelAt(x, y)[2];
    }
    CSurface m_target;
};

// The call names CScreen to reach its own Present rather than the probe's recording one. With
// result -1 nothing may be drawn. Afterwards the block lands at its target position, its last
// pixel at (319, 59), and its source position in the target stays untouched.
TEST_F(PresentTest, CopiesTheRectangleToItsPlaceUnlessTheScreenFailed)
{
    m_screen.SetResult(-1);
    m_screen.CScreen::Present(100, 200, 20, 10, 300, 50, m_target.GetDC());
    EXPECT_EQ(1, Red(300, 50));
    m_screen.SetResult(0);
    m_screen.CScreen::Present(100, 200, 20, 10, 300, 50, m_target.GetDC());
    EXPECT_EQ(255, Red(300, 50));
    EXPECT_EQ(255, Red(319, 59));
    EXPECT_EQ(1, Red(320, 59));
    EXPECT_EQ(1, Red(100, 200));
}

TEST_F(PresentTest, TheFullScreenMenuBarShiftsThePictureUpByItsHeight)
{
    const int menu = GetSystemMetrics(SM_CYMENU);
    // With a height of 0 the shifted and unshifted cases could not be told apart.
    ASSERT_GT(menu, 0);
    struct Case {
        int windowed;
        int menuBarShown;
        int shift;
    };
    // The shift needs both a shown menu bar and a windowed value other than 1: 0 and 2 shift,
    // while 1 does not even with the bar shown.
    const Case cases[] = {{1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 1, menu}, {2, 1, menu}};
    m_links.m_windowDC = m_target.GetDC();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "windowed " << c.windowed << " bar " << c.menuBarShown);
        FillBytes(&m_target, 1, 1, 1, 0);
        g_settings.windowed = c.windowed;
        g_menuBarShown = c.menuBarShown;
        // dx and dy are ignored; hdc 0 is the kept window DC.
        m_screen.PresentWithMenuShift(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 7, 9, NULL);
        EXPECT_EQ(255, Red(100, 200 - c.shift));
        EXPECT_EQ(255, Red(119, 209 - c.shift));
        EXPECT_EQ(0, Red(100, 210 - c.shift));
        EXPECT_EQ(c.shift ? 0 : 255, Red(100, 209));
        // The rows the shifted picture leaves at the bottom are not drawn.
        EXPECT_EQ(c.shift ? 1 : 0, Red(100, 599));
    }
}

TEST_F(PresentTest, PaintingShowsThePaintRectangleFromTheBackBuffer)
{
    // The probe records each present; a paint of a rectangle presents exactly that rectangle.
    ShowWindow(m_window.m_hWnd, SW_SHOWNA);
    MSG msg;
    // Showing the window queues messages and may leave an area to paint. These are handled and the
    // area cleared first, so that the rectangle below is the only one left.
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    ValidateRect(m_window.m_hWnd, NULL);
    RECT rc = {100, 200, 120, 210};
    InvalidateRect(m_window.m_hWnd, &rc, FALSE);
    m_screen.m_shown.clear();
    m_screen.m_nProbeX = 100;
    m_screen.m_nProbeY = 200;
    m_screen.m_onPresent = nullptr;
    EXPECT_EQ(0, m_screen.OnMessage(m_window.m_hWnd, WM_PAINT, 0, 0));
    EXPECT_EQ(1u, m_screen.m_shown.size());
    // The handler must also mark the area as painted, or Windows would keep asking for it.
    EXPECT_FALSE(GetUpdateRect(m_window.m_hWnd, NULL, FALSE));
}

// ---- Buttons.

const ScreenButton kButtons[] = {
    {100, 100, 50, 20, 0, 0, 0, 20, 0, 40, 0, 60, 0},
    {150, 100, 50, 20, 50, 0, 50, 20, 50, 40, 50, 60, 0},
    {100, 200, 100, 30, 0, 80, 0, 110, 0, 140, 0, 170, 0},
    {300, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Both edges count, so a button 50 wide takes 51 columns and buttons 0 and 1 share x 150, which
// goes to the earlier one. By the same rule the button of size zero is still hit at exactly (300,
// 300).
TEST(ScreenButtons, HitsIncludeEveryEdgeAndTheEarlierButtonWins)
{
    struct Case {
        int x, y;
        int hit;
    };
    const Case cases[] = {
        {100, 100, 0}, {125, 110, 0}, {150, 120, 0}, {149, 120, 0}, {151, 120, 1},
        {150, 110, 0}, {200, 120, 1}, {201, 120, SCREEN_NO_HOVER}, {150, 121, SCREEN_NO_HOVER},
        {99, 110, SCREEN_NO_HOVER}, {120, 99, SCREEN_NO_HOVER}, {200, 230, 2}, {300, 300, 3},
        {301, 300, SCREEN_NO_HOVER}, {-1, -1, SCREEN_NO_HOVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(c.hit, HitTestButtonTable(kButtons, 4, c.x, c.y));
    }
    // A null table or a count of 0 gives no hit.
    EXPECT_EQ(SCREEN_NO_HOVER, HitTestButtonTable(nullptr, 4, 100, 100));
    EXPECT_EQ(SCREEN_NO_HOVER, HitTestButtonTable(kButtons, 0, 100, 100));
    // A greyed button lets the one behind it take the point.
    EXPECT_EQ(1, HitTestButtonTable(kButtons, 4, 150, 110,
                                    [](const ScreenButton& b) { return b.x != 100 || b.y != 100; }));
}

TEST_F(ScreenTest, HoverRedrawsTheOldAndNewButtonOnceAndSkipsGreyedOnes)
{
    m_screen.SetButtons(kButtons, 4);
    struct Step {
        int x, y;
        std::vector<int> drawn; // index × 10 + pressed
        size_t presents;
        int hover;
    };
    // A change draws the old button first, then the new one, and presents both together. Having no
    // hover counts as a button here, so the draw function is called with SCREEN_NO_HOVER too and
    // must accept it. Moving within a button, or onto the edge shared with the next, draws
    // nothing.
    const Step steps[] = {
        {125, 110, {SCREEN_NO_HOVER * 10, 0}, 1, 0},
        {130, 112, {}, 0, 0},
        {150, 110, {}, 0, 0},
        {170, 110, {0, 10}, 1, 1},
        {500, 500, {10, SCREEN_NO_HOVER * 10}, 1, SCREEN_NO_HOVER},
        {500, 501, {}, 0, SCREEN_NO_HOVER},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        m_links.m_cursor.x = s.x;
        m_links.m_cursor.y = s.y;
        m_screen.WaitKeyRelease(KEY_OK); // one poll moves the screen's mouse point
        m_screen.m_drawn.clear();
        m_screen.m_shown.clear();
        m_screen.UpdateHover();
        EXPECT_EQ(s.drawn, m_screen.m_drawn);
        EXPECT_EQ(s.presents, m_screen.m_shown.size());
        EXPECT_EQ(s.hover, m_screen.GetHover());
        EXPECT_EQ(s.hover, m_screen.GetLastDrawnHover());
    }
    // The point lies on the shared edge and belonged to button 0 before; greyed, it passes the
    // point to button 1.
    m_screen.m_greyed = {0};
    m_links.m_cursor.x = 150;
    m_links.m_cursor.y = 110;
    m_screen.WaitKeyRelease(KEY_OK);
    EXPECT_TRUE(m_screen.HitTestButtons());
    EXPECT_EQ(1, m_screen.GetHover());
}

TEST_F(ScreenTest, CursorKeysFollowTheScreensNavigationTable)
{
    m_screen.SetButtons(kButtons, 3);
    // Rows: hover 0, 1, 2, then none; columns up, down, left, right.
    const int N = SCREEN_NO_HOVER;
    m_screen.m_navigation = {{N, 2, N, 1}, {N, 2, 0, N}, {0, N, N, N}, {0, 0, 0, 0}};
    std::vector<NavigationCase> cases;
    const unsigned keys[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
    const int hovers[] = {0, 1, 2, N};
    for (size_t row = 0; row < 4; ++row)
        for (size_t col = 0; col < 4; ++col)
            cases.push_back({hovers[row], keys[col], m_screen.m_navigation[row][col]});
    ExpectNavigation<CProbeScreen>(&m_screen, &m_links, kButtons, cases,
                                   [](CProbeScreen* s, int hover) { s->SetHover(hover); });
    m_links.m_moves.clear();
    // The handler leaves the hover to the next frame.
    m_screen.SetHover(0);
    // Down for a single poll, so that a wait for its release can end.
    int held = 1;
    m_links.m_keys = [&](unsigned code) { return code == KEY_DOWN && held-- > 0 ? 1 : 0; };
    m_screen.SetRunning(1);
    m_screen.EventLoop();
    m_links.m_keys = nullptr;
    // The key only moves the cursor to the centre of button 2, the table's target for down from 0.
    // The hover follows later, when it is worked out from the mouse point, so mouse and keys share
    // one path.
    EXPECT_EQ(0, m_screen.GetHover());
    ASSERT_EQ(1u, m_links.m_moves.size());
    EXPECT_EQ(ButtonCentre(kButtons[2]).y, m_links.m_moves[0].y);
}

// As usual for a RECT, right and bottom lie outside: for 10 to 30 and 20 to 25 the last lit column
// is 29 and the last lit row 24. The inside stays unlit.
TEST_F(ScreenTest, FocusFrameIsAOnePixelOutline)
{
    FillBytes(&m_screen.m_View, 0, 0, 0, 0);
    RECT rc = {10, 20, 30, 25};
    CProbeScreen::DrawFocusFrame(rc, &m_screen.m_View, RGB(255, 255, 255));
    struct Spot {
        int x, y;
        int lit;
    };
    const Spot spots[] = {{10, 20, 1}, {29, 20, 1}, {10, 24, 1}, {29, 24, 1}, {20, 20, 1},
                          {20, 24, 1}, {10, 22, 1}, {29, 22, 1}, {20, 22, 0}, {11, 21, 0},
                          {30, 20, 0}, {10, 25, 0}, {9, 20, 0}};
    for (const Spot& s : spots) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        EXPECT_EQ(s.lit ? 255 : 0, m_screen.m_View.PixelAt(s.x, s.y)[1]);
    }
    // A frame reaching past the surface is clipped; the canary row below the screen stays.
    RECT edge = {790, 590, 900, 700};
    // Only the top and left lines fall on the surface. The far corner (799, 599) therefore stays
    // dark, because the right and bottom lines are not pulled in to the surface edge.
    CProbeScreen::DrawFocusFrame(edge, &m_screen.m_View, RGB(0, 0, 255));
    EXPECT_EQ(255, m_screen.m_View.PixelAt(790, 599)[0]);
    EXPECT_EQ(0, m_screen.m_View.PixelAt(799, 599)[0]);
    EXPECT_EQ(255, m_screen.m_View.PixelAt(799, 590)[0]);
}

// ---- The run protocol's helpers.

TEST_F(ScreenTest, AFailedWorkSurfaceShowsItsMessageAndReleasesTheOnesMadeBefore)
{
    CMessageBoxRecorder boxes;
    CSurface back, chip, huge, last;
    // Surfaces are made in list order, and the third is far too large to succeed: at four bytes a
    // pixel it would need 40,000,000,000 bytes. The two before it must be released again and the
    // fourth never made, so a failed call leaves no surface behind.
    const CProbeScreen::WorkSurface list[] = {
        {&back, 800, 600, "Back Surface の作成に失敗しました。"},
        {&chip, 616, 216, "Chip Surface の作成に失敗しました。"},
        {&huge, 100000, 100000, "Backup Surface の作成に失敗しました。"},
        {&last, 400, 300, "Capture Surface の作成に失敗しました。"},
    };
    EXPECT_EQ(0, m_screen.CreateWorkSurfaces(list, 4));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("Backup Surface の作成に失敗しました。", boxes.Boxes()[0].text);
    EXPECT_EQ("メッセージ", boxes.Boxes()[0].caption);
    EXPECT_EQ(m_window.m_hWnd, boxes.Boxes()[0].owner);
    EXPECT_FALSE(back.HasPixels());
    EXPECT_FALSE(chip.HasPixels());
    EXPECT_FALSE(last.HasPixels());

    boxes.Reset();
    // The same surfaces can be created after the failure; a count of 2 ends the list before the
    // huge one.
    EXPECT_EQ(1, m_screen.CreateWorkSurfaces(list, 2));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(back.HasPixels());
    EXPECT_EQ(616, chip.GetWidth());
    EXPECT_EQ(216, chip.GetHeight());
    CProbeScreen::ReleaseWorkSurfaces(list, 2);
    EXPECT_FALSE(back.HasPixels());
}

// A view points at the buffer's own pixels and copies nothing, so it can be used only while that
// buffer lives. Making it from a null description leaves it without pixels, even if it had some
// before.
TEST_F(ScreenTest, ViewsShowTheHandedBuffersPixels)
{
    CSurface view;
    CProbeScreen::MakeView(&view, &m_screen.m_Desc);
    EXPECT_EQ(m_screen.m_Buffer.GetPixels(), view.GetPixels());
    EXPECT_EQ(800, view.GetWidth());
    EXPECT_EQ(600, view.GetHeight());
    CProbeScreen::MakeView(&view, nullptr);
    EXPECT_FALSE(view.HasPixels());
}

TEST_F(ScreenTest, TheScreenFontReplacesTheRenderersFontAndGivesItBack)
{
    m_links.m_bHasFont = true;
    m_links.m_antiFont.lfHeight = 64; // the renderer keeps four times the height
    m_links.m_antiFont.lfWeight = FW_BOLD;
    m_links.m_antiFont.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(m_links.m_antiFont.lfFaceName, "Message");
    HDC dc = m_screen.m_Desc.dc;
    // Kept to check at the end that the very same font object is back in the device context.
    HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);

    // Two places change: the renderer is handed its own font with a new height and face, its
    // weight kept, and the device context gets a font of that height. The 14 is passed on as it
    // is, not four times as large.
    m_screen.SelectScreenFont(14);
    ASSERT_EQ(1u, m_links.m_fontsSet.size());
    EXPECT_EQ(14, m_links.m_fontsSet[0].lfHeight);
    EXPECT_EQ(FW_BOLD, m_links.m_fontsSet[0].lfWeight);
    EXPECT_STREQ("ＭＳ ゴシック", m_links.m_fontsSet[0].lfFaceName);
    HGDIOBJ selected = GetCurrentObject(dc, OBJ_FONT);
    EXPECT_NE(before, selected);
    LOGFONTA lf = {};
    GetObjectA(selected, sizeof(lf), &lf);
    EXPECT_EQ(14, lf.lfHeight);

    // The renderer gets its old face back at 64 / 4 = 16, because the stored height is four times
    // the one it is given.
    m_screen.RestoreScreenFont();
    ASSERT_EQ(2u, m_links.m_fontsSet.size());
    EXPECT_EQ(16, m_links.m_fontsSet[1].lfHeight);
    EXPECT_STREQ("Message", m_links.m_fontsSet[1].lfFaceName);
    EXPECT_EQ(before, GetCurrentObject(dc, OBJ_FONT));
    // Restoring twice hands the renderer nothing more.
    m_screen.RestoreScreenFont();
    EXPECT_EQ(2u, m_links.m_fontsSet.size());
}

} // namespace
