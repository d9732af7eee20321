#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "game/engine/script/ScriptContext.h"
#include "game/graphics/SpriteRecords.h"
#include "game/graphics/Surface.h"
#include "tests/game/engine/effects/EffectFixtures.h"
#include "tests/game/engine/message/MessageFixture.h"

using namespace effects_test;

namespace {

// How each type is started: ud types with their rectangle, fades with ms and start, mosaics
// with the rectangle only.
void StartLikeItsCommand(DWORD type, DWORD fifth, DWORD now)
{
    if (type >= EFFECT_BOUT && type <= EFFECT_WIN)
        StartEffect(type, fifth, now);
    else if (type == EFFECT_MOSOUT || type == EFFECT_MOSIN)
        StartEffect(type, 0, 0, 800, 600);
    else if (type == EFFECT_REDRAW)
        StartEffect(type, 0, 0, 800, 600, fifth, now, PND_NONE, 0);
    else
        StartEffect(type, 0, 0, 800, 600, fifth, now);
}

struct TypeCase {
    DWORD type;
    DWORD fifth;        // ms or steps
    int ticks;          // ticks until the slot is free, 33 ms apart
    int skipTicks;      // the same while skipping
    DWORD display;      // final display at the corner (0, 0)
    DWORD backup;       // final backup at the corner
    int sceneChanged;
    int fadedOut;
};

const TypeCase kTypes[] = {
    {EFFECT_PAGE_ADVANCE, 0, 1, 1, kOld, kOld, 0, 0},
    {EFFECT_PAGE_CLEAR, 0, 1, 1, kOld, kOld, 0, 0},
    {EFFECT_UD_CUT, 0, 1, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_RGB, 1000, 31, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_MASK, 1000, 16, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_BL, 12, 13, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_BR, 12, 13, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_BT, 12, 13, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_BB, 12, 13, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_WL, 12, 80, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_WR, 12, 80, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_WT, 12, 63, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_WB, 12, 63, 1, kNew, kNew, 0, 0},
    // The old picture magnified over everything; the new one is shown by the next transition.
    {EFFECT_UD_ZOOM_IN, 1000, 31, 1, kOld, kOld, 1, 0},
    {EFFECT_UD_ZOOM_OUT, 1000, 31, 1, kNew, kNew, 0, 0},
    // The old picture shrunk to nothing over the new one.
    {EFFECT_UD_SHRINK, 1000, 31, 1, kNew, kNew, 1, 0},
    {EFFECT_UD_GROW, 1000, 31, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_SPIN_IN, 1000, 31, 1, kOld, kOld, 1, 0},
    {EFFECT_UD_SPIN_OUT, 1000, 31, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_IRIS_IN, 1000, 31, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_IRIS_OUT, 1000, 31, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_FAN, 1000, 31, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_CLOCK, 1000, 31, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_BANDS_V, 1000, 31, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_BANDS_H, 1000, 31, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_MOSAIC, 1000, 16, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_BLUR, 1000, 16, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_DITHER, 1000, 31, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_WAVE, 1000, 16, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_COLLAPSE_V, 1000, 16, 1, kNew, kNew, 0, 0},
    {EFFECT_UD_COLLAPSE_H, 1000, 16, 1, kNew, kNew, 0, 0},
    {EFFECT_BOUT, 1000, 31, 1, 0x000000, 0x000000, 0, 1},
    {EFFECT_BIN, 1000, 31, 1, kNew, kNew, 0, 0},
    {EFFECT_WOUT, 1000, 31, 1, 0xFFFFFF, 0xFFFFFF, 0, 2},
    {EFFECT_WIN, 1000, 31, 1, kNew, kNew, 0, 0},
    // Blocks of 1 to 128 pixels; skipping does not shorten them.
    {EFFECT_MOSOUT, 0, 8, 8, kNew, kNew, 0, 0},
    {EFFECT_MOSIN, 0, 8, 8, kNew, kNew, 0, 0},
    {EFFECT_REDRAW, 500, 16, 1, kNew, kNew, 0, 0},
};

class EffectTypeTest : public EffectTest {};

TEST_F(EffectTypeTest, EveryTypeEndsOnTimeWithItsFinalScreens)
{
    for (const TypeCase& c : kTypes) {
        for (int skip = 0; skip < 2; ++skip) {
            SCOPED_TRACE("type " + std::to_string(c.type) + (skip ? " skipping" : ""));
            ResetEffectState();
            Paint(kNew, kOld);
            m_core.m_bSceneChanged = 0;
            m_core.m_nFadedOut = 0;
            g_pending = PND_EFFECT;
            g_advanceMode = skip ? ADV_SKIP_HOLD : ADV_NORMAL;
            StartLikeItsCommand(c.type, c.fifth, m_links.now);
            int ticks = TicksUntilGone(c.type);
            EXPECT_EQ(skip ? c.skipTicks : c.ticks, ticks);
            EXPECT_EQ(c.display, PixelOf(g_pVsDisplay, 0, 0));
            EXPECT_EQ(c.display, PixelOf(g_pVsDisplay, 799, 599));
            EXPECT_EQ(c.backup, PixelOf(g_pVsBackup, 0, 0));
            EXPECT_EQ(c.sceneChanged, m_core.m_bSceneChanged);
            EXPECT_EQ(c.fadedOut, m_core.m_nFadedOut);
            EXPECT_EQ(PND_NONE, g_pending);
            if (c.type == EFFECT_BOUT || c.type == EFFECT_WOUT) {
                EXPECT_EQ(c.display, PixelOf(g_pVsScene, 400, 300));
                // The next transition takes its old picture from the layer: the faded one.
                EXPECT_EQ(c.display, PixelOf(g_pVsLayer, 400, 300));
            }
            if (c.type == EFFECT_REDRAW) {
                // Nothing was typing at the save: nothing is left in the slot to type.
                EXPECT_EQ(0u, g_effectSlots[0].type);
            }
        }
    }
}

TEST_F(EffectTypeTest, WithoutScreensAnEffectEndsInsteadOfKeepingTheScriptWaiting)
{
    VirtualScreen* scene = g_pVsScene;
    g_pVsScene = nullptr;
    for (DWORD type : {static_cast<DWORD>(EFFECT_UD_RGB), static_cast<DWORD>(EFFECT_BOUT),
                       static_cast<DWORD>(EFFECT_EF_SLR), static_cast<DWORD>(EFFECT_MOSOUT)}) {
        g_pending = PND_EFFECT;
        StartLikeItsCommand(type, 1000, m_links.now);
        EXPECT_EQ(1, TicksUntilGone(type)) << type;
        EXPECT_EQ(PND_NONE, g_pending);
    }
    g_pVsScene = scene;
}

TEST_F(EffectTypeTest, EffectsOffSettingEndsTransitionsOnTheNextTick)
{
    g_settings.effectsOff = 1;
    StartLikeItsCommand(EFFECT_UD_RGB, 2000, m_links.now);
    EXPECT_EQ(1, TicksUntilGone(EFFECT_UD_RGB));
    EXPECT_EQ(kNew, PixelOf(g_pVsDisplay, 400, 300));
}

TEST_F(EffectTypeTest, CrossFadeIsHalfWayAtHalfItsTime)
{
    StartLikeItsCommand(EFFECT_UD_RGB, 1000, m_links.now);
    for (int i = 0; i < 15; ++i)
        Tick(); // 495 ms: t = 126
    DWORD mid = PixelOf(g_pVsDisplay, 10, 10);
    int red = static_cast<int>(mid >> 16);
    // Old red 0x60, new 0x20: about half-way.
    EXPECT_GT(red, 0x38);
    EXPECT_LT(red, 0x48);
    EXPECT_EQ(static_cast<DWORD>(EFFECT_UD_RGB), g_effectSlots[0].type);
}

TEST_F(EffectTypeTest, BlindsDrawTheirColumnsStepByStep)
{
    StartLikeItsCommand(EFFECT_UD_BL, 12, m_links.now);
    Tick();
    EXPECT_EQ(kNew, PixelOf(g_pVsDisplay, 0, 100));
    EXPECT_EQ(kNew, PixelOf(g_pVsDisplay, 12, 100));
    EXPECT_EQ(kOld, PixelOf(g_pVsDisplay, 1, 100));
    Tick();
    EXPECT_EQ(kNew, PixelOf(g_pVsDisplay, 13, 100));
    EXPECT_EQ(kOld, PixelOf(g_pVsDisplay, 14, 100));
}

struct CountCase {
    DWORD type;
    DWORD count;
    int ticks;
};

TEST_F(EffectTypeTest, ScriptCountsOfBlindsAndStripesAreHeldSoTheyEnd)
{
    const CountCase cases[] = {
        {EFFECT_UD_BL, 0x7FFFFFFF, 801}, {EFFECT_UD_BT, 0x7FFFFFFF, 601},
        {EFFECT_UD_BR, static_cast<DWORD>(-5), 2}, {EFFECT_UD_WL, static_cast<DWORD>(-40), 813},
        {EFFECT_UD_WT, 100000, 14},      {EFFECT_UD_WB, 0x80000000u, 613},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " count " + std::to_string(c.count));
        ResetEffectState();
        StartLikeItsCommand(c.type, c.count, m_links.now);
        EXPECT_EQ(c.ticks, TicksUntilGone(c.type, 5000));
        EXPECT_EQ(kNew, PixelOf(g_pVsDisplay, 5, 5));
    }
}

