/*
 * Runs shakes, boxes, strips and slides through the effect engine on a fake clock and checks when
 * they end and what they leave behind. StartEffect fills slot 0, then each Tick moves the clock on
 * 33 ms and runs one update, until the slot no longer holds the type. Shakes are judged by pixels,
 * slides also by the sprite's own position. The last test starts no effect and looks at sprite
 * animation instead.
 */
#include <gtest/gtest.h>

#include <climits>

#include "tests/game/engine/effects/EffectFixtures.h"

using namespace effects_test;

namespace {

class EfEffectTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        // The order gives the index an effect names: 0 is the background, 1 the character. The
        // base TearDown drops this table before the member pictures are destroyed.
        Sprites({&m_background, &m_chara});
        m_chara.x = 100;
        m_chara.y = 50;
        // The settled picture the shakes end on.
        VsFill(g_pVsBackup, Ref(kOld));
    }
    CFlatPicture m_background{800, 600, kOld, "bg"};
    CFlatPicture m_chara{10, 10, kNew, "ch"};
};

struct StepCase {
    DWORD type;
    DWORD p4;
    int steps; // ticks that draw; the effect ends on the tick after
};

TEST_F(EfEffectTest, StepCountsWhateverTheDuration)
{
    // 500 / 33 is 15 in whole numbers, so a quake is gone on tick 16 at normal pace and on tick 1
    // while skipping.
    const StepCase cases[] = {
        {EFFECT_EF_SLR, 0, 6},        {EFFECT_EF_STB, 0, 6},
        {EFFECT_EF_RLR, 0, 4},        {EFFECT_EF_RRL, 0, 4},
        {EFFECT_EF_QUAKE, 500 / 33, 15}, {EFFECT_EF_QUAKE_SPLIT, 500 / 33, 15},
        {EFFECT_EF_QUAKE, 0xFFFFFFFFu, 0}, // a negative step count ends at once
        {46, 0, 16}, {47, 0, 16}, {48, 0, 16}, {49, 0, 16}, {50, 0, 16},
        {51, 0, 16}, {52, 0, 16}, {53, 0, 16}, {EFFECT_EF_STRIPS, 0, 16},
    };
    for (const StepCase& c : cases) {
        for (int skip = 0; skip < 2; ++skip) {
            SCOPED_TRACE("type " + std::to_string(c.type) + (skip ? " skipping" : ""));
            g_advanceMode = skip ? ADV_SKIP_CHOICE : ADV_NORMAL;
            g_pending = PND_EFFECT;
            StartEffect(c.type, static_cast<DWORD>(-1), 8, 8, c.p4);
            EXPECT_EQ(skip ? 1 : c.steps + 1, TicksUntilGone(c.type));
            EXPECT_EQ(0, g_efStep);
            EXPECT_EQ(PND_NONE, g_pending);
        }
    }
}

TEST_F(EfEffectTest, ShakesEndOnTheSettledPictureAndBoxesOnTheLayer)
{
    StartEffect(EFFECT_EF_SLR, 1);
    Tick();
    // The first step moved the character 8 pixels left.
    EXPECT_EQ(kNew, PixelOf(g_pVsDisplay, 92, 55));
    // The sprite is 10 pixels wide: moved to x = 92 it covers 92 to 101, so 105 shows the
    // background again.
    EXPECT_EQ(kOld, PixelOf(g_pVsDisplay, 105, 55));
    TicksUntilGone(EFFECT_EF_SLR);
    EXPECT_EQ(kOld, PixelOf(g_pVsDisplay, 92, 55));

    VsFill(g_pVsLayer, Ref(0x112233));
    StartEffect(EFFECT_EF_BOX1 + 2, 0);
    TicksUntilGone(EFFECT_EF_BOX1 + 2);
    EXPECT_EQ(0x112233u, PixelOf(g_pVsDisplay, 400, 300));
}

struct SlideCase {
    DWORD type;
    int startX, startY, distance, ms;
    int skip;
    int ticks;
    int endX, endY; // the sprite's position afterwards (it starts at x = 1)
};