TEST_F(EffectTypeTest, MaskWipeIsCompleteAtHalfItsTime)
{
    std::vector<BYTE> plane(800 * 600, 0x80);
    Graphic mask = {};
    mask.width = 800;
    mask.height = 600;
    mask.pixels = plane.data();
    Graphic* table[2] = {&mask, GRAPHIC_LIST_END(Graphic*)};
    g_ppMaskPicture = table;
    StartLikeItsCommand(EFFECT_UD_MASK, 1000, m_links.now);
    m_links.now += 499;
    UpdateAnimations();
    EXPECT_EQ(static_cast<DWORD>(EFFECT_UD_MASK), g_effectSlots[0].type);
    m_links.now += 1;
    UpdateAnimations();
    EXPECT_EQ(0u, g_effectSlots[0].type);
    EXPECT_EQ(kNew, PixelOf(g_pVsDisplay, 400, 300));
    g_ppMaskPicture = nullptr;
}

TEST_F(EffectTypeTest, TimedTypesRunAcrossTheClockWrap)
{
    m_links.now = 0xFFFFFF00u;
    StartLikeItsCommand(EFFECT_UD_RGB, 1000, m_links.now);
    EXPECT_EQ(31, TicksUntilGone(EFFECT_UD_RGB));
    // A start after the clock reading (the clock read before it) has not begun yet.
    StartLikeItsCommand(EFFECT_BOUT, 1000, m_links.now + 5000);
    Tick();
    EXPECT_EQ(static_cast<DWORD>(EFFECT_BOUT), g_effectSlots[0].type);
    EXPECT_EQ(0, g_fadeLevel);
}

TEST_F(EffectTypeTest, ElapsedPhaseIsComputedIn64Bits)
{
    EXPECT_EQ(256, EffectPhase(3000000000u / 256 * 256, 256, 3000000000u));
    EXPECT_EQ(INT_MAX, EffectPhase(0x7FFFFFFF, 512, 1));
    EXPECT_EQ(INT_MAX, EffectPhase(0, 256, 0));
    EXPECT_EQ(0u, EffectElapsed(100, 200));
    EXPECT_EQ(0x120u, EffectElapsed(0x20, 0xFFFFFF00u));
}

TEST_F(EffectTypeTest, FadesKeepTheBacklogAndLeaveAHeldEffectAlone)
{
    const PendingState before[] = {PND_BACKLOG, PND_HOLD_EFFECT, PND_EFFECT};
    const PendingState after[] = {PND_BACKLOG, PND_HOLD_EFFECT, PND_NONE};
    for (int i = 0; i < 3; ++i) {
        g_pending = before[i];
        StartLikeItsCommand(EFFECT_WOUT, 100, m_links.now);
        TicksUntilGone(EFFECT_WOUT);
        EXPECT_EQ(after[i], g_pending);
    }
}

TEST_F(EffectTypeTest, BinStartsFromTheBlackOfABout)
{
    StartLikeItsCommand(EFFECT_BOUT, 300, m_links.now);
    TicksUntilGone(EFFECT_BOUT);
    EXPECT_EQ(0u, PixelOf(g_pVsScene, 0, 0));
    VsFill(g_pVsScene, Ref(kNew));
    StartLikeItsCommand(EFFECT_BIN, 1000, m_links.now);
    Tick();
    // 33 ms in: still nearly black.
    EXPECT_LT(PixelOf(g_pVsDisplay, 0, 0) & 0xFF, 0x10u);
    EXPECT_EQ(31, TicksUntilGone(EFFECT_BIN) + 1);
    EXPECT_EQ(kNew, PixelOf(g_pVsDisplay, 0, 0));
}