TEST_F(EfEffectTest, SlidesEndAtTheirEndPositionAndNeverRunAway)
{
    // At 33 ms a tick, 1000 ms are not over after 30 ticks (990) but are after 31 (1023); 330 ms
    // are met exactly on tick 10. Horizontal slides end at startX plus or minus the distance,
    // vertical ones at startY plus or minus it with x left at 1.
    const SlideCase cases[] = {
        {EFFECT_EF_L2R, 100, 50, 200, 1000, 0, 31, 300, 50},
        {EFFECT_EF_L2R, 100, 50, 200, 1000, 1, 1, 300, 50},
        {EFFECT_EF_R2L, 400, 50, 200, 1000, 1, 1, 200, 50},
        {EFFECT_EF_T2B, 100, 20, 30, 1000, 1, 1, 1, 50},
        {EFFECT_EF_B2T, 100, 500, 100, 330, 0, 10, 1, 400},
        // A negative distance moves nothing; a negative time ends at once.
        {EFFECT_EF_L2R, 100, 50, -50, 1000, 0, 1, 100, 50},
        {EFFECT_EF_L2R, 100, 50, 40, -1, 0, 1, 140, 50},
        // Far ends are held to the record's range instead of wrapping round.
        {EFFECT_EF_L2R, 30000, 50, INT_MAX, 1000, 1, 1, SHRT_MAX, 50},
        {EFFECT_EF_B2T, 0, -30000, INT_MAX, 1000, 1, 1, 1, SHRT_MIN},
    };
    for (const SlideCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " distance " + std::to_string(c.distance));
        m_chara.x = 1;
        m_chara.y = 50;
        g_advanceMode = c.skip ? ADV_SKIP_HOLD : ADV_NORMAL;
        StartEffect(c.type, 1, static_cast<DWORD>(c.startX), static_cast<DWORD>(c.startY),
                    static_cast<DWORD>(c.distance), static_cast<DWORD>(c.ms), m_links.now);
        EXPECT_EQ(c.ticks, TicksUntilGone(c.type));
        EXPECT_EQ(c.endX, m_chara.x);
        EXPECT_EQ(c.endY, m_chara.y);
    }
}

TEST_F(EfEffectTest, ASkippedSlideDrawsTheSpriteAtItsEnd)
{
    g_advanceMode = ADV_SKIP_HOLD;
    StartEffect(EFFECT_EF_L2R, 1, 100, 50, 200, 1000, m_links.now);
    Tick();
    // The end is x = 100 + 200 = 300, so the sprite covers 300 to 309 and its starting place is
    // background again.
    EXPECT_EQ(kNew, PixelOf(g_pVsDisplay, 305, 55));
    EXPECT_EQ(kOld, PixelOf(g_pVsDisplay, 105, 55));
    EXPECT_EQ(kNew, PixelOf(g_pVsScene, 305, 55));
    EXPECT_EQ(kNew, PixelOf(g_pVsBackup, 305, 55));
}

TEST_F(EfEffectTest, ASlideOfASpriteThatIsNotThereEndsAtOnce)
{
    // Index 2 is the list's end marker, 9 lies beyond it, and the two large values are negative
    // when read as int.
    for (DWORD bad : {2u, 9u, 0xFFFFFFFFu, 0x80000000u}) {
        StartEffect(EFFECT_EF_L2R, bad, 100, 50, 200, 1000, m_links.now);
        EXPECT_EQ(1, TicksUntilGone(EFFECT_EF_L2R));
        EXPECT_EQ(100, m_chara.x);
    }
}

TEST_F(EfEffectTest, SpriteAnimationsRunBetweenEffectsUnlessFadedOutOrPaused)
{
    m_chara.kind = 1; // an animated kind
    // With no effect in the slots, the result of Tick tells whether a sprite animation ran. Each
    // flag is put back before the next check, so a 0 has a single cause.
    EXPECT_EQ(1, Tick());
    m_core.m_nFadedOut = 1;
    EXPECT_EQ(0, Tick());
    m_core.m_nFadedOut = 0;
    m_core.m_bSceneChanged = 1;
    EXPECT_EQ(0, Tick());
    m_core.m_bSceneChanged = 0;
    m_chara.kind = 24;
    EXPECT_EQ(0, Tick());
}

} // namespace