TEST_F(EffectTypeTest, AHeldFadeFillsTheSceneAndLayerAndTheBackupWhenAsked)
{
    struct Case {
        int fadedOut;
        bool backup;
        bool holds;
        DWORD scene, layer, backupColour;
    };
    const Case cases[] = {
        {0, true, false, kNew, kNew, kOld},
        {1, false, true, 0x000000, 0x000000, kOld},
        {1, true, true, 0x000000, 0x000000, 0x000000},
        {2, true, true, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {3, true, false, kNew, kNew, kOld},
        {-1, true, false, kNew, kNew, kOld},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("faded " + std::to_string(c.fadedOut) + (c.backup ? " with backup" : ""));
        Paint(kNew, kOld);
        m_core.m_nFadedOut = c.fadedOut;
        COLORREF colour = 0x123456;
        EXPECT_EQ(c.holds, FadedSceneColour(&colour));
        if (c.holds) {
            EXPECT_EQ(Ref(c.scene), colour);
        }
        EXPECT_EQ(c.holds, HoldFadedScene(c.backup));
        EXPECT_EQ(c.scene, PixelOf(g_pVsScene, 799, 599));
        EXPECT_EQ(c.layer, PixelOf(g_pVsLayer, 0, 0));
        EXPECT_EQ(c.backupColour, PixelOf(g_pVsBackup, 400, 300));
        EXPECT_EQ(kOld, PixelOf(g_pVsDisplay, 400, 300)) << "the display is the caller's";
    }
    m_core.m_nFadedOut = 0;
}

TEST_F(EffectTypeTest, MosaicOutLeavesItsCoarsestBlocksInSceneAndBackup)
{
    // Left half one colour, right half another: a 128-pixel block straddling x = 400 takes
    // the colour of its sampled pixel.
    CSurface scene;
    VsMakeView(&scene, g_pVsScene);
    scene.Fill(400, 0, 400, 600, Ref(kOld));
    StartLikeItsCommand(EFFECT_MOSOUT, 0, m_links.now);
    EXPECT_EQ(8, TicksUntilGone(EFFECT_MOSOUT));
    // The block 384..511 samples x = 448, which lies in the right half.
    EXPECT_EQ(kOld, PixelOf(g_pVsScene, 390, 10));
    EXPECT_EQ(kOld, PixelOf(g_pVsBackup, 390, 10));
    EXPECT_EQ(kNew, PixelOf(g_pVsScene, 383, 10));
}

// The scene stands as the mosaic mosout ended on until the next effect of the screen or the
// full redraw its command asked for; typing, a page clear and a load's redraw draw from it.
TEST_F(EffectTypeTest, TheMosaicOfMosoutStandsUntilTheNextEffectOrFullRedraw)
{
    int fullRedraw = g_fullRedraw;
    const struct {
        DWORD next;
        int fullRedraw;
        bool stands;
    } cases[] = {
        {EFFECT_NONE, 1, true},        {EFFECT_NONE, 0, false},
        {EFFECT_TEXT, 1, true},        {EFFECT_PAGE_CLEAR, 1, true},
        {EFFECT_REDRAW, 1, true},      {EFFECT_BOUT, 1, false},
        {EFFECT_UD_RGB, 1, false},     {EFFECT_EF_SLR, 1, false},
        {EFFECT_MOSOUT, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        StartLikeItsCommand(EFFECT_MOSOUT, 0, m_links.now);
        EXPECT_FALSE(MosoutMosaicStands()) << "while it runs";
        TicksUntilGone(EFFECT_MOSOUT);
        g_fullRedraw = c.fullRedraw;
        if (c.next != EFFECT_NONE)
            StartEffect(c.next, 0, 0, 800, 600, 1000, m_links.now);
        EXPECT_EQ(c.stands, MosoutMosaicStands());
        ClearEffects();
        EXPECT_FALSE(MosoutMosaicStands()) << "the table cleared";
    }
    g_fullRedraw = fullRedraw;
}

TEST_F(EffectTypeTest, AnInterruptedEffectsFamilyCounterCarriesIntoTheNextOfItsFamily)
{
    StartLikeItsCommand(EFFECT_UD_BL, 12, m_links.now);
    for (int i = 0; i < 8; ++i)
        Tick();
    StartLikeItsCommand(EFFECT_UD_BT, 12, m_links.now);
    EXPECT_EQ(5, TicksUntilGone(EFFECT_UD_BT)) << "steps 8 to 11, then the end";
    EXPECT_EQ(kNew, PixelOf(g_pVsDisplay, 0, 0)) << "the end settles the whole picture";
    EXPECT_EQ(0, g_blindStep);
    StartLikeItsCommand(EFFECT_UD_BT, 12, m_links.now);
    EXPECT_EQ(13, TicksUntilGone(EFFECT_UD_BT)) << "after its end the family counts afresh";

    StartLikeItsCommand(EFFECT_UD_SHRINK, 1000, m_links.now);
    for (int i = 0; i < 10; ++i)
        Tick();
    RECT kept = g_zoomRect;
    ASSERT_GT(kept.left, 0);
    StartLikeItsCommand(EFFECT_UD_SHRINK, 1000, m_links.now);
    EXPECT_EQ(kept.left, g_zoomRect.left);
    EXPECT_EQ(kept.bottom, g_zoomRect.bottom);
    VsFill(g_pVsDisplay, Ref(kOld));
    Tick();
    // Only the interrupted shrink's rectangle is copied back, not all of S.
    EXPECT_EQ(kOld, PixelOf(g_pVsDisplay, 0, 0));
    EXPECT_EQ(kNew, PixelOf(g_pVsDisplay, kept.left, kept.top));

    // Every counter of the table keeps its value when an effect of its family starts.
    struct Case {
        DWORD type;
        int* counter;
        int value;
    } cases[] = {
        {EFFECT_UD_WL, &g_stripeStep, 7},  {EFFECT_EF_SLR, &g_efStep, 3},
        {EFFECT_EF_BOX1, &g_efStep, 9},    {EFFECT_MOSOUT, &g_mosaicOutBlock, 8},
        {EFFECT_MOSIN, &g_mosaicInBlock, 4}, {EFFECT_UD_IRIS_IN, &g_irisRadius, 90},
        {EFFECT_BOUT, &g_fadeLevel, 100},  {EFFECT_UD_BR, &g_blindStep, 2},
    };
    for (const Case& c : cases) {
        *c.counter = c.value;
        StartEffect(c.type, 0, 0, 800, 600, 1000, m_links.now);
        EXPECT_EQ(c.value, *c.counter) << c.type;
        ResetEffectState();
    }
}

// Where the table is cleared (the event mode's start, the title, a load), every family counter
// goes back to its start: the next effect of a family the game before had interrupted runs its
// whole length. The event mode clears it through its link.
TEST_F(EffectTypeTest, ClearingTheTableSetsEveryFamilyCounterBack)
{
    struct Case {
        int* counter;
        int moved, start;
    } cases[] = {
        {&g_udPhase, 90, 256},      {&g_blindStep, 30, 0},      {&g_stripeStep, 40, -12},
        {&g_efStep, 200, 0},        {&g_fadeLevel, 100, 0},     {&g_mosaicOutBlock, 16, 1},
        {&g_mosaicInBlock, 4, 64}, {&g_irisRadius, 300, 0},
    };
    CEventModeLinks builtIn;
    for (int viaLink = 0; viaLink < 2; ++viaLink) {
        SCOPED_TRACE(viaLink ? "the event mode's link" : "ClearEffects");
        StartLikeItsCommand(EFFECT_UD_BL, 12, m_links.now);
        for (const Case& c : cases)
            *c.counter = c.moved;
        g_zoomRect = RECT{100, 80, 600, 440};
        if (viaLink)
            builtIn.ClearEffects();
        else
            ClearEffects();
        EXPECT_EQ(0u, g_effectSlots[0].type);
        for (const Case& c : cases)
            EXPECT_EQ(c.start, *c.counter) << "moved to " << c.moved;
        EXPECT_EQ(0, g_zoomRect.left);
        EXPECT_EQ(0, g_zoomRect.top);
        EXPECT_EQ(0, g_zoomRect.right);
        EXPECT_EQ(0, g_zoomRect.bottom);
    }
    // Blinds of 12 steps after a game whose blinds stood at step 30: 12 steps, then the end.
    g_blindStep = 30;
    ClearEffects();
    StartLikeItsCommand(EFFECT_UD_BL, 12, m_links.now);
    EXPECT_EQ(13, TicksUntilGone(EFFECT_UD_BL));
}

TEST_F(EffectTypeTest, RemoveEffectShiftsLaterSlotsDown)
{
    for (int i = 0; i < EFFECT_SLOT_COUNT; ++i) {
        g_effectSlots[i].type = 100 + i;
        for (int k = 0; k < EFFECT_PARAM_COUNT; ++k)
            g_effectSlots[i].p[k] = 10 * i + k;
    }
    RemoveEffect(3);
    for (int i = 3; i < 7; ++i) {
        EXPECT_EQ(static_cast<DWORD>(101 + i), g_effectSlots[i].type);
        EXPECT_EQ(static_cast<DWORD>(10 * (i + 1) + 7), g_effectSlots[i].p[7]);
        // p9 and p10 stay where they are.
        EXPECT_EQ(static_cast<DWORD>(10 * i + 8), g_effectSlots[i].p[8]);
    }
    EXPECT_EQ(0u, g_effectSlots[7].type);
    EXPECT_EQ(0u, g_effectSlots[7].p[0]);
    EXPECT_EQ(78u, g_effectSlots[7].p[8]);
    EXPECT_EQ(102u, g_effectSlots[2].type);
    RemoveEffect(-1);
    RemoveEffect(8);
    EXPECT_EQ(102u, g_effectSlots[2].type);
}

TEST_F(EffectTypeTest, StartEffectFreesTheOtherSlots)
{
    g_effectSlots[3].type = EFFECT_UD_RGB;
    StartEffect(EFFECT_GAUGE, 1, 2, 3, 4, 5);
    EXPECT_EQ(static_cast<DWORD>(EFFECT_GAUGE), g_effectSlots[0].type);
    EXPECT_EQ(5u, g_effectSlots[0].p[4]);
    EXPECT_EQ(0u, g_effectSlots[3].type);
    // A gauge has no step: it stays.
    Tick();
    EXPECT_EQ(static_cast<DWORD>(EFFECT_GAUGE), g_effectSlots[0].type);
}

TEST_F(EffectTypeTest, TheRunnerReachesAnEffectThatShiftsIntoAFreedSlot)
{
    StartLikeItsCommand(EFFECT_UD_CUT, 0, m_links.now);
    g_effectSlots[1] = g_effectSlots[0];
    g_effectSlots[1].type = EFFECT_UD_BL;
    g_effectSlots[1].p[4] = 12;
    Tick();
    // The cut ended; the blinds moved into slot 0 and took their first step in the same tick.
    EXPECT_EQ(static_cast<DWORD>(EFFECT_UD_BL), g_effectSlots[0].type);
    EXPECT_EQ(1, g_blindStep);
    EXPECT_EQ(0u, g_effectSlots[1].type);
}

TEST_F(EffectTypeTest, RedrawTakesBackOnlyAKnownPendingState)
{
    const DWORD saved[] = {PND_PPROMPT, 0x1234, PND_BACKLOG, 3};
    const PendingState expected[] = {PND_PPROMPT, PND_NONE, PND_BACKLOG, PND_NONE};
    for (int i = 0; i < 4; ++i) {
        StartEffect(EFFECT_REDRAW, 0, 0, 800, 600, 500, m_links.now, saved[i], 1);
        TicksUntilGone(EFFECT_REDRAW);
        EXPECT_EQ(expected[i], g_pending);
        EXPECT_EQ(1, m_links.redrawPending);
        EXPECT_TRUE(m_links.Logged("slotMenus"));
    }
}

// A loaded game gets back what it had in slot 0 at the save: typing goes on with the text
// effect; at the waits and the choice the printer had removed it, and an effect that ran at the
// save is over once the redraw has put the saved scene in place.
TEST_F(EffectTypeTest, RedrawGivesTheTextEffectBackOnlyToTyping)
{
    struct Case {
        DWORD saved;
        PendingState pending;
        DWORD slot0;
    } cases[] = {
        {PND_PRINT, PND_PRINT, EFFECT_TEXT},
        {PND_PPROMPT, PND_PPROMPT, 0},
        {PND_FPROMPT, PND_FPROMPT, 0},
        {PND_SLCT, PND_SLCT, 0},
        {PND_NONE, PND_NONE, 0},
        {PND_PAUSE, PND_PAUSE, 0},
        {PND_WAIT, PND_WAIT, 0},
        {PND_BUTTON, PND_BUTTON, 0},
        {PND_MOVIE, PND_MOVIE, 0},
        {PND_BACKLOG, PND_BACKLOG, 0},
        {PND_EFFECT, PND_NONE, 0},
        {PND_FADE, PND_NONE, 0},
        {PND_HOLD_EFFECT, PND_HOLD_EFFECT, 0},
    };
    for (const Case& c : cases) {
        ClearEffects();
        g_pending = PND_EFFECT;
        StartEffect(EFFECT_REDRAW, 0, 0, 800, 600, 500, m_links.now, c.saved, 0);
        TicksUntilGone(EFFECT_REDRAW);
        EXPECT_EQ(c.pending, g_pending) << std::hex << c.saved;
        EXPECT_EQ(c.slot0, g_effectSlots[0].type) << std::hex << c.saved;
    }
}

// A game loaded during a timed wait: its clock starts again when the redraw hands the wait
// back, so the wait runs for what the load gave it from then on.
TEST_F(EffectTypeTest, TheRedrawHandsAWaitBackWithItsClockStartedAgain)
{
    class CClock : public CEventModeLinks {
    public:
        const DWORD* clock = nullptr;
        DWORD Now() override { return *clock; }
    } events;
    events.clock = &m_links.now;
    CEventModeLinks* previous = SetEventModeLinks(&events);
    for (DWORD saved : {static_cast<DWORD>(PND_WAIT), static_cast<DWORD>(PND_FPROMPT)}) {
        SCOPED_TRACE(saved);
        ClearEffects();
        g_waitStart = 7;
        g_waitDuration = 1800;
        g_pending = PND_EFFECT;
        StartEffect(EFFECT_REDRAW, 0, 0, 800, 600, 500, m_links.now, saved, 0);
        ASSERT_GT(TicksUntilGone(EFFECT_REDRAW), 0);
        EXPECT_EQ(saved == PND_WAIT ? m_links.now : 7u, g_waitStart);
        EXPECT_EQ(1800u, g_waitDuration);
    }
    SetEventModeLinks(previous);
    g_waitStart = 0;
    g_waitDuration = 0;
}

// The effect links with the printer's own choice layout.
class CChoiceLayoutLinks : public CFakeEffectLinks {
public:
    const DWORD* clock = nullptr;
    DWORD Now() override { return *clock; }
    void LayOutChoices(int source) override { CEffectLinks::LayOutChoices(source); }
};

// A game loaded at a choice: the choice highlighted before the load is not the restored one.
TEST_F(EffectTypeTest, RedrawAtAChoiceForgetsTheHoveredChoice)
{
    CMessageFixture f;
    f.Lines({"/\x82\xA0/\x82\xA0/\x82\xA0//"});
    ScriptStep(&g_rootContext);
    ASSERT_EQ(PND_SLCT, g_pending);
    g_choiceHover = 2;
    g_textColor = RGB(1, 2, 3);
    f.sink.cells.clear();
    CChoiceLayoutLinks links;
    links.clock = &m_links.now;
    SetEffectLinks(&links);
    g_pending = PND_EFFECT;
    StartEffect(EFFECT_REDRAW, 0, 0, 800, 600, 500, m_links.now, PND_SLCT, 0);
    EXPECT_EQ(16, TicksUntilGone(EFFECT_REDRAW));
    SetEffectLinks(&m_links);
    EXPECT_EQ(PND_SLCT, g_pending);
    EXPECT_EQ(-1, g_choiceHover);
    ASSERT_EQ(3u, f.sink.cells.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(400 + 5 + 20 * i, f.sink.cells[i].y) << i;
        EXPECT_EQ(GREY_TEXT_COLOR, f.sink.cells[i].colour) << "no choice highlighted: " << i;
    }
    EXPECT_EQ(RGB(1, 2, 3), g_textColor);
}

// Window text and the page as typed.
class WindowTextTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        ASSERT_TRUE(MakeWindows(1));
        g_curWindow = 0;
        MessageWindow* w = WindowAt(0);
        w->state = WND_SHOWN;
        w->originX = 10;
        w->originY = 20;
        w->cursorX = 300;
        w->cursorY = 300;
        w->lineSpacing = 4;
        w->charsPerLine = 5;
        w->lines = 2;
        m_page.assign(kMsgBufferSize, '\0');
        m_message.assign(kMsgBufferSize, '\0');
        m_savedPage = g_pageText;
        m_savedMessage = g_msgBuffer;
        g_pageText = m_page.data();
        g_msgBuffer = m_message.data();
        g_rootContext.msgStart = g_msgBuffer;
        g_rootContext.msgPos = g_msgBuffer;
        g_settings.fontSize = 16;
    }
    void TearDown() override
    {
        g_pageText = m_savedPage;
        g_msgBuffer = m_savedMessage;
        g_rootContext.msgStart = nullptr;
        g_rootContext.msgPos = nullptr;
        EffectTest::TearDown();
    }
    std::vector<char> m_page, m_message;
    char* m_savedPage = nullptr;
    char* m_savedMessage = nullptr;
};

TEST_F(WindowTextTest, TheWindowFromItsOriginThenItsPage)
{
    MessageWindow* w = WindowAt(0);
    w->column = 3;
    w->line = 1;
    RestoreWindowText(1, 0, "[Kay]abcdefghij");
    ASSERT_EQ(2u, m_links.log.size());
    EXPECT_EQ("window10", m_links.log[0]);
    EXPECT_EQ("page:[Kay]abcdefghij", m_links.log[1]) << "a page of finished messages";
    EXPECT_EQ(10, w->cursorX);
    EXPECT_EQ(20, w->cursorY);
    EXPECT_EQ(0, w->column);
    EXPECT_EQ(0, w->line);
    m_links.log.clear();
    RestoreWindowText(1, 0, "ab", "cd");
    EXPECT_TRUE(m_links.Logged("page:ab|cd")) << "a page cut inside its message";
}

// The redraw after a load lays out the page; a game saved while typing also what it had typed
// of its message (all of it when the save came after its last character, before its end), and
// types on from there. At a prompt the message is done and in the page.
TEST_F(WindowTextTest, RedrawAfterALoadShowsThePageAsTypedWhileTyping)
{
    struct Case {
        DWORD saved;
        int offset;
        const char* shown;
        DWORD slot0;
    } cases[] = {
        {PND_PRINT, 2, "page:\x82\xA0\x82\xA2|\x82\xA4\x82\xA6", EFFECT_TEXT},
        {PND_PRINT, 6, "page:\x82\xA0\x82\xA2\x82\xA4\x82\xA6|", EFFECT_TEXT},
        {PND_PPROMPT, 2, "page:\x82\xA0", 0},
    };
    for (const Case& c : cases) {
        std::strcpy(g_pageText, "\x82\xA0");
        std::strcpy(g_msgBuffer, "\x82\xA2\x82\xA4\x82\xA6");
        g_rootContext.msgStart = g_msgBuffer;
        g_rootContext.msgPos = g_msgBuffer + c.offset;
        m_links.log.clear();
        ClearEffects();
        g_pending = PND_EFFECT;
        StartEffect(EFFECT_REDRAW, 0, 0, 800, 600, 500, m_links.now, c.saved, 0);
        TicksUntilGone(EFFECT_REDRAW);
        EXPECT_TRUE(m_links.Logged(c.shown)) << std::hex << c.saved;
        EXPECT_EQ(c.slot0, g_effectSlots[0].type) << std::hex << c.saved;
        EXPECT_EQ(g_msgBuffer + c.offset, g_rootContext.msgPos) << "typing goes on where it was";
    }
}

TEST_F(WindowTextTest, ABadCurrentWindowIsLeftAlone)
{
    for (int bad : {-1, 1, 77, INT_MIN}) {
        g_curWindow = bad;
        m_links.log.clear();
        RestoreWindowText(1, 0, "[a]b");
        EXPECT_TRUE(m_links.log.empty());
    }
    g_curWindow = 0;
}

TEST_F(WindowTextTest, ChoicesAreLaidOutWhileAChoiceIsPending)
{
    g_pending = PND_SLCT;
    WindowAt(0)->state = WND_HIDDEN;
    RestoreWindowText(0, 1, "q");
    EXPECT_EQ(WND_SHOWN, WindowAt(0)->state);
    EXPECT_TRUE(m_links.Logged("choices0"));
}

TEST_F(WindowTextTest, TypedPageJoinsTheTypedPartOnlyBeforeText)
{
    char out[64];
    std::strcpy(g_pageText, "ab");
    std::strcpy(g_msgBuffer, "xy\\n");
    g_rootContext.msgPos = g_msgBuffer + 2;
    EXPECT_EQ(g_msgBuffer + 2, TypedPage(out, sizeof(out))) << "the page ends inside it";
    EXPECT_STREQ("abxy", out);
    g_msgBuffer[2] = 'z';
    EXPECT_EQ(nullptr, TypedPage(out, sizeof(out)));
    EXPECT_STREQ("ab", out);
    // Nothing typed of the message yet: the page alone.
    g_msgBuffer[2] = '\\';
    g_rootContext.msgPos = g_msgBuffer;
    EXPECT_EQ(nullptr, TypedPage(out, sizeof(out)));
    EXPECT_STREQ("ab", out);
    // Two full texts fit only as far as the buffer.
    std::memset(g_pageText, 'p', kMsgBufferSize - 1);
    std::memset(g_msgBuffer, '@', kMsgBufferSize - 1);
    g_rootContext.msgPos = g_msgBuffer + kMsgBufferSize - 2;
    std::vector<char> big(100);
    TypedPage(big.data(), big.size());
    EXPECT_EQ(99u, std::strlen(big.data()));
    std::vector<char> whole(2 * kMsgBufferSize);
    TypedPage(whole.data(), whole.size());
    EXPECT_EQ(2 * (kMsgBufferSize - 1) - 1, std::strlen(whole.data()));
}

TEST_F(WindowTextTest, PageClearResetsTheWindowAndTheMessagePointers)
{
    std::strcpy(g_pageText, "old");
    g_rootContext.msgPos = g_msgBuffer + 40;
    g_pending = PND_BACKLOG;
    StartEffect(EFFECT_PAGE_ADVANCE, 0);
    Tick();
    EXPECT_EQ(0u, g_effectSlots[0].type);
    EXPECT_EQ('\0', g_pageText[0]);
    EXPECT_EQ(g_msgBuffer, g_rootContext.msgPos);
    EXPECT_EQ(PND_BACKLOG, g_pending);
    EXPECT_EQ(10, WindowAt(0)->cursorX);
    EXPECT_TRUE(m_links.Logged("window11"));
}

// A page clear releases the page wait it was started for; marked as following a pick, as the
// pick marks it, it leaves whatever the script began to wait for meanwhile.
TEST_F(WindowTextTest, PageClearAfterAPickReleasesNoWaitOfTheScript)
{
    const struct {
        bool afterPick;
        PendingState pending;
        PendingState after;
    } cases[] = {
        {false, PND_FPROMPT, PND_NONE}, {false, PND_EFFECT, PND_NONE}, {true, PND_NONE, PND_NONE},
        {true, PND_FADE, PND_FADE},     {true, PND_WAIT, PND_WAIT},    {true, PND_PAUSE, PND_PAUSE},
        {true, PND_SLCT, PND_SLCT},     {true, PND_EFFECT, PND_EFFECT},
    };
    CEventModeLinks realLinks;
    for (const auto& c : cases) {
        StartEffect(EFFECT_PAGE_CLEAR, 0);
        if (c.afterPick)
            realLinks.MarkPageClearAfterPick();
        EXPECT_EQ(c.afterPick ? PAGE_CLEAR_AFTER_PICK : 0u, realLinks.PageClearMark());
        g_pending = c.pending;
        Tick();
        EXPECT_EQ(0u, g_effectSlots[0].type);
        EXPECT_EQ(c.after, g_pending) << std::hex << c.pending << (c.afterPick ? " after a pick" : "");
    }
    // Only a page clear takes the mark.
    StartEffect(EFFECT_UD_CUT, 0, 0, 800, 600);
    realLinks.MarkPageClearAfterPick();
    EXPECT_EQ(0u, g_effectSlots[0].p[1]);
    EXPECT_EQ(0u, realLinks.PageClearMark());
}

TEST_F(WindowTextTest, CutRedrawsLayersAndPutsTheTextBackWhenTheWindowIsShown)
{
    std::strcpy(g_pageText, "[N]t");
    StartEffect(EFFECT_UD_CUT, 0, 0, 800, 600);
    Tick();
    EXPECT_TRUE(m_links.Logged("redrawLayers0"));
    EXPECT_TRUE(m_links.Logged("page:[N]t"));
    EXPECT_EQ(0u, g_effectSlots[0].type);
}

// A load's redraw shows the window when the page holds text; loaded from a save taken while an
// effect ran, it leaves the window as that effect's command did: hidden over a fade or a slide
// (the next text draws it again with its page), shown, empty or not, under a shake.
TEST_F(WindowTextTest, TheRedrawShowsTheWindowByThePageOrAsTheSavedEffectLeftIt)
{
    const struct {
        DWORD rule;
        const char* page;
        BYTE stateBefore;
        bool drawn;
        BYTE state;
        int redrawPending;
    } cases[] = {
        {REDRAW_WINDOW_BY_PAGE, "t", WND_OFF, true, WND_SHOWN, 0},
        {REDRAW_WINDOW_BY_PAGE, "", WND_OFF, false, WND_OFF, 0},
        {REDRAW_WINDOW_BY_PAGE, "", WND_SHOWN, false, WND_SHOWN, 0},
        {REDRAW_WINDOW_HIDDEN, "t", WND_SHOWN, false, WND_OFF, WINDOW_REDRAW_LOADED_PAGE},
        {REDRAW_WINDOW_HIDDEN, "", WND_HIDDEN, false, WND_HIDDEN, 0},
        {REDRAW_WINDOW_SHOWN, "", WND_OFF, true, WND_SHOWN, 0},
        {REDRAW_WINDOW_SHOWN, "t", WND_OFF, true, WND_SHOWN, 0},
        {7, "t", WND_OFF, true, WND_SHOWN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rule) + " page '" + c.page + "'");
        ClearEffects();
        m_links.log.clear();
        std::strcpy(g_pageText, c.page);
        WindowAt(0)->state = c.stateBefore;
        g_pending = PND_EFFECT;
        StartEffect(EFFECT_REDRAW, 0, 0, 800, 600, 500, m_links.now, PND_EFFECT, 0, c.rule);
        TicksUntilGone(EFFECT_REDRAW);
        EXPECT_EQ(c.drawn, m_links.Logged("window01"));
        EXPECT_EQ(c.drawn, m_links.Logged(std::string("page:") + c.page));
        EXPECT_EQ(c.state, WindowAt(0)->state);
        EXPECT_EQ(c.redrawPending, m_links.redrawPending);
        EXPECT_EQ(PND_NONE, g_pending);
    }
}

} // namespace

namespace {

class SpriteAnimationTest : public WindowTextTest {
protected:
    void SetUp() override
    {
        WindowTextTest::SetUp();
        m_anim.kind = 1;
        Sprites({&m_bg, &m_anim});
    }
    CFlatPicture m_bg{800, 600, kOld, "bg"};
    CFlatPicture m_anim{4, 4, kNew, "an"};
};

TEST_F(SpriteAnimationTest, RedrawsTheSpritesAndPutsTheTypedPageBack)
{
    std::strcpy(g_pageText, "[A]b");
    std::strcpy(g_msgBuffer, "cd\x82\xa0");
    g_rootContext.msgPos = g_msgBuffer + 2;
    g_pending = PND_NONE;
    EXPECT_EQ(1, UpdateSpriteAnimations());
    EXPECT_TRUE(m_links.Logged("page:[A]bcd|\x82\xa0"));
    EXPECT_EQ(kOld, PixelOf(g_pVsDisplay, 100, 100));
}

// Between the message's last character and its end, the message stands on the window but not
// yet in the page text: the redraw keeps it there, cut where typing stands.
TEST_F(SpriteAnimationTest, AMessageTypedToItsEndIsPutBackBeforeItsEnd)
{
    std::strcpy(g_pageText, "ab\\n");
    std::strcpy(g_msgBuffer, "cd");
    g_rootContext.msgStart = g_msgBuffer;
    g_rootContext.msgPos = g_msgBuffer + 2;
    StartEffect(EFFECT_TEXT, 0);
    g_pending = PND_PRINT;
    EXPECT_EQ(1, UpdateSpriteAnimations());
    EXPECT_TRUE(m_links.Logged("page:ab\\ncd|")) << m_links.log.back();
    // Once the message has ended it is in the page text: the page alone.
    m_links.log.clear();
    RemoveEffect(0);
    g_pending = PND_PPROMPT;
    std::strcpy(g_pageText, "ab\\ncd\\n");
    EXPECT_EQ(1, UpdateSpriteAnimations());
    EXPECT_TRUE(m_links.Logged("page:ab\\ncd\\n")) << m_links.log.back();
}

TEST_F(SpriteAnimationTest, InstantTextWithNothingTypedRestartsThePrinter)
{
    g_settings.textSpeed = 3;
    g_pageText[0] = '\0';
    std::strcpy(g_msgBuffer, "\x82\xa0");
    g_rootContext.msgStart = g_msgBuffer;
    g_rootContext.msgPos = g_msgBuffer;
    g_pending = PND_NONE;
    EXPECT_EQ(1, UpdateSpriteAnimations());
    EXPECT_TRUE(m_links.Logged("window10"));
    EXPECT_TRUE(m_links.Logged("print"));
    EXPECT_FALSE(m_links.Logged("page:"));
    // While skipping the printer is left to the skip.
    m_links.log.clear();
    g_advanceMode = ADV_SKIP_HOLD;
    UpdateSpriteAnimations();
    EXPECT_FALSE(m_links.Logged("print"));
}

TEST_F(SpriteAnimationTest, EachTickPutsBackOnlyItsOwnPage)
{
    // The page buffer outlives the tick: a shorter page after a longer one shows nothing of it.
    g_pending = PND_NONE;
    g_rootContext.msgPos = g_msgBuffer;
    g_msgBuffer[0] = '\0';
    std::strcpy(g_pageText, "[A]longer page");
    EXPECT_EQ(1, UpdateSpriteAnimations());
    EXPECT_TRUE(m_links.Logged("page:[A]longer page"));
    m_links.log.clear();
    std::strcpy(g_pageText, "[B]sh");
    EXPECT_EQ(1, UpdateSpriteAnimations());
    EXPECT_TRUE(m_links.Logged("page:[B]sh"));
    EXPECT_FALSE(m_links.Logged("page:[A]longer page"));
}

TEST_F(SpriteAnimationTest, TheBacklogIsDrawnInsteadOfTheWindow)
{
    g_pending = PND_BACKLOG;
    EXPECT_EQ(1, UpdateSpriteAnimations());
    EXPECT_TRUE(m_links.Logged("backlog"));
    EXPECT_FALSE(m_links.Logged("window10"));
}

} // namespace
